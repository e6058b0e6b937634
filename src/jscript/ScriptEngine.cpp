#include "jscript/ScriptControl_p.h"

#include "jscript/HostBridge.h"
#include "jscript/ValueConversion.h"

#include <cstdlib>

namespace {

// Every block of the engine carries its size in front, so the heap can be held to its limit.
constexpr size_t AllocationHeader = 16;

// Every 64th allocation of a run with a deadline looks at the clock.
bool PastDeadline(TScriptControl::TImpl* impl)
{
    if (impl->RefuseAllocations)
        return true;
    if (!impl->HasDeadline || impl->Depth == 0 || ++impl->AllocationsSinceCheck < 64)
        return false;
    impl->AllocationsSinceCheck = 0;
    if (TClock::now() < impl->Deadline)
        return false;
    impl->TimedOut = true;
    impl->RefuseAllocations = true;
    return true;
}

void* EngineAlloc(void* udata, duk_size_t size)
{
    auto* impl = static_cast<TScriptControl::TImpl*>(udata);
    if (size == 0)
        return nullptr;
    if (impl->Allocated + qint64(size) > impl->HeapLimit || PastDeadline(impl))
        return nullptr;
    auto* block = static_cast<char*>(std::malloc(AllocationHeader + size));
    if (!block)
        return nullptr;
    *reinterpret_cast<size_t*>(block) = size;
    impl->Allocated += qint64(size);
    return block + AllocationHeader;
}

void EngineFree(void* udata, void* ptr)
{
    if (!ptr)
        return;
    auto* impl = static_cast<TScriptControl::TImpl*>(udata);
    char* block = static_cast<char*>(ptr) - AllocationHeader;
    impl->Allocated -= qint64(*reinterpret_cast<size_t*>(block));
    std::free(block);
}

void* EngineRealloc(void* udata, void* ptr, duk_size_t size)
{
    if (!ptr)
        return EngineAlloc(udata, size);
    if (size == 0) {
        EngineFree(udata, ptr);
        return nullptr;
    }
    auto* impl = static_cast<TScriptControl::TImpl*>(udata);
    char* block = static_cast<char*>(ptr) - AllocationHeader;
    size_t oldSize = *reinterpret_cast<size_t*>(block);
    if (size > oldSize && (impl->Allocated + qint64(size - oldSize) > impl->HeapLimit || PastDeadline(impl)))
        return nullptr;
    auto* grown = static_cast<char*>(std::realloc(block, AllocationHeader + size));
    if (!grown)
        return nullptr;
    *reinterpret_cast<size_t*>(grown) = size;
    impl->Allocated += qint64(size) - qint64(oldSize);
    return grown + AllocationHeader;
}

}  // namespace

TScriptControl::TImpl* ImplOf(duk_context* ctx)
{
    duk_memory_functions functions;
    duk_get_memory_functions(ctx, &functions);
    return static_cast<TScriptControl::TImpl*>(functions.udata);
}

// Runs body inside a protected call of the engine: false when it raised a script error.
bool ProtectedCall(duk_context* ctx, const std::function<void(duk_context*)>& body)
{
    duk_ret_t rc = duk_safe_call(
        ctx,
        [](duk_context* c, void* udata) -> duk_ret_t {
            (*static_cast<const std::function<void(duk_context*)>*>(udata))(c);
            return 0;
        },
        const_cast<std::function<void(duk_context*)>*>(&body), 0, 1);
    duk_pop(ctx);
    return rc == 0;
}

// Asked by the engine every 256 instructions: true ends the run. It must keep saying true until
// the run is over, so that the error climbs out of every catch of the script. Script code that
// runs outside any run (a finalizer of the script's objects when the engine goes away) is
// stopped at once: nothing bounds its time there.
bool GmdDuktapeExecTimeoutCheck(void* heapUserData)
{
    auto* impl = static_cast<TScriptControl::TImpl*>(heapUserData);
    if (!impl || impl->Depth == 0)
        return true;
    if (impl->IsStopping())
        return true;
    if (impl->HasDeadline && TClock::now() >= impl->Deadline) {
        impl->TimedOut = true;
        return true;
    }
    if (impl->Poll) {
        const TClock::time_point now = TClock::now();
        if (now >= impl->NextPoll) {
            impl->NextPoll = now + impl->PollInterval;
            bool stop = false;
            try {
                stop = impl->Poll();
            } catch (...) {
                // A look-in that fails does not end the run.
            }
            if (stop) {
                // Ends as a host abort does: EAbort, no error event.
                impl->AbortRequested = true;
                return true;
            }
        }
    }
    return false;
}

void TScriptControl::TImpl::CreateHeap()
{
    HeapLimit = MemoryLimit;
    Allocated = 0;
    Ctx = duk_create_heap(EngineAlloc, EngineRealloc, EngineFree, this, nullptr);
    if (!Ctx)
        throw EOutOfMemory(QStringLiteral("The script engine could not be started"));
    Sources.clear();
    NextSourceNumber = 1;
    InstallBindings();
}

void TScriptControl::TImpl::DestroyHeap()
{
    if (!Ctx)
        return;
    try {
        duk_destroy_heap(Ctx);
    } catch (const std::exception&) {
        // A heap that fails while going away is abandoned; its memory is lost, not reused.
    }
    Ctx = nullptr;
    for (THostObjectPtr* box : Boxes)
        delete box;
    Boxes.clear();
}

void TScriptControl::TImpl::InstallBindings()
{
    if (duk_safe_call(Ctx, InstallBindingsBody, nullptr, 0, 1) != 0) {
        QString message = QString::fromUtf8(duk_safe_to_string(Ctx, -1));
        DestroyHeap();
        throw EOutOfMemory(QStringLiteral("The script engine could not be started: ") + message);
    }
    duk_pop(Ctx);
}
