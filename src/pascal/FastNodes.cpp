// Choosing the specialised operator nodes.

#include "pascal/FastNodes.h"

#include "pascal/Compiler.h"

namespace Pascal {

namespace {

// Turns the run-time kind of e into a compile-time type: f is a generic callable, instantiated
// once per operand struct. Only the index or value is copied out of a simple node, so it must be
// final by now.
template <class F>
TExpr* WithOperand(TExpr* e, bool isFloat, F&& f)
{
    if (auto* l = As<TLocalVar>(e))
        return f(ALocal{l->Index});
    if (auto* g = As<TGlobalVar>(e))
        return f(AGlobal{g->Index});
    // For a float operation F is taken as it stands, so an integer constant has to be converted to
    // a float constant before it gets here.
    if (auto* k = As<TConstExpr>(e))
        return f(AConst{k->Value.I, isFloat ? k->Value.F : double(k->Value.I)});
    // Other shapes, such as fields, calls and outer variables, stay behind their own node.
    return f(AAny{e});
}

// The nested calls fix the left shape, then the right, giving 4 x 4 node classes per operator. For
// a local i, "i < 10" becomes TIntCmpT<Ops::Lt, ALocal, AConst>.
template <template <class, class, class> class N, class Op>
TExpr* Make(TCompiler& c, TExpr* l, TExpr* r, TPos pos, TType* type, bool isFloat)
{
    return WithOperand(l, isFloat, [&](auto la) {
        return WithOperand(r, isFloat, [&](auto ra) -> TExpr* {
            auto* n = c.New<N<Op, decltype(la), decltype(ra)>>(pos, type);
            n->L = la;
            n->R = ra;
            return n;
        });
    });
}

}  // namespace

// Both operands must already have the kind isFloat tells. Returns null for an operator without a
// node here, such as Slash on integers or Mod on floats, so the caller has to test the result.
TExpr* SpecializedBinary(TCompiler& c, TTok op, TExpr* l, TExpr* r, TPos pos, bool isFloat)
{
    if (!isFloat) {
        switch (op) {
        case TTok::Plus: return Make<TIntOpT, Ops::Add>(c, l, r, pos, c.TInteger, false);
        case TTok::Minus: return Make<TIntOpT, Ops::Sub>(c, l, r, pos, c.TInteger, false);
        case TTok::Star: return Make<TIntOpT, Ops::Mul>(c, l, r, pos, c.TInteger, false);
        case TTok::Div: return Make<TIntOpT, Ops::Div>(c, l, r, pos, c.TInteger, false);
        case TTok::Mod: return Make<TIntOpT, Ops::Mod>(c, l, r, pos, c.TInteger, false);
        // And, Or and Xor are bitwise and evaluate both sides. Boolean operators that must stop
        // early need TBoolAnd and TBoolOr instead.
        case TTok::And: return Make<TIntOpT, Ops::And>(c, l, r, pos, c.TInteger, false);
        case TTok::Or: return Make<TIntOpT, Ops::Or>(c, l, r, pos, c.TInteger, false);
        case TTok::Xor: return Make<TIntOpT, Ops::Xor>(c, l, r, pos, c.TInteger, false);
        case TTok::Eq: return Make<TIntCmpT, Ops::Eq>(c, l, r, pos, c.TBoolean, false);
        case TTok::Ne: return Make<TIntCmpT, Ops::Ne>(c, l, r, pos, c.TBoolean, false);
        case TTok::Lt: return Make<TIntCmpT, Ops::Lt>(c, l, r, pos, c.TBoolean, false);
        case TTok::Le: return Make<TIntCmpT, Ops::Le>(c, l, r, pos, c.TBoolean, false);
        case TTok::Gt: return Make<TIntCmpT, Ops::Gt>(c, l, r, pos, c.TBoolean, false);
        case TTok::Ge: return Make<TIntCmpT, Ops::Ge>(c, l, r, pos, c.TBoolean, false);
        default: return nullptr;
        }
    }
    switch (op) {
    case TTok::Plus: return Make<TFloatOpT, Ops::Add>(c, l, r, pos, c.TFloat, true);
    case TTok::Minus: return Make<TFloatOpT, Ops::Sub>(c, l, r, pos, c.TFloat, true);
    case TTok::Star: return Make<TFloatOpT, Ops::Mul>(c, l, r, pos, c.TFloat, true);
    case TTok::Slash: return Make<TFloatOpT, Ops::FDiv>(c, l, r, pos, c.TFloat, true);
    case TTok::Eq: return Make<TFloatCmpT, Ops::Eq>(c, l, r, pos, c.TBoolean, true);
    case TTok::Ne: return Make<TFloatCmpT, Ops::Ne>(c, l, r, pos, c.TBoolean, true);
    case TTok::Lt: return Make<TFloatCmpT, Ops::Lt>(c, l, r, pos, c.TBoolean, true);
    case TTok::Le: return Make<TFloatCmpT, Ops::Le>(c, l, r, pos, c.TBoolean, true);
    case TTok::Gt: return Make<TFloatCmpT, Ops::Gt>(c, l, r, pos, c.TBoolean, true);
    case TTok::Ge: return Make<TFloatCmpT, Ops::Ge>(c, l, r, pos, c.TBoolean, true);
    default: return nullptr;
    }
}

// Only the index is specialised; a constant index goes through AAny like other expressions. The
// node gets the element type, while low serves both the offset and the error text.
TExpr* SpecializedGlobalItem(TCompiler& c, int global, TExpr* index, qint64 low, TType* elem, TPos pos)
{
    if (auto* l = As<TLocalVar>(index)) {
        auto* n = c.New<TGlobalArrayItemT<ALocal>>(pos, elem);
        n->Global = global;
        n->Index = ALocal{l->Index};
        n->Low = low;
        return n;
    }
    if (auto* g = As<TGlobalVar>(index)) {
        auto* n = c.New<TGlobalArrayItemT<AGlobal>>(pos, elem);
        n->Global = global;
        n->Index = AGlobal{g->Index};
        n->Low = low;
        return n;
    }
    auto* n = c.New<TGlobalArrayItemT<AAny>>(pos, elem);
    n->Global = global;
    n->Index = AAny{index};
    n->Low = low;
    return n;
}

}  // namespace Pascal
