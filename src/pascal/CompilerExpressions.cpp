// Expressions of the compiler: operators with their static types, designators, calls.

#include "pascal/Compiler.h"

namespace Pascal {

namespace {

// Operator chains evaluate recursively; their length is bounded like nesting.
constexpr int MaxChain = 4096;

// Kinds for which an equal kind is enough to make two types compatible, so callers need not
// compare the type objects. Enum is left out because two enumerations share the kind and still
// must not mix. Variant is included, so callers that treat it apart, such as Convert and
// PickOverload, have to exclude it themselves.
bool IsPrimitive(TKind k)
{
    return k == TKind::Integer || k == TKind::Float || k == TKind::Boolean || k == TKind::String || k == TKind::Char
           || k == TKind::Variant;
}

// An ordinal value under another ordinal type (Char(65), Integer('a'), TColor(2)).
struct TRetype : TExpr {
    // The number passes through unchanged; only the static type of the node differs from that of
    // the operand.
    TExpr* Operand = nullptr;
    qint64 EvalInt(TContext& c) override { return Operand->EvalInt(c); }
};

// x in [a, b..c]: membership of an ordinal in a list of values and ranges.
struct TInList : TExpr {
    TExpr* Operand = nullptr;
    // The second pointer is null for a single value and holds the upper bound for a range.
    std::vector<std::pair<TExpr*, TExpr*>> Ranges;
    qint64 EvalInt(TContext& c) override
    {
        // The operand is evaluated once, before the bounds, so a call on the left of 'in' runs a
        // single time however long the list is.
        qint64 v = Operand->EvalInt(c);
        for (const auto& [lo, hi] : Ranges) {
            // Bounds are evaluated lazily: the upper one is skipped when the value is already
            // below the lower one, and the entries after a match are not evaluated. A range whose
            // low bound exceeds its high bound matches nothing.
            if (hi ? (v >= lo->EvalInt(c) && v <= hi->EvalInt(c)) : v == lo->EvalInt(c))
                return 1;
        }
        return 0;
    }
};

}  // namespace

// [a, b..c] as a set: the bits of the values and ranges.
struct TSetBuild : TExpr {
    // Bounds have been converted to the element type by MakeSet before they are stored here; a
    // null second pointer marks a single value.
    std::vector<std::pair<TExpr*, TExpr*>> Ranges;
    qint64 EvalInt(TContext& c) override
    {
        quint64 mask = 0;
        for (const auto& [lo, hi] : Ranges) {
            qint64 a = lo->EvalInt(c);
            qint64 b = hi ? hi->EvalInt(c) : a;
            // Clipping to 0..63 keeps the shift below within the 64 bits of the mask, and values
            // outside are dropped silently. For [1, 3..5] the loop sets bits 1, 3, 4 and 5, giving
            // 2 + 8 + 16 + 32 = 58. A descending range adds nothing. MakeSet folds constant sets
            // with the same loop, so the two must stay in step.
            for (qint64 v = std::max<qint64>(a, 0); v <= std::min<qint64>(b, 63); ++v)
                mask |= quint64(1) << v;
        }
        return qint64(mask);
    }
};

// Wide sets: 256 bits as 16 characters of a string (shared on copy like any string), no
// characters for the empty set so equal sets are equal strings.
struct TWideBits {
    // Value v lives in word v >> 6 at bit v & 63. In the string form each word takes four
    // characters, lowest 16 bits first. Value 100, for example, is bit 36 of W[1], which is bit 4
    // of character 6.
    quint64 W[4] = {0, 0, 0, 0};
    explicit TWideBits(const QString& s = {})
    {
        // Text gives either no characters or exactly 16, so any other length is read as the empty
        // set.
        if (s.size() != 16)
            return;
        for (int i = 0; i < 16; ++i)
            W[i / 4] |= quint64(s.at(i).unicode()) << (16 * (i % 4));
    }
    // The range test comes first because it guards both the array index and the shift; a value
    // outside 0..255 is simply not a member.
    bool Has(qint64 v) const { return v >= 0 && v <= 255 && ((W[v >> 6] >> (v & 63)) & 1); }
    void Add(qint64 a, qint64 b)
    {
        // Both ends are clipped to 0..255, so the index into W stays within its four words. A
        // single value is passed as a == b, and a > b adds nothing.
        for (qint64 v = std::max<qint64>(a, 0); v <= std::min<qint64>(b, 255); ++v)
            W[v >> 6] |= quint64(1) << (v & 63);
    }
    QString Text() const
    {
        if (!(W[0] | W[1] | W[2] | W[3]))
            return {};
        // The characters start out uninitialized, so the loop has to write all 16 of them.
        QString s(16, Qt::Uninitialized);
        for (int i = 0; i < 16; ++i)
            s[i] = QChar(char16_t((W[i / 4] >> (16 * (i % 4))) & 0xFFFF));
        return s;
    }
};

// The run-time form of a wide set constructor. MakeSet also evaluates this node at compile time
// when every bound is constant, so both ways yield the same characters.
struct TWideSetBuild : TExpr {
    std::vector<std::pair<TExpr*, TExpr*>> Ranges;
    QString EvalStr(TContext& c) override
    {
        TWideBits bits;
        for (const auto& [lo, hi] : Ranges) {
            qint64 a = lo->EvalInt(c);
            bits.Add(a, hi ? hi->EvalInt(c) : a);
        }
        return bits.Text();
    }
};

// Membership in a wide set: L is the ordinal and R the set. SetContains picks this node or TSetIn
// by the Wide flag of the set type, since a wide set is evaluated as a string and a narrow one as
// an integer.
struct TWideSetIn : TBinary {
    qint64 EvalInt(TContext& c) override
    {
        qint64 v = L->EvalInt(c);
        return TWideBits(R->EvalStr(c)).Has(v);
    }
};

// Works word by word on the decoded bits and encodes the result again. Going through Text matters:
// an intersection or difference that ends up empty becomes the string without characters, as every
// other empty set does.
struct TWideSetOp : TBinary {
    enum class TOp : quint8 { Union, Intersection, Difference } Op = TOp::Union;
    QString EvalStr(TContext& c) override
    {
        // Separate declarators are initialized in order, so the left operand is evaluated before
        // the right one.
        TWideBits a(L->EvalStr(c)), b(R->EvalStr(c));
        for (int i = 0; i < 4; ++i)
            a.W[i] = Op == TOp::Union ? a.W[i] | b.W[i] : Op == TOp::Intersection ? a.W[i] & b.W[i] : a.W[i] & ~b.W[i];
        return a.Text();
    }
};

// Compares decoded bits and yields 0 or 1. Subset covers both '<=' and '>=', because MakeSetBinary
// swaps the operands for the latter.
struct TWideSetCompare : TBinary {
    enum class TOp : quint8 { Equal, NotEqual, Subset } Op = TOp::Equal;
    qint64 EvalInt(TContext& c) override
    {
        TWideBits a(L->EvalStr(c)), b(R->EvalStr(c));
        bool equal = true, subset = true;
        for (int i = 0; i < 4; ++i) {
            equal = equal && a.W[i] == b.W[i];
            // A bit of a that is missing in b breaks the subset. The empty set passes for every b,
            // and equal sets are subsets of each other.
            subset = subset && (a.W[i] & ~b.W[i]) == 0;
        }
        return Op == TOp::Equal ? equal : Op == TOp::NotEqual ? !equal : subset;
    }
};

// x in s for a set value
struct TSetIn : TBinary {
    qint64 EvalInt(TContext& c) override
    {
        qint64 v = L->EvalInt(c);
        qint64 s = R->EvalInt(c);
        // The range test has to precede the shift, since shifting a 64-bit value by 64 or more, or
        // by a negative count, is undefined in C++. The cast to unsigned keeps the shift free of
        // sign extension when bit 63 is set.
        return v >= 0 && v <= 63 && ((quint64(s) >> v) & 1);
    }
};

// Narrow set difference: the bits of the left that are not in the right. [1, 2] - [2, 3] is 6 and
// not 12, which leaves 2, the set [1].
struct TSetDiff : TBinary {
    qint64 EvalInt(TContext& c) override
    {
        // The left value is taken in a statement of its own because C++ leaves the evaluation
        // order of the two sides of '&' open; this way the left operand's side effects come first.
        qint64 a = L->EvalInt(c);
        return a & ~R->EvalInt(c);
    }
};
// Narrow 'a <= b': true when removing the bits of b from a leaves nothing. 'a >= b' arrives here
// with the operands already swapped by MakeSetBinary.
struct TSetSubset : TBinary {
    qint64 EvalInt(TContext& c) override
    {
        qint64 a = L->EvalInt(c);
        return (a & ~R->EvalInt(c)) == 0;
    }
};

// Obj.ClassType: the class of an object as a TClass
struct TClassTypeExpr : TExpr {
    TExpr* Object = nullptr;
    bool IsClassRef = false;  // the object is a class reference
    bool Parent = false;      // ClassParent: the parent of that class (nil for TObject)
    void EvalValue(TContext& c, TValue& out) override
    {
        TValue v;
        Object->EvalValue(c, v);
        // A class reference carries its class in Ptr, while an object is held through the handle H
        // and has to pass CheckedObject before its Class is read.
        TClassInfo* cls = IsClassRef ? static_cast<TClassInfo*>(v.Ptr) : CheckedObject(v.H.Get(), Pos)->Class;
        if (!cls)
            RuntimeError(QStringLiteral("Class reference is nil"), Pos, "EAccessViolation");
        // The result can be nil when Parent is set and the class has no parent, so a chain such as
        // ClassParent.ClassParent reaches the nil error above one step later.
        out.Ptr = Parent ? cls->Parent : cls;
    }
};

// Obj.InheritsFrom(AClass) and AClassRef.InheritsFrom(AClass)
struct TInheritsFromExpr : TExpr {
    TExpr* Object = nullptr;
    bool IsClassRef = false;
    TExpr* Other = nullptr;
    qint64 EvalInt(TContext& c) override
    {
        TValue v, o;
        Object->EvalValue(c, v);
        // The left side is resolved and checked before the argument is evaluated, so a nil
        // reference is reported without running the argument's side effects.
        const TClassInfo* cls;
        if (IsClassRef) {
            cls = static_cast<const TClassInfo*>(v.Ptr);
            if (!cls)
                RuntimeError(QStringLiteral("Class reference not assigned"), Pos);
        } else {
            cls = CheckedObject(v.H.Get(), Pos)->Class;
        }
        Other->EvalValue(c, o);
        auto* other = static_cast<const TClassInfo*>(o.Ptr);
        // A nil class as the argument answers False instead of raising an error.
        return other && cls->InheritsFrom(other);
    }
};

TExpr* TCompiler::ConstInt(qint64 v, TPos pos)
{
    auto* c = New<TConstExpr>(pos, TInteger);
    c->Value.I = v;
    return c;
}
TExpr* TCompiler::ConstFloat(double v, TPos pos)
{
    auto* c = New<TConstExpr>(pos, TFloat);
    c->Value.F = v;
    return c;
}
TExpr* TCompiler::ConstStr(const QString& v, TPos pos)
{
    auto* c = New<TConstExpr>(pos, TString);
    c->Value.S = v;
    return c;
}
TExpr* TCompiler::ConstBool(bool v, TPos pos)
{
    auto* c = New<TConstExpr>(pos, TBoolean);
    c->Value.I = v;
    return c;
}

// Wraps a value for run-time typing. An expression that is a Variant already is returned as it is,
// so no second wrapper is stacked on it.
TExpr* TCompiler::ToVariant(TExpr* e, TPos pos)
{
    if (e->Type->Kind == TKind::Variant)
        return e;
    auto* n = New<TToVariant>(pos, TVariantT);
    n->Operand = e;
    return n;
}

// Answers from the types alone whether a value may be assigned, without building a node; Convert
// does the actual work and reports errors. PickOverload ranks candidates with it and Cast uses it
// as a gate, so a rule added to one of the two functions usually needs its counterpart in the
// other.
bool TCompiler::Assignable(TType* from, TType* to) const
{
    if (from == to)
        return true;
    TKind f = from->Kind, t = to->Kind;
    if (IsPrimitive(f) && f == t)
        return true;
    if (f == TKind::Set && t == TKind::Set)
        return SameSetKind(from, to);
    // The type of a bracket constructor does not tell what its items are, so this accepts it for
    // any set; the items are checked one by one when Convert hands them to MakeSet.
    if (f == TKind::OpenArray && t == TKind::Set)
        return true;
    // Compound values, sets and void have no Variant form here; other kinds may be wrapped.
    if (t == TKind::Variant && f != TKind::Void && f != TKind::Set && f != TKind::Record && f != TKind::StaticArray
        && f != TKind::DynArray && f != TKind::OpenArray)
        return true;
    if (f == TKind::Variant && (IsPrimitive(t) || t == TKind::Enum))
        return true;
    if (f == TKind::Integer && t == TKind::Float)
        return true;
    if (f == TKind::Char && t == TKind::String)
        return true;
    // nil fits the kinds that are references: objects, class references, dynamic arrays and
    // procedural values.
    if (f == TKind::Nil && (t == TKind::Class || t == TKind::ClassRef || t == TKind::DynArray || t == TKind::Proc))
        return true;
    if (f == TKind::Proc && t == TKind::Proc)
        return ProcCompatible(from, to);
    // A descendant fits where its ancestor is expected, not the other way round; the downward
    // direction needs 'as' or a cast.
    if (f == TKind::Class && t == TKind::Class)
        return from->Class->InheritsFrom(to->Class);
    if (f == TKind::ClassRef && t == TKind::ClassRef)
        return from->Class->InheritsFrom(to->Class);
    if (f == TKind::OpenArray && (t == TKind::OpenArray || t == TKind::DynArray))
        return true;
    // Element types are compared by identity, so arrays of two distinct types that merely look
    // alike do not fit.
    if (f == TKind::DynArray && t == TKind::DynArray)
        return from->Elem == to->Elem;
    return false;
}

// Returns an expression of type "to", or reports the mismatch. It gives back the node itself where
// the representation already fits, folds constants, and otherwise wraps the node. The order of the
// tests matters: the earlier ones settle cases that later, broader ones would treat differently.
// "what" is put in front of the final error text, for example to name the argument.
TExpr* TCompiler::Convert(TExpr* e, TType* to, TPos pos, const QString& what)
{
    // This must happen before e->Type is read: the type of the call is the routine's result,
    // whereas the reference built here has a procedural type. Only calls recorded in FBareCalls
    // qualify, so a call written with parentheses keeps its meaning.
    if (to->Kind == TKind::Proc && FBareCalls.contains(e)) {
        // a routine named without parentheses where a procedural value is due
        if (auto* call = As<TCall>(e))
            e = RoutineRef(call->F, nullptr, false, pos);
        else if (auto* mc = As<TMethodCall>(e))
            e = RoutineRef(mc->F, mc->Object, mc->Virtual, pos);
    }
    TType* from = e->Type;
    if (from == to)
        return e;
    if (from->Kind == TKind::Void)
        Error("Expression expected, a procedure has no value", pos);
    TKind f = from->Kind, t = to->Kind;
    // Two primitive types of the same kind share one representation, so no node is needed even
    // when the type objects differ.
    if (IsPrimitive(f) && f == t && t != TKind::Variant)
        return e;
    if (t == TKind::Set) {
        if (f == TKind::Set && SameSetKind(from, to))
            return e;
        // A bracket constructor takes its meaning from its target: here it becomes a set. Items
        // and Highs run in parallel, with a null high for a single value.
        if (auto* ac = As<TArrayConstructor>(e)) {
            std::vector<std::pair<TExpr*, TExpr*>> ranges;
            for (size_t i = 0; i < ac->Items.size(); ++i)
                ranges.push_back({ac->Items[i], ac->Highs[i]});
            return MakeSet(ranges, to, pos);
        }
    }
    if (f == TKind::Integer && t == TKind::Float) {
        // Folding keeps the result constant, so an integer literal stays usable where a constant
        // Float is required; 2 becomes the constant 2.0.
        if (e->IsConstant())
            return ConstFloat(double(static_cast<TConstExpr*>(e)->Value.I), pos);
        auto* n = New<TIntToFloat>(pos, to);
        n->Operand = e;
        return n;
    }
    if (f == TKind::Char && t == TKind::String) {
        if (e->IsConstant())
            return ConstStr(QString(QChar(char16_t(static_cast<TConstExpr*>(e)->Value.I))), pos);
        auto* n = New<TCharToStr>(pos, to);
        n->Operand = e;
        return n;
    }
    // Narrowing a string to a Char is possible only when its length is known to be one at compile
    // time. Strings of other lengths, and string variables, fall through to the error at the end.
    if (f == TKind::String && t == TKind::Char && e->IsConstant() && static_cast<TConstExpr*>(e)->Value.S.size() == 1) {
        auto* c = New<TConstExpr>(pos, TChar);
        c->Value.I = static_cast<TConstExpr*>(e)->Value.S.at(0).unicode();
        return c;
    }
    if (t == TKind::Variant) {
        if (f == TKind::Variant)
            return e;
        // These kinds are refused here with a type message, since ToVariant wraps whatever it is
        // given without looking at the kind.
        if (f == TKind::Set || f == TKind::Record || f == TKind::StaticArray || f == TKind::OpenArray || f == TKind::DynArray
            || f == TKind::ClassRef)
            Error(QStringLiteral("Incompatible types: \"%1\" and \"%2\"").arg(TypeName(from), TypeName(to)), pos);
        return ToVariant(e, pos);
    }
    // The node converts at run time, when the actual content of the Variant is known.
    if (f == TKind::Variant && (IsPrimitive(t) || t == TKind::Enum || t == TKind::Class)) {
        auto* n = New<TFromVariant>(pos, to);
        n->Operand = e;
        return n;
    }
    if (f == TKind::Nil && (t == TKind::Class || t == TKind::ClassRef || t == TKind::DynArray || t == TKind::Proc))
        return e;
    if (t == TKind::Proc) {
        // ParseIdentifier leaves the whole overload list on a reference made from a bare name. The
        // target type now decides which routine is meant. If none matches, e keeps its first
        // routine and the test below reports the mismatch.
        if (auto* ref = As<TRoutineRef>(e); ref && ref->Overloads.size() > 1 && !ref->Object) {
            // the overload whose parameters and result are those of the procedural type
            for (TFunction* o : ref->Overloads) {
                // A temporary procedural type on the stack lets ProcCompatible compare a plain
                // routine with the target; it is used for this test only.
                TType probe;
                probe.Kind = TKind::Proc;
                probe.Signature = o;
                if (ProcCompatible(&probe, to)) {
                    e = RoutineRef(o, nullptr, false, pos);
                    from = e->Type;
                    f = from->Kind;
                    break;
                }
            }
        }
        if (f == TKind::Proc) {
            if (ProcCompatible(from, to))
                return e;
            Error(QStringLiteral("Incompatible types: \"%1\" and \"%2\"").arg(TypeName(to), TypeName(from)), pos);
        }
    }
    // A procedural variable named without parentheses is called with no arguments, and BindArgs
    // complains if the signature requires some. The recursion then converts the result, so an
    // Integer function still fits a Float target.
    if (f == TKind::Proc && t != TKind::Proc && from->Signature->ResultType) {
        // a function value where its result is due: the call
        return Convert(ProcCall(e, {}, pos), to, pos, what);
    }
    if ((f == TKind::Class && t == TKind::Class) || (f == TKind::ClassRef && t == TKind::ClassRef)) {
        // An upward conversion needs no node, because the same reference serves as its ancestor.
        if (from->Class->InheritsFrom(to->Class))
            return e;
    }
    if (f == TKind::OpenArray && (t == TKind::OpenArray || t == TKind::DynArray)) {
        if (auto* ac = As<TArrayConstructor>(e)) {
            for (TExpr* hi : ac->Highs)
                if (hi)
                    Error("A range of values belongs in a set", hi->Pos);
            // The constructor is rebuilt with the target's element type and every item converted
            // to it. With a Float element type, [1, 2.5] stores 1 as the constant 1.0.
            auto* n = New<TArrayConstructor>(pos, to);
            n->Elem = to->Elem;
            for (TExpr* item : ac->Items)
                n->Items.push_back(Convert(item, to->Elem, item->Pos));
            return n;
        }
        // An open array that is not a constructor, such as a parameter being passed on, goes
        // through as it is, but only to another open array.
        if (t == TKind::OpenArray)
            return e;
    }
    if (f == TKind::DynArray && t == TKind::OpenArray && from->Elem->Kind == TKind::Variant)
        return e;
    // a static array passed to an open array parameter: the same items, indexed from 0
    if (f == TKind::StaticArray && t == TKind::DynArray && from->Elem == to->Elem)
        return e;
    if (f == TKind::DynArray && t == TKind::DynArray && from->Elem == to->Elem)
        return e;
    QString prefix = what.isEmpty() ? QString() : what + ": ";
    Error(prefix + QStringLiteral("Incompatible types: \"%1\" and \"%2\"").arg(TypeName(to), TypeName(from)), pos);
}

// ---- operators ------------------------------------------------------------------------------

TExpr* TCompiler::SetContains(TExpr* item, TExpr* set, TPos pos)
{
    // The item is converted to the set's element type, so a value of a foreign enumeration is
    // rejected at compile time. Both node kinds keep the item in L and the set in R.
    if (set->Type->Wide) {
        auto* n = New<TWideSetIn>(pos, TBoolean);
        n->L = Convert(item, set->Type->Elem, pos);
        n->R = set;
        return n;
    }
    auto* n = New<TSetIn>(pos, TBoolean);
    n->L = Convert(item, set->Type->Elem, pos);
    n->R = set;
    return n;
}

// The lowest of four precedence levels: comparisons, 'is' and 'in' here, additive operators in
// ParseSimple, multiplicative ones in ParseTerm, unary operators and operands in ParseFactor. As
// 'and' binds tighter than '=', the source a = 1 and b = 2 groups as (a = (1 and b)) = 2, so such
// conditions need parentheses.
TExpr* TCompiler::ParseExpr()
{
    TExpr* l = ParseSimple();
    for (int n = 0;; ++n) {
        TTok op = Cur().Kind;
        // Each round makes the tree one level deeper on the left, and evaluation recurses along
        // that side. The limit stops a long chain before it can exhaust the stack.
        if (n > MaxChain)
            Error("Expression is too long", Cur().Pos);
        if (op == TTok::Eq || op == TTok::Ne || op == TTok::Lt || op == TTok::Le || op == TTok::Gt || op == TTok::Ge) {
            TPos pos = Next().Pos;
            l = MakeBinary(op, l, ParseSimple(), pos);
        } else if (op == TTok::Is) {
            TPos pos = Next().Pos;
            TPos cp = Cur().Pos;
            TType* ct = FindType(ExpectIdent("class name"), cp);
            if (ct->Kind != TKind::Class || l->Type->Kind != TKind::Class)
                Error("Class type expected", cp);
            auto* n = New<TIsExpr>(pos, TBoolean);
            n->Object = l;
            n->Class = ct->Class;
            // The token after 'in' decides the form. A bracket is read as a literal list and
            // becomes TInList, which compares numbers directly; anything else must be a set value.
            l = n;
        } else if (op == TTok::In && Peek(1).Kind != TTok::LBracket) {
            // x in SetValue
            TPos pos = Next().Pos;
            TPos sp = Cur().Pos;
            TExpr* s = ParseSimple();
            if (s->Type->Kind != TKind::Set)
                Error("Set expected after 'in'", sp);
            l = SetContains(l, s, pos);
        } else if (op == TTok::In) {
            TPos pos = Next().Pos;
            // TInList compares plain integers, so it is not bound to the value range of a set: x
            // in [1000..2000] works, although no set could hold those members.
            if (!l->Type->IsOrdinal())
                Error("Ordinal value expected before 'in'", pos);
            TPos open = Expect(TTok::LBracket, "'in'").Pos;
            auto* n = New<TInList>(pos, TBoolean);
            n->Operand = l;
            if (!Is(TTok::RBracket)) {
                do {
                    TPos ip = Cur().Pos;
                    // Bounds take the type of the tested value, so comparing a Char with integer
                    // bounds is an error instead of a comparison of codes.
                    TExpr* lo = Convert(ParseSimple(), l->Type, ip);
                    TExpr* hi = nullptr;
                    if (Accept(TTok::DotDot))
                        hi = Convert(ParseSimple(), l->Type, ip);
                    n->Ranges.push_back({lo, hi});
                } while (Accept(TTok::Comma));
            }
            ExpectClose(TTok::RBracket, TTok::LBracket, open);
            l = n;
        } else {
            return l;
        }
    }
}

// Handles '+', '-', 'or' and 'xor', grouping to the left: a - b - c becomes (a - b) - c, because l
// is replaced by the new node before the next operand is read.
TExpr* TCompiler::ParseSimple()
{
    TExpr* l = ParseTerm();
    for (int n = 0;; ++n) {
        TTok op = Cur().Kind;
        if (op != TTok::Plus && op != TTok::Minus && op != TTok::Or && op != TTok::Xor)
            return l;
        if (n > MaxChain)
            Error("Expression is too long", Cur().Pos);
        TPos pos = Next().Pos;
        l = MakeBinary(op, l, ParseTerm(), pos);
    }
}

TExpr* TCompiler::ParseTerm()
{
    TExpr* l = ParseFactor();
    for (int n = 0;; ++n) {
        TTok op = Cur().Kind;
        if (n > MaxChain)
            Error("Expression is too long", Cur().Pos);
        // 'as' shares the level of '*'. The cast result goes through ParsePostfix at once, so in
        // "o as TFoo.Name" the member is read from the cast object; the class name itself is a
        // single identifier.
        if (op == TTok::As) {
            TPos pos = Next().Pos;
            TPos cp = Cur().Pos;
            TType* ct = FindType(ExpectIdent("class name"), cp);
            if (ct->Kind != TKind::Class || l->Type->Kind != TKind::Class)
                Error("Class type expected", cp);
            auto* n = New<TAsExpr>(pos, ct);
            n->Object = l;
            n->Class = ct->Class;
            l = ParsePostfix(n);
            continue;
        }
        if (op != TTok::Star && op != TTok::Slash && op != TTok::Div && op != TTok::Mod && op != TTok::And && op != TTok::Shl
            && op != TTok::Shr)
            return l;
        TPos pos = Next().Pos;
        l = MakeBinary(op, l, ParseFactor(), pos);
    }
}

// Reads one operand with its unary operators. Unary operators take the next factor only, so -a * b
// is (-a) * b and "not a = b" is (not a) = b. Designators are parsed here for reading; an
// assignment target has to come from ParseDesignator, which accepts write-only names.
TExpr* TCompiler::ParseFactor()
{
    const TToken& t = Cur();
    TPos pos = t.Pos;
    // The destructor undoes the increment on every way out, including the many early returns
    // below.
    struct TNest {
        int& N;
        ~TNest() { --N; }
    } nest{++FNesting};
    if (FNesting > MaxNesting)
        Error("Expression or statement nested too deeply", pos);
    switch (t.Kind) {
    case TTok::Int: {
        qint64 v = Next().Int;
        return ConstInt(v, pos);
    }
    case TTok::Float: {
        double v = Next().Float;
        return ConstFloat(v, pos);
    }
    case TTok::String: {
        QString s = Next().Text;
        // A literal of one character starts as a Char; Convert widens it to a String where one is
        // due. Longer literals and the empty one are Strings at once.
        if (s.size() == 1) {
            auto* c = New<TConstExpr>(pos, TChar);
            c->Value.I = s.at(0).unicode();
            return c;
        }
        return ConstStr(s, pos);
    }
    case TTok::LParen: {
        Next();
        TExpr* e = ParseExpr();
        ExpectClose(TTok::RParen, TTok::LParen, pos);
        // The result may be followed by a member, an index or a call, as in (a + b)[1].
        return ParsePostfix(e);
    }
    case TTok::Not: {
        Next();
        TExpr* e = ParseFactor();
        if (e->Type->Kind == TKind::Boolean) {
            auto* n = New<TBoolNot>(pos, TBoolean);
            n->Operand = e;
            return n;
        }
        if (e->Type->Kind == TKind::Integer) {
            auto* n = New<TIntNot>(pos, TInteger);
            n->Operand = e;
            return n;
        }
        if (e->Type->Kind == TKind::Variant) {
            auto* n = New<TVariantNeg>(pos, TVariantT);
            n->Operand = e;
            n->IsNot = true;
            return n;
        }
        Error("Boolean or integer operand expected for 'not'", pos);
    }
    case TTok::Minus: {
        Next();
        TExpr* e = ParseFactor();
        if (e->Type->Kind == TKind::Integer) {
            // Negating a constant yields a constant, which keeps negative literals usable in
            // constant expressions. WrapSub subtracts with wraparound, so the smallest integer
            // negates to itself and does not overflow.
            if (e->IsConstant())
                return ConstInt(WrapSub(0, static_cast<TConstExpr*>(e)->Value.I), pos);
            auto* n = New<TIntNeg>(pos, TInteger);
            n->Operand = e;
            return n;
        }
        if (e->Type->Kind == TKind::Float) {
            if (e->IsConstant()) {
                // The constant keeps the operand's own Float type, where ConstFloat would give it
                // the built-in one.
                auto* c = New<TConstExpr>(pos, e->Type);
                c->Value.F = -static_cast<TConstExpr*>(e)->Value.F;
                return c;
            }
            auto* n = New<TFloatNeg>(pos, e->Type);
            n->Operand = e;
            return n;
        }
        if (e->Type->Kind == TKind::Variant) {
            auto* n = New<TVariantNeg>(pos, TVariantT);
            n->Operand = e;
            return n;
        }
        Error("Numeric operand expected for '-'", pos);
    }
    case TTok::Plus: {
        Next();
        TExpr* e = ParseFactor();
        if (!IsPrimitive(e->Type->Kind) || e->Type->Kind == TKind::String)
            Error("Numeric operand expected for '+'", pos);
        return e;
    }
    case TTok::Nil: Next(); return New<TNilExpr>(pos, TNil);
    case TTok::At: {
        Next();
        // While the flag is set, a bare routine name gives a reference and not a call. The old
        // value is put back because '@' can appear inside a larger expression; ParseArgs clears
        // the flag for arguments for the same reason.
        bool saved = FAddressOf;
        FAddressOf = true;
        TExpr* e = ParseDesignator();
        FAddressOf = saved;
        // A name that was parsed as a call without parentheses is turned back into a reference to
        // the routine, as Convert does.
        if (FBareCalls.contains(e)) {
            if (auto* call = As<TCall>(e))
                e = RoutineRef(call->F, nullptr, false, pos);
            else if (auto* mc = As<TMethodCall>(e))
                e = RoutineRef(mc->F, mc->Object, mc->Virtual, pos);
        }
        if (e->Type->Kind != TKind::Proc)
            Error("'@' takes a routine or a procedural variable", pos);
        FNonConst = true;
        return e;
    }
    case TTok::LBracket: return ParseArrayConstructor(pos);
    case TTok::Ident:
    case TTok::Inherited: {
        TExpr* e = ParseDesignator();
        // Reading is checked here, since ParseDesignator also serves assignment targets, for which
        // a missing reader or getter is acceptable.
        if (auto* hv = As<THostVarExpr>(e); hv && !hv->Var->Reader)
            Error(QStringLiteral("Cannot read the write-only variable \"%1\"").arg(hv->Var->Name), pos);
        if (auto* pe = As<TPropertyExpr>(e); pe && !pe->Getter)
            Error(QStringLiteral("Property \"%1\" is write-only").arg(pe->Prop->Name), pos);
        // A class name standing alone is a value, the reference to that class. Other type names
        // stay type nodes, whose type is void, so using one as an operand is reported by
        // MakeBinary or Convert.
        if (As<TTypeRefExpr>(e)) {
            TType* named = static_cast<TTypeRefExpr*>(e)->Named;
            if (named->Kind == TKind::Class) {
                auto* c = New<TClassRefConst>(pos, named->Class->RefType);
                c->Class = named->Class;
                return c;
            }
        }
        return e;
    }
    default: Unexpected("expression");
    }
}

TExpr* TCompiler::ParseArrayConstructor(TPos pos)
{
    Next();
    // The raw items keep their types until the constructor is converted to the array it fills.
    auto* n = New<TArrayConstructor>(pos, NewType(TKind::OpenArray, "array constructor"));
    // Variant is a provisional element type. If a target with another element type follows,
    // Convert builds a new constructor or a set from the raw items.
    n->Type->Elem = TVariantT;
    n->Elem = TVariantT;
    if (!Is(TTok::RBracket)) {
        do {
            n->Items.push_back(ParseExpr());
            // Highs gets an entry for every item, null for a single value, so that both vectors
            // keep the same length. Convert relies on this when it pairs them up.
            n->Highs.push_back(Accept(TTok::DotDot) ? ParseExpr() : nullptr);
        } while (Accept(TTok::Comma));
    }
    ExpectClose(TTok::RBracket, TTok::LBracket, pos);
    FNonConst = true;
    return n;
}

// Chooses the node for a binary operator from the static types of the operands. Sets, array
// concatenation and Variants are settled first, because the scalar rules further down do not know
// them. The helper lambdas capture l and r by reference, so a conversion made before calling them
// is what ends up in the node.
TExpr* TCompiler::MakeBinary(TTok op, TExpr* l, TExpr* r, TPos pos)
{
    TKind lk = l->Type->Kind, rk = r->Type->Kind;
    if (lk == TKind::Void || rk == TKind::Void)
        Error("Expression expected, a procedure has no value", pos);
    if (lk == TKind::OpenArray && rk == TKind::OpenArray) {
        // [Mon..Fri] * [Thu..Sun]: constructors of enumeration values are sets of that enumeration
        auto enumOf = [](TExpr* e) -> TType* {
            auto* ac = As<TArrayConstructor>(e);
            if (!ac || ac->Items.empty() || ac->Items[0]->Type->Kind != TKind::Enum)
                return nullptr;
            TType* t = ac->Items[0]->Type;
            // The first item decides. The enumeration must lie within 0..63, the values that a
            // one-word mask can hold.
            return t->Low >= 0 && t->High <= 63 ? t : nullptr;
        };
        // One side with a recognizable enumeration is enough, so [] * [Mon] works too. Only the
        // left operand is converted here; MakeSetBinary then converts the right one to the same
        // set type.
        TType* elem = enumOf(l) ? enumOf(l) : enumOf(r);
        if (elem) {
            l = Convert(l, SetOf(elem, pos), pos);
            lk = TKind::Set;
        }
    }
    if (lk == TKind::Set || rk == TKind::Set)
        return MakeSetBinary(op, l, r, pos);
    // The right operand takes the array type of the left one, so the items of a constructor are
    // converted to its element type.
    if (op == TTok::Plus && lk == TKind::DynArray && (rk == TKind::DynArray || rk == TKind::OpenArray)) {
        // a + b, a + [x, y]: the items of both in a new array
        return MakeArrayConcat(*this, l, Convert(r, l->Type, pos), pos);
    }
    // Variants decide at run time
    if (lk == TKind::Variant || rk == TKind::Variant) {
        bool cmp = op == TTok::Eq || op == TTok::Ne || op == TTok::Lt || op == TTok::Le || op == TTok::Gt || op == TTok::Ge;
        // Objects and nil may be compared with a Variant, but no arithmetic or logic is defined
        // for them.
        if ((lk == TKind::Class || rk == TKind::Class || lk == TKind::Nil || rk == TKind::Nil) && !cmp)
            Error("Invalid operands", pos);
        auto* n = New<TVariantBinary>(pos, cmp ? TBoolean : TVariantT);
        n->L = ToVariant(l, pos);
        n->R = ToVariant(r, pos);
        // The operator is kept in the node and applied at run time, when the contents of both
        // Variants are known.
        n->Op = int(op);
        if (cmp) {
            // the comparison answers a Boolean
            return n;
        }
        return n;
    }
    auto intOp = [&](auto* n) -> TExpr* {
        n->L = l;
        n->R = r;
        return n;
    };
    // typed arithmetic: the operand shapes pick a specialised node
    auto fastInt = [&](auto* n) -> TExpr* {
        n->L = l;
        n->R = r;
        if (TExpr* fast = SpecializedBinary(*this, op, l, r, pos, false))
            return fast;
        return n;
    };
    auto fastFloat = [&](auto* n) -> TExpr* {
        n->L = l;
        n->R = r;
        if (TExpr* fast = SpecializedBinary(*this, op, l, r, pos, true))
            return fast;
        return n;
    };
    auto bothInt = lk == TKind::Integer && rk == TKind::Integer;
    auto numeric = (lk == TKind::Integer || lk == TKind::Float) && (rk == TKind::Integer || rk == TKind::Float);
    auto toFloat = [&]() {
        l = Convert(l, TFloat, pos);
        r = Convert(r, TFloat, pos);
    };
    auto typeError = [&]() -> TExpr* {
        Error(QStringLiteral("Incompatible operands \"%1\" and \"%2\" for '%3'")
                  .arg(TypeName(l->Type), TypeName(r->Type), TokenText(op)),
              pos);
    };
    switch (op) {
    case TTok::Plus:
        if (bothInt)
            return fastInt(New<TIntAdd>(pos, TInteger));
        if (numeric) {
            toFloat();
            return fastFloat(New<TFloatAdd>(pos, TFloat));
        }
        // Two Chars also add up to a String: both sides are widened first, so 'a' + 'b' folds to
        // the constant 'ab'.
        if ((lk == TKind::String || lk == TKind::Char) && (rk == TKind::String || rk == TKind::Char)) {
            l = Convert(l, TString, pos);
            r = Convert(r, TString, pos);
            if (l->IsConstant() && r->IsConstant())
                return ConstStr(static_cast<TConstExpr*>(l)->Value.S + static_cast<TConstExpr*>(r)->Value.S, pos);
            auto* n = New<TConcat>(pos, TString);
            // A chain shares one flat node: s1 + s2 + s3 ends as one TConcat with three parts,
            // where nesting would build the intermediate string s1 + s2. The parts are copied, so
            // the node of the shorter chain is not altered.
            if (auto* lc = As<TConcat>(l))
                n->Parts = lc->Parts;
            else
                n->Parts.push_back(l);
            n->Parts.push_back(r);
            return n;
        }
        return typeError();
    case TTok::Minus:
        if (bothInt)
            return fastInt(New<TIntSub>(pos, TInteger));
        if (numeric) {
            toFloat();
            return fastFloat(New<TFloatSub>(pos, TFloat));
        }
        return typeError();
    case TTok::Star:
        if (bothInt)
            return fastInt(New<TIntMul>(pos, TInteger));
        if (numeric) {
            toFloat();
            return fastFloat(New<TFloatMul>(pos, TFloat));
        }
        return typeError();
    // '/' gives a Float even for two integers, so 7 / 2 is 3.5; whole-number division is 'div',
    // which in turn refuses Floats.
    case TTok::Slash:
        if (numeric) {
            toFloat();
            return fastFloat(New<TFloatDiv>(pos, TFloat));
        }
        return typeError();
    case TTok::Div:
        if (bothInt)
            return fastInt(New<TIntDiv>(pos, TInteger));
        return typeError();
    case TTok::Mod:
        if (bothInt) {
            // Plain variables on the left are left to fastInt, which may have a more specific node
            // for them. The divisors 0 and -1 keep the general node: 0 has no remainder, and in
            // C++ the smallest integer % -1 overflows.
            if (r->IsConstant() && !(As<TLocalVar>(l) || As<TGlobalVar>(l))) {
                qint64 k = static_cast<TConstExpr*>(r)->Value.I;
                if (k != 0 && k != -1) {
                    auto* n = New<TIntModConst>(pos, TInteger);
                    n->L = l;
                    n->K = k;
                    return n;
                }
            }
            return fastInt(New<TIntMod>(pos, TInteger));
        }
        return typeError();
    case TTok::And:
    case TTok::Or:
    case TTok::Xor:
        // The Boolean and the bitwise meaning share the operator and are told apart by the operand
        // types; a Boolean mixed with an Integer is a type error.
        if (lk == TKind::Boolean && rk == TKind::Boolean) {
            if (op == TTok::And)
                return intOp(New<TBoolAnd>(pos, TBoolean));
            if (op == TTok::Or)
                return intOp(New<TBoolOr>(pos, TBoolean));
            return intOp(New<TBoolXor>(pos, TBoolean));
        }
        if (bothInt) {
            if (op == TTok::And)
                return fastInt(New<TIntAnd>(pos, TInteger));
            if (op == TTok::Or)
                return fastInt(New<TIntOr>(pos, TInteger));
            return fastInt(New<TIntXor>(pos, TInteger));
        }
        return typeError();
    case TTok::Shl:
    case TTok::Shr:
        if (bothInt) {
            if (op == TTok::Shl)
                return intOp(New<TIntShl>(pos, TInteger));
            return intOp(New<TIntShr>(pos, TInteger));
        }
        return typeError();
    case TTok::Eq:
    case TTok::Ne:
    case TTok::Lt:
    case TTok::Le:
    case TTok::Gt:
    case TTok::Ge: {
        bool ordered = op != TTok::Eq && op != TTok::Ne;
        // Reached when at least one side is a Float. Both sides become Float, so 1 < 1.5 compares
        // 1.0 with 1.5. Two integers skip this and are compared exactly as ordinals below.
        if (numeric && !bothInt) {
            toFloat();
            switch (op) {
            case TTok::Eq: return fastFloat(New<TFloatEq>(pos, TBoolean));
            case TTok::Ne: return fastFloat(New<TFloatNe>(pos, TBoolean));
            case TTok::Lt: return fastFloat(New<TFloatLt>(pos, TBoolean));
            case TTok::Le: return fastFloat(New<TFloatLe>(pos, TBoolean));
            case TTok::Gt: return fastFloat(New<TFloatGt>(pos, TBoolean));
            default: return fastFloat(New<TFloatGe>(pos, TBoolean));
            }
        }
        bool ordinalPair =
            (l->Type->IsOrdinal() && r->Type->IsOrdinal()) && (lk == rk || (lk == TKind::Enum && r->Type == l->Type));
        // This has to come before the ordinal branch: two different enumerations have the same
        // kind, so ordinalPair is true for them and their numbers would be compared.
        if (lk == TKind::Enum && rk == TKind::Enum && l->Type != r->Type)
            return typeError();
        if (ordinalPair) {
            switch (op) {
            case TTok::Eq: return fastInt(New<TIntEq>(pos, TBoolean));
            case TTok::Ne: return fastInt(New<TIntNe>(pos, TBoolean));
            case TTok::Lt: return fastInt(New<TIntLt>(pos, TBoolean));
            case TTok::Le: return fastInt(New<TIntLe>(pos, TBoolean));
            case TTok::Gt: return fastInt(New<TIntGt>(pos, TBoolean));
            default: return fastInt(New<TIntGe>(pos, TBoolean));
            }
        }
        // Two Chars were handled above as ordinals, so a String is on at least one side here; the
        // other side is widened if it is a Char.
        if ((lk == TKind::String || lk == TKind::Char) && (rk == TKind::String || rk == TKind::Char)) {
            l = Convert(l, TString, pos);
            r = Convert(r, TString, pos);
            switch (op) {
            case TTok::Eq: return intOp(New<TStrEq>(pos, TBoolean));
            case TTok::Ne: return intOp(New<TStrNe>(pos, TBoolean));
            case TTok::Lt: return intOp(New<TStrLt>(pos, TBoolean));
            case TTok::Le: return intOp(New<TStrLe>(pos, TBoolean));
            case TTok::Gt: return intOp(New<TStrGt>(pos, TBoolean));
            default: return intOp(New<TStrGe>(pos, TBoolean));
            }
        }
        bool refs = (lk == TKind::Class || lk == TKind::Nil || lk == TKind::ClassRef || lk == TKind::DynArray)
                    && (rk == TKind::Class || rk == TKind::Nil || rk == TKind::ClassRef || rk == TKind::DynArray);
        // A procedural value can be compared with another one or with nil, but not with the other
        // reference kinds.
        if ((lk == TKind::Proc && (rk == TKind::Proc || rk == TKind::Nil)) || (rk == TKind::Proc && lk == TKind::Nil))
            refs = true;
        // References are compared for identity, so '<' and its relatives have no meaning for them
        // and end in the type error.
        if (refs && !ordered) {
            auto* n = New<TRefEq>(pos, TBoolean);
            n->L = l;
            n->R = r;
            n->Negate = op == TTok::Ne;
            return n;
        }
        return typeError();
    }
    default: return typeError();
    }
}

// ---- designators ----------------------------------------------------------------------------

TExpr* TCompiler::TypeExpr(TType* t, TPos pos)
{
    auto* n = New<TTypeRefExpr>(pos, TVoid);
    n->Named = t;
    return n;
}

// Parses something that can be named: an identifier, 'inherited' or a parenthesized expression,
// each with the members, indexes and calls that follow. It does not check whether the result can
// be read; ParseFactor does that for operands.
TExpr* TCompiler::ParseDesignator()
{
    if (Is(TTok::Inherited)) {
        TPos pos = Next().Pos;
        if (!FRoutine->SelfClass || !FRoutine->F)
            Error("'inherited' outside of a method", pos);
        if (FRoutine->SelfClass->RecordType)
            Error("Records have no ancestor: 'inherited' is not available", pos);
        TClassInfo* parent = FRoutine->SelfClass->Parent;
        TToken name = Cur();
        if (!Is(TTok::Ident)) {
            // bare "inherited": the same method of the parent, same arguments
            name.Text = FRoutine->F->Name;
            name.Pos = pos;
            TFunction* pf = parent ? parent->FindMethod(LowerOf(name.Text)) : nullptr;
            // The void type lets the expression stand as a statement, while using it as a value is
            // refused like any procedure call.
            if (!pf)
                return New<TNilExpr>(pos, TVoid);  // nothing to inherit: a no-op
            // The parameters are passed on as variables, with the values they hold at this moment,
            // so changes made before 'inherited' reach the parent. Passing variable nodes also
            // satisfies by-reference parameters.
            std::vector<TExpr*> args;
            for (auto& p : FRoutine->F->Params)
                args.push_back(VarNode(Lookup(p.Name), pos));
            // The call is not virtual. Dispatching on the object's class would lead back to the
            // overriding method and recurse without end.
            return CallRoutine(pf, args, pos, VarNode(Lookup(QStringLiteral("Self")), pos), false, true);
        }
        Next();
        // Lookup starts at the parent class, while the object stays Self. In a class method Self
        // is a class reference, which ClassMethod tells ParseMember.
        return ParsePostfix(ParseMember(VarNode(Lookup(QStringLiteral("Self")), pos), parent, FRoutine->ClassMethod, name, true));
    }
    if (Is(TTok::LParen))
        return ParseFactor();  // (o as TC).F := 5
    TToken id = Cur();
    ExpectIdent();
    return ParsePostfix(ParseIdentifier(id));
}

TExpr* TCompiler::SelfExpr(TPos pos)
{
    TSymbol* s = Lookup(QStringLiteral("Self"));
    return VarNode(s, pos);
}

// Resolves a name from the innermost scope outwards: first the names declared in a scope, then the
// members of its class or record. FormatSettings and the built-in routines come after all scopes,
// so a program can declare its own routine under a built-in name.
TExpr* TCompiler::ParseIdentifier(const TToken& id)
{
    TNameKey key = KeyOf(id.Text);
    const QString& l = *key;
    TPos pos = id.Pos;
    // walk the scopes; a method's scope answers the members of Self
    for (TScope* s = FScope; s; s = s->Parent) {
        if (TSymbol* sym = s->Map.value(key)) {
            switch (sym->Kind) {
            case TSymbol::TKind::Var: return VarNode(sym, pos);
            case TSymbol::TKind::Const: {
                auto* c = New<TConstExpr>(pos, sym->Type);
                c->Value = sym->Value;
                // The value of a record or array constant does not count as a constant expression,
                // unlike a simple one.
                if (sym->Type->IsValueCompound())
                    FNonConst = true;
                return c;
            }
            case TSymbol::TKind::Type: return TypeExpr(sym->Type, pos);
            case TSymbol::TKind::Func: {
                FNonConst = true;
                std::vector<TExpr*> args;
                bool bare = !Is(TTok::LParen);
                // A bare name is a reference after '@', or when the routine cannot be called
                // without arguments. In other cases it is a call, so a function without parameters
                // needs no parentheses.
                if (bare && (FAddressOf || (!sym->Func->Params.empty() && !sym->Func->Params[0].HasDefault))) {
                    TExpr* ref = RoutineRef(sym->Func, nullptr, false, pos);
                    // The overload list travels with the reference, because the routine that is
                    // meant depends on the procedural type it is assigned to; Convert picks it
                    // later.
                    static_cast<TRoutineRef*>(ref)->Overloads = sym->Overloads;
                    return ref;
                }
                if (!bare)
                    args = ParseArgs();
                TFunction* target = sym->Overloads.size() > 1 ? PickOverload(sym->Overloads, args, pos) : sym->Func;
                TExpr* call = CallRoutine(target, args, pos, nullptr, false, false);
                // Remembered so that Convert or '@' can turn the call back into a reference when a
                // procedural value is expected. A call written with parentheses is not recorded.
                if (bare)
                    FBareCalls.insert(call);
                return call;
            }
            case TSymbol::TKind::HostVar: {
                FNonConst = true;
                auto* n = New<THostVarExpr>(pos, sym->HostVar->Type);
                n->Var = sym->HostVar;
                return n;
            }
            case TSymbol::TKind::Unit: {
                Expect(TTok::Dot);
                TToken member = Cur();
                ExpectIdent();
                TScope* saved = FScope;
                FScope = GlobalScope;
                TExpr* e = ParseIdentifier(member);
                FScope = saved;
                return e;
            }
            default: break;
            }
        }
        // Class constants and nested types need no object. Taking them here also avoids
        // ParseMember, which marks the expression as not constant.
        if (s->Class && !s->WithVar) {
            if (TSymbol* cs = FindClassVar(s->Class, l); cs && cs->Kind != TSymbol::TKind::Var)
                return ClassSymbolExpr(cs, pos);
        }
        if (s->Class && s->Class->RecordType) {
            // a record's method: the members of Self (none but class members in a class method)
            TClassInfo* cls = s->Class;
            if (cls->FindField(l) || FindClassVar(cls, l) || cls->FindMethod(l) || cls->FindProperty(l)) {
                // A class method of a record has no Self. ParseMember then receives a null object,
                // and ParseRecordMember reports members that need a record.
                TExpr* self = FRoutine->ClassMethod ? nullptr : SelfExpr(pos);
                return ParseMember(self, cls, FRoutine->ClassMethod, id);
            }
        } else if (s->Class) {
            TClassInfo* cls = s->Class;
            // The predefined members count as well, so Free or ClassName alone inside a method
            // refers to Self.
            bool member = cls->FindField(l) || FindClassVar(cls, l) || cls->FindMethod(l) || cls->FindProperty(l)
                          || l == "classname" || l == "free" || l == "classtype" || l == "classparent" || l == "inheritsfrom";
            if (member) {
                // Inside 'with' the hidden variable holds the object, so the name is resolved
                // against it even in the middle of a class method.
                if (s->WithVar)
                    return ParseMember(VarNode(s->WithVar, pos), cls, false, id);
                return ParseMember(SelfExpr(pos), cls, FRoutine->ClassMethod, id);
            }
        }
        if (s->Record) {
            // Fields win over the other members of a record, the same order as in ParsePostfix.
            if (const TFieldInfo* f = s->Record->FindField(l)) {
                auto* n = New<TRecordField>(pos, f->Type);
                n->Record = VarNode(s->WithVar, pos);
                n->Index = f->Index;
                return n;
            }
            if (TClassInfo* m = s->Record->Members; m && (FindClassVar(m, l) || m->FindMethod(l) || m->FindProperty(l)))
                return ParseMember(VarNode(s->WithVar, pos), m, false, id);
        }
    }
    // Tried only after the scopes failed, so a variable declared as FormatSettings takes
    // precedence. The member is found under its full lower-case name, such as
    // "formatsettings.decimalseparator".
    if (l == "formatsettings" && Is(TTok::Dot)) {
        // FormatSettings.DecimalSeparator and the like: host variables of that name
        Next();
        TToken member = Cur();
        ExpectIdent("member name");
        TSymbol* sym = Lookup("formatsettings." + member.Text.toLower());
        if (!sym || sym->Kind != TSymbol::TKind::HostVar)
            Error(QStringLiteral("Unknown member \"%1\" of FormatSettings").arg(member.Text), member.Pos);
        FNonConst = true;
        auto* n = New<THostVarExpr>(pos, sym->HostVar->Type);
        n->Var = sym->HostVar;
        return n;
    }
    bool found = false;
    if (IsBuiltinName(l)) {
        std::vector<TExpr*> args;
        if (Is(TTok::LParen))
            args = ParseArgs();
        // Builtin reports through "found" whether it knew the name; if it did not, control falls
        // through to the unknown-name error.
        TExpr* e = Builtin(l, args, pos, found);
        if (found) {
            // A built-in call that folded to a constant leaves the expression constant; anything
            // else marks it as not constant.
            FNonConst = FNonConst || !e->IsConstant();
            return e;
        }
    }
    Error(QStringLiteral("Unknown name \"%1\"").arg(id.Text), pos);
}

std::vector<TExpr*> TCompiler::ParseArgs()
{
    std::vector<TExpr*> args;
    // Arguments are parsed with the address-of flag off, or a name inside the parentheses of an
    // '@' operand would become a reference too. The destructor puts the flag back on every way
    // out.
    struct TRestore {
        bool& B;
        bool V;
        ~TRestore() { B = V; }
    } restore{FAddressOf, FAddressOf};
    FAddressOf = false;
    TPos open = Expect(TTok::LParen).Pos;
    if (!Is(TTok::RParen)) {
        do
            args.push_back(ParseExpr());
        while (Accept(TTok::Comma));
    }
    ExpectClose(TTok::RParen, TTok::LParen, open);
    return args;
}

// Applies member access, indexes, calls and casts from left to right, each round wrapping the
// result of the previous one. It stops at the first token that does not continue the designator
// and leaves that token to the caller.
TExpr* TCompiler::ParsePostfix(TExpr* e)
{
    for (;;) {
        TPos pos = Cur().Pos;
        if (Is(TTok::Dot)) {
            Next();
            TToken name = Cur();
            ExpectIdent("member name");
            if (auto* tr = As<TTypeRefExpr>(e); tr && tr->Named->Kind == TKind::Enum) {
                // TColor.Red: an enumeration value named with its type
                TType* et = tr->Named;
                int at = -1;
                for (int k = 0; k < et->EnumNames.size(); ++k)
                    if (et->EnumNames[k].compare(name.Text, Qt::CaseInsensitive) == 0)
                        at = k;
                if (at < 0)
                    Error(QStringLiteral("Unknown value \"%1\" of \"%2\"").arg(name.Text, TypeName(et)), name.Pos);
                auto* c = New<TConstExpr>(name.Pos, et);
                // EnumValues holds explicit ordinals. For a name beyond its end the position
                // counts: with no stored values the third name is 2.
                c->Value.I = at < int(et->EnumValues.size()) ? et->EnumValues[at] : at;
                e = c;
                continue;
            }
            if (auto* tr = As<TTypeRefExpr>(e); tr && tr->Named->Kind == TKind::Record && tr->Named->Members) {
                // TRec.Create(...), TRec.ClassFunction, TRec.ClassVar
                e = ParseMember(nullptr, tr->Named->Members, true, name);
                continue;
            }
            // The record and enumeration types handled above must be tested before this, because
            // every type other than a class is refused here.
            if (auto* tr = As<TTypeRefExpr>(e)) {
                if (tr->Named->Kind != TKind::Class)
                    Error("Class type expected", pos);
                auto* ref = New<TClassRefConst>(pos, tr->Named->Class->RefType);
                ref->Class = tr->Named->Class;
                e = ParseMember(ref, tr->Named->Class, true, name);
                continue;
            }
            TType* t = e->Type;
            if (t->Kind == TKind::Class) {
                e = ParseMember(e, t->Class, false, name);
                continue;
            }
            if (t->Kind == TKind::ClassRef) {
                e = ParseMember(e, t->Class, true, name);
                continue;
            }
            if (t->Kind == TKind::Record) {
                const TFieldInfo* f = t->FindField(LowerOf(name.Text));
                // A field is looked up before methods and properties; when the record has members,
                // an unknown name is reported by ParseRecordMember instead of here.
                if (!f && t->Members) {
                    e = ParseMember(e, t->Members, false, name);
                    continue;
                }
                if (!f)
                    Error(QStringLiteral("Unknown field \"%1\"").arg(name.Text), name.Pos);
                auto* n = New<TRecordField>(name.Pos, f->Type);
                n->Record = e;
                n->Index = f->Index;
                e = n;
                continue;
            }
            if (t->Kind == TKind::Variant)
                Error("Members of Variants are not available (COM automation is not available on this platform)", pos);
            Error(QStringLiteral("\"%1\" has no members").arg(TypeName(t)), pos);
        }
        if (Is(TTok::LBracket)) {
            TPos open = Next().Pos;
            std::vector<TExpr*> idx;
            // The indexes are gathered first, because a default property takes the whole list at
            // once, while arrays consume it one by one.
            do
                idx.push_back(ParseExpr());
            while (Accept(TTok::Comma));
            ExpectClose(TTok::RBracket, TTok::LBracket, open);
            if (e->Type->Kind == TKind::Record && e->Type->Members && e->Type->Members->DefaultProperty) {
                e = PropertyRead(e, e->Type->Members->DefaultProperty, idx, pos);
                continue;
            }
            if (e->Type->Kind == TKind::Class) {
                TPropertyInfo* dp = e->Type->Class->FindDefaultProperty();
                if (!dp)
                    Error(QStringLiteral("Class \"%1\" has no default property").arg(e->Type->Class->Name), pos);
                e = PropertyRead(e, dp, idx, pos);
                continue;
            }
            // a[i, j] is the same as a[i][j]: each index applies to the result of the one before,
            // and the type is read anew each time. A string at the end of the chain can thus be
            // indexed as well, as in names[2, 1].
            for (TExpr* i : idx) {
                TType* t = e->Type;
                if (t->Kind == TKind::StaticArray || t->Kind == TKind::DynArray || t->Kind == TKind::OpenArray) {
                    TExpr* ix = i;
                    if (ix->Type->Kind == TKind::Variant)
                        ix = Convert(ix, TInteger, ix->Pos);
                    if (!ix->Type->IsOrdinal())
                        Error("Ordinal index expected", i->Pos);
                    // A static array may start anywhere, so its low bound is handed to the node
                    // with the index; for array[1..10] it is 1. Dynamic and open arrays count from
                    // 0.
                    qint64 low = t->Kind == TKind::StaticArray ? t->Low : 0;
                    if (auto* gv = As<TGlobalVar>(e); gv && t->Kind == TKind::StaticArray) {
                        e = SpecializedGlobalItem(*this, gv->Index, ix, low, t->Elem, pos);
                    } else {
                        auto* n = New<TArrayItem>(pos, t->Elem);
                        n->Array = e;
                        n->Index = ix;
                        n->Low = low;
                        e = n;
                    }
                } else if (t->Kind == TKind::Variant) {
                    auto* n = New<TVariantItem>(pos, TVariantT);
                    n->Variant = e;
                    n->Index = Convert(i, TInteger, i->Pos);
                    e = n;
                } else if (t->Kind == TKind::String) {
                    auto* n = New<TStringChar>(pos, TChar);
                    n->String = e;
                    n->Index = Convert(i, TInteger, i->Pos);
                    e = n;
                } else {
                    Error(QStringLiteral("\"%1\" cannot be indexed").arg(TypeName(t)), pos);
                }
            }
            continue;
        }
        // Calling a procedural value is tested before the cast. A parenthesis that fits neither
        // case is not consumed, and the expression ends in front of it.
        if (Is(TTok::LParen) && e->Type->Kind == TKind::Proc) {
            e = ProcCall(e, ParseArgs(), pos);
            continue;
        }
        if (Is(TTok::LParen)) {
            if (auto* tr = As<TTypeRefExpr>(e)) {
                TPos open = Next().Pos;
                TExpr* v = ParseExpr();
                ExpectClose(TTok::RParen, TTok::LParen, open);
                e = Cast(tr->Named, v, pos);
                continue;
            }
        }
        return e;
    }
}

// Converts explicitly, as in T(x). Ordinals are merely relabelled, and objects get the same node
// as the 'as' operator. Everything else must already be assignable, so a cast does not open
// conversions that an assignment would refuse.
TExpr* TCompiler::Cast(TType* to, TExpr* e, TPos pos)
{
    TType* from = e->Type;
    if (from == to)
        return e;
    if (to->IsOrdinal() && from->IsOrdinal()) {
        auto* n = New<TRetype>(pos, to);
        n->Operand = e;
        return n;
    }
    if (to->Kind == TKind::Class && from->Kind == TKind::Class) {
        auto* n = New<TAsExpr>(pos, to);
        n->Object = e;
        n->Class = to->Class;
        return n;
    }
    // This message and the one about IntToStr exist for the hint they give. The latter follows the
    // Assignable test because a Char is an ordinal that does convert to String.
    if (to->Kind == TKind::Integer && from->Kind == TKind::Float)
        Error("Use Trunc or Round to convert a Float to an Integer", pos);
    if (Assignable(from, to))
        return Convert(e, to, pos);
    if (to->Kind == TKind::String && from->IsOrdinal())
        Error("Use IntToStr to convert a number to a String", pos);
    Error(QStringLiteral("Cannot cast \"%1\" to \"%2\"").arg(TypeName(from), TypeName(to)), pos);
}

// Resolves a member of a class, with the name already consumed. The predefined members come first,
// then class-level symbols, fields, properties and methods. isClassRef means that object is a
// class reference, so anything that needs an instance is refused or skipped; "inherited" turns off
// virtual dispatch.
TExpr* TCompiler::ParseMember(TExpr* object, TClassInfo* cls, bool isClassRef, const TToken& name, bool inherited)
{
    QString l = LowerOf(name.Text);
    TPos pos = name.Pos;
    FNonConst = true;
    if (cls->RecordType)
        return ParseRecordMember(object, cls, isClassRef, name);
    // A method of that name declared in the class or an ancestor takes precedence. The same test
    // guards the other predefined members below.
    if (l == "free" && !isClassRef && !cls->FindMethod(l)) {
        auto* n = New<TFreeCall>(pos, TVoid);
        n->Object = object;
        if (Is(TTok::LParen)) {
            Next();
            Expect(TTok::RParen);
        }
        return n;
    }
    if (l == "classtype" && !isClassRef && !cls->FindMethod(l)) {
        // The static type is the reference type of the root class, because the actual class is
        // known only at run time.
        auto* n = New<TClassTypeExpr>(pos, TObjectClass->RefType);
        n->Object = object;
        if (Is(TTok::LParen)) {
            Next();
            Expect(TTok::RParen);
        }
        return n;
    }
    if (l == "classparent" && !cls->FindMethod(l)) {
        auto* n = New<TClassTypeExpr>(pos, TObjectClass->RefType);
        n->Object = object;
        n->IsClassRef = isClassRef;
        n->Parent = true;
        if (Is(TTok::LParen)) {
            Next();
            Expect(TTok::RParen);
        }
        return n;
    }
    if (l == "inheritsfrom" && !cls->FindMethod(l)) {
        std::vector<TExpr*> args = ParseArgs();
        if (args.size() != 1)
            Error("InheritsFrom takes one class", pos);
        if (auto* tr = As<TTypeRefExpr>(args[0]); tr && tr->Named->Kind == TKind::Class) {
            auto* ref = New<TClassRefConst>(args[0]->Pos, tr->Named->Class->RefType);
            ref->Class = tr->Named->Class;
            args[0] = ref;
        }
        if (args[0]->Type->Kind != TKind::ClassRef)
            Error("Class type expected", args[0]->Pos);
        auto* n = New<TInheritsFromExpr>(pos, TBoolean);
        n->Object = object;
        n->IsClassRef = isClassRef;
        n->Other = args[0];
        return n;
    }
    if (l == "classname" && !cls->FindMethod(l)) {
        auto* n = New<TClassNameCall>(pos, TString);
        n->Object = object;
        n->IsClassRef = isClassRef;
        if (Is(TTok::LParen)) {
            Next();
            Expect(TTok::RParen);
        }
        return n;
    }
    if (TSymbol* cv = FindClassVar(cls, l))
        return ClassSymbolExpr(cv, pos);
    // Through a class reference the fields are skipped, so naming one without an object ends as an
    // unknown member.
    if (!isClassRef) {
        if (const TFieldInfo* f = cls->FindField(l))
            return FieldAccess(object, f, pos);
    }
    if (TPropertyInfo* prop = cls->FindProperty(l)) {
        if (isClassRef)
            Error(QStringLiteral("Property \"%1\" needs an object").arg(name.Text), pos);
        std::vector<TExpr*> idx;
        // Brackets are required only by a property that declares indexes. For other properties
        // they are left to ParsePostfix, which indexes the value that was read.
        if (!prop->Indexes.empty()) {
            TPos open = Expect(TTok::LBracket).Pos;
            do
                idx.push_back(ParseExpr());
            while (Accept(TTok::Comma));
            ExpectClose(TTok::RBracket, TTok::LBracket, open);
        }
        return PropertyRead(object, prop, idx, pos);
    }
    TFunction* f = cls->FindMethod(l);
    if (!f)
        Error(QStringLiteral("Unknown member \"%1\" of class %2").arg(name.Text, cls->Name), pos);
    std::vector<TExpr*> args;
    bool bare = !Is(TTok::LParen);
    bool normal = f->MethodKind == TFunction::TMethodKind::Normal || f->MethodKind == TFunction::TMethodKind::None;
    // The method is taken as a value after '@' or when it cannot be called without arguments. The
    // reference keeps the object, and 'inherited' makes it refer to exactly this method and no
    // override.
    if (bare && !isClassRef && normal && !f->Host && (FAddressOf || (!f->Params.empty() && !f->Params[0].HasDefault)))
        return RoutineRef(f, object, f->IsVirtual && !inherited, pos);
    if (!bare)
        args = ParseArgs();
    if (std::vector<TFunction*> all = cls->FindMethods(l); all.size() > 1) {
        f = PickOverload(all, args, pos);
        // The chosen overload can be of another method kind than the first one found, so the flag
        // is computed again.
        normal = f->MethodKind == TFunction::TMethodKind::Normal || f->MethodKind == TFunction::TMethodKind::None;
    }
    // Only a call through a class creates an object. On an instance, as with 'inherited Create'
    // inside a constructor, the code goes on and calls the constructor like an ordinary method on
    // that object.
    if (f->MethodKind == TFunction::TMethodKind::Constructor && isClassRef) {
        if (f->Host) {
            auto* n = New<THostCall>(pos, cls->Type);
            n->F = f;
            n->Constructor = true;
            n->Class = cls;
            BindArgs(f, args, n->Args, pos);
            return n;
        }
        auto* n = New<TConstructorCall>(pos, cls->Type);
        n->F = f;
        // With a class named in the source the class is fixed at compile time. Otherwise the
        // reference is kept and supplies the class at run time, while the static type remains that
        // of the declared class.
        if (auto* rc = As<TClassRefConst>(object))
            n->Class = rc->Class;
        else {
            n->ClassRef = object;
            n->Type = cls->Type;
        }
        BindArgs(f, args, n->Args, pos);
        return n;
    }
    if (isClassRef && f->MethodKind != TFunction::TMethodKind::ClassMethod)
        Error(QStringLiteral("Method \"%1\" needs an object").arg(name.Text), pos);
    TExpr* call = CallRoutine(f, args, pos, object, f->IsVirtual && !inherited, inherited);
    // Host routines, constructors and class methods are not recorded, since RoutineRef would
    // refuse to make a value of them.
    if (bare && normal && !isClassRef && !f->Host)
        FBareCalls.insert(call);
    return call;
}

// A member of a record: object is the record (nullptr when named through its type).
TExpr* TCompiler::ParseRecordMember(TExpr* object, TClassInfo* cls, bool isTypeName, const TToken& name)
{
    QString l = LowerOf(name.Text);
    TPos pos = name.Pos;
    // The class-level symbols come first because they are available with and without a record;
    // fields and properties need one.
    if (TSymbol* cv = FindClassVar(cls, l))
        return ClassSymbolExpr(cv, pos);
    if (const TFieldInfo* f = cls->FindField(l)) {
        if (isTypeName || !object)
            Error(QStringLiteral("Field \"%1\" needs a record").arg(name.Text), pos);
        return FieldAccess(object, f, pos);
    }
    if (TPropertyInfo* prop = cls->FindProperty(l)) {
        if (isTypeName || !object)
            Error(QStringLiteral("Property \"%1\" needs a record").arg(name.Text), pos);
        std::vector<TExpr*> idx;
        if (!prop->Indexes.empty()) {
            TPos open = Expect(TTok::LBracket).Pos;
            do
                idx.push_back(ParseExpr());
            while (Accept(TTok::Comma));
            ExpectClose(TTok::RBracket, TTok::LBracket, open);
        }
        return PropertyRead(object, prop, idx, pos);
    }
    TFunction* f = cls->FindMethod(l);
    if (!f)
        Error(QStringLiteral("Unknown member \"%1\" of record %2").arg(name.Text, cls->Name), pos);
    bool bare = !Is(TTok::LParen);
    bool needsArgs = !f->Params.empty() && !f->Params[0].HasDefault;
    // A bare record method is either called without arguments or refused; unlike a class method it
    // does not become a reference.
    if (bare && (FAddressOf || needsArgs))
        Error(QStringLiteral("The record method \"%1\" cannot be used as a value").arg(f->Name), pos);
    std::vector<TExpr*> args;
    if (!bare)
        args = ParseArgs();
    if (std::vector<TFunction*> all = cls->FindMethods(l); all.size() > 1)
        f = PickOverload(all, args, pos);
    bool classMethod = f->MethodKind == TFunction::TMethodKind::ClassMethod;
    // On an existing record the constructor is called like any other method and fills that record,
    // so only a call through the type takes this path.
    if (f->MethodKind == TFunction::TMethodKind::Constructor && (isTypeName || !object)) {
        // TRec.Create(...): a fresh record the constructor fills
        auto* n = New<TRecordConstructorCall>(pos, cls->RecordType);
        n->F = f;
        BindArgs(f, args, n->Args, pos);
        return n;
    }
    if (!classMethod && (isTypeName || !object))
        Error(QStringLiteral("Method \"%1\" needs a record").arg(name.Text), pos);
    // Records have no inheritance, so the call is neither virtual nor inherited.
    return CallRoutine(f, args, pos, classMethod ? nullptr : object, false, false);
}

// The overload the arguments fit best: each argument scores by how closely its type matches the
// parameter (the same type, then a widening such as Integer to Float, then any assignment).
TFunction* TCompiler::PickOverload(const std::vector<TFunction*>& candidates, const std::vector<TExpr*>& args, TPos pos)
{
    TFunction* best = nullptr;
    int bestScore = -1;
    bool ambiguous = false;
    for (TFunction* f : candidates) {
        if (args.size() > f->Params.size())
            continue;
        // Default parameters come last, so looking at the first parameter without an argument is
        // enough to know whether the rest can be left out.
        if (args.size() < f->Params.size() && !f->Params[args.size()].HasDefault)
            continue;
        int score = 0;
        bool fits = true;
        for (size_t i = 0; i < args.size() && fits; ++i) {
            TType* a = args[i]->Type;
            TType* p = f->Params[i].Type;
            bool same = a == p || (IsPrimitive(a->Kind) && a->Kind == p->Kind && a->Kind != TKind::Variant)
                        || (a->Kind == TKind::Class && p->Kind == TKind::Class && a->Class == p->Class);
            // A by-reference parameter is never converted: the argument must be a variable of the
            // very same type, the rule that BindArgs enforces later.
            if (f->Params[i].ByRef()) {
                fits = same && args[i]->IsLValue();
                score += 4;
                continue;
            }
            // For F(3), a version with an Integer parameter scores 4, one with Float 3 and one
            // with Variant 0, so the Integer version is taken. With the arguments (1, 2), the
            // versions (Float, Integer) and (Integer, Float) both reach 7, which is ambiguous.
            if (same)
                score += 4;
            else if ((a->Kind == TKind::Integer && p->Kind == TKind::Float)
                     || (a->Kind == TKind::Char && p->Kind == TKind::String)
                     || (a->Kind == TKind::Class && p->Kind == TKind::Class && a->Class->InheritsFrom(p->Class)))
                score += 3;
            else if (a->Kind == TKind::OpenArray
                     && (p->Kind == TKind::OpenArray || p->Kind == TKind::DynArray || p->Kind == TKind::Set))
                score += 2;
            else if (Assignable(a, p) && p->Kind != TKind::Variant)
                score += 1;
            else if (p->Kind == TKind::Variant && a->Kind != TKind::Void)
                score += 0;
            else
                fits = false;
        }
        if (!fits)
            continue;
        // bestScore starts at -1 so that a candidate with a score of 0 is still accepted, for
        // example one without arguments or with Variant parameters only. A better score clears an
        // ambiguity found among weaker candidates.
        if (score > bestScore) {
            best = f;
            bestScore = score;
            ambiguous = false;
        } else if (score == bestScore)
            ambiguous = true;
    }
    if (!best)
        Error(QStringLiteral("There is no overloaded version of \"%1\" that can be called with these arguments")
                  .arg(candidates.front()->Name),
              pos);
    if (ambiguous)
        Error(QStringLiteral("Ambiguous overloaded call to \"%1\"").arg(best->Name), pos);
    return best;
}

// A routine as a procedural value; a method keeps its object.
TExpr* TCompiler::RoutineRef(TFunction* f, TExpr* object, bool virtualCall, TPos pos)
{
    FNonConst = true;
    if (f->Host)
        Error(QStringLiteral("The host routine \"%1\" cannot be used as a value").arg(f->Name), pos);
    // A nested routine needs the frames of the routines around it, and the reference built here
    // has no place for such a link.
    if (!f->Class && f->Level > 0)
        Error(QStringLiteral("The nested routine \"%1\" cannot be used as a value").arg(f->Name), pos);
    if (f->MethodKind != TFunction::TMethodKind::None && f->MethodKind != TFunction::TMethodKind::Normal)
        Error(QStringLiteral("Only plain routines and methods can be used as values, not \"%1\"").arg(f->Name), pos);
    // Each reference gets a procedural type of its own that points to the routine as its
    // signature. It never equals a declared type by identity, so Convert relies on ProcCompatible.
    auto* n = New<TRoutineRef>(pos, NewType(TKind::Proc, ""));
    n->Type->Signature = f;
    n->Type->OfObject = f->Class != nullptr;
    n->F = f;
    if (f->Class) {
        // A method named without an object uses Self, which must be an instance; a class method
        // has none to offer.
        if (!object) {
            if (!FRoutine->SelfClass || FRoutine->ClassMethod)
                Error(QStringLiteral("Method \"%1\" needs an object").arg(f->Name), pos);
            object = SelfExpr(pos);
        }
        n->Object = object;
        n->Virtual = virtualCall;
    }
    return n;
}

// Calls through a value of a procedural type. The arguments are bound against the signature in
// that type, as the routine itself is known only at run time.
TExpr* TCompiler::ProcCall(TExpr* proc, std::vector<TExpr*> args, TPos pos)
{
    FNonConst = true;
    TFunction* sig = proc->Type->Signature;
    auto* n = New<TProcCall>(pos, sig->ResultType ? sig->ResultType : TVoid);
    n->Proc = proc;
    BindArgs(sig, args, n->Args, pos);
    return n;
}

// A field of an object; Self's fields inside a method get the direct node.
TExpr* TCompiler::FieldAccess(TExpr* object, const TFieldInfo* f, TPos pos)
{
    if (object && object->Type->Kind == TKind::Record) {
        auto* n = New<TRecordField>(pos, f->Type);
        n->Record = object;
        n->Index = f->Index;
        return n;
    }
    auto* lv = As<TLocalVar>(object);
    // Slot 0 of a method's locals is Self. In a class method Self is a class and has no fields,
    // hence the exclusion.
    if (lv && lv->Index == 0 && FRoutine->F && FRoutine->F->Class && !FRoutine->ClassMethod) {
        auto* n = New<TSelfField>(pos, f->Type);
        n->Index = f->Index;
        return n;
    }
    auto* n = New<TObjectField>(pos, f->Type);
    n->Object = object;
    n->Index = f->Index;
    return n;
}

TExpr* TCompiler::PropertyRead(TExpr* object, TPropertyInfo* prop, std::vector<TExpr*> indexes, TPos pos)
{
    if (indexes.size() != prop->Indexes.size())
        Error(QStringLiteral("Property \"%1\" expects %2 index(es)").arg(prop->Name).arg(prop->Indexes.size()), pos);
    for (size_t i = 0; i < indexes.size(); ++i)
        indexes[i] = Convert(indexes[i], prop->Indexes[i].Type, indexes[i]->Pos);
    // A property that reads and writes the same field becomes the field itself. It can then be
    // assigned, passed by reference or modified in place without any property handling.
    if (prop->ReadField && prop->ReadField == prop->WriteField)
        return FieldAccess(object, prop->ReadField, pos);
    auto* pe = New<TPropertyExpr>(pos, prop->Type);
    pe->Object = object;
    pe->Prop = prop;
    pe->Indexes = indexes;
    // The getter is prepared in advance and stays null for a write-only property; ParseFactor
    // tests for that when the property is read.
    if (prop->HostRead) {
        auto* call = New<THostCall>(pos, prop->Type);
        call->Property = prop;
        call->Object = object;
        for (size_t i = 0; i < indexes.size(); ++i)
            call->Args.push_back({indexes[i], TArgKind::Value, prop->Indexes[i].Type});
        pe->Getter = call;
    } else if (prop->ReadField) {
        pe->Getter = FieldAccess(object, prop->ReadField, pos);
    } else if (prop->ReadMethod) {
        std::vector<TExpr*> args = indexes;
        // The fixed number of an 'index' specifier comes after the explicit indexes, so the read
        // method must declare its parameters in that order.
        if (prop->HasIndex)
            args.push_back(ConstInt(prop->IndexValue, pos));
        pe->Getter = CallRoutine(prop->ReadMethod, args, pos, object, prop->ReadMethod->IsVirtual, false);
    }
    return pe;
}

// Matches arguments with parameters and appends one entry to "out" for each parameter, including
// those filled from defaults. The entry's Kind tells how the value is to be passed, so it must
// agree with the representation of the parameter type.
void TCompiler::BindArgs(TFunction* f, std::vector<TExpr*>& args, std::vector<TArg>& out, TPos pos)
{
    if (args.size() > f->Params.size())
        Error(QStringLiteral("Too many arguments for \"%1\"").arg(f->Name), args[f->Params.size()]->Pos);
    for (size_t i = 0; i < f->Params.size(); ++i) {
        const TParamInfo& p = f->Params[i];
        TArg a;
        a.Type = p.Type;
        if (i >= args.size()) {
            if (!p.HasDefault)
                Error(QStringLiteral("More arguments expected for \"%1\"").arg(f->Name), pos);
            auto* c = New<TConstExpr>(pos, p.Type);
            c->Value = p.Default;
            a.Expr = c;
        } else if (p.ByRef()) {
            TExpr* e = args[i];
            if (!e->IsLValue())
                Error(QStringLiteral("Argument %1 of \"%2\" must be a variable").arg(i + 1).arg(f->Name), e->Pos);
            RequireLValue(e, e->Pos);
            // The callee writes directly into the caller's variable, so no conversion can be
            // inserted. An Integer variable is refused for a var parameter of type Float, although
            // its value could be assigned to one.
            bool same = e->Type == p.Type || (IsPrimitive(e->Type->Kind) && e->Type->Kind == p.Type->Kind)
                        || (p.Type->Kind == TKind::Class && e->Type->Kind == TKind::Class && e->Type->Class == p.Type->Class);
            if (!same)
                Error(QStringLiteral("Argument %1 of \"%2\": a variable of type \"%3\" expected")
                          .arg(i + 1)
                          .arg(f->Name, TypeName(p.Type)),
                      e->Pos);
            a.Expr = e;
            a.Kind = TArgKind::Ref;
            out.push_back(a);
            continue;
        } else {
            a.Expr = Convert(args[i], p.Type, args[i]->Pos, QStringLiteral("Argument %1 of \"%2\"").arg(i + 1).arg(f->Name));
        }
        switch (p.Type->Kind) {
        case TKind::Integer:
        case TKind::Boolean:
        case TKind::Char:
        case TKind::Enum: a.Kind = TArgKind::Int; break;
        // A wide set is evaluated as a string and a narrow one as an integer, so the two travel in
        // different ways.
        case TKind::Set: a.Kind = p.Type->Wide ? TArgKind::Str : TArgKind::Int; break;
        case TKind::Float: a.Kind = TArgKind::Float; break;
        case TKind::String: a.Kind = TArgKind::Str; break;
        case TKind::Record:
        // A value parameter belongs to the callee, which may change it, so a record or static
        // array is cloned. For a const parameter the copy is unnecessary and the value is passed
        // as it is.
        case TKind::StaticArray: a.Kind = p.Mode == TParamInfo::TMode::Const ? TArgKind::Value : TArgKind::Clone; break;
        default: a.Kind = TArgKind::Value; break;
        }
        out.push_back(a);
    }
}

// Builds the call node for a known routine. Host routines are tested first, whatever class they
// belong to; then record methods, class methods and plain routines follow. A missing object stands
// for Self.
TExpr* TCompiler::CallRoutine(TFunction* f, std::vector<TExpr*> args, TPos pos, TExpr* object, bool virtualCall, bool inherited)
{
    FNonConst = true;
    TType* rt = f->ResultType ? f->ResultType : TVoid;
    if (f->Host) {
        auto* n = New<THostCall>(pos, rt);
        n->F = f;
        n->Object = object;
        BindArgs(f, args, n->Args, pos);
        return n;
    }
    if (f->Class && f->Class->RecordType) {
        bool classMethod = f->MethodKind == TFunction::TMethodKind::ClassMethod;
        if (!object && !classMethod)
            object = SelfExpr(pos);
        auto* n = New<TRecordMethodCall>(pos, rt);
        n->F = f;
        n->Record = classMethod ? nullptr : object;
        // A record in a variable can be worked on in place, while a temporary result, such as that
        // of a function, has no place to write back to.
        n->RecordIsPlace = n->Record && n->Record->IsLValue();
        // a typed constant belongs to the compiled program: a method works on a copy of it
        n->CopyFirst = n->Record && InsideConstant(n->Record) && !n->Record->ReadOnlyPlace;
        BindArgs(f, args, n->Args, pos);
        return n;
    }
    if (f->Class) {
        if (!object)
            object = SelfExpr(pos);
        auto* n = New<TMethodCall>(pos, rt);
        n->F = f;
        n->Object = object;
        n->Virtual = virtualCall;
        // The three flags separate an instance, a class reference and a class method called
        // through an instance; ObjectIsPlace applies only to an instance held in a variable.
        n->ClassMethod = f->MethodKind == TFunction::TMethodKind::ClassMethod;
        n->ObjectIsClassRef = object->Type->Kind == TKind::ClassRef;
        n->ObjectIsPlace = !n->ObjectIsClassRef && !n->ClassMethod && object->IsLValue();
        BindArgs(f, args, n->Args, pos);
        return n;
    }
    auto* n = New<TCall>(pos, rt);
    n->F = f;
    // Hops along the enclosing frames to the one the routine was declared in. For a routine of
    // Level 1, a call from Level 0 gives 0 - 0 = 0 hops, and a call from a sibling at Level 1
    // gives 1 - 0 = 1.
    if (f->Level > 0)
        n->LinkHops = FRoutine->Level - (f->Level - 1);
    BindArgs(f, args, n->Args, pos);
    return n;
}

}  // namespace Pascal

namespace Pascal {

// Builds a set of type "to" from values and ranges, converting each bound to the element type. If
// every bound is constant the result is a constant node; otherwise a node that computes the set at
// run time. An empty list counts as constant and gives the empty set.
TExpr* TCompiler::MakeSet(const std::vector<std::pair<TExpr*, TExpr*>>& ranges, TType* to, TPos pos)
{
    auto* n = New<TSetBuild>(pos, to);
    bool constant = true;
    for (const auto& [lo, hi] : ranges) {
        TExpr* a = Convert(lo, to->Elem, lo->Pos);
        TExpr* b = hi ? Convert(hi, to->Elem, hi->Pos) : nullptr;
        constant = constant && a->IsConstant() && (!b || b->IsConstant());
        n->Ranges.push_back({a, b});
    }
    if (to->Wide) {
        auto* w = New<TWideSetBuild>(pos, to);
        w->Ranges = n->Ranges;
        if (!constant)
            return w;
        auto* c = New<TConstExpr>(pos, to);
        // The constant is obtained by evaluating the run-time node once, so folded and computed
        // wide sets have the same characters and compare equal.
        c->Value.S = ConstValue(w, pos).S;
        return c;
    }
    if (!constant)
        return n;
    quint64 mask = 0;
    // These casts rely on the constant flag, which was cleared if any bound was not a TConstExpr.
    for (const auto& [lo, hi] : n->Ranges) {
        qint64 a = static_cast<TConstExpr*>(lo)->Value.I;
        qint64 b = hi ? static_cast<TConstExpr*>(hi)->Value.I : a;
        for (qint64 v = std::max<qint64>(a, 0); v <= std::min<qint64>(b, 63); ++v)
            mask |= quint64(1) << v;
    }
    auto* c = New<TConstExpr>(pos, to);
    c->Value.I = qint64(mask);
    return c;
}

// Handles operators with a set on at least one side. Both operands are brought to the type of the
// one that is a set, the left one first, so s + [x] converts the constructor to the type of s.
// Anything that cannot become that set type is reported by Convert.
TExpr* TCompiler::MakeSetBinary(TTok op, TExpr* l, TExpr* r, TPos pos)
{
    TType* st = l->Type->Kind == TKind::Set ? l->Type : r->Type;
    l = Convert(l, st, pos);
    r = Convert(r, st, pos);
    // l and r are captured by reference, so swapping them before the call changes what goes into
    // the node. The '>=' cases depend on this.
    auto make = [&](auto* n) -> TExpr* {
        n->L = l;
        n->R = r;
        return n;
    };
    if (st->Wide) {
        using TSetOp = TWideSetOp::TOp;
        using TCmp = TWideSetCompare::TOp;
        auto setOp = [&](TSetOp o) {
            auto* n = New<TWideSetOp>(pos, st);
            n->Op = o;
            return make(n);
        };
        auto cmp = [&](TCmp o) {
            auto* n = New<TWideSetCompare>(pos, TBoolean);
            n->Op = o;
            return make(n);
        };
        switch (op) {
        case TTok::Plus: return setOp(TSetOp::Union);
        case TTok::Star: return setOp(TSetOp::Intersection);
        case TTok::Minus: return setOp(TSetOp::Difference);
        case TTok::Eq: return cmp(TCmp::Equal);
        case TTok::Ne: return cmp(TCmp::NotEqual);
        case TTok::Le: return cmp(TCmp::Subset);
        // a >= b is the same as b <= a, so the subset node serves both directions. '<' and '>' are
        // not defined for sets and end in the error.
        case TTok::Ge: std::swap(l, r); return cmp(TCmp::Subset);
        default:
            Error(QStringLiteral("Incompatible operands \"%1\" and \"%2\" for '%3'")
                      .arg(TypeName(l->Type), TypeName(r->Type), TokenText(op)),
                  pos);
        }
    }
    switch (op) {
    // A narrow set is an integer mask, so union, intersection and equality reuse the integer
    // nodes. The result of a union or intersection carries the set type, not Integer.
    case TTok::Plus: return make(New<TIntOr>(pos, st));
    case TTok::Star: return make(New<TIntAnd>(pos, st));
    case TTok::Minus: return make(New<TSetDiff>(pos, st));
    case TTok::Eq: return make(New<TIntEq>(pos, TBoolean));
    case TTok::Ne: return make(New<TIntNe>(pos, TBoolean));
    case TTok::Le: return make(New<TSetSubset>(pos, TBoolean));
    case TTok::Ge: std::swap(l, r); return make(New<TSetSubset>(pos, TBoolean));
    default:
        Error(QStringLiteral("Incompatible operands \"%1\" and \"%2\" for '%3'")
                  .arg(TypeName(l->Type), TypeName(r->Type), TokenText(op)),
              pos);
    }
}

}  // namespace Pascal
