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
    std::atomic<bool> Stop{false};
    TProgramData* Program = nullptr;
    std::function<void(const QString&)> Output;
    TVariantArray Params;
    int ParamBase = 0;  // 1 when Params[0] is the program name (the runner): ParamCount leaves it out
    std::vector<TRef<THeap>> CurrentExceptions;  // innermost handled exception last
    void* Engine = nullptr;

    void CheckStop(TPos pos) { if (Stop.load(std::memory_order_relaxed)) throw TScriptTerminated{pos}; }
};

struct TNode {
    virtual ~TNode() = default;
    TPos Pos;
};

struct TExpr : TNode {
    TType* Type = nullptr;
    bool ReadOnlyPlace = false;  // a const parameter or Self: readable, not assignable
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

enum class TFlow : quint8 { Normal, Break, Continue, Exit };

struct TStmt : TNode {
    virtual TFlow Exec(TContext& c) = 0;
};

// Object of an object-typed expression, checked for nil and for having been freed.
TObjectData* CheckedObject(THeap* heap, TPos pos);

}  // namespace Pascal
