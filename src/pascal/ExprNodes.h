/*
 * Evaluates expressions as a tree of nodes, where a parent pulls results out of its operands
 * through EvalInt, EvalFloat, EvalStr or EvalValue, whichever fits the type it expects. Nodes that
 * name storage derive from TLValueNode, which builds the reading forms and Ref on one Addr method.
 * Variables are found from the context's Frame and Globals, while fields and items usually go
 * through HeapOf to get the block behind another node. Operands are raw pointers, and some nodes
 * keep a Hold cell between calls, so evaluating a node can change it.
 */
#pragma once
// Expression nodes: constants, variables and other places, operators and conversions.

#include "pascal/Nodes.h"

#include <cmath>

namespace Pascal {

// Signed overflow is undefined in C++, so the sum is made in unsigned arithmetic and wraps: the
// largest qint64 plus 1 gives the smallest.
inline qint64 WrapAdd(qint64 a, qint64 b) { return qint64(quint64(a) + quint64(b)); }
inline qint64 WrapSub(qint64 a, qint64 b) { return qint64(quint64(a) - quint64(b)); }
inline qint64 WrapMul(qint64 a, qint64 b) { return qint64(quint64(a) * quint64(b)); }

// ---- constants ------------------------------------------------------------------------------

struct TConstExpr : TExpr {
    static constexpr TExprTag KTag = TExprTag::ConstExpr;
    TConstExpr() { Tag = KTag; }
    TValue Value;
    qint64 EvalInt(TContext&) override { return Value.I; }
    double EvalFloat(TContext&) override { return Value.F; }
    QString EvalStr(TContext&) override { return Value.S; }
    // F is not named here, so a float constant reaches out only through storage that F shares with
    // I.
    void EvalValue(TContext&, TValue& out) override
    {
        out.I = Value.I;
        out.S = Value.S;
        out.H = Value.H;
        out.Tag = Value.Tag;
    }
    bool IsConstant() const override { return true; }
};

// ---- places ---------------------------------------------------------------------------------

template <class D>
struct TLValueNode : TExpr {
    // D is the deriving node itself, so the cast reaches its Addr without a virtual call. The
    // pointer lasts only as long as the storage behind it; code that needs a heap item for longer
    // goes through RefKeep.
    TValue* Ref(TContext& c) override { return static_cast<D*>(this)->Addr(c); }
    bool IsLValue() const override { return true; }
    qint64 EvalInt(TContext& c) override { return static_cast<D*>(this)->Addr(c)->I; }
    double EvalFloat(TContext& c) override { return static_cast<D*>(this)->Addr(c)->F; }
    QString EvalStr(TContext& c) override { return static_cast<D*>(this)->Addr(c)->S; }
    void EvalValue(TContext& c, TValue& out) override
    {
        // Addr runs once for the whole copy, so an index with side effects is not repeated. The
        // text test below looks at out as well, because skipping the copy while out still holds a
        // string would leave the old text in it.
        const TValue* v = static_cast<D*>(this)->Addr(c);
        out.I = v->I;
        // Objects and numbers have no text: the common case copies none.
        if (!v->S.isNull() || !out.S.isNull())
            out.S = v->S;
        out.H = v->H;
        out.Tag = v->Tag;
    }
    // A place used as a statement is still located, so calls inside an index and the range check
    // happen; only the value is dropped.
    void Run(TContext& c) override { static_cast<D*>(this)->Addr(c); }
};

struct TLocalVar : TLValueNode<TLocalVar> {
    static constexpr TExprTag KTag = TExprTag::LocalVar;
    TLocalVar() { Tag = KTag; }
    int Index = 0;
    // Index counts slots from the start of the current frame and is not checked here.
    TValue* Addr(TContext& c) { return c.Frame + Index; }
};

struct TGlobalVar : TLValueNode<TGlobalVar> {
    static constexpr TExprTag KTag = TExprTag::GlobalVar;
    TGlobalVar() { Tag = KTag; }
    int Index = 0;
    TValue* Addr(TContext& c) { return c.Globals + Index; }
};

// A variable of an enclosing routine, reached through the static links (slot 0 of nested frames).
struct TOuterVar : TLValueNode<TOuterVar> {
    // Number of frames to climb: 1 reaches the directly enclosing routine, 2 the one around that.
    int Levels = 1;
    int Index = 0;
    bool ByRef = false;
    TValue* Addr(TContext& c)
    {
        TValue* f = c.Frame;
        for (int i = 0; i < Levels; ++i)
            f = static_cast<TValue*>(f[0].Ptr);
        // For a by-reference parameter of the outer routine the slot holds a pointer to the
        // variable, so that pointer is the address, not the slot.
        return ByRef ? f[Index].Ref : f + Index;
    }
};

struct TVarParam : TLValueNode<TVarParam> {
    static constexpr TExprTag KTag = TExprTag::VarParam;
    TVarParam() { Tag = KTag; }
    int Index = 0;
    // The slot's Ref must be set before the body runs; reads and writes then land in the variable
    // it points to.
    TValue* Addr(TContext& c) { return c.Frame[Index].Ref; }
};

// Holds the heap value of a non-place expression while a field or item of it is used.
inline THeap* HeapOf(TExpr* e, TContext& c, TValue& hold)
{
    // A place already owns its heap value, so the block is borrowed from it and hold stays
    // untouched.
    if (e->IsLValue())
        return e->Ref(c)->H.Get();
    // A temporary has no other owner, so hold keeps the reference. The returned pointer is good
    // until hold is written again, and it may be null.
    e->EvalValue(c, hold);
    return hold.H.Get();
}

struct TSelfField : TLValueNode<TSelfField> {
    int Index = 0;
    // Slot 0 must hold a live object here, since this path goes straight to Items, while
    // TObjectField passes through CheckedObject first.
    TValue* Addr(TContext& c) { return &static_cast<TObjectData*>(c.Frame[0].H.Get())->Items[Index]; }
};

struct TObjectField : TLValueNode<TObjectField> {
    TExpr* Object = nullptr;
    int Index = 0;
    // Used only when Object is not a place, as with the result of a call. Being a member, it keeps
    // that object alive after Addr has returned.
    TValue Hold;
    TValue* Addr(TContext& c) { return &CheckedObject(HeapOf(Object, c, Hold), Pos)->Items[Index]; }
    // Gives the same address as Addr but also takes a reference in keep, so the field stays valid
    // even if later steps drop the last other reference to the object.
    TValue* RefKeep(TContext& c, TRef<THeap>& keep) override
    {
        TObjectData* o = CheckedObject(HeapOf(Object, c, Hold), Pos);
        keep = o;
        return &o->Items[Index];
    }
};

struct TRecordField : TLValueNode<TRecordField> {
    static constexpr TExprTag KTag = TExprTag::RecordField;
    TRecordField() { Tag = KTag; }
    TExpr* Record = nullptr;
    int Index = 0;
    TValue Hold;
    // The block is used without a test, so a record value must have its TCompound before a field
    // of it is reached.
    TValue* Addr(TContext& c) { return &static_cast<TCompound*>(HeapOf(Record, c, Hold))->Items[Index]; }
    TValue* RefKeep(TContext& c, TRef<THeap>& keep) override
    {
        auto* r = static_cast<TCompound*>(HeapOf(Record, c, Hold));
        keep = r;
        return &r->Items[Index];
    }
};

// Never returns: the callers go straight on to use the index they have just rejected.
[[noreturn]] void IndexError(qint64 index, qint64 low, qint64 high, TPos pos);

// v[i] of a variant array. Reading takes the item; a place to write gets the items of its own
// first when another variant shares them.
struct TVariantItem : TExpr {
    static constexpr TExprTag KTag = TExprTag::VariantItem;
    TVariantItem() { Tag = KTag; }
    TExpr* Variant = nullptr;
    TExpr* Index = nullptr;
    TValue* Item(TCompound* items, qint64 low, TContext& c);
    void EvalValue(TContext& c, TValue& out) override;
    // keep ends with this call, so the pointer lasts only while something else still holds the
    // items. Use RefKeep when other code may run before the pointer is used.
    TValue* Ref(TContext& c) override
    {
        TRef<THeap> keep;
        return RefKeep(c, keep);
    }
    TValue* RefKeep(TContext& c, TRef<THeap>& keep) override;
    // An item of a temporary variant is not a place, so HeapOf takes it through EvalValue instead
    // of Ref.
    bool IsLValue() const override { return Variant->IsLValue(); }
};

struct TArrayItem : TLValueNode<TArrayItem> {
    static constexpr TExprTag KTag = TExprTag::ArrayItem;
    TArrayItem() { Tag = KTag; }
    TExpr* Array = nullptr;
    TExpr* Index = nullptr;
    qint64 Low = 0;
    TValue Hold;
    TValue* Addr(TContext& c)
    {
        TCompound* a;
        return Item(c, a);
    }
    // Hands back the block together with the cell, so that RefKeep can hold exactly the block the
    // cell lies in.
    TValue* Item(TContext& c, TCompound*& a)
    {
        // The index comes first because a call inside it may replace the array's block; the block
        // fetched afterwards is the current one.
        qint64 i = Index->EvalInt(c);
        a = static_cast<TCompound*>(HeapOf(Array, c, Hold));
        // An array without a block counts as empty, so whatever index is given ends in IndexError.
        qint64 n = a ? qint64(a->Items.size()) : 0;
        // One unsigned comparison covers both ends. With Low 1 and 5 items, i = 5 gives k = 4 and
        // passes, i = 6 gives 5 and fails, and i = 0 wraps to a huge number and fails too.
        quint64 k = quint64(i) - quint64(Low);
        if (k >= quint64(n))
            IndexError(i, Low, Low + n - 1, Pos);
        return &a->Items[k];
    }
    TValue* RefKeep(TContext& c, TRef<THeap>& keep) override
    {
        TCompound* a;
        TValue* v = Item(c, a);
        keep = a;
        return v;
    }
};

// a[i] on a global static array: the hot case of array loops.
struct TGlobalArrayItem : TLValueNode<TGlobalArrayItem> {
    int Global = 0;
    TExpr* Index = nullptr;
    qint64 Low = 0;
    TValue* Addr(TContext& c)
    {
        qint64 i = Index->EvalInt(c);
        // Read after the index for the same reason as in TArrayItem. There is no null test, so the
        // global must have its block before the first access.
        auto* a = static_cast<TCompound*>(c.Globals[Global].H.Get());
        quint64 k = quint64(i) - quint64(Low);
        if (k >= a->Items.size())
            IndexError(i, Low, Low + qint64(a->Items.size()) - 1, Pos);
        return &a->Items[k];
    }
};

// s[i] read as a Char.
struct TStringChar : TExpr {
    static constexpr TExprTag KTag = TExprTag::StringChar;
    TStringChar() { Tag = KTag; }
    TExpr* String = nullptr;
    TExpr* Index = nullptr;
    qint64 EvalInt(TContext& c) override
    {
        // Runs before the string is reached, so a call in the index cannot change the text between
        // the length check and the read.
        qint64 i = Index->EvalInt(c);
        if (String->IsLValue()) {
            // Binding to the stored string avoids a QString copy per character. Positions count
            // from 1: in a string of length 3, i = 3 reads at(2) and i = 4 is an error. The result
            // is one UTF-16 unit, so a character outside the basic plane takes two positions.
            const QString& s = String->Ref(c)->S;
            if (i < 1 || i > s.size())
                IndexError(i, 1, s.size(), Pos);
            return s.at(i - 1).unicode();
        }
        QString s = String->EvalStr(c);
        if (i < 1 || i > s.size())
            IndexError(i, 1, s.size(), Pos);
        return s.at(i - 1).unicode();
    }
};

// ---- operators ------------------------------------------------------------------------------

struct TBinary : TExpr {
    TExpr* L = nullptr;
    TExpr* R = nullptr;
};

// The operands go into locals one after the other, which fixes the order left then right even when
// both contain calls. Comparisons use the same shape and give 0 or 1.
#define GMD_INT_OP(Name, expr)                                                                                                   \
    struct Name : TBinary {                                                                                                      \
        qint64 EvalInt(TContext& c) override                                                                                     \
        {                                                                                                                        \
            qint64 a = L->EvalInt(c);                                                                                            \
            qint64 b = R->EvalInt(c);                                                                                            \
            return expr;                                                                                                         \
        }                                                                                                                        \
    };
// In the shifts of this list, counts outside 0..63 give 0, since C++ leaves them undefined. The
// right shift goes through unsigned and fills with zeros: -1 shifted by 60 gives 15, not -1.
GMD_INT_OP(TIntAdd, WrapAdd(a, b))
GMD_INT_OP(TIntSub, WrapSub(a, b))
GMD_INT_OP(TIntMul, WrapMul(a, b))
GMD_INT_OP(TIntAnd, a& b)
GMD_INT_OP(TIntOr, a | b)
GMD_INT_OP(TIntXor, a ^ b)
GMD_INT_OP(TIntShl, (b < 0 || b > 63) ? 0 : qint64(quint64(a) << b))
GMD_INT_OP(TIntShr, (b < 0 || b > 63) ? 0 : qint64(quint64(a) >> b))
GMD_INT_OP(TIntEq, a == b)
GMD_INT_OP(TIntNe, a != b)
GMD_INT_OP(TIntLt, a < b)
GMD_INT_OP(TIntLe, a <= b)
GMD_INT_OP(TIntGt, a > b)
GMD_INT_OP(TIntGe, a >= b)
#undef GMD_INT_OP

struct TIntDiv : TBinary {
    qint64 EvalInt(TContext& c) override
    {
        qint64 a = L->EvalInt(c), b = R->EvalInt(c);
        // The division below relies on RuntimeError not coming back.
        if (b == 0)
            RuntimeError(QStringLiteral("Division by zero"), Pos, "EDivByZero");
        // The smallest qint64 divided by -1 does not fit and is undefined in C++. Negating with
        // WrapSub gives the same result for other values and wraps that one to itself.
        if (b == -1)
            return WrapSub(0, a);
        return a / b;
    }
};
struct TIntMod : TBinary {
    qint64 EvalInt(TContext& c) override
    {
        qint64 a = L->EvalInt(c), b = R->EvalInt(c);
        if (b == 0)
            RuntimeError(QStringLiteral("Division by zero"), Pos, "EDivByZero");
        // The remainder by -1 is 0 for every number, and asking C++ for it is undefined when a is
        // the smallest qint64.
        if (b == -1)
            return 0;
        // The sign follows the dividend: -7 mod 3 gives -1, not 2.
        return a % b;
    }
};
// x mod k with a constant k other than 0 and -1.
struct TIntModConst : TExpr {
    TExpr* L = nullptr;
    // The tests of TIntMod are left out, so whoever sets K has to keep to this rule; nothing
    // checks it at run time.
    qint64 K = 1;
    qint64 EvalInt(TContext& c) override { return L->EvalInt(c) % K; }
};

struct TBoolAnd : TBinary {
    // Stops at a false left side, so the right side may depend on it, as in a nil test followed by
    // a field access.
    qint64 EvalInt(TContext& c) override { return L->EvalInt(c) && R->EvalInt(c); }
};
struct TBoolOr : TBinary {
    qint64 EvalInt(TContext& c) override { return L->EvalInt(c) || R->EvalInt(c); }
};
struct TBoolXor : TBinary {
    // Both sides are reduced to true or false first, so 1 and 2 count as equal truths.
    qint64 EvalInt(TContext& c) override { return (L->EvalInt(c) != 0) != (R->EvalInt(c) != 0); }
};
struct TBoolNot : TExpr {
    TExpr* Operand = nullptr;
    qint64 EvalInt(TContext& c) override { return !Operand->EvalInt(c); }
};
struct TIntNot : TExpr {
    TExpr* Operand = nullptr;
    qint64 EvalInt(TContext& c) override { return ~Operand->EvalInt(c); }
};
struct TIntNeg : TExpr {
    TExpr* Operand = nullptr;
    // The smallest qint64 has no positive counterpart and stays as it is.
    qint64 EvalInt(TContext& c) override { return WrapSub(0, Operand->EvalInt(c)); }
};
struct TFloatNeg : TExpr {
    TExpr* Operand = nullptr;
    double EvalFloat(TContext& c) override { return -Operand->EvalFloat(c); }
};

#define GMD_FLOAT_OP(Name, expr)                                                                                                 \
    struct Name : TBinary {                                                                                                      \
        double EvalFloat(TContext& c) override                                                                                   \
        {                                                                                                                        \
            double a = L->EvalFloat(c);                                                                                          \
            double b = R->EvalFloat(c);                                                                                          \
            return expr;                                                                                                         \
        }                                                                                                                        \
    };
GMD_FLOAT_OP(TFloatAdd, a + b)
GMD_FLOAT_OP(TFloatSub, a - b)
GMD_FLOAT_OP(TFloatMul, a* b)
#undef GMD_FLOAT_OP
struct TFloatDiv : TBinary {
    double EvalFloat(TContext& c) override
    {
        double a = L->EvalFloat(c), b = R->EvalFloat(c);
        // Raises an error where C++ would give an infinity or NaN. The test is also true for -0.0.
        if (b == 0.0)
            RuntimeError(QStringLiteral("Floating point division by zero"), Pos, "EZeroDivide");
        return a / b;
    }
};
// Comparisons are exact, without a tolerance: 0.1 + 0.2 = 0.3 is false. If either side is NaN,
// only TFloatNe gives 1.
#define GMD_FLOAT_CMP(Name, expr)                                                                                                \
    struct Name : TBinary {                                                                                                      \
        qint64 EvalInt(TContext& c) override                                                                                     \
        {                                                                                                                        \
            double a = L->EvalFloat(c);                                                                                          \
            double b = R->EvalFloat(c);                                                                                          \
            return expr;                                                                                                         \
        }                                                                                                                        \
    };
GMD_FLOAT_CMP(TFloatEq, a == b)
GMD_FLOAT_CMP(TFloatNe, a != b)
GMD_FLOAT_CMP(TFloatLt, a < b)
GMD_FLOAT_CMP(TFloatLe, a <= b)
GMD_FLOAT_CMP(TFloatGt, a > b)
GMD_FLOAT_CMP(TFloatGe, a >= b)
#undef GMD_FLOAT_CMP

#define GMD_STR_CMP(Name, expr)                                                                                                  \
    struct Name : TBinary {                                                                                                      \
        qint64 EvalInt(TContext& c) override                                                                                     \
        {                                                                                                                        \
            int r = QString::compare(L->EvalStr(c), R->EvalStr(c));                                                              \
            return expr;                                                                                                         \
        }                                                                                                                        \
    };
GMD_STR_CMP(TStrEq, r == 0)
GMD_STR_CMP(TStrNe, r != 0)
GMD_STR_CMP(TStrLt, r < 0)
GMD_STR_CMP(TStrLe, r <= 0)
GMD_STR_CMP(TStrGt, r > 0)
GMD_STR_CMP(TStrGe, r >= 0)
#undef GMD_STR_CMP

// Object, class reference and nil comparisons by identity.
struct TRefEq : TBinary {
    // Turns the equality test into its opposite, so one node serves both operators.
    bool Negate = false;
    qint64 EvalInt(TContext& c) override
    {
        TValue a, b;
        L->EvalValue(c, a);
        R->EvalValue(c, b);
        // A class reference lives in Ptr and an object in H. A procedure value needs both, so the
        // same method bound to two objects compares as different. One side of the kind is enough
        // to choose the rule, because the other may be nil, which clears both members.
        bool same = (L->Type->Kind == TKind::ClassRef || R->Type->Kind == TKind::ClassRef) ? a.Ptr == b.Ptr
                    : (L->Type->Kind == TKind::Proc || R->Type->Kind == TKind::Proc) ? a.Ptr == b.Ptr && a.H.Get() == b.H.Get()
                                                                                     : a.H.Get() == b.H.Get();
        return same != Negate;
    }
};

// Concatenation of two or more strings.
constexpr qint64 MaxStringLength = 64 * 1024 * 1024;
[[noreturn]] void StringTooLong(TPos pos);

struct TConcat : TExpr {
    static constexpr TExprTag KTag = TExprTag::Concat;
    TConcat() { Tag = KTag; }
    // Must hold at least one part, since the first is read without a test.
    std::vector<TExpr*> Parts;
    QString EvalStr(TContext& c) override
    {
        QString r = Parts[0]->EvalStr(c);
        for (size_t i = 1; i < Parts.size(); ++i) {
            // Appending to one string saves a temporary per operator. The length is tested after
            // each append, so a growing string is stopped soon after it passes the limit, which
            // counts UTF-16 units.
            r += Parts[i]->EvalStr(c);
            if (r.size() > MaxStringLength)
                StringTooLong(Pos);
        }
        return r;
    }
};

// ---- conversions ----------------------------------------------------------------------------

struct TIntToFloat : TExpr {
    TExpr* Operand = nullptr;
    // Exact up to 2^53 in size; beyond that the nearest double is taken, so 9007199254740993
    // becomes 9007199254740992.
    double EvalFloat(TContext& c) override { return double(Operand->EvalInt(c)); }
};
struct TCharToStr : TExpr {
    static constexpr TExprTag KTag = TExprTag::CharToStr;
    TCharToStr() { Tag = KTag; }
    TExpr* Operand = nullptr;
    // Only the low 16 bits count: 65 gives "A", and so does 65601.
    QString EvalStr(TContext& c) override { return QString(QChar(char16_t(Operand->EvalInt(c)))); }
};
// Any typed value into a Variant cell.
struct TToVariant : TExpr {
    TExpr* Operand = nullptr;
    void EvalValue(TContext& c, TValue& out) override;
};
// A Variant into the static type of this node.
struct TFromVariant : TExpr {
    TExpr* Operand = nullptr;
    void EvalValue(TContext& c, TValue& out) override;
};
// Operators on Variants, decided by the values at run time (the slow path by nature).
struct TVariantBinary : TBinary {
    int Op = 0;  // a TTokenKind
    void EvalValue(TContext& c, TValue& out) override;
    qint64 EvalInt(TContext& c) override
    {
        TValue v;
        EvalValue(c, v);
        return v.I;
    }
};
struct TVariantNeg : TExpr {
    TExpr* Operand = nullptr;
    bool IsNot = false;
    void EvalValue(TContext& c, TValue& out) override;
};

// Variant helpers shared with the host boundary.
TVariant ToVariant(const TValue& v);
void FromVariant(const TVariant& variant, TValue& out);
TVariant TypedToVariant(const TValue& v, const TType* type);
void VariantToTyped(const TVariant& variant, TValue& out, const TType* type, TPos pos);

// ---- objects and classes --------------------------------------------------------------------

struct TIsExpr : TExpr {
    TExpr* Object = nullptr;
    TClassInfo* Class = nullptr;
    qint64 EvalInt(TContext& c) override
    {
        // The local copy holds a reference, so an object returned by a call survives until its
        // class has been tested. Nil gives false.
        TValue v;
        Object->EvalValue(c, v);
        auto* o = static_cast<TObjectData*>(v.H.Get());
        return o && o->Class->InheritsFrom(Class);
    }
};
struct TAsExpr : TExpr {
    TExpr* Object = nullptr;
    TClassInfo* Class = nullptr;
    void EvalValue(TContext& c, TValue& out) override;
};
struct TClassRefConst : TExpr {
    static constexpr TExprTag KTag = TExprTag::ClassRefConst;
    TClassRefConst() { Tag = KTag; }
    TClassInfo* Class = nullptr;
    // Writes Ptr alone; whatever else out held stays there.
    void EvalValue(TContext&, TValue& out) override { out.Ptr = Class; }
};
struct TNilExpr : TExpr {
    // Clears both the heap reference and the pointer, so the same node serves as nil for objects,
    // class references and procedure values.
    void EvalValue(TContext&, TValue& out) override
    {
        out.H.Reset();
        out.Ptr = nullptr;
    }
};

}  // namespace Pascal
