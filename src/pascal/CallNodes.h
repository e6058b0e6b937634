#pragma once
// Calls of script routines and methods. A call pushes a frame on the value stack, evaluates the
// arguments into its parameter slots while the caller's frame is still current, then runs the
// body in the new frame; the guard restores the caller's frame on every way out.

#include "pascal/ExprNodes.h"
#include "pascal/HostUnit.h"

namespace Pascal {

enum class TArgKind : quint8 { Int, Float, Str, Ref, Clone, Value };

struct TArg {
    TExpr* Expr = nullptr;
    TArgKind Kind = TArgKind::Value;
    TType* Type = nullptr;
};

class TCallScope {
public:
    TCallScope(TContext& c, int size, TPos pos) : C(c)
    {
        if (C.Depth >= C.MaxDepth)
            RuntimeError(QStringLiteral("Maximal recursion exceeded (%1 calls)").arg(C.MaxDepth), pos);
        C.CheckStop(pos);
        ++C.Depth;
        Frame = C.Stack.Push(size, Mark);
        Saved = C.Frame;
    }
    ~TCallScope()
    {
        C.Frame = Saved;
        C.Stack.Pop(Mark);
        --C.Depth;
    }
    TContext& C;
    TValue* Frame;
    TValue* Saved;
    TValueStack::TMark Mark;
};

void PassArgsSlow(TContext& c, TValue* slot, const TArg& a);
inline void PassArgs(TContext& c, TValue* frame, int first, const std::vector<TArg>& args)
{
    TValue* slot = frame + first;
    for (const TArg& a : args) {
        if (a.Kind == TArgKind::Int)
            slot->I = a.Expr->EvalInt(c);
        else
            PassArgsSlow(c, slot, a);
        ++slot;
    }
}
[[noreturn]] void MissingBody(TFunction* f, TPos pos);
// Runs a script routine's body in the frame prepared by the caller.
inline void RunBody(TContext& c, TFunction* f, TValue* frame, TPos pos)
{
    if (!f->Body)
        MissingBody(f, pos);
    if (!f->Inits.empty())
        for (auto& [slot, type] : f->Inits)
            InitValue(frame[slot], type);
    c.Frame = frame;
    f->Body->Exec(c);
}
TObjectData* NewObject(TClassInfo* cls);

struct TCallExprBase : TExpr {
    std::vector<TArg> Args;
    qint64 EvalInt(TContext& c) override
    {
        TValue r;
        Call(c, r);
        return r.I;
    }
    double EvalFloat(TContext& c) override
    {
        TValue r;
        Call(c, r);
        return r.F;
    }
    QString EvalStr(TContext& c) override
    {
        TValue r;
        Call(c, r);
        return std::move(r.S);
    }
    void EvalValue(TContext& c, TValue& out) override { Call(c, out); }
    void Run(TContext& c) override
    {
        TValue r;
        Call(c, r);
    }
    virtual void Call(TContext& c, TValue& result) = 0;
};

// A global routine or a nested routine (with its static link).
struct TCall : TCallExprBase {
    static constexpr TExprTag KTag = TExprTag::Call;
    TCall() { Tag = KTag; }
    TFunction* F = nullptr;
    int LinkHops = -1;  // >= 0: nested routine, number of links to follow from the caller's frame
    TValue* Setup(TContext& c, TCallScope& s)
    {
        TValue* frame = s.Frame;
        if (LinkHops >= 0) {
            TValue* link = c.Frame;
            for (int i = 0; i < LinkHops; ++i)
                link = static_cast<TValue*>(link[0].Ptr);
            frame[0].Ptr = link;
        }
        PassArgs(c, frame, F->FirstParamSlot, Args);
        return frame;
    }
    qint64 EvalInt(TContext& c) override
    {
        TCallScope s(c, F->FrameSize, Pos);
        TValue* frame = Setup(c, s);
        RunBody(c, F, frame, Pos);
        return frame[F->ResultSlot].I;
    }
    double EvalFloat(TContext& c) override
    {
        TCallScope s(c, F->FrameSize, Pos);
        TValue* frame = Setup(c, s);
        RunBody(c, F, frame, Pos);
        return frame[F->ResultSlot].F;
    }
    void Call(TContext& c, TValue& result) override;
};

// obj.Method(...), Self.Method(...), inherited Method(...); virtual ones through the VMT.
struct TMethodCall : TCallExprBase {
    static constexpr TExprTag KTag = TExprTag::MethodCall;
    TMethodCall() { Tag = KTag; }
    TExpr* Object = nullptr;  // nullptr: Self of the current method
    TFunction* F = nullptr;
    bool Virtual = false;
    bool ClassMethod = false;  // Self is a class reference
    bool ObjectIsClassRef = false;
    TFunction* Resolve(TContext& c, TValue& self);
    bool ObjectIsPlace = false;  // an instance method on a variable, field or item: no copy of the cell
    qint64 EvalInt(TContext& c) override
    {
        if (ObjectIsPlace) {
            THeap* h = Object->Ref(c)->H.Get();
            TObjectData* o = CheckedObject(h, Pos);
            TFunction* f = Virtual ? o->Class->VMT[F->VSlot] : F;
            TCallScope s(c, f->FrameSize, Pos);
            s.Frame[0].H = TRef<THeap>(h);
            PassArgs(c, s.Frame, f->FirstParamSlot, Args);
            RunBody(c, f, s.Frame, Pos);
            return s.Frame[f->ResultSlot].I;
        }
        TValue self;
        TFunction* f = Resolve(c, self);
        TCallScope s(c, f->FrameSize, Pos);
        s.Frame[0].H = std::move(self.H);
        s.Frame[0].Ptr = self.Ptr;
        PassArgs(c, s.Frame, f->FirstParamSlot, Args);
        RunBody(c, f, s.Frame, Pos);
        return s.Frame[f->ResultSlot].I;
    }
    void Call(TContext& c, TValue& result) override;
};

// rec.Method(...): Self shares the record's cell, so the method changes the caller's record;
// a class method of a record (Record nullptr) has no Self.
struct TRecordMethodCall : TCallExprBase {
    TExpr* Record = nullptr;
    TFunction* F = nullptr;
    bool RecordIsPlace = false;  // a variable, field or item: the method works on it, not on a copy
    bool CopyFirst = false;      // a constant: the method works on a copy
    void Call(TContext& c, TValue& result) override;
};

// TRec.Create(...): a fresh record filled by the constructor.
struct TRecordConstructorCall : TCallExprBase {
    TFunction* F = nullptr;
    void Call(TContext& c, TValue& result) override;
};

// A routine as a value: @P, or a method of an object (the method the object's class runs).
struct TRoutineRef : TExpr {
    static constexpr TExprTag KTag = TExprTag::RoutineRef;
    TRoutineRef() { Tag = KTag; }
    TFunction* F = nullptr;
    TExpr* Object = nullptr;  // methods
    bool Virtual = false;
    std::vector<TFunction*> Overloads;  // a routine of several overloads: the one a type asks for
    void EvalValue(TContext& c, TValue& out) override;
};

// A call through a procedural value.
struct TProcCall : TCallExprBase {
    TExpr* Proc = nullptr;
    void Call(TContext& c, TValue& result) override;
};

// TClass.Create(...) or ClassRefVar.Create(...): a new object, then the constructor's body.
struct TConstructorCall : TCallExprBase {
    TClassInfo* Class = nullptr;  // static class, or
    TExpr* ClassRef = nullptr;    // a class reference value
    TFunction* F = nullptr;
    void Call(TContext& c, TValue& result) override;
};

// obj.Free: the destructor when obj is not nil.
struct TFreeCall : TCallExprBase {
    TExpr* Object = nullptr;
    bool NilAllowed = true;
    void Call(TContext& c, TValue& result) override;
};

// The destructor of an object that is not nil, then the object counts as destroyed.
void FreeObject(TContext& c, const TRef<THeap>& object, TPos pos);

struct TClassNameCall : TCallExprBase {
    TExpr* Object = nullptr;
    bool IsClassRef = false;
    void Call(TContext& c, TValue& result) override;
};

// A routine or method the host implements: arguments become Variants named as the parameters.
struct THostCall : TCallExprBase {
    TFunction* F = nullptr;
    TExpr* Object = nullptr;  // methods: the object (nullptr with SelfObject: Self)
    bool SelfObject = false;
    bool Constructor = false;
    TClassInfo* Class = nullptr;        // constructors
    TPropertyInfo* Property = nullptr;  // property getter/setter
    bool Write = false;
    TExpr* Value = nullptr;                            // property writes
    std::vector<TCallInfo::TArgument> SpareArguments;  // reused by the calls of this node
    void Call(TContext& c, TValue& result) override;
};

// Built-in routines with a fixed signature, implemented by a plain function.
struct TNativeArgs {
    TContext& C;
    TValue* A;
    TValue& Result;
    TPos Pos;
};
using TNativeFn = void (*)(TNativeArgs&);

struct TNativeCall : TCallExprBase {
    static constexpr TExprTag KTag = TExprTag::NativeCall;
    TNativeCall() { Tag = KTag; }
    TNativeFn Fn = nullptr;
    void Call(TContext& c, TValue& result) override;
};

}  // namespace Pascal
