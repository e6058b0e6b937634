#pragma once
// Run-time values of the script engine. A TValue cell is what a variable, a field, an array item
// or a parameter slot holds; the static type the compiler gave that place decides which member
// is live, so the executing nodes never ask a cell what it holds (only Variant cells carry a tag).

#include "util/Exceptions.h"
#include "util/Variant.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace Pascal {

struct TClassInfo;
struct TType;
struct TFunction;

// Intrusively counted heap data: objects, arrays and records. Single-threaded by design.
struct THeap {
    int RefCount = 0;
    virtual ~THeap() = default;
};

// Deletes heap data whose count reached zero. Data released by that deletion waits in a queue
// instead of being deleted recursively, so a long chain of objects cannot exhaust the stack.
void DestroyHeap(THeap* p);

template <class T>
class TRef {
public:
    TRef() = default;
    TRef(T* p) : P(p)
    {
        if (P)
            ++P->RefCount;
    }
    TRef(const TRef& o) : P(o.P)
    {
        if (P)
            ++P->RefCount;
    }
    TRef(TRef&& o) noexcept : P(o.P) { o.P = nullptr; }
    template <class U>
    TRef(const TRef<U>& o) : P(o.Get())
    {
        if (P)
            ++P->RefCount;
    }
    ~TRef() { Release(); }
    TRef& operator=(const TRef& o)
    {
        if (o.P)
            ++o.P->RefCount;
        Release();
        P = o.P;
        return *this;
    }
    TRef& operator=(TRef&& o) noexcept
    {
        if (this != &o) {
            Release();
            P = o.P;
            o.P = nullptr;
        }
        return *this;
    }
    T* Get() const { return P; }
    T* operator->() const { return P; }
    explicit operator bool() const { return P != nullptr; }
    void Reset()
    {
        Release();
        P = nullptr;
    }

private:
    void Release()
    {
        if (P && --P->RefCount == 0)
            DestroyHeap(P);
    }
    T* P = nullptr;
};

// Tags of Variant cells.
// Array: a variant array, its items (Variant cells) in H (a TCompound), its low bound in I; the
// items are copied before a write when another cell shares them, so variant arrays stay values.
enum class TVarTag : quint8 { Unassigned, Null, Integer, Float, Boolean, String, Date, Object, Array };

struct TValue {
    union {
        qint64 I = 0;  // Integer, Boolean, Char, enumerations, Variant integers
        double F;      // Float, DateTime
        TValue* Ref;   // var parameters: the address of the argument
        void* Ptr;     // class references (TClassInfo*), static links (TValue*)
    };
    QString S;      // String, Variant strings
    TRef<THeap> H;  // objects, arrays, records, Variant objects
    TVarTag Tag = TVarTag::Unassigned;

    void Clear()
    {
        I = 0;
        if (!S.isNull())
            S = QString();
        if (H)
            H.Reset();
        Tag = TVarTag::Unassigned;
    }
};

struct TCompound : THeap {
    std::vector<TValue> Items;
};

struct TObjectData;

// The objects alive in one run. Objects referring to each other would keep each other alive;
// at the end of the run their fields are cleared so every object of the run is released.
class TObjectRegistry {
public:
    void Link(TObjectData* o);
    void Unlink(TObjectData* o);
    void ReleaseAll();
    // The registry of the run executing on this thread (runs may nest through host calls).
    static TObjectRegistry*& Current();

private:
    TObjectData* FFirst = nullptr;
};

// A script object; External is the host object bound to it (its deleter decides whether the host
// object is released with the script object).
struct TObjectData : TCompound {
    TClassInfo* Class = nullptr;
    bool Destroyed = false;
    std::shared_ptr<void> External;
    TObjectRegistry* Registry = nullptr;
    TObjectData* RegPrev = nullptr;
    TObjectData* RegNext = nullptr;
    ~TObjectData() override
    {
        if (Registry)
            Registry->Unlink(this);
    }
};

struct TPos {
    int Line = 0;
    int Col = 0;
    int File = 0;  // index into the program's source names (0: the main text)
};

// A failure detected by the engine while running (division by zero, bad index...), raised with
// the position of the node that detected it.
class EScriptRuntime : public Exception {
public:
    EScriptRuntime(const QString& message, TPos pos, QString scriptClass = QStringLiteral("Exception"))
        : Exception(message), Pos(pos), ScriptClass(std::move(scriptClass))
    {}
    const char* ClassName() const override { return "Exception"; }
    [[noreturn]] void Raise() const override { throw *this; }
    TPos Pos;
    QString ScriptClass;  // the script class a handler sees (EConvertError, EAbort...)
};

// An exception object raised by a script (raise E.Create(...)), travelling as a C++ exception.
struct TScriptRaise {
    TRef<THeap> Object;
    TPos Pos;
};

// The time-out or an outside request ended the run.
struct TScriptTerminated {
    TPos Pos;
    bool Stopped = false;  // the host asked for the end (else the time-out passed)
};

[[noreturn]] void RuntimeError(const QString& message, TPos pos);
[[noreturn]] void RuntimeError(const QString& message, TPos pos, const char* scriptClass);

// Value stack of frames. Frames are contiguous slots inside one block; blocks never move, so
// addresses of slots stay valid while their frame lives.
class TValueStack {
public:
    struct TMark {
        int Block;
        int Top;
    };
    TValue* Push(int count, TMark& mark)
    {
        mark = {FBlock, FTop};
        if (FBlock < 0 || FTop + count > FSize)
            return PushNewBlock(count);
        TValue* frame = FCells + FTop;
        FTop += count;
        return frame;
    }
    // Slots are cleared on the way out so a fresh frame always starts zeroed.
    void Pop(const TMark& mark)
    {
        int from = FBlock == mark.Block ? mark.Top : 0;
        for (int i = from; i < FTop; ++i)
            FCells[i].Clear();
        if (FBlock != mark.Block)
            SwitchBlock(mark.Block);
        FTop = mark.Top;
    }

private:
    TValue* PushNewBlock(int count);
    void SwitchBlock(int block);
    static constexpr int BlockSize = 8192;
    struct TBlock {
        std::unique_ptr<TValue[]> Cells;
        int Size = 0;
    };
    std::vector<TBlock> FBlocks;
    int FBlock = -1;
    int FTop = 0;
    TValue* FCells = nullptr;
    int FSize = 0;
};

}  // namespace Pascal
