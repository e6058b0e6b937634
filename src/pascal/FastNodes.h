/*
 * Builds operator nodes out of two kinds of small structs: operands that fetch a number through
 * Int or Float, and members of Ops that combine two numbers. The tree still enters a node through
 * the virtual EvalInt or EvalFloat, but the arithmetic inside is bound at compile time. Operand
 * structs are held by value; AAny alone points back to a node and calls it. Integer arithmetic
 * uses the Wrap helpers of ExprNodes.h, so overflow and division behave as in the plain nodes.
 */
#pragma once
// Operator nodes specialised by the shape of their operands: a local, a global, a constant or any
// expression. The hot loops of scripts are made of "i < n", "s + x", "a[i]", and reading such an
// operand directly saves a virtual call per operand.

#include "pascal/ExprNodes.h"

namespace Pascal {

struct AAny {
    TExpr* E;
    qint64 Int(TContext& c) const { return E->EvalInt(c); }
    double Float(TContext& c) const { return E->EvalFloat(c); }
};
// Reads the slot without checking what it holds, so the variable's static type must match the form
// asked for.
struct ALocal {
    int Index;
    qint64 Int(TContext& c) const { return c.Frame[Index].I; }
    double Float(TContext& c) const { return c.Frame[Index].F; }
};
struct AGlobal {
    int Index;
    qint64 Int(TContext& c) const { return c.Globals[Index].I; }
    double Float(TContext& c) const { return c.Globals[Index].F; }
};
// Holds both forms, so one struct fits integer and float nodes alike.
struct AConst {
    qint64 I;
    double F;
    qint64 Int(TContext&) const { return I; }
    double Float(TContext&) const { return F; }
};

namespace Ops {
struct Add {
    static qint64 Int(qint64 a, qint64 b, TPos) { return WrapAdd(a, b); }
    static double Float(double a, double b, TPos) { return a + b; }
};
struct Sub {
    static qint64 Int(qint64 a, qint64 b, TPos) { return WrapSub(a, b); }
    static double Float(double a, double b, TPos) { return a - b; }
};
struct Mul {
    static qint64 Int(qint64 a, qint64 b, TPos) { return WrapMul(a, b); }
    static double Float(double a, double b, TPos) { return a * b; }
};
// Has no Int form, so pairing it with TIntOpT does not compile.
struct FDiv {
    static double Float(double a, double b, TPos pos)
    {
        if (b == 0.0)
            RuntimeError(QStringLiteral("Floating point division by zero"), pos, "EZeroDivide");
        return a / b;
    }
};
struct Div {
    static qint64 Int(qint64 a, qint64 b, TPos pos)
    {
        if (b == 0)
            RuntimeError(QStringLiteral("Division by zero"), pos, "EDivByZero");
        // Avoids the one overflowing quotient, the smallest qint64 by -1, which wraps to itself.
        return b == -1 ? WrapSub(0, a) : a / b;
    }
};
struct Mod {
    static qint64 Int(qint64 a, qint64 b, TPos pos)
    {
        if (b == 0)
            RuntimeError(QStringLiteral("Division by zero"), pos, "EDivByZero");
        return b == -1 ? 0 : a % b;
    }
};
struct And {
    static qint64 Int(qint64 a, qint64 b, TPos) { return a & b; }
};
struct Or {
    static qint64 Int(qint64 a, qint64 b, TPos) { return a | b; }
};
struct Xor {
    static qint64 Int(qint64 a, qint64 b, TPos) { return a ^ b; }
};
// The comparisons take no position, as they cannot fail. T is qint64 or double, depending on the
// node that calls them.
struct Eq {
    template <class T>
    static qint64 Cmp(T a, T b)
    {
        return a == b;
    }
};
struct Ne {
    template <class T>
    static qint64 Cmp(T a, T b)
    {
        return a != b;
    }
};
struct Lt {
    template <class T>
    static qint64 Cmp(T a, T b)
    {
        return a < b;
    }
};
struct Le {
    template <class T>
    static qint64 Cmp(T a, T b)
    {
        return a <= b;
    }
};
struct Gt {
    template <class T>
    static qint64 Cmp(T a, T b)
    {
        return a > b;
    }
};
struct Ge {
    template <class T>
    static qint64 Cmp(T a, T b)
    {
        return a >= b;
    }
};
}  // namespace Ops

template <class Op, class A, class B>
struct TIntOpT : TExpr {
    A L;
    B R;
    qint64 EvalInt(TContext& c) override
    {
        // Read into a local first, because C++ does not fix the order of call arguments. In "x +
        // f" where f changes x, the old x is used.
        qint64 a = L.Int(c);
        return Op::Int(a, R.Int(c), Pos);
    }
};
template <class Op, class A, class B>
struct TIntCmpT : TExpr {
    A L;
    B R;
    qint64 EvalInt(TContext& c) override
    {
        qint64 a = L.Int(c);
        return Op::Cmp(a, R.Int(c));
    }
};
template <class Op, class A, class B>
struct TFloatOpT : TExpr {
    A L;
    B R;
    double EvalFloat(TContext& c) override
    {
        double a = L.Float(c);
        return Op::Float(a, R.Float(c), Pos);
    }
};
template <class Op, class A, class B>
struct TFloatCmpT : TExpr {
    A L;
    B R;
    qint64 EvalInt(TContext& c) override
    {
        double a = L.Float(c);
        return Op::Cmp(a, R.Float(c));
    }
};

// a[i] on a global static array with the index read directly.
template <class A>
struct TGlobalArrayItemT : TLValueNode<TGlobalArrayItemT<A>> {
    int Global = 0;
    A Index;
    qint64 Low = 0;
    TValue* Addr(TContext& c)
    {
        qint64 i = Index.Int(c);
        auto* a = static_cast<TCompound*>(c.Globals[Global].H.Get());
        quint64 k = quint64(i) - quint64(Low);
        // An index below Low wraps to a huge k and fails here as well: with Low 0 and 10 items,
        // both -1 and 10 are refused.
        if (k >= a->Items.size())
            IndexError(i, Low, Low + qint64(a->Items.size()) - 1, this->Pos);
        return &a->Items[k];
    }
    TValue* RefKeep(TContext& c, TRef<THeap>& keep) override
    {
        // Addr must come first: a call in the index may give the global another block, and keep
        // has to hold the one v points into.
        TValue* v = Addr(c);
        keep = c.Globals[Global].H;
        return v;
    }
};

}  // namespace Pascal
