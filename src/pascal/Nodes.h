#pragma once
// The executable form of a program: a tree of typed nodes. Every expression node answers in the
// representation its static type fixes (EvalInt for ordinals and Booleans, EvalFloat, EvalStr,
// EvalValue for the rest), so the compiler picks the operation once and the tree never looks at
// a value's kind while running. Statements report break/continue/exit as a flow code instead of
// unwinding.

#include "pascal/Types.h"

#include <atomic>
#include <functional>

namespace Pascal {

struct TProgramData;

struct TContext {
    TValue* Frame = nullptr;
    TValue* Globals = nullptr;
    TValueStack Stack;
    int Depth = 0;
    int MaxDepth = 1024;
    // Set from outside the run (the watcher thread of Execute): a look-in of the host is due, or
    // the run must end. Loop back-edges and calls test it; the rest is Interrupted's work.
    enum : int { Running = 0, PollDue = 1, TimedOut = 2, Stopped = 3 };
    std::atomic<int> Interrupt{Running};
    std::function<bool()> Poll;  // the host's look-in; true stops the run
    TProgramData* Program = nullptr;
    std::function<void(const QString&)> Output;
    TVariantArray Params;
    int ParamBase = 0;                           // 1 when Params[0] is the program name (the runner): ParamCount leaves it out
    std::vector<TRef<THeap>> CurrentExceptions;  // innermost handled exception last
    void* Engine = nullptr;

    void CheckStop(TPos pos)
    {
        if (Interrupt.load(std::memory_order_relaxed))
            Interrupted(pos);
    }
    // Runs the due look-in, or ends the run with TScriptTerminated; an end stays in force, so the
    // run cannot go on in a finally part.
    void Interrupted(TPos pos);
};

struct TNode {
    virtual ~TNode() = default;
    TPos Pos;
};

// The node classes the compiler tells apart while building the tree, named so it need not ask
// the run-time type information (a failing dynamic_cast compares type names).
enum class TExprTag : quint8 {
    Other,
    TypeRefExpr,
    LocalVar,
    GlobalVar,
    VarParam,
    ConstExpr,
    ArrayItem,
    RecordField,
    VariantItem,
    ArrayConstructor,
    HostVarExpr,
    PropertyExpr,
    Call,
    MethodCall,
    Concat,
    CharToStr,
    StringChar,
    NativeCall,
    RoutineRef,
    ClassRefConst
};

struct TExpr : TNode {
    TType* Type = nullptr;
    bool ReadOnlyPlace = false;  // a const parameter or Self: readable, not assignable
    TExprTag Tag = TExprTag::Other;
    virtual qint64 EvalInt(TContext& c);
    virtual double EvalFloat(TContext& c);
    virtual QString EvalStr(TContext& c);
    // Fills the member of out that Type names (Tag too for Variant).
    virtual void EvalValue(TContext& c, TValue& out);
    // Address of the place an l-value names; nullptr for other expressions.
    virtual TValue* Ref(TContext& c) { return nullptr; }
    // Ref for an address that must stay valid while other code runs (var arguments): keep holds
    // the object, record or array the place lives in.
    virtual TValue* RefKeep(TContext& c, TRef<THeap>& keep) { return Ref(c); }
    virtual bool IsLValue() const { return false; }
    // Evaluates for the side effects only (procedure calls as statements).
    virtual void Run(TContext& c);
    // Constant folding: true with the value when the expression is a compile-time constant.
    virtual bool IsConstant() const { return false; }
};

// e as the node class T when it is one (or derives from one), like dynamic_cast.
template <class T>
T* As(TExpr* e)
{
    return e && e->Tag == T::KTag ? static_cast<T*>(e) : nullptr;
}

enum class TFlow : quint8 { Normal, Break, Continue, Exit };

struct TStmt : TNode {
    virtual TFlow Exec(TContext& c) = 0;
};

// Object of an object-typed expression, checked for nil and for having been freed.
TObjectData* CheckedObject(THeap* heap, TPos pos);

}  // namespace Pascal
