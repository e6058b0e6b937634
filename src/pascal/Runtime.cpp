/*
 * Implements the release of counted heap data, the list of live script objects, the throwing of
 * engine errors and the growth of the frame stack. Deletions requested during a deletion are
 * queued per thread. At the end of a run the registry breaks reference cycles by emptying its
 * objects, then unlinks them before dropping its own references.
 */
#include "pascal/Runtime.h"

namespace Pascal {

void DestroyHeap(THeap* p)
{
    // The flag marks the outermost call on this thread, which alone drains the queue.
    thread_local bool active = false;
    thread_local std::vector<THeap*> pending;
    if (active) {
        pending.push_back(p);
        return;
    }
    active = true;
    delete p;
    while (!pending.empty()) {
        THeap* q = pending.back();
        pending.pop_back();
        delete q;
    }
    active = false;
}

TObjectRegistry*& TObjectRegistry::Current()
{
    thread_local TObjectRegistry* current = nullptr;
    return current;
}

void TObjectRegistry::Link(TObjectData* o)
{
    o->Registry = this;
    o->RegNext = FFirst;
    if (FFirst)
        FFirst->RegPrev = o;
    FFirst = o;
}

void TObjectRegistry::Unlink(TObjectData* o)
{
    if (o->RegPrev)
        o->RegPrev->RegNext = o->RegNext;
    else
        FFirst = o->RegNext;
    if (o->RegNext)
        o->RegNext->RegPrev = o->RegPrev;
    o->Registry = nullptr;
    o->RegPrev = o->RegNext = nullptr;
}

void TObjectRegistry::ReleaseAll()
{
    // Hold every object while the fields are cleared, so none dies in the middle of the walk.
    std::vector<TRef<THeap>> alive;
    for (TObjectData* o = FFirst; o; o = o->RegNext)
        alive.emplace_back(o);
    std::vector<TValue> fields;
    // Field values are moved aside first, so clearing them later cannot disturb the Items being
    // walked.
    for (auto& ref : alive) {
        auto* o = static_cast<TObjectData*>(ref.Get());
        for (TValue& v : o->Items)
            fields.push_back(std::move(v));
        o->Items.clear();
        o->Destroyed = true;
        o->External.reset();
    }
    fields.clear();
    for (auto& ref : alive) {
        auto* o = static_cast<TObjectData*>(ref.Get());
        if (o->Registry)
            Unlink(o);
    }
    alive.clear();
}

void RuntimeError(const QString& message, TPos pos) { throw EScriptRuntime(message, pos); }
void RuntimeError(const QString& message, TPos pos, const char* scriptClass)
{
    throw EScriptRuntime(message, pos, QString::fromLatin1(scriptClass));
}

TValue* TValueStack::PushNewBlock(int count)
{
    // next block that is large enough; frames never straddle blocks
    int next = FBlock + 1;
    // Blocks that are too small are skipped, not freed.
    while (next < int(FBlocks.size()) && FBlocks[next].Size < count)
        ++next;
    if (next >= int(FBlocks.size())) {
        TBlock b;
        // A frame larger than BlockSize gets a block of its own size.
        b.Size = std::max(BlockSize, count);
        b.Cells.reset(new TValue[b.Size]);
        FBlocks.push_back(std::move(b));
        next = int(FBlocks.size()) - 1;
    }
    SwitchBlock(next);
    // The frame starts at cell 0 of the new block; Pop relies on that when the block differs from
    // its mark.
    FTop = count;
    return FCells;
}

void TValueStack::SwitchBlock(int block)
{
    FBlock = block;
    FCells = block >= 0 ? FBlocks[block].Cells.get() : nullptr;
    FSize = block >= 0 ? FBlocks[block].Size : 0;
}

}  // namespace Pascal
