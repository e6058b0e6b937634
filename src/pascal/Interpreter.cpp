// Run-time behaviour of the nodes that is not inline: defaults, Variants, calls, exceptions.

#include "pascal/Compiler.h"
#include "pascal/PascalEngine.h"

#include <cmath>

namespace Pascal {

// ---- defaults -------------------------------------------------------------------------------

qint64 TExpr::EvalInt(TContext& c)
{
    // The typed evaluators default to EvalValue, and EvalValue defaults to the typed evaluators. A
    // node must override the side that fits its type, or the two would call each other without
    // end.
    TValue v;
    EvalValue(c, v);
    return v.I;
}
double TExpr::EvalFloat(TContext& c)
{
    TValue v;
    EvalValue(c, v);
    return v.F;
}
QString TExpr::EvalStr(TContext& c)
{
    TValue v;
    EvalValue(c, v);
    // A member of a local is not moved on return by itself, so the move is what saves a copy.
    return std::move(v.S);
}

void TExpr::EvalValue(TContext& c, TValue& out)
{
    // A node without a type is treated like Void and ends in the internal error below.
    switch (Type ? Type->Kind : TKind::Void) {
    case TKind::Integer:
    case TKind::Boolean:
    case TKind::Char:
    case TKind::Enum: out.I = EvalInt(c); break;
    case TKind::Set:
        // Wide sets are kept in the string field, the others as bits in the integer field.
        if (Type->Wide)
            out.S = EvalStr(c);
        else
            out.I = EvalInt(c);
        break;
    case TKind::Float: out.F = EvalFloat(c); break;
    case TKind::String: out.S = EvalStr(c); break;
    // Classes, Variants, records and the like have no typed evaluator, so their nodes must
    // override EvalValue.
    default: RuntimeError(QStringLiteral("Internal error: expression without a value"), Pos);
    }
}

// Evaluates for the side effects alone; the value is released when v goes out of scope.
void TExpr::Run(TContext& c)
{
    TValue v;
    EvalValue(c, v);
}

TObjectData* CheckedObject(THeap* heap, TPos pos)
{
    auto* o = static_cast<TObjectData*>(heap);
    if (!o)
        RuntimeError(QStringLiteral("Object not instantiated"), pos, "EAccessViolation");
    // A freed object stays in memory while references to it remain, so the flag can still be read
    // and a late use reported.
    if (o->Destroyed)
        RuntimeError(QStringLiteral("Object already destroyed"), pos, "EAccessViolation");
    return o;
}

void StringTooLong(TPos pos) { RuntimeError(QStringLiteral("String is too long"), pos); }

void IndexError(qint64 index, qint64 low, qint64 high, TPos pos)
{
    // Callers come here once the index is known to be out of range, so whatever is not below the
    // lower bound must be above the upper one. For a string with bounds 1..5, index 0 reports the
    // lower bound and 6 the upper.
    if (index < low)
        RuntimeError(QStringLiteral("Lower bound exceeded! Index %1").arg(index), pos, "ERangeError");
    RuntimeError(QStringLiteral("Upper bound exceeded! Index %1").arg(index), pos, "ERangeError");
}

// ---- Variants -------------------------------------------------------------------------------

TVariant ToVariant(const TValue& v)
{
    switch (v.Tag) {
    case TVarTag::Unassigned: return TVariant();
    case TVarTag::Null: return TVariant::Null();
    case TVarTag::Integer: return TVariant(v.I);
    case TVarTag::Float: return TVariant(v.F);
    case TVarTag::Boolean: return TVariant(v.I != 0);
    case TVarTag::String: return TVariant(v.S);
    case TVarTag::Date: return TVariant::FromDateTime(v.F);
    // Objects and arrays have no counterpart in TVariant and turn into Unassigned, so callers that
    // care must look at the tag first.
    case TVarTag::Object: return TVariant();
    case TVarTag::Array: return TVariant();
    }
    return TVariant();
}

void FromVariant(const TVariant& variant, TValue& out)
{
    // Clearing first releases an old string or object, since the cases below set just the fields
    // they need.
    out.Clear();
    switch (variant.Type()) {
    case TVarType::Unassigned: out.Tag = TVarTag::Unassigned; break;
    case TVarType::Null: out.Tag = TVarTag::Null; break;
    case TVarType::Boolean:
        out.Tag = TVarTag::Boolean;
        out.I = variant.AsBoolean();
        break;
    case TVarType::Single:
    case TVarType::Double:
    case TVarType::Currency:
        out.Tag = TVarTag::Float;
        out.F = variant.AsFloat();
        break;
    case TVarType::Date:
        out.Tag = TVarTag::Date;
        out.F = variant.AsFloat();
        break;
    case TVarType::String:
        out.Tag = TVarTag::String;
        out.S = variant.AsString();
        break;
    case TVarType::Bytes:
        out.Tag = TVarTag::String;
        // Bytes become text, decoded as UTF-8.
        out.S = QString::fromUtf8(variant.AsBytes());
        break;
    // Types not named above are taken as integers.
    default:
        out.Tag = TVarTag::Integer;
        out.I = variant.AsInteger();
        break;
    }
}

TVariant TypedToVariant(const TValue& v, const TType* type)
{
    switch (type->Kind) {
    case TKind::Integer:
    case TKind::Enum: return TVariant(v.I);
    case TKind::Boolean: return TVariant(v.I != 0);
    case TKind::Char: return TVariant(QString(QChar(char16_t(v.I))));
    // Dates and plain floats share one kind, so the type's name decides which Variant comes out.
    case TKind::Float: return type->Name == QLatin1String("TDateTime") ? TVariant::FromDateTime(v.F) : TVariant(v.F);
    case TKind::String: return TVariant(v.S);
    case TKind::Variant: return ToVariant(v);
    // Objects, records and sets are not carried over and give Unassigned.
    default: return TVariant();
    }
}

// Conversion errors leave here as script errors with the given position, so script code can catch
// them by class.
void VariantToTyped(const TVariant& variant, TValue& out, const TType* type, TPos pos)
{
    try {
        switch (type->Kind) {
        case TKind::Integer:
        case TKind::Enum: out.I = variant.AsInteger(); break;
        case TKind::Boolean: out.I = variant.AsBoolean(); break;
        case TKind::Char: {
            QString s = variant.AsString();
            // Takes the first UTF-16 unit: "AB" gives 65 and an empty string gives 0.
            out.I = s.isEmpty() ? 0 : s.at(0).unicode();
            break;
        }
        case TKind::Float: out.F = variant.AsFloat(); break;
        case TKind::String: out.S = variant.AsString(); break;
        case TKind::Variant: FromVariant(variant, out); break;
        // Other kinds leave the target as it is.
        default: break;
        }
    } catch (const Exception& e) {
        throw EScriptRuntime(e.Message(), pos, QString::fromLatin1(e.ClassName()));
    }
}

namespace {

// A Variant cell as a TVariant, objects kept aside.
TVariant CellVariant(const TValue& v) { return ToVariant(v); }

QString VariantTypeName(const TValue& v)
{
    // Arrays need their own name, because converted to a TVariant they would be reported as
    // Unassigned.
    if (v.Tag == TVarTag::Array)
        return QStringLiteral("Array of Variant");
    return TVariant::TypeName(CellVariant(v).Type());
}

}  // namespace

static void NotAnArray(TPos pos) { RuntimeError(QStringLiteral("Variant is not an array"), pos, "EVariantError"); }

TValue* TVariantItem::Item(TCompound* items, qint64 low, TContext& c)
{
    qint64 i = Index->EvalInt(c);
    qint64 n = qint64(items->Items.size());
    // With low 1 and three items, index 3 reaches slot 2, while index 4 gives 4 - 1 = 3, which is
    // not below 3, and raises with the bounds 1..3.
    if (i < low || i - low >= n) {
        RuntimeError(QStringLiteral("Variant array index %1 out of bounds %2..%3").arg(i).arg(low).arg(low + n - 1), Pos,
                     "EVariantError");
    }
    return &items->Items[size_t(i - low)];
}

void TVariantItem::EvalValue(TContext& c, TValue& out)
{
    TValue hold;
    const TValue* v;
    // A variable is read in place; a computed value needs a temporary that lives until the item is
    // copied.
    if (Variant->IsLValue())
        v = Variant->Ref(c);
    else {
        Variant->EvalValue(c, hold);
        v = &hold;
    }
    if (v->Tag != TVarTag::Array)
        NotAnArray(Pos);
    // The index expression runs inside Item and may reassign the variable, which could otherwise
    // free the array under the item.
    TRef<THeap> keep = v->H;  // the item stays while it is copied out
    const TValue& item = *Item(static_cast<TCompound*>(keep.Get()), v->I, c);
    out.I = item.I;
    out.S = item.S;
    out.H = item.H;
    out.Tag = item.Tag;
}

// Gives a writable address of an item. For nested items the inner call runs first, so every level
// on the way down is unshared before it is changed.
TValue* TVariantItem::RefKeep(TContext& c, TRef<THeap>& keep)
{
    TValue* v = Variant->RefKeep(c, keep);
    if (!v)
        RuntimeError(QStringLiteral("Variable expected"), Pos);
    if (v->Tag != TVarTag::Array)
        NotAnArray(Pos);
    // Arrays are shared between Variants until one is written to. A count above 1 means another
    // holder exists, so this Variant gets its own copy first and the others keep the old items.
    if (v->H->RefCount > 1) {
        auto* own = new TCompound();
        own->Items = static_cast<TCompound*>(v->H.Get())->Items;
        v->H = own;
    }
    // Set only after the count was tested, because this extra reference would make every array
    // look shared. It keeps the returned address valid.
    keep = v->H;
    return Item(static_cast<TCompound*>(v->H.Get()), v->I, c);
}

void TToVariant::EvalValue(TContext& c, TValue& out)
{
    TType* t = Operand->Type;
    switch (t->Kind) {
    case TKind::Integer:
    case TKind::Enum:
        out.I = Operand->EvalInt(c);
        out.Tag = TVarTag::Integer;
        break;
    case TKind::Boolean:
        out.I = Operand->EvalInt(c) != 0;
        out.Tag = TVarTag::Boolean;
        break;
    case TKind::Char:
        out.S = QString(QChar(char16_t(Operand->EvalInt(c))));
        out.Tag = TVarTag::String;
        break;
    case TKind::Float:
        out.F = Operand->EvalFloat(c);
        // The same name test as in TypedToVariant, so a date keeps its meaning on both ways into a
        // Variant.
        out.Tag = t->Name == QLatin1String("TDateTime") ? TVarTag::Date : TVarTag::Float;
        break;
    case TKind::String:
        out.S = Operand->EvalStr(c);
        out.Tag = TVarTag::String;
        break;
    case TKind::Class:
    case TKind::Nil: {
        TValue v;
        Operand->EvalValue(c, v);
        out.H = v.H;
        // A nil reference becomes Null, so the Object tag always comes with a real object here.
        out.Tag = v.H ? TVarTag::Object : TVarTag::Null;
        break;
    }
    // What remains, such as an operand that is already a Variant, is passed on together with its
    // tag.
    default: {
        TValue v;
        Operand->EvalValue(c, v);
        out.I = v.I;
        out.S = v.S;
        out.H = v.H;
        out.Tag = v.Tag;
        break;
    }
    }
}

void TFromVariant::EvalValue(TContext& c, TValue& out)
{
    TValue v;
    Operand->EvalValue(c, v);
    if (Type->Kind == TKind::Class) {
        if (v.Tag == TVarTag::Object) {
            auto* o = static_cast<TObjectData*>(v.H.Get());
            // The check uses the actual class of the object: a descendant passes, an unrelated
            // class raises.
            if (!o->Class->InheritsFrom(Type->Class))
                RuntimeError(
                    QStringLiteral("Cannot cast instance of type \"%1\" to class \"%2\"").arg(o->Class->Name, Type->Class->Name),
                    Pos, "EInvalidCast");
            out.H = v.H;
        } else if (v.Tag == TVarTag::Null || v.Tag == TVarTag::Unassigned) {
            out.H.Reset();
        } else {
            RuntimeError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                             .arg(VariantTypeName(v), Type->Class->Name),
                         Pos);
        }
        return;
    }
    // Objects and arrays must be refused here, because CellVariant would turn them into Unassigned
    // and hide the mistake.
    if (v.Tag == TVarTag::Object)
        RuntimeError(QStringLiteral("Could not convert variant of type (Object) into type (%1)").arg(Type->Name), Pos);
    if (v.Tag == TVarTag::Array)
        RuntimeError(QStringLiteral("Could not convert variant of type (Array of Variant) into type (%1)").arg(Type->Name), Pos,
                     "EVariantError");
    VariantToTyped(CellVariant(v), out, Type, Pos);
}

void TVariantBinary::EvalValue(TContext& c, TValue& out)
{
    // Both operands are evaluated before the operator is looked at, so And and Or on Variants do
    // not short-circuit.
    TValue a, b;
    L->EvalValue(c, a);
    R->EvalValue(c, b);
    TTok op = TTok(Op);
    // RuntimeError throws, so the code after a call of fail relies on it not returning.
    auto fail = [&]() {
        RuntimeError(
            QStringLiteral("Invalid variant operation: %1 %2 %3").arg(VariantTypeName(a), TokenText(op), VariantTypeName(b)),
            Pos);
    };
    try {
        bool cmp = op == TTok::Eq || op == TTok::Ne || op == TTok::Lt || op == TTok::Le || op == TTok::Gt || op == TTok::Ge;
        if (cmp) {
            int r = 0;
            bool equal;
            if (a.Tag == TVarTag::Array || b.Tag == TVarTag::Array)
                fail();
            if (a.Tag == TVarTag::Object || b.Tag == TVarTag::Object) {
                // Objects are equal when they are the same instance; their fields are not
                // compared, and ordering operators raise.
                equal = a.Tag == b.Tag && a.H.Get() == b.H.Get();
                if (op != TTok::Eq && op != TTok::Ne)
                    fail();
            } else if (a.Tag == TVarTag::Null || b.Tag == TVarTag::Null || a.Tag == TVarTag::Unassigned
                       || b.Tag == TVarTag::Unassigned) {
                // Empty values equal just their own kind, so Null and Unassigned differ. For the
                // ordering operators the numeric order of the tags decides.
                equal = a.Tag == b.Tag;
                r = int(a.Tag) - int(b.Tag);
            } else if (a.Tag == TVarTag::String && b.Tag == TVarTag::String) {
                r = QString::compare(a.S, b.S);
                equal = r == 0;
            } else {
                TVariant va = CellVariant(a), vb = CellVariant(b);
                if (a.Tag == TVarTag::String || b.Tag == TVarTag::String) {
                    // A number against a string compares as numbers: "10" is greater than 9,
                    // though as text it would come first. A string that is no number raises.
                    if ((a.Tag == TVarTag::String ? vb : va).IsNumeric()) {
                        double x = va.AsFloat(), y = vb.AsFloat();
                        r = x < y ? -1 : x > y ? 1 : 0;
                    } else {
                        r = QString::compare(va.AsString(), vb.AsString());
                    }
                } else if (a.Tag == TVarTag::Integer && b.Tag == TVarTag::Integer) {
                    // Compared as integers because a double cannot tell all large values apart:
                    // 2^53 and 2^53 + 1 would come out equal.
                    r = a.I < b.I ? -1 : a.I > b.I ? 1 : 0;
                } else {
                    double x = va.AsFloat(), y = vb.AsFloat();
                    r = x < y ? -1 : x > y ? 1 : 0;
                }
                equal = r == 0;
            }
            bool res = op == TTok::Eq   ? equal
                       : op == TTok::Ne ? !equal
                       : op == TTok::Lt ? r < 0
                       : op == TTok::Le ? r <= 0
                       : op == TTok::Gt ? r > 0
                                        : r >= 0;
            out.I = res;
            out.Tag = TVarTag::Boolean;
            return;
        }
        if (a.Tag == TVarTag::Array || b.Tag == TVarTag::Array)
            fail();
        // Null spreads through arithmetic and logic. This comes before the object check, so Null
        // combined with an object gives Null and not an error.
        if (a.Tag == TVarTag::Null || b.Tag == TVarTag::Null) {
            out.Clear();
            out.Tag = TVarTag::Null;
            return;
        }
        if (a.Tag == TVarTag::Object || b.Tag == TVarTag::Object)
            fail();
        if (op == TTok::Plus && (a.Tag == TVarTag::String || b.Tag == TVarTag::String)
            && !(a.Tag != TVarTag::String && b.Tag == TVarTag::String && false)) {
            // Two strings are always joined, even if both look like numbers: "1" + "2" gives "12".
            if (a.Tag == TVarTag::String && b.Tag == TVarTag::String) {
                out.S = a.S + b.S;
                out.Tag = TVarTag::String;
                return;
            }
            // a number and a string add as numbers when the string is one, as text otherwise
            TVariant va = CellVariant(a), vb = CellVariant(b);
            bool ok = true;
            double x = 0, y = 0;
            try {
                x = va.AsFloat();
                y = vb.AsFloat();
            } catch (const Exception&) {
                ok = false;
            }
            // "5" + 2 gives the float 7, not an integer, while "a" + 2 fails to convert and gives
            // "a2".
            if (ok) {
                out.F = x + y;
                out.Tag = TVarTag::Float;
                return;
            }
            out.S = va.AsString() + vb.AsString();
            out.Tag = TVarTag::String;
            return;
        }
        // Booleans and Unassigned count as integers, so adding them keeps an integer result.
        auto isInt = [](const TValue& v) {
            return v.Tag == TVarTag::Integer || v.Tag == TVarTag::Boolean || v.Tag == TVarTag::Unassigned;
        };
        bool ints = isInt(a) && isInt(b);
        bool logic = a.Tag == TVarTag::Boolean && b.Tag == TVarTag::Boolean;
        TVariant va = CellVariant(a), vb = CellVariant(b);
        switch (op) {
        case TTok::Plus:
        case TTok::Minus:
        case TTok::Star: {
            if (ints) {
                qint64 x = va.AsInteger(), y = vb.AsInteger();
                out.I = op == TTok::Plus ? WrapAdd(x, y) : op == TTok::Minus ? WrapSub(x, y) : WrapMul(x, y);
                out.Tag = TVarTag::Integer;
            } else {
                double x = va.AsFloat(), y = vb.AsFloat();
                out.F = op == TTok::Plus ? x + y : op == TTok::Minus ? x - y : x * y;
                // Adding or subtracting with a date on either side keeps the Date tag: date 45000
                // plus 1 is date 45001. A product is a plain float.
                out.Tag = (a.Tag == TVarTag::Date || b.Tag == TVarTag::Date) && op != TTok::Star ? TVarTag::Date : TVarTag::Float;
            }
            return;
        }
        case TTok::Slash: {
            double y = vb.AsFloat();
            // Tested after the conversion, so the string "0" as divisor is caught too.
            if (y == 0.0)
                RuntimeError(QStringLiteral("Floating point division by zero"), Pos, "EZeroDivide");
            out.F = va.AsFloat() / y;
            out.Tag = TVarTag::Float;
            return;
        }
        case TTok::Div:
        case TTok::Mod: {
            qint64 x = va.AsInteger(), y = vb.AsInteger();
            if (y == 0)
                RuntimeError(QStringLiteral("Division by zero"), Pos, "EDivByZero");
            // Dividing the smallest 64-bit integer by -1 overflows, which is undefined in C++, so
            // -1 is handled by negation with remainder 0. Otherwise division truncates towards
            // zero: -7 div 2 is -3 and -7 mod 2 is -1.
            out.I = y == -1 ? (op == TTok::Div ? WrapSub(0, x) : 0) : op == TTok::Div ? x / y : x % y;
            out.Tag = TVarTag::Integer;
            return;
        }
        case TTok::And:
        case TTok::Or:
        case TTok::Xor: {
            // Two Booleans give a Boolean; any other pair works on bits, so 6 and 3 gives 2.
            if (logic) {
                bool x = a.I, y = b.I;
                out.I = op == TTok::And ? (x && y) : op == TTok::Or ? (x || y) : (x != y);
                out.Tag = TVarTag::Boolean;
            } else {
                qint64 x = va.AsInteger(), y = vb.AsInteger();
                out.I = op == TTok::And ? (x & y) : op == TTok::Or ? (x | y) : (x ^ y);
                out.Tag = TVarTag::Integer;
            }
            return;
        }
        case TTok::Shl:
        case TTok::Shr: {
            qint64 x = va.AsInteger(), y = vb.AsInteger();
            // C++ leaves shifts by a negative count or by 64 and more undefined, so those give 0.
            // Shr works on the unsigned value and fills with zeros: -1 shr 63 is 1.
            out.I = (y < 0 || y > 63) ? 0 : op == TTok::Shl ? qint64(quint64(x) << y) : qint64(quint64(x) >> y);
            out.Tag = TVarTag::Integer;
            return;
        }
        default: fail();
        }
    } catch (const EScriptRuntime&) {
        // Errors raised inside the block already have their position; the next handler adds it to
        // conversion errors.
        throw;
    } catch (const Exception& e) {
        throw EScriptRuntime(e.Message(), Pos, QString::fromLatin1(e.ClassName()));
    }
}

void TVariantNeg::EvalValue(TContext& c, TValue& out)
{
    TValue v;
    Operand->EvalValue(c, v);
    // The tag is copied first, so a Null operand stays Null without further work.
    out.Tag = v.Tag;
    switch (v.Tag) {
    case TVarTag::Null: break;
    // On integers the not operator flips the bits: not 5 is -6.
    case TVarTag::Integer: out.I = IsNot ? ~v.I : WrapSub(0, v.I); break;
    case TVarTag::Boolean:
        if (!IsNot)
            RuntimeError(QStringLiteral("Invalid variant operation"), Pos);
        out.I = !v.I;
        break;
    case TVarTag::Float:
    case TVarTag::Date:
        if (IsNot)
            RuntimeError(QStringLiteral("Invalid variant operation"), Pos);
        out.F = -v.F;
        break;
    // Strings and the rest go through a conversion: minus "2.5" becomes the float -2.5, and one
    // that fails raises at this position.
    default:
        try {
            TVariant x = ToVariant(v);
            if (IsNot) {
                out.I = x.AsBoolean() ? 0 : 1;
                out.Tag = TVarTag::Boolean;
            } else {
                out.F = -x.AsFloat();
                out.Tag = TVarTag::Float;
            }
        } catch (const Exception& e) {
            throw EScriptRuntime(e.Message(), Pos, QString::fromLatin1(e.ClassName()));
        }
    }
}

void TAsExpr::EvalValue(TContext& c, TValue& out)
{
    TValue v;
    Object->EvalValue(c, v);
    auto* o = static_cast<TObjectData*>(v.H.Get());
    // Nil passes any cast; only an existing object is checked.
    if (o && !o->Class->InheritsFrom(Class))
        RuntimeError(QStringLiteral("Cannot cast instance of type \"%1\" to class \"%2\"").arg(o->Class->Name, Class->Name), Pos,
                     "EInvalidCast");
    out.H = std::move(v.H);
}

// ---- calls ----------------------------------------------------------------------------------

void PassArgsSlow(TContext& c, TValue* slot, const TArg& a)
{
    switch (a.Kind) {
    case TArgKind::Int: slot->I = a.Expr->EvalInt(c); break;
    case TArgKind::Float: slot->F = a.Expr->EvalFloat(c); break;
    case TArgKind::Str: slot->S = a.Expr->EvalStr(c); break;
    // The slot's H holds on to whatever contains the variable, so the address stays valid during
    // the call.
    case TArgKind::Ref: slot->Ref = a.Expr->RefKeep(c, slot->H); break;
    case TArgKind::Clone: {
        TValue v;
        a.Expr->EvalValue(c, v);
        // The callee gets its own copy of a record or array passed by value, so its changes do not
        // reach the caller.
        CopyValue(*slot, v, a.Type);
        break;
    }
    case TArgKind::Value: a.Expr->EvalValue(c, *slot); break;
    }
}

void MissingBody(TFunction* f, TPos pos)
{
    RuntimeError(f->IsAbstract ? QStringLiteral("Abstract error: method \"%1\" has no implementation").arg(f->Name)
                               : QStringLiteral("Routine \"%1\" has no implementation").arg(f->Name),
                 pos);
}

// Creates the object without running a constructor. It is handed out as a raw pointer that the
// callers put into a TRef at once.
TObjectData* NewObject(TClassInfo* cls)
{
    auto* o = new TObjectData();
    if (TObjectRegistry* r = TObjectRegistry::Current())
        r->Link(o);
    o->Class = cls;
    o->Items.resize(cls->Fields.size());
    // Fields that are value compounds need their storage from the start; the other cells keep
    // their default state.
    for (const TFieldInfo& f : cls->Fields)
        if (f.Type->IsValueCompound())
            InitValue(o->Items[f.Index], f.Type);
    return o;
}

void TCall::Call(TContext& c, TValue& result)
{
    TCallScope s(c, F->FrameSize, Pos);
    TValue* frame = Setup(c, s);
    RunBody(c, F, frame, Pos);
    // A negative slot marks a procedure. The string and reference are moved out while the frame
    // still exists, because the scope gives it up on return.
    if (F->ResultSlot >= 0) {
        TValue& r = frame[F->ResultSlot];
        result.I = r.I;
        result.S = std::move(r.S);
        result.H = std::move(r.H);
        result.Tag = r.Tag;
    }
}

void TRoutineRef::EvalValue(TContext& c, TValue& out)
{
    out.Clear();
    out.Ptr = F;
    if (Object) {
        TValue self;
        Object->EvalValue(c, self);
        TObjectData* o = CheckedObject(self.H.Get(), Pos);
        // An override is chosen when the reference is taken, from the object's actual class, so
        // the later call needs no lookup.
        if (Virtual)
            out.Ptr = o->Class->VMT[F->VSlot];
        // A method reference holds its object, which keeps the memory alive as long as the
        // procedure value exists.
        out.H = std::move(self.H);
    }
}

void TProcCall::Call(TContext& c, TValue& result)
{
    TValue proc;
    Proc->EvalValue(c, proc);
    auto* f = static_cast<TFunction*>(proc.Ptr);
    if (!f)
        RuntimeError(QStringLiteral("Call of a nil procedure value"), Pos, "EAccessViolation");
    TCallScope s(c, f->FrameSize, Pos);
    // A method expects Self in slot 0 of its frame; a plain routine has no such use for it.
    if (f->Class)
        s.Frame[0].H = std::move(proc.H);
    PassArgs(c, s.Frame, f->FirstParamSlot, Args);
    RunBody(c, f, s.Frame, Pos);
    if (f->ResultSlot >= 0) {
        TValue& r = s.Frame[f->ResultSlot];
        result.I = r.I;
        result.S = std::move(r.S);
        result.H = std::move(r.H);
        result.Tag = r.Tag;
    }
}

// Finds the function to run and leaves Self in the given cell: an object in H, a class in Ptr. Nil
// is reported here, before any argument is evaluated.
TFunction* TMethodCall::Resolve(TContext& c, TValue& self)
{
    Object->EvalValue(c, self);
    TClassInfo* cls;
    if (ObjectIsClassRef) {
        cls = static_cast<TClassInfo*>(self.Ptr);
        if (!cls)
            RuntimeError(QStringLiteral("Class reference not assigned"), Pos);
    } else {
        TObjectData* o = CheckedObject(self.H.Get(), Pos);
        cls = o->Class;
        // A class method called through an instance receives the instance's actual class.
        if (ClassMethod)
            self.Ptr = cls;
    }
    if (!Virtual)
        return F;
    // A descendant starts from a copy of its parent's table, so the slot number of the declared
    // method also fits the actual class.
    return cls->VMT[F->VSlot];
}

void TMethodCall::Call(TContext& c, TValue& result)
{
    TValue self;
    TFunction* f = Resolve(c, self);
    TCallScope s(c, f->FrameSize, Pos);
    // Both forms of Self are handed over, since the callee may be an instance method or a class
    // method.
    s.Frame[0].H = std::move(self.H);
    s.Frame[0].Ptr = self.Ptr;
    PassArgs(c, s.Frame, f->FirstParamSlot, Args);
    RunBody(c, f, s.Frame, Pos);
    if (f->ResultSlot >= 0) {
        TValue& r = s.Frame[f->ResultSlot];
        result.I = r.I;
        result.S = std::move(r.S);
        result.H = std::move(r.H);
        result.Tag = r.Tag;
    }
}

void TRecordMethodCall::Call(TContext& c, TValue& result)
{
    TRef<THeap> self;
    if (Record) {
        // The method works on a copy, so whatever it changes leaves the original record alone.
        if (CopyFirst) {
            TValue v, copy;
            Record->EvalValue(c, v);
            CopyValue(copy, v, Record->Type);
            self = std::move(copy.H);
        } else if (RecordIsPlace) {
            TRef<THeap> keep;
            TValue* place = Record->RefKeep(c, keep);
            // A record variable not used so far gets its storage in place, so what the method
            // writes stays in the variable.
            if (!place->H)
                InitValue(*place, Record->Type);
            self = place->H;
        } else {
            // The record is a temporary result, and changes to it disappear with the call.
            TValue v;
            Record->EvalValue(c, v);
            if (!v.H)
                InitValue(v, Record->Type);
            self = std::move(v.H);
        }
    }
    TCallScope s(c, F->FrameSize, Pos);
    s.Frame[0].H = std::move(self);
    PassArgs(c, s.Frame, F->FirstParamSlot, Args);
    RunBody(c, F, s.Frame, Pos);
    if (F->ResultSlot >= 0) {
        TValue& r = s.Frame[F->ResultSlot];
        result.I = r.I;
        result.S = std::move(r.S);
        result.H = std::move(r.H);
        result.Tag = r.Tag;
    }
}

void TRecordConstructorCall::Call(TContext& c, TValue& result)
{
    TValue record;
    InitValue(record, Type);
    {
        TCallScope s(c, F->FrameSize, Pos);
        // Frame and record share one block, so what the constructor writes is already in the
        // record returned below.
        s.Frame[0].H = record.H;
        PassArgs(c, s.Frame, F->FirstParamSlot, Args);
        RunBody(c, F, s.Frame, Pos);
    }
    result.H = std::move(record.H);
}

void TConstructorCall::Call(TContext& c, TValue& result)
{
    TClassInfo* cls = Class;
    if (ClassRef) {
        TValue v;
        ClassRef->EvalValue(c, v);
        cls = static_cast<TClassInfo*>(v.Ptr);
        if (!cls)
            RuntimeError(QStringLiteral("Class reference not assigned"), Pos);
    }
    // With a class reference the table of the actual class is used, so a virtual constructor runs
    // the override. A negative slot means it is not virtual.
    TFunction* f = F->VSlot >= 0 ? cls->VMT[F->VSlot] : F;
    // The reference keeps the object alive during the constructor and releases it if the
    // constructor raises; the result cell is then left untouched.
    TRef<THeap> object(NewObject(cls));
    {
        TCallScope s(c, f->FrameSize, Pos);
        s.Frame[0].H = object;
        PassArgs(c, s.Frame, f->FirstParamSlot, Args);
        RunBody(c, f, s.Frame, Pos);
    }
    result.H = std::move(object);
}

void TFreeCall::Call(TContext& c, TValue&)
{
    TValue v;
    Object->EvalValue(c, v);
    FreeObject(c, v.H, Pos);
}

// Runs the destructor and marks the object as destroyed. The memory itself stays until the last
// reference is gone.
void FreeObject(TContext& c, const TRef<THeap>& object, TPos Pos)
{
    // Freeing nil does nothing, while freeing the same object twice raises.
    if (!object)
        return;
    auto* o = static_cast<TObjectData*>(object.Get());
    if (o->Destroyed)
        RuntimeError(QStringLiteral("Object already destroyed"), Pos);
    // Slot 0 of the table is the destructor, so the one of the actual class runs.
    TFunction* destroy = o->Class->VMT[0];
    {
        TCallScope s(c, destroy->FrameSize, Pos);
        s.Frame[0].H = object;
        RunBody(c, destroy, s.Frame, Pos);
    }
    // Set after the destructor, whose body still uses the object and would fail CheckedObject
    // otherwise.
    o->Destroyed = true;
    // The share in the host object is given up now and does not wait for the remaining script
    // references.
    o->External.reset();
}

void TClassNameCall::Call(TContext& c, TValue& result)
{
    TValue v;
    Object->EvalValue(c, v);
    if (IsClassRef) {
        auto* cls = static_cast<TClassInfo*>(v.Ptr);
        if (!cls)
            RuntimeError(QStringLiteral("Class reference not assigned"), Pos);
        result.S = cls->Name;
    } else {
        // This is the name of the object's actual class, which may be a descendant of the declared
        // one.
        result.S = CheckedObject(v.H.Get(), Pos)->Class->Name;
    }
}

void TNativeCall::Call(TContext& c, TValue& result)
{
    // Natives get their arguments in a fixed array of eight cells, and the loop stops there.
    TValue a[8];
    for (size_t i = 0; i < Args.size() && i < 8; ++i) {
        const TArg& arg = Args[i];
        switch (arg.Kind) {
        case TArgKind::Int: a[i].I = arg.Expr->EvalInt(c); break;
        case TArgKind::Float: a[i].F = arg.Expr->EvalFloat(c); break;
        case TArgKind::Str: a[i].S = arg.Expr->EvalStr(c); break;
        case TArgKind::Ref: a[i].Ref = arg.Expr->RefKeep(c, a[i].H); break;
        default: arg.Expr->EvalValue(c, a[i]); break;
        }
    }
    TNativeArgs na{c, a, result, Pos};
    try {
        Fn(na);
    } catch (const EScriptRuntime&) {
        throw;
    } catch (const Exception& e) {
        QString message = e.Message();
        // An abort usually has no text, so it gets one before it becomes a script error, as in
        // RunHandler.
        if (dynamic_cast<const EAbort*>(&e) && message.isEmpty())
            message = QStringLiteral("Operation aborted");
        throw EScriptRuntime(message, Pos, QString::fromLatin1(e.ClassName()));
    } catch (const std::bad_alloc&) {
        throw EScriptRuntime(QStringLiteral("Out of memory"), Pos, QStringLiteral("EOutOfMemory"));
    }
}

// ---- statements -----------------------------------------------------------------------------

TFlow TAssignStrChar::Exec(TContext& c)
{
    qint64 ch = R->EvalInt(c);
    qint64 i = Index->EvalInt(c);
    // The string is looked up last, because evaluating the value or the index may itself change
    // the variable.
    QString& s = String->Ref(c)->S;
    if (i < 1 || i > s.size())
        IndexError(i, 1, s.size(), Pos);
    // Indexes start at 1. Writing through s[] first detaches a shared QString, so other copies of
    // the string do not change.
    s[i - 1] = QChar(char16_t(ch));
    return TFlow::Normal;
}

TFlow TCase::Exec(TContext& c)
{
    if (IsString) {
        QString v = Selector->EvalStr(c);
        // Bounds are inclusive and the first match wins. Strings compare as a whole: the range
        // "a".."c" contains "bz" but not "ca".
        for (const TCaseItem& item : Items)
            for (const auto& [lo, hi] : item.Ranges)
                if (QString::compare(v, lo.S) >= 0 && QString::compare(v, hi.S) <= 0)
                    return item.Body->Exec(c);
    } else {
        qint64 v = Selector->EvalInt(c);
        for (const TCaseItem& item : Items)
            for (const auto& [lo, hi] : item.Ranges)
                if (v >= lo.I && v <= hi.I)
                    return item.Body->Exec(c);
    }
    return Else ? Else->Exec(c) : TFlow::Normal;
}

namespace {

TRef<THeap> CaughtObject(TContext& c, std::exception_ptr ep, TPos& pos)
{
    try {
        // Throwing the stored exception again lets the catch blocks below sort it by type.
        std::rethrow_exception(ep);
    } catch (TScriptRaise& r) {
        pos = r.Pos;
        // A raised script object is returned as it is, so handlers see the same instance that was
        // raised.
        return r.Object;
    } catch (EScriptRuntime& e) {
        pos = e.Pos;
        return MakeExceptionObject(c, e.ScriptClass, e.Message());
    } catch (const EAbort& e) {
        // Host exceptions carry no script position, so pos keeps the one the caller put in.
        return MakeExceptionObject(c, "EAbort", e.Message().isEmpty() ? QStringLiteral("Operation aborted") : e.Message());
    } catch (const Exception& e) {
        return MakeExceptionObject(c, QString::fromLatin1(e.ClassName()), e.Message());
    } catch (const std::bad_alloc&) {
        return MakeExceptionObject(c, "EOutOfMemory", QStringLiteral("Out of memory"));
    }
}

}  // namespace

TFlow TTryExcept::Exec(TContext& c)
{
    // An exception can leave calls halfway, so frame and depth are saved here and restored before
    // a handler runs.
    TValue* frame = c.Frame;
    int depth = c.Depth;
    std::exception_ptr ep;
    try {
        return Body->Exec(c);
    } catch (const TScriptTerminated&) {
        // Stopping the script must not be caught by its own except blocks.
        throw;
    } catch (const TScriptRaise&) {
        ep = std::current_exception();
    } catch (const Exception&) {
        ep = std::current_exception();
    } catch (const std::bad_alloc&) {
        ep = std::current_exception();
    }
    c.Frame = frame;
    c.Depth = depth;
    TPos pos = Pos;
    TRef<THeap> object = CaughtObject(c, ep, pos);
    auto* o = static_cast<TObjectData*>(object.Get());
    // The first fitting clause wins, so a clause for a base class hides those for its descendants
    // further down.
    for (const TOnClause& h : Handlers) {
        if (!o->Class->InheritsFrom(h.Class))
            continue;
        if (h.Var)
            h.Var->Ref(c)->H = object;
        // The stack tells a bare raise which exception to raise again. The guard pops it on every
        // way out, including a raise inside the handler.
        c.CurrentExceptions.push_back(object);
        struct TPopGuard {
            TContext& C;
            ~TPopGuard() { C.CurrentExceptions.pop_back(); }
        } guard{c};
        return h.Body->Exec(c);
    }
    if (!Else)
        throw TScriptRaise{object, pos};
    c.CurrentExceptions.push_back(object);
    struct TPopGuard {
        TContext& C;
        ~TPopGuard() { C.CurrentExceptions.pop_back(); }
    } guard{c};
    return Else->Exec(c);
}

TFlow TTryFinally::Exec(TContext& c)
{
    TValue* frame = c.Frame;
    TFlow f;
    try {
        f = Body->Exec(c);
    } catch (...) {
        c.Frame = frame;
        Finally->Exec(c);
        // The original exception goes on even if the finally part asked to leave; an exception
        // thrown inside that part replaces it.
        throw;
    }
    TFlow g = Finally->Exec(c);
    // A jump out of the finally part overrides the one from the body; otherwise the body's flow is
    // kept.
    return g != TFlow::Normal ? g : f;
}

TFlow TRaise::Exec(TContext& c)
{
    if (!Object) {
        if (c.CurrentExceptions.empty())
            RuntimeError(QStringLiteral("Re-raise outside of an exception handler"), Pos);
        // The innermost exception being handled is raised again, with the position of this
        // statement.
        throw TScriptRaise{c.CurrentExceptions.back(), Pos};
    }
    TValue v;
    Object->EvalValue(c, v);
    if (!v.H)
        RuntimeError(QStringLiteral("Object not instantiated"), Pos);
    throw TScriptRaise{v.H, Pos};
}

void TContext::Interrupted(TPos pos)
{
    // Relaxed order is enough for reading a flag that is used for its own value alone.
    int state = Interrupt.load(std::memory_order_relaxed);
    if (state == PollDue) {
        // A time-out set meanwhile is kept for the next check.
        Interrupt.compare_exchange_strong(state, Running, std::memory_order_relaxed);
        bool stop = false;
        try {
            stop = Poll && Poll();
        } catch (...) {
            // A look-in that fails does not end the run.
        }
        if (!stop)
            return;
        // Storing the state makes later checks stop as well.
        Interrupt.store(Stopped, std::memory_order_relaxed);
        state = Stopped;
    }
    if (state == Running || state == PollDue)
        return;
    // The second member tells a requested stop from a time-out.
    throw TScriptTerminated{pos, state == Stopped};
}

TRef<THeap> MakeExceptionObject(TContext& c, const QString& className, const QString& message)
{
    TProgramData* p = c.Program;
    TClassInfo* cls = p->ClassesByName.value(className.toLower());
    // A name the program does not know, or one that is no exception class, falls back to the base
    // class, so a handler for the base class still catches it.
    if (!cls || !cls->InheritsFrom(p->ExceptionClass))
        cls = p->ExceptionClass;
    TObjectData* o = NewObject(cls);
    // No constructor runs, so the message is written straight into its field.
    o->Items[p->MessageField].S = message;
    return TRef<THeap>(o);
}

QString ExceptionMessage(THeap* object)
{
    auto* o = static_cast<TObjectData*>(object);
    // A script may raise any object. Inherited fields keep their index, so once Exception is found
    // among the ancestors, item 0 is read as the message; other objects get a general text.
    for (const TClassInfo* cls = o->Class; cls; cls = cls->Parent)
        if (cls->Name == QLatin1String("Exception"))
            return o->Items[0].S;
    return QStringLiteral("Exception of class %1").arg(o->Class->Name);
}

QString ExceptionClassName(THeap* object) { return static_cast<TObjectData*>(object)->Class->Name; }

}  // namespace Pascal
