// The built-in routines of the language. Generic ones (Length, Inc, Low, Copy...) are resolved
// here by the types of their arguments into typed nodes; the others are plain functions with a
// fixed signature called through TNativeCall.

#include "pascal/Compiler.h"
#include "pascal/PascalEngine.h"
#include "pascal/StdFunctions.h"
#include "util/DateTime.h"

#include <QDate>
#include <QThread>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace Pascal {

namespace {

// One generator serves Random and RandomInt. Its fixed seed gives the same sequence in each
// process until Randomize reseeds it.
std::mt19937_64& Rng()
{
    static std::mt19937_64 rng(5489u);
    return rng;
}

// The error carries the position of the call, and cls is the name of the script class that a
// handler sees, so it should match a class known to scripts.
[[noreturn]] void Fail(TNativeArgs& a, const QString& message, const QString& cls = QStringLiteral("Exception"))
{
    throw EScriptRuntime(message, a.Pos, cls);
}

// This is 8,388,608 items. SetLength compares the requested length with it before allocating
// anything.
constexpr qint64 MaxArrayLength = 8 * 1024 * 1024;

// ReplaceStr / ReplaceText: every occurrence.
QString ReplaceAll(TNativeArgs& a, Qt::CaseSensitivity cs)
{
    // The work is done on a copy, which Qt detaches on the first change, so the argument cell
    // keeps its text.
    QString s = a.A[0].S;
    if (a.A[1].S.isEmpty())
        return s;
    // The final length is worked out before replacing. Turning "a" into "bbb" in "aXa" grows each
    // match by 2, so 3 + 2 * 2 = 7 characters are compared with the limit. A replacement that is
    // not longer needs no test.
    qint64 grow = qint64(a.A[2].S.size()) - a.A[1].S.size();
    if (grow > 0 && s.size() + grow * s.count(a.A[1].S, cs) > MaxStringLength)
        Fail(a, QStringLiteral("String is too long"));
    return s.replace(a.A[1].S, a.A[2].S, cs);
}

// VarArrayLowBound / VarArrayHighBound: variant arrays have one dimension.
qint64 VariantBound(TNativeArgs& a, bool high)
{
    // The tag has to be tested first, because H is cast to TCompound below and holds that type for
    // arrays.
    if (a.A[0].Tag != TVarTag::Array)
        Fail(a, QStringLiteral("Variant is not an array"), "EVariantError");
    if (a.A[1].I != 1)
        Fail(a, QStringLiteral("Variant array has no dimension %1").arg(a.A[1].I), "EVariantError");
    qint64 n = qint64(static_cast<TCompound*>(a.A[0].H.Get())->Items.size());
    return high ? a.A[0].I + n - 1 : a.A[0].I;
}

// ---- typed nodes of the generic routines -----------------------------------------------------

struct TStrLength : TExpr {
    TExpr* S = nullptr;
    qint64 EvalInt(TContext& c) override
    {
        // A variable is measured through its address, which avoids copying the text; any other
        // expression has to be evaluated into a temporary string.
        if (S->IsLValue())
            return S->Ref(c)->S.size();
        return S->EvalStr(c).size();
    }
};
struct TArrayLength : TExpr {
    TExpr* A = nullptr;
    qint64 Add = 0;  // High: Length - 1
    qint64 EvalInt(TContext& c) override
    {
        // The local cell holds a reference, so an array returned by a function lives until its
        // size has been read.
        TValue v;
        A->EvalValue(c, v);
        auto* a = static_cast<TCompound*>(v.H.Get());
        // A nil array counts as 0 items. With Add = -1, High then gives -1, and a loop from 0 to
        // High has nothing to visit.
        return (a ? qint64(a->Items.size()) : 0) + Add;
    }
};
struct TFloatFn : TExpr {
    TExpr* X = nullptr;
    // The function signals an argument outside its domain by returning NaN, which EvalFloat turns
    // into a script error.
    double (*Fn)(double) = nullptr;
    const char* Name = "";
    double EvalFloat(TContext& c) override
    {
        // A NaN passed in is reported too, since it comes out as NaN. Infinite results are let
        // through.
        double r = Fn(X->EvalFloat(c));
        if (std::isnan(r))
            RuntimeError(QStringLiteral("Invalid argument for %1").arg(QLatin1String(Name)), Pos);
        return r;
    }
};
struct TTruncRound : TExpr {
    TExpr* X = nullptr;
    bool Round = false;
    qint64 EvalInt(TContext& c) override
    {
        double v = X->EvalFloat(c);
        // With the default rounding mode 2.5 becomes 2 and 3.5 becomes 4, while Trunc(-2.7) gives
        // -2.
        v = Round ? std::nearbyint(v) : std::trunc(v);  // Round goes to the even neighbour on halves
        // The limits are -2^63 and 2^63. The upper one is excluded because converting 2^63 to
        // qint64 is undefined in C++. The condition is written in the negative so that NaN, for
        // which both comparisons are false, is rejected as well.
        if (!(v >= -9.2233720368547758e18 && v < 9.2233720368547758e18))
            RuntimeError(QStringLiteral("Invalid floating point operation"), Pos);
        return qint64(v);
    }
};
struct TIntUnary : TExpr {
    TExpr* X = nullptr;
    int Op = 0;  // 0 abs, 1 sqr, 2 succ, 3 pred
    qint64 EvalInt(TContext& c) override
    {
        // Integer arithmetic goes through the Wrap helpers because plain signed overflow is
        // undefined in C++; negating the lowest Int64 in Abs is one such case.
        qint64 v = X->EvalInt(c);
        switch (Op) {
        case 0: return v < 0 ? WrapSub(0, v) : v;
        case 1: return WrapMul(v, v);
        case 2: return WrapAdd(v, 1);
        default: return WrapSub(v, 1);
        }
    }
};
struct TFloatUnary : TExpr {
    TExpr* X = nullptr;
    int Op = 0;  // 0 abs, 1 sqr
    double EvalFloat(TContext& c) override
    {
        // X is evaluated once into v, so Sqr of a call with side effects runs the call one time.
        double v = X->EvalFloat(c);
        return Op == 0 ? std::fabs(v) : v * v;
    }
};
struct TIntMinMax : TBinary {
    bool Max = false;
    qint64 EvalInt(TContext& c) override
    {
        // The two declarators are evaluated in order, so side effects of the left argument come
        // before those of the right.
        qint64 a = L->EvalInt(c), b = R->EvalInt(c);
        return Max ? std::max(a, b) : std::min(a, b);
    }
};
struct TFloatMinMax : TBinary {
    bool Max = false;
    double EvalFloat(TContext& c) override
    {
        double a = L->EvalFloat(c), b = R->EvalFloat(c);
        // If either value is NaN the comparison inside is false and the first argument is
        // returned.
        return Max ? std::max(a, b) : std::min(a, b);
    }
};
struct TIncDec : TStmt {
    TExpr* Var = nullptr;
    TExpr* By = nullptr;
    bool Dec = false;
    TFlow Exec(TContext& c) override
    {
        // The step is evaluated before the variable's address is taken. A function called in By
        // may resize the array that holds the variable, and an address taken earlier would then
        // point to freed cells.
        qint64 d = By ? By->EvalInt(c) : 1;
        TValue* v = Var->Ref(c);
        // The change is made in the integer member of the cell, which is why Builtin admits
        // nothing but ordinal variables here.
        v->I = Dec ? WrapSub(v->I, d) : WrapAdd(v->I, d);
        return TFlow::Normal;
    }
};
// A statement used where the parser wants an expression of no value.
struct TStmtExpr : TExpr {
    // The flow value returned by Exec is dropped and the result cell stays untouched, so this
    // wrapper suits statements that finish normally, such as SetLength, Inc and an assignment.
    TStmt* S = nullptr;
    void Run(TContext& c) override { S->Exec(c); }
    void EvalValue(TContext& c, TValue&) override { S->Exec(c); }
};
struct TSetLength : TStmt {
    TExpr* Var = nullptr;
    TExpr* Len = nullptr;
    TType* Elem = nullptr;  // nullptr: a string
    TFlow Exec(TContext& c) override
    {
        // As in TIncDec, the length comes before the address, because evaluating it may run script
        // code that moves the variable.
        qint64 n = Len->EvalInt(c);
        // A negative length is treated as 0 and empties the variable.
        if (n < 0)
            n = 0;
        if (n > (Elem ? MaxArrayLength : MaxStringLength))
            RuntimeError(QStringLiteral("Length %1 is too large").arg(n), Pos);
        TValue* v = Var->Ref(c);
        if (!Elem) {
            // A growing string is padded with spaces and a shrinking one loses its tail: "abcd"
            // set to 2 leaves "ab".
            v->S.resize(n, QChar(' '));
            return TFlow::Normal;
        }
        // The old array stays alive through v->H until the assignment at the end, so the raw
        // pointer is valid during the copy.
        auto* old = static_cast<TCompound*>(v->H.Get());
        // A new array is built even when the length does not change. After SetLength the variable
        // therefore no longer shares its items with another variable.
        auto* a = new TCompound();
        try {
            a->Items.resize(size_t(n));
        } catch (const std::bad_alloc&) {
            // Nothing holds a reference to the new array yet, so it has to be deleted by hand
            // before the error is thrown.
            delete a;
            RuntimeError(QStringLiteral("Out of memory"), Pos);
        }
        // The smaller of the two lengths is kept: going from 5 items to 3 copies 3, and going from
        // 3 to 5 copies 3 and leaves 2 new ones.
        size_t keep = old ? std::min(old->Items.size(), size_t(n)) : 0;
        // records and static arrays are values: the new array gets its own (another variable
        // may still hold the old array)
        for (size_t i = 0; i < keep; ++i)
            CopyValue(a->Items[i], old->Items[i], Elem);
        // Added records and static arrays need storage of their own, which InitValue is called
        // for. Items of other types start as the zeroed cells that resize creates.
        if (Elem->IsValueCompound())
            for (size_t i = keep; i < size_t(n); ++i)
                InitValue(a->Items[i], Elem);
        // This takes the first reference to the new array and drops the one to the old array, so
        // it has to follow the copying.
        v->H = a;
        return TFlow::Normal;
    }
};
// Copy(A[, Index[, Count]]) of a dynamic array: a new array of the items from Index (0-based).
struct TArrayCopy : TExpr {
    TExpr* Array = nullptr;
    TExpr* From = nullptr;
    TExpr* Count = nullptr;
    TType* Elem = nullptr;
    void EvalValue(TContext& c, TValue& out) override
    {
        // The reference in hold keeps the source alive while From and Count are evaluated, even if
        // those expressions assign to the variable.
        TValue hold;
        Array->EvalValue(c, hold);
        qint64 from = From ? From->EvalInt(c) : 0;
        // A missing count becomes the largest Int64, which the clamp below reduces to the rest of
        // the array.
        qint64 count = Count ? Count->EvalInt(c) : std::numeric_limits<qint64>::max();
        auto* source = static_cast<const TCompound*>(hold.H.Get());
        const qint64 size = source ? qint64(source->Items.size()) : 0;
        // Copy(A, -2, 5) skips two positions before the array: the count becomes 3 and the items 0
        // to 2 are returned.
        if (from < 0) {
            count += from;
            from = 0;
        }  // items before the first count as taken
        // A start beyond the end moves to size, where no items remain and the result is nil. For 4
        // items, From = 3 and Count = 10 the count becomes 1.
        from = std::min(from, size);
        count = std::clamp<qint64>(count, 0, size - from);
        // An empty result is stored as nil, the same form that the other array routines use for no
        // items.
        if (count == 0) {
            out.H.Reset();
            return;
        }
        auto* a = new TCompound();
        // Taking a reference at once makes sure the array is freed if resizing or copying throws.
        TRef<THeap> result(a);
        a->Items.resize(size_t(count));
        for (qint64 i = 0; i < count; ++i)
            CopyValue(a->Items[size_t(i)], source->Items[size_t(from + i)], Elem);
        out.H = std::move(result);
    }
};

// Insert(Item, A, Index) and Delete(A, Index, Count) on a dynamic array: the variable gets a new
// array with the items, so another variable sharing the old one keeps it as it was.
struct TArrayInsertDelete : TExpr {
    // Array is the changed variable in both uses. A null Item tells Run that the node is a Delete;
    // Builtin sets Count for that case alone.
    TExpr* Array = nullptr;  // the variable
    TExpr* Item = nullptr;   // Insert: the item, or an array of items
    bool ItemIsArray = false;
    TExpr* Index = nullptr;
    TExpr* Count = nullptr;  // Delete
    TType* Elem = nullptr;
    void Run(TContext& c) override
    {
        // The item, the index and the count are evaluated before the variable's address is taken,
        // since any of them may run code that replaces or resizes an array.
        TValue item;
        if (Item)
            Item->EvalValue(c, item);
        qint64 index = Index->EvalInt(c);
        qint64 count = Count ? Count->EvalInt(c) : 0;
        // keep is filled by RefKeep and lives to the end of Run, so whatever it holds outlasts the
        // writes through place.
        TRef<THeap> keep;
        TValue* place = Array->RefKeep(c, keep);
        auto* old = static_cast<const TCompound*>(place->H.Get());
        const qint64 size = old ? qint64(old->Items.size()) : 0;
        // Pointers are enough here, because item owns the cells they point to until Run ends. This
        // also lets an array be inserted into itself: the source stays intact while the new array
        // is filled.
        std::vector<const TValue*> added;
        if (Item && ItemIsArray) {
            if (auto* items = static_cast<const TCompound*>(item.H.Get()))
                for (const TValue& v : items->Items)
                    added.push_back(&v);
        } else if (Item) {
            added.push_back(&item);
        }
        // Delete with an index outside the array leaves the variable alone, still sharing its
        // array. A negative index is not moved to 0 here, unlike in Copy.
        if (!Item && (index < 0 || index >= size || count <= 0))
            return;  // nothing to delete
        // Only Insert can still have an index out of range at this point: a negative one inserts
        // in front, and 99 in an array of 3 items appends.
        index = std::clamp<qint64>(index, 0, size);
        // A Delete that runs past the end is cut short: index 1 and count 10 on 3 items removes 2.
        // For Insert the count is 0, so no old item is lost.
        count = std::clamp<qint64>(count, 0, size - index);
        if (size - count + qint64(added.size()) > 8 * 1024 * 1024)
            RuntimeError(QStringLiteral("Array is too large"), Pos);
        auto* a = new TCompound();
        TRef<THeap> result(a);
        // Deleting 2 of 5 items gives 5 - 2 + 0 = 3 cells, and inserting 2 into 5 gives 5 - 0 + 2
        // = 7.
        a->Items.resize(size_t(size - count + qint64(added.size())));
        // k runs on through the three copies: items before the index, the added ones, then the old
        // items after the removed range. Together they fill the new array exactly.
        size_t k = 0;
        for (qint64 i = 0; i < index; ++i)
            CopyValue(a->Items[k++], old->Items[size_t(i)], Elem);
        for (const TValue* v : added)
            CopyValue(a->Items[k++], *v, Elem);
        for (qint64 i = index + count; i < size; ++i)
            CopyValue(a->Items[k++], old->Items[size_t(i)], Elem);
        // Removing the last item leaves nil rather than an array of length 0.
        place->H = a->Items.empty() ? TRef<THeap>() : std::move(result);
    }
    void EvalValue(TContext& c, TValue&) override { Run(c); }
};

// A + B of dynamic arrays: a new array with the items of both.
struct TArrayConcat : TExpr {
    TExpr* L = nullptr;
    TExpr* R = nullptr;
    void EvalValue(TContext& c, TValue& out) override
    {
        // Both operands stay referenced to the end of the call, so the sources remain valid when
        // out is overwritten, even if out held one of them.
        TValue l, r;
        L->EvalValue(c, l);
        R->EvalValue(c, r);
        auto* a = static_cast<const TCompound*>(l.H.Get());
        auto* b = static_cast<const TCompound*>(r.H.Get());
        size_t n = (a ? a->Items.size() : 0) + (b ? b->Items.size() : 0);
        if (n > 8 * 1024 * 1024)
            RuntimeError(QStringLiteral("Array is too large"), Pos);
        // Two empty operands give nil, without allocating.
        if (n == 0) {
            out.H.Reset();
            return;
        }
        auto* result = new TCompound();
        // out takes ownership before the resize, so the array is not lost if that throws.
        out.H = result;
        result->Items.resize(n);
        size_t k = 0;
        // The left part is copied first and nil parts are skipped. The item type comes from the
        // node's own type, which MakeArrayConcat takes from the left operand.
        for (const TCompound* part : {a, b})
            if (part)
                for (const TValue& v : part->Items)
                    CopyValue(result->Items[k++], v, Type->Elem);
    }
};

// Sum, Mean, MaxValue, MinValue of an array of numbers.
struct TArrayAggregate : TExpr {
    TExpr* Array = nullptr;
    bool IntItems = false;
    int Op = 0;  // 0 Sum, 1 Mean, 2 MaxValue, 3 MinValue
    double EvalFloat(TContext& c) override
    {
        TValue hold;
        Array->EvalValue(c, hold);
        auto* a = static_cast<const TCompound*>(hold.H.Get());
        size_t n = a ? a->Items.size() : 0;
        // Sum of an empty array is 0. The other three have no result for it and raise the error.
        if (n == 0 && Op >= 1)
            RuntimeError(QStringLiteral("Invalid argument: the array is empty"), Pos, "EInvalidArgument");
        // The start value must not win against an item: minus infinity for the largest, plus
        // infinity for the smallest, 0 for a sum.
        double r = Op == 2 ? -HUGE_VAL : Op == 3 ? HUGE_VAL : 0;
        for (size_t i = 0; i < n; ++i) {
            // Integer items are converted to double one by one, so values beyond 2^53 may lose
            // their lowest digits.
            double x = IntItems ? double(a->Items[i].I) : a->Items[i].F;
            r = Op <= 1 ? r + x : Op == 2 ? std::max(r, x) : std::min(r, x);
        }
        // Mean divides the finished sum, so [1, 2, 6] gives 9 / 3 = 3. The test above has ruled
        // out n = 0 for this case.
        return Op == 1 ? r / double(n) : r;
    }
    void EvalValue(TContext& c, TValue& out) override { out.F = EvalFloat(c); }
};

// Print, PrintLn, Write and WriteLn all end in this node. X is expected to be a Variant
// expression, as Builtin converts it, and it is null when there is only a line break to write.
struct TOutput : TExpr {
    TExpr* X = nullptr;
    bool NewLine = false;
    void EvalValue(TContext& c, TValue&) override { Run(c); }
    void Run(TContext& c) override
    {
        QString s;
        if (X) {
            TValue v;
            X->EvalValue(c, v);
            try {
                s = ToVariant(v).AsString();
            } catch (const Exception& e) {
                // A conversion error knows nothing of the script, so it is thrown again with this
                // node's position and under its own class name, which lets a script handler match
                // it.
                throw EScriptRuntime(e.Message(), Pos, QString::fromLatin1(e.ClassName()));
            }
        }
        if (NewLine)
            s += '\n';
        // Without an Output handler the text is dropped, but X has been evaluated by then and its
        // side effects have happened.
        if (c.Output)
            c.Output(s);
    }
};
struct TFreeAndNil : TCallExprBase {
    TExpr* Object = nullptr;
    void Call(TContext& c, TValue&) override
    {
        // nil first, then the destructor, as FreeAndNil does
        TRef<THeap> object = std::move(Object->Ref(c)->H);
        // The local reference keeps the object alive during the call, while code run from there
        // already reads the variable as nil.
        FreeObject(c, object, Pos);
    }
};

struct TAssigned : TExpr {
    TExpr* X = nullptr;
    qint64 EvalInt(TContext& c) override
    {
        TValue v;
        X->EvalValue(c, v);
        // Class references and procedure values live in the pointer member, whereas objects and
        // dynamic arrays live in H. Testing the wrong one would report a set variable as
        // unassigned.
        return X->Type->Kind == TKind::ClassRef || X->Type->Kind == TKind::Proc ? v.Ptr != nullptr : bool(v.H);
    }
};

// ---- fixed-signature natives -----------------------------------------------------------------

QString DoCopy(const QString& s, qint64 index, qint64 count)
{
    // Limiting both numbers to 2^40 either way leaves the sums below far from overflow, even for
    // the largest Int64 given by a script.
    index = std::clamp<qint64>(index, -(1LL << 40), 1LL << 40);
    count = std::clamp<qint64>(count, -(1LL << 40), 1LL << 40);
    // Copy('abc', -2, 2) gives "ab": the start moves to 1 and the count stays at 2. The array
    // form, TArrayCopy, shortens the count instead.
    if (index < 1)
        index = 1;  // the count still runs from the first character
    if (index > s.size() || count <= 0)
        return QString();
    // Copy('hello', 4, 10) takes min(10, 5 - 4 + 1) = 2 characters, "lo". Positions are 1-based in
    // scripts and 0-based in Qt.
    return s.mid(index - 1, std::min<qint64>(count, s.size() - index + 1));
}

// Dates from scripts can be anything; the calendar covers years 1 to 9999.
double CheckedDate(TNativeArgs& a, double v)
{
    // The upper limit is excluded rather than the last day included, so a time on that day, such
    // as 2958465.75, still passes. The negated condition also turns NaN away. Callers run this
    // before handing a value to the date functions.
    if (!(v >= -693593.0 && v < 2958466.0))
        Fail(a, QStringLiteral("Invalid date value"), "EConvertError");
    return v;
}

// The time of day of the first argument in milliseconds, as DecodeTime takes it apart.
qint64 MillisecondOfDay(TNativeArgs& a)
{
    // The fraction is taken from the value cut toward zero and made positive, so -1.25 means 6
    // o'clock just as 1.25 does.
    double f = std::fabs(CheckedDate(a, a.A[0].F) - std::trunc(a.A[0].F));
    // A fraction just below 1 can round up to 86400000, which would read as hour 24; it is held at
    // the last millisecond of the day.
    return std::min<qint64>(qint64(std::llround(f * 86400000.0)), 86399999);
}

qint64 CheckedInteger(TNativeArgs& a, double v)
{
    // The same limits as in TTruncRound, needed because Floor and Ceil convert their results to an
    // integer too.
    if (!(v >= -9.2233720368547758e18 && v < 9.2233720368547758e18))
        Fail(a, QStringLiteral("Invalid floating point operation"));
    return qint64(v);
}

TDateTime DoEncodeDate(TNativeArgs& a, qint64 y, qint64 m, qint64 d)
{
    // QDate accepts years outside 1 to 9999, hence the separate test of the year. isValid turns
    // down combinations such as 30 February.
    QDate date{int(y), int(m), int(d)};
    if (y < 1 || y > 9999 || !date.isValid())
        Fail(a, QStringLiteral("Invalid argument to date encode"), "EConvertError");
    return EncodeDate(date);
}

QString FormatFloatFixed(double v, int prec)
{
    // Qt writes a '.' whatever the locale, and it is exchanged for the configured separator
    // afterwards.
    QString s = QString::number(v, 'f', prec);
    return s.replace('.', FormatSettings().DecimalSeparator);
}

// The decimal digits of |v| to 17 places: v = 0.D1D2... * 10^Exp10 once rounded.
struct TDigits {
    QString D;      // significant digits, no leading zeros (empty for zero)
    int Exp10 = 0;  // the point sits after the first Exp10 digits

    // The value must be finite, since the text of NaN or infinity has no exponent to split at;
    // FormatFloatMask sees to that. Zero leaves D empty and Exp10 at 0.
    explicit TDigits(double v)
    {
        if (v == 0)
            return;
        // One digit and 16 decimals make 17 significant digits. 1234.5 gives
        // "1.2345000000000000e+03", so D becomes "12345" once its zeros are cut and Exp10 becomes
        // 3 + 1 = 4, meaning 0.12345 * 10^4.
        QString e = QString::number(std::fabs(v), 'e', 16);  // d.dddddddddddddddde+XX
        int ep = e.indexOf('e');
        D = e.left(1) + e.mid(2, ep - 2);
        // The exponent goes up by one because the point moves from behind the first digit to in
        // front of it. For 0.25 the text ends in e-01 and Exp10 is 0.
        Exp10 = e.mid(ep + 1).toInt() + 1;
        while (D.endsWith('0'))
            D.chop(1);
    }
    // Keeps `keep` leading digits, rounding half away from zero as the text shows it.
    void Round(int keep)
    {
        if (keep >= D.size())
            return;
        // The value lies below a tenth of the last place shown. 0.004 has Exp10 = -2, so with one
        // decimal keep is -1 and the result is zero.
        if (keep < 0) {
            D.clear();
            return;
        }
        // A keep of 0 is valid here: 0.6 without decimals has its first digit decide, and the
        // carry below turns it into 1.
        bool up = D[keep] >= '5';
        D.truncate(keep);
        if (up) {
            // The carry walks left over nines. "996" kept to 2 digits becomes "00", gets a '1' in
            // front and Exp10 grows by one, so 99.6 turns into 100.
            int i = keep - 1;
            while (i >= 0 && D[i] == '9')
                D[i--] = '0';
            if (i < 0) {
                D.prepend('1');
                ++Exp10;
            } else
                D[i] = QChar(D[i].unicode() + 1);
        }
        // Zeros are removed again to keep the rule that D has none at its end; Digit supplies them
        // when asked.
        while (D.endsWith('0'))
            D.chop(1);
        if (D.isEmpty())
            Exp10 = 0;
    }
    // Positions outside D count as zero on both sides. For 0.025 Exp10 is -1, so the first decimal
    // asks for position -1 and gets "0", and the second gets the leading "2".
    QString Digit(int i) const { return i >= 0 && i < D.size() ? QString(D[i]) : QStringLiteral("0"); }
};

// One section of a FormatFloat mask applied to |v|: 0 and # digit places, the first '.' the
// decimal point, ',' before it groups thousands, E+00 / E-00 an exponent, quoted text as is.
QString FormatFloatSection(const QString& mask, double v)
{
    struct TItem {
        enum { Lit, IntDigit, FracDigit, Exp } Kind;
        QChar Ch;
        QString Text;
    };
    // The mask is read once into a list of items while the places are counted. The digits are
    // computed from those counts, and the list is then walked to write the text.
    std::vector<TItem> items;
    bool afterPoint = false, grouping = false, hasPoint = false, sci = false;
    int intPlaces = 0, intZeros = 0, fracPlaces = 0, fracZeros = 0, expZeros = 0;
    bool expPlus = false;
    // Remembers how many places stood before the first '0'. From that place on, digits are shown
    // even when they are zero.
    int firstIntZero = -1;
    for (int i = 0; i < mask.size(); ++i) {
        QChar c = mask[i];
        if (c == '"' || c == '\'') {
            // A quote without its partner runs to the end of the mask. Inside quotes, characters
            // such as 0, # and the comma lose their meaning.
            int end = mask.indexOf(c, i + 1);
            if (end < 0)
                end = mask.size();
            items.push_back({TItem::Lit, {}, mask.mid(i + 1, end - i - 1)});
            i = end;
        } else if ((c == 'E' || c == 'e') && !sci && i + 1 < mask.size() && (mask[i + 1] == '+' || mask[i + 1] == '-')) {
            // An E counts as an exponent only when a sign follows; otherwise it ends up as a
            // literal. Once sci is set, later digit signs are literals too.
            sci = true;
            expPlus = mask[i + 1] == '+';
            int k = i + 2;
            while (k < mask.size() && mask[k] == '0') {
                ++expZeros;
                ++k;
            }
            items.push_back({TItem::Exp, c, {}});
            // k already stands on the next character, and the loop adds one.
            i = k - 1;
        } else if ((c == '0' || c == '#') && !sci) {
            if (afterPoint) {
                ++fracPlaces;
                // The last '0' sets the minimum, whatever stands before it: "0.0#0" shows at least
                // 3 decimals.
                if (c == '0')
                    fracZeros = fracPlaces;
                items.push_back({TItem::FracDigit, c, {}});
            } else {
                if (c == '0' && firstIntZero < 0)
                    firstIntZero = intPlaces;
                ++intPlaces;
                items.push_back({TItem::IntDigit, c, {}});
            }
        } else if (c == '.' && !afterPoint && !sci) {
            // The point gets no item of its own. It is written with the first decimal, so it
            // vanishes when there are none.
            afterPoint = hasPoint = true;
        } else if (c == ',' && !afterPoint && !sci) {
            grouping = true;
        } else {
            items.push_back({TItem::Lit, {}, QString(c)});
        }
    }
    // In "#,##0" there are 4 places and 3 of them precede the first '0', so at least 4 - 3 = 1
    // digit is shown. In "0##" it is 3.
    if (firstIntZero >= 0)
        intZeros = intPlaces - firstIntZero;
    (void)hasPoint;
    const TFormatSettings& fs = FormatSettings();
    QString intText, fracText, expText;
    TDigits d(v);
    if (sci) {
        // Scientific form needs a digit in front of the point even if the mask gives no place for
        // one.
        int lead = std::max(intPlaces, 1);
        // The exponent is taken after rounding, as a carry may raise Exp10. 1234.5 under
        // "0.00E+00" keeps 1 + 2 = 3 digits, "123", and the exponent is 4 - 1 = 3, which gives
        // 1.23E+03.
        d.Round(lead + fracPlaces);
        int exponent = d.D.isEmpty() ? 0 : d.Exp10 - lead;
        for (int i = 0; i < lead; ++i)
            intText += d.Digit(i);
        for (int i = 0; i < fracPlaces; ++i)
            fracText += d.Digit(lead + i);
        // Places marked '#' lose their trailing zeros, down to the number the mask insists on.
        while (fracText.size() > fracZeros && fracText.endsWith('0'))
            fracText.chop(1);
        // The zeros after the sign give a minimum width: an exponent of 3 under E+000 becomes
        // "003", and a longer one is not cut.
        QString e = QString::number(std::abs(exponent)).rightJustified(expZeros, '0');
        // E+ shows either sign, while E- shows a minus for negative exponents and nothing for the
        // others.
        expText = (exponent < 0 ? QStringLiteral("-") : expPlus ? QStringLiteral("+") : QString()) + e;
    } else {
        // Exp10 digits stand before the point, so adding the decimals gives the number to keep.
        // 12.375 under "0.00" keeps 2 + 2 = 4 digits and becomes 12.38.
        d.Round(d.Exp10 + fracPlaces);
        for (int i = 0; i < d.Exp10; ++i)
            intText += d.Digit(i);
        for (int i = 0; i < fracPlaces; ++i)
            fracText += d.Digit(d.Exp10 + i);
        while (fracText.size() > fracZeros && fracText.endsWith('0'))
            fracText.chop(1);
        // A value below 1 has no integer digits, so "0.00" adds the zero in front of 0.5 while
        // "#.00" gives ".50".
        if (intText.size() < intZeros)
            intText = intText.rightJustified(intZeros, '0');
    }
    // Grouping follows the padding, so added zeros are grouped as well. A separator goes wherever
    // the number of digits still to come is a multiple of 3: 1234567 is split after the 1 and
    // after the 4.
    if (grouping) {
        QString g;
        for (int k = 0; k < intText.size(); ++k) {
            if (k > 0 && (intText.size() - k) % 3 == 0)
                g += fs.ThousandSeparator;
            g += intText[k];
        }
        intText = g;
    }
    // The integer digits fill their places from the right, the first place taking any more;
    // grouped digits all go to the first place.
    QString out;
    int intSeen = 0, fracSeen = 0;
    bool pointDone = false;
    const int intCount = grouping ? 1 : int(intText.size());
    for (const TItem& it : items) {
        switch (it.Kind) {
        case TItem::Lit: out += it.Text; break;
        case TItem::IntDigit: {
            // Separators have changed the length of the text, so digits no longer match places one
            // to one, and the first place writes everything.
            if (grouping) {
                if (intSeen++ == 0)
                    out += intText;
                break;
            }
            // For 12345 under "00-00" the first place has fromRight = 4 and takes left(5 - 4 + 1)
            // = "12". The others take one digit each, which gives "123-45".
            int fromRight = intPlaces - intSeen++;  // places left including this one
            if (intSeen == 1)
                out += intText.left(std::max(0, intCount - fromRight + 1));
            else if (intCount - fromRight >= 0)
                out += intText[intCount - fromRight];
            break;
        }
        case TItem::FracDigit:
            // The separator waits for a decimal to show, so 5 under "0.##" is written as "5" and
            // not "5.".
            if (!pointDone && !fracText.isEmpty()) {
                out += fs.DecimalSeparator;
                pointDone = true;
            }
            // Places beyond the trimmed decimals write nothing, but they are still counted to keep
            // fracSeen in step.
            if (fracSeen < fracText.size())
                out += fracText[fracSeen];
            ++fracSeen;
            break;
        case TItem::Exp:
            out += it.Ch;
            out += expText;
            break;
        }
    }
    return out;
}

// FloatToStrF: ffGeneral 0, ffExponent 1, ffFixed 2, ffNumber 3, ffCurrency 4 (as ffNumber).
QString FloatToStrFormatted(double v, qint64 format, qint64 precision, qint64 digits)
{
    // NaN and infinities are answered first, as the cases below cut the text up at its point and
    // exponent.
    if (std::isnan(v))
        return QStringLiteral("Nan");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("+Inf") : QStringLiteral("-Inf");
    const TFormatSettings& fs = FormatSettings();
    // The limits hold for all formats; digits means decimals for the fixed kinds and exponent
    // width for format 1.
    precision = std::clamp<qint64>(precision, 1, 18);
    digits = std::clamp<qint64>(digits, 0, 18);
    auto decimal = [&](QString s) { return s.replace('.', fs.DecimalSeparator); };
    switch (format) {
    case 1: {
        // The precision counts the digit in front of the point as well, so one less is asked for
        // behind it. 1250 with precision 3 and digits 4 goes from "1.25e+03" to "1.25E+0003".
        QString s = QString::number(v, 'e', int(precision - 1));  // d.dddde+XX
        int e = s.indexOf('e');
        QString mantissa = s.left(e), exp = s.mid(e + 2);
        // Leading zeros go while the exponent is wider than asked, though one digit remains in any
        // case.
        while (exp.size() > 1 && exp.startsWith('0') && exp.size() > digits)
            exp.remove(0, 1);
        while (exp.size() < digits)
            exp.prepend('0');
        return decimal(mantissa) + "E" + s.at(e + 1) + exp;
    }
    case 2:
    case 3:
    case 4: {
        // The sign is left out until the end, so that it cannot be counted as a digit when
        // grouping.
        QString s = QString::number(std::fabs(v), 'f', int(digits));
        int dot = s.indexOf('.');
        QString whole = dot < 0 ? s : s.left(dot), frac = dot < 0 ? QString() : s.mid(dot + 1);
        // Separators are inserted from the right, so the positions still to come do not shift:
        // 1234567 gets one at 4, then one at 1.
        if (format != 2 && !fs.ThousandSeparator.isNull())
            for (int k = whole.size() - 3; k > 0; k -= 3)
                whole.insert(k, fs.ThousandSeparator);
        QString r = frac.isEmpty() ? whole : whole + fs.DecimalSeparator + frac;
        // Checks whether only zeros are left after rounding. -0.001 with 2 digits then shows as
        // 0.00 without a minus sign.
        bool zero = s.count('0') == s.size() - (dot < 0 ? 0 : 1);
        return v < 0 && !zero ? "-" + r : r;
    }
    default: {
        QString s = QString::number(v, 'g', int(precision));
        int e = s.indexOf('e');
        if (e < 0)
            return decimal(s);
        // Qt pads the exponent to two digits and the padding is dropped: "1e-07" becomes "1E-7".
        QString exp = s.mid(e + 2);
        while (exp.size() > 1 && exp.startsWith('0'))
            exp.remove(0, 1);
        return decimal(s.left(e)) + "E" + (s.at(e + 1) == '-' ? "-" : "+") + exp;
    }
    }
}

// RoundTo (ties to even, as Round) and SimpleRoundTo (ties away from zero) at 10^digit.
double RoundToDigit(double v, qint64 digit, bool simple)
{
    digit = std::clamp<qint64>(digit, -37, 37);
    // The factor is a power of ten of at least 1 in both directions, so the code multiplies or
    // divides by 100 and avoids 0.01, which a double cannot hold exactly.
    double factor = std::pow(10.0, double(std::llabs(digit)));
    // With digit -2, 1234.567 is scaled to about 123456.7, rounded to 123457 and brought back as
    // 1234.57. With digit 3, 1234 becomes 1.234, then 1, then 1000.
    double scaled = digit < 0 ? v * factor : v / factor;
    // For 2.5 at digit 0 the simple form gives 3 and the other 2. Negative values are mirrored
    // before floor, so -2.5 gives -3.
    double r = simple ? (scaled < 0 ? -std::floor(-scaled + 0.5) : std::floor(scaled + 0.5)) : std::nearbyint(scaled);
    return digit < 0 ? r / factor : r * factor;
}

QString FormatFloatMask(const QString& mask, double v)
{
    // This has to come first because TDigits cannot take such values apart.
    if (std::isnan(v) || std::isinf(v))
        return FloatToStr(v);
    // sections: positive;negative;zero, split outside of quoted text
    QStringList sections{QString()};
    QChar quote;
    for (QChar c : mask) {
        // Inside quotes a semicolon does not split the mask. The quote marks stay in the section,
        // since FormatFloatSection needs them to find the literal text.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == '"' || c == '\'')
            quote = c;
        else if (c == ';') {
            sections.append(QString());
            continue;
        }
        sections.last() += c;
    }
    // An empty mask, or a magnitude of 1e18 and more, falls back to the general number format.
    if (mask.isEmpty() || std::fabs(v) >= 1e18)
        return FloatToStr(v);
    QString section = sections[0];
    bool minus = v < 0;
    // An empty section counts as missing, so "0.00;;" formats negative numbers and zero with the
    // first one.
    if (v == 0 && sections.size() > 2 && !sections[2].isEmpty())
        section = sections[2];
    else if (v < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
        // A negative section shows the sign in its own way: -5 under "0;(0)" gives "(5)". With a
        // single section a minus is put in front of the whole text, literals included.
        section = sections[1];
        minus = false;
    }
    QString text = FormatFloatSection(section, v);
    return minus ? QStringLiteral("-") + text : text;
}

}  // namespace

TExpr* MakeArrayConcat(TCompiler& c, TExpr* l, TExpr* r, TPos pos)
{
    // The node takes the type of the left operand, whose Elem then guides the copying of items
    // from both sides.
    auto* n = c.New<TArrayConcat>(pos, l->Type);
    n->L = l;
    n->R = r;
    return n;
}

QString FormatText(const QString& format, const std::vector<TVariant>& args, TPos pos)
{
    QString out;
    // Index of the argument the next specifier takes. An explicit index moves it, and later
    // specifiers go on from there.
    size_t next = 0;
    const int n = format.size();
    for (int i = 0; i < n; ++i) {
        QChar ch = format[i];
        if (ch != '%') {
            out += ch;
            continue;
        }
        // A '%' at the very end has no type letter and is an error.
        if (++i >= n)
            throw EScriptRuntime(QStringLiteral("Format \"%1\" invalid or incompatible with argument").arg(format), pos,
                                 "EConvertError");
        if (format[i] == '%') {
            out += '%';
            continue;
        }
        // %[index:][-][width][.prec]type
        int start = i;
        // Digits are read as a possible index first. If no ':' follows they were the width, and i
        // goes back to read them again. In "%1:5d" the 1 selects the second argument and the 5 is
        // the width.
        QString num;
        while (i < n && format[i].isDigit())
            num += format[i++];
        if (i < n && format[i] == ':') {
            next = size_t(num.toInt());
            num.clear();
            ++i;
        } else
            i = start;
        bool left = false;
        if (i < n && format[i] == '-') {
            left = true;
            ++i;
        }
        int width = 0, prec = -1;
        // A '*' takes its number from the arguments, ahead of the value itself. If none is left,
        // next already equals the argument count and the check further down raises the error.
        if (i < n && format[i] == '*') {
            ++i;
            if (next < args.size())
                width = int(args[next++].AsInteger());
        }
        while (i < n && format[i].isDigit())
            width = width * 10 + format[i++].digitValue();
        if (i < n && format[i] == '.') {
            ++i;
            // A point without digits means precision 0, while -1 stands for no precision given.
            // The cases below choose their defaults by that difference.
            prec = 0;
            if (i < n && format[i] == '*') {
                ++i;
                if (next < args.size())
                    prec = int(args[next++].AsInteger());
            }
            while (i < n && format[i].isDigit())
                prec = prec * 10 + format[i++].digitValue();
        }
        // This covers a missing type letter, too few arguments and widths or precisions above 4096
        // in one place, before args is indexed.
        if (i >= n || next >= args.size() || width > 4096 || prec > 4096)
            throw EScriptRuntime(QStringLiteral("Format \"%1\" invalid or incompatible with argument").arg(format), pos,
                                 "EConvertError");
        const TVariant& v = args[next++];
        QString piece;
        // Whatever conversion fails inside, the script gets the same EConvertError with the whole
        // format text and the position of the call.
        try {
            switch (format[i].toLower().unicode()) {
            case 'd': {
                if (!v.IsOrdinal())
                    throw EConvertError();
                qint64 x = v.AsInteger();
                // The magnitude is computed unsigned and the sign is added after the zeros, so
                // "%.5d" of -42 gives "-00042".
                piece = QString::number(x < 0 ? 0 - quint64(x) : quint64(x));  // Low(Int64) has no positive twin
                if (prec > 0)
                    piece = piece.rightJustified(prec, '0');
                if (x < 0)
                    piece.prepend('-');
                break;
            }
            // The bits are read as unsigned, so -1 shows as 18446744073709551615; %x likewise
            // shows 16 F digits for it.
            case 'u': piece = QString::number(quint64(v.AsInteger())); break;
            case 'x': {
                if (!v.IsOrdinal())
                    throw EConvertError();
                piece = QString::number(quint64(v.AsInteger()), 16).toUpper();
                if (prec > 0)
                    piece = piece.rightJustified(prec, '0');
                break;
            }
            case 's':
                piece = v.AsString();
                // For text the precision is a maximum length: "%.3s" of "abcdef" gives "abc".
                if (prec >= 0)
                    piece = piece.left(prec);
                break;
            case 'f': piece = FormatFloatFixed(v.AsFloat(), prec < 0 ? 2 : prec); break;
            case 'm':  // money: no currency symbol among the settings, so grouped like %n
            case 'n': {
                QString fixed = QString::number(v.AsFloat(), 'f', prec < 0 ? 2 : prec);
                int dot = fixed.indexOf('.');
                QString intPart = dot < 0 ? fixed : fixed.left(dot);
                QString frac = dot < 0 ? QString() : fixed.mid(dot + 1);
                // The sign is taken off before grouping; otherwise it would count as a digit and
                // -123456 would get a separator right behind the minus.
                bool neg = intPart.startsWith('-');
                if (neg)
                    intPart.remove(0, 1);
                QString grouped;
                for (int k = 0; k < intPart.size(); ++k) {
                    if (k > 0 && (intPart.size() - k) % 3 == 0)
                        grouped += FormatSettings().ThousandSeparator;
                    grouped += intPart[k];
                }
                piece = (neg ? "-" : "") + grouped + (frac.isEmpty() ? QString() : FormatSettings().DecimalSeparator + frac);
                break;
            }
            case 'e': {
                // the precision counts all digits (15 by default); the exponent has at least three
                piece = QString::number(v.AsFloat(), 'E', prec < 0 ? 14 : std::max(prec - 1, 0))
                            .replace('.', FormatSettings().DecimalSeparator);
                int e = piece.indexOf('E');
                // Qt writes two exponent digits at least, so "1.5E+03" is widened to "1.5E+003". e
                // + 2 is the first position behind the sign.
                if (e >= 0 && e + 2 <= piece.size()) {
                    QString digits = piece.mid(e + 2);
                    if (digits.size() < 3)
                        piece = piece.left(e + 2) + digits.rightJustified(3, '0');
                }
                break;
            }
            case 'g':
                piece = prec < 0 ? FloatToStr(v.AsFloat())
                                 : QString::number(v.AsFloat(), 'G', prec).replace('.', FormatSettings().DecimalSeparator);
                break;
            default: throw EConvertError();
            }
        } catch (const Exception&) {
            throw EScriptRuntime(QStringLiteral("Format \"%1\" invalid or incompatible with argument").arg(format), pos,
                                 "EConvertError");
        }
        // The width is a minimum: shorter text is padded with spaces, on the right after '-', and
        // longer text is kept whole.
        if (piece.size() < width)
            piece = left ? piece.leftJustified(width) : piece.rightJustified(width);
        out += piece;
    }
    return out;
}

QString FormatDateTimeText(const QString& format, TDateTime value)
{
    QDateTime dt = DecodeDateTime(value);
    QDate d = dt.date();
    QTime t = dt.time();
    QString out;
    const int n = format.size();
    // Length of the run of the same letter from i, ignoring case. It tells "d" from "dddd" and is
    // also how far the loop moves on.
    auto count = [&](int i, QChar c) {
        int k = i;
        while (k < n && format[k].toLower() == c)
            ++k;
        return k - i;
    };
    bool lastWasHour = false;
    const QString lower = format.toLower();
    // The whole format is searched in advance because the marker usually comes after the hour that
    // it affects.
    const bool twelveHour = lower.contains(QLatin1String("am/pm")) || lower.contains(QLatin1String("a/p"));
    for (int i = 0; i < n;) {
        QChar c = format[i].toLower();
        if (format[i] == '"' || format[i] == '\'') {
            QChar q = format[i];
            // Quoted text is copied as it is and its quotes are dropped. Without a closing quote
            // the rest of the format is literal, and k + 1 then ends the loop.
            int k = i + 1;
            while (k < n && format[k] != q)
                out += format[k++];
            i = k + 1;
            continue;
        }
        // am/pm and a/p switch the hours to the 12-hour clock and are shown in the case written
        if (format.mid(i, 5).toLower() == "am/pm") {
            QString marker = format.mid(i, 5);
            // Both halves of the marker are two letters, so "AM/PM" gives "AM" before noon and
            // "PM" from 12:00 on, and "am/pm" gives the lower-case forms.
            out += t.hour() < 12 ? marker.left(2) : marker.right(2);
            i += 5;
            continue;
        }
        if (format.mid(i, 3).toLower() == "a/p") {
            out += t.hour() < 12 ? format[i] : format[i + 2];
            i += 3;
            continue;
        }
        int k = count(i, c);
        switch (c.unicode()) {
        case 'y':
            // One or two letters give the year within its century, so 2007 shows as "07"; three or
            // more give four digits.
            out += k <= 2 ? QString::number(d.year() % 100).rightJustified(2, '0')
                          : QString::number(d.year()).rightJustified(4, '0');
            break;
        case 'm':
            if (lastWasHour && k <= 2)
                out += QString::number(t.minute()).rightJustified(k, '0');
            else if (k == 1)
                out += QString::number(d.month());
            else if (k == 2)
                out += QString::number(d.month()).rightJustified(2, '0');
            else if (k == 3)
                out += QLocale::c().monthName(d.month(), QLocale::ShortFormat);
            else
                out += QLocale::c().monthName(d.month(), QLocale::LongFormat);
            break;
        case 'd':
            // One or two letters give the day number, three or four the weekday name, and five or
            // more the short date. The names come from the C locale, so they are English on any
            // system.
            if (k == 1)
                out += QString::number(d.day());
            else if (k == 2)
                out += QString::number(d.day()).rightJustified(2, '0');
            else if (k == 3)
                out += QLocale::c().dayName(d.dayOfWeek(), QLocale::ShortFormat);
            else if (k == 4)
                out += QLocale::c().dayName(d.dayOfWeek(), QLocale::LongFormat);
            else
                out += DateToStr(value);
            break;
        case 'h': {
            int hour = t.hour();
            // Hour 0 and hour 12 both show as 12, and 13 shows as 1.
            if (twelveHour)
                hour = hour % 12 == 0 ? 12 : hour % 12;
            out += QString::number(hour).rightJustified(std::min(k, 2), '0');
            break;
        }
        case 'n': out += QString::number(t.minute()).rightJustified(std::min(k, 2), '0'); break;
        case 's': out += QString::number(t.second()).rightJustified(std::min(k, 2), '0'); break;
        // Milliseconds are padded to three digits from "zzz" on; with fewer letters 7 shows as
        // "7".
        case 'z': out += QString::number(t.msec()).rightJustified(k >= 3 ? 3 : 1, '0'); break;
        case 'c': out += DateTimeToStr(value); break;
        case '/': out += FormatSettings().DateSeparator; break;
        case ':': out += FormatSettings().TimeSeparator; break;
        // Other characters are copied from the original format, so the case of unknown letters
        // survives.
        default: out += format.mid(i, k); break;
        }
        if (c != ' ')
            lastWasHour = c == 'h';
        i += k;
    }
    return out;
}

namespace {

// One entry of the table in Builtin, holding what is needed to check a call and build its node.
struct TNativeDef {
    // The lower-case name. A suffix such as #i or #f marks variants of one routine by type,
    // between which Builtin chooses.
    const char* Name;
    // The full parameter list: its size is the largest number of arguments allowed, and MinArgs is
    // the smallest.
    std::vector<TType*> Params;
    int MinArgs;
    // nullptr marks a procedure; its call node gets the type TVoid.
    TType* Result;
    TNativeFn Fn;
    // May be shorter than Params or empty; parameters beyond its end are passed by value.
    std::vector<bool> ByRef;
};

}  // namespace

// The built-in routines as a symbol list shows them.
const QStringList& BuiltinDisplayNames()
{
    // This list is the source of both lookups below. A new routine needs its name here as well as
    // its handling in Builtin, or IsBuiltinName will not recognise it.
    static const QStringList names =
        QStringLiteral(
            "Print PrintLn Param ParamCount ParamStr IntToStr StrToInt StrToIntDef IntToHex FloatToStr StrToFloat StrToFloatDef Chr Ord Copy LeftStr RightStr MidStr Delete Insert Pos Length SetLength UpperCase LowerCase AnsiUpperCase AnsiLowerCase Trim TrimLeft TrimRight CompareText CompareStr QuotedStr StringOfChar Format VarIsNull VarIsEmpty VarToStr VarAsType VarClear VarType Now Date Time EncodeDate DecodeDate EncodeTime DecodeTime DateToStr StrToDate DateTimeToStr StrToDateTime TimeToStr FormatDateTime DayOfWeek IncMonth IsLeapYear Abs Sqr Sqrt Exp Ln Log10 Power Sin Cos Tan ArcTan Int Frac Trunc Round Min Max Random RandomInt Randomize Inc Dec Succ Pred Low High Assigned Abort BoolToStr StrToBool SameText AnsiCompareText AnsiCompareStr Floor Ceil StringReplace AnsiPos ExceptObject Include Exclude Odd UpCase VarIsNumeric FormatFloat LastDelimiter FreeAndNil YearOf MonthOf DayOf DaysBetween IncDay StartOfTheMonth EndOfTheMonth EncodeDateTime DecodeDateTime StrToTime TryStrToDate TryStrToInt TryStrToFloat PosEx IfThen CurrToStr Sleep Assert VarArrayOf VarArrayCreate VarIsArray VarArrayDimCount VarArrayLowBound VarArrayHighBound FloatToStrF RoundTo SimpleRoundTo IsNan IsInfinite IsZero Sign ReverseString DupeString StartsText EndsText StartsStr EndsStr ContainsText ContainsStr ReplaceStr ReplaceText DayOfTheWeek DayOfTheYear DaysInMonth IncYear IncHour IncMinute IncSecond HourOf MinuteOf SecondOf MilliSecondOf DateOf TimeOf Concat Val Str Write WriteLn ArcSin ArcCos Log2 Sinh Cosh Tanh Cotan DegToRad RadToDeg Sum Mean MaxValue MinValue IntPower LogN Hypot ArcTan2 InRange EnsureRange FormatCurr DivMod")
            .split(' ');
    return names;
}

const QSet<QString>& BuiltinNames()
{
    // Built once on first use. The names are lowered, so callers have to pass a lower-case name.
    static const QSet<QString> names = [] {
        QSet<QString> s;
        for (const QString& n : BuiltinDisplayNames())
            s.insert(n.toLower());
        return s;
    }();
    return names;
}

bool TCompiler::IsBuiltinName(const QString& l) const { return BuiltinNames().contains(l); }

namespace {
// A built-in routine as messages name it: spelt as the routine is written ("Copy", not "copy").
QString BuiltinDisplayName(const QString& l)
{
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> h;
        for (const QString& n : BuiltinDisplayNames())
            h.insert(n.toLower(), n);
        return h;
    }();
    // A name that is not in the table is returned unchanged.
    return names.value(l, l);
}
}  // namespace

// Turns a call of a built-in routine into a node. l is the lower-case name. Routines that depend
// on the types of their arguments are tried first, then the table of fixed signatures; if neither
// fits, found becomes false and nullptr is returned. The code after a failed check relies on Error
// not returning.
TExpr* TCompiler::Builtin(const QString& l, std::vector<TExpr*> args, TPos pos, bool& found)
{
    found = true;
    auto argc = [&](size_t lo, size_t hi) {
        if (args.size() < lo || args.size() > hi)
            Error(QStringLiteral("Wrong number of arguments for \"%1\"").arg(BuiltinDisplayName(l)), pos);
    };
    // This indexes args without a check, so a branch has to settle the number of arguments before
    // using it.
    auto kind = [&](size_t i) { return args[i]->Type->Kind; };
    // ---- generic routines
    if (l == "print" || l == "println") {
        argc(l == "println" ? 0 : 1, 1);
        auto* n = New<TOutput>(pos, TVoid);
        n->NewLine = l == "println";
        // Converting to Variant gives TOutput one form of value to turn into text, whatever the
        // type of the argument.
        if (!args.empty())
            n->X = Convert(args[0], TVariantT, args[0]->Pos);
        return n;
    }
    if (l == "length") {
        argc(1, 1);
        if (kind(0) == TKind::String) {
            auto* n = New<TStrLength>(pos, TInteger);
            n->S = args[0];
            return n;
        }
        if (kind(0) == TKind::Char)
            return ConstInt(1, pos);
        // The length of a static array is part of its type, so the call becomes a constant and the
        // argument is not evaluated at run time.
        if (kind(0) == TKind::StaticArray)
            return ConstInt(args[0]->Type->Count(), pos);
        if (kind(0) == TKind::DynArray || kind(0) == TKind::OpenArray) {
            auto* n = New<TArrayLength>(pos, TInteger);
            n->A = args[0];
            return n;
        }
        if (kind(0) == TKind::Variant) {
            auto* n = New<TStrLength>(pos, TInteger);
            // The length of a Variant is that of its text: 123 held in a Variant gives 3.
            n->S = Convert(args[0], TString, pos);
            return n;
        }
        Error("String or array expected for Length", pos);
    }
    if (l == "low" || l == "high") {
        argc(1, 1);
        bool high = l == "high";
        TType* t = args[0]->Type;
        // The argument may be the name of a type instead of a value, and then the named type is
        // the one examined.
        if (auto* tr = As<TTypeRefExpr>(args[0]))
            t = tr->Named;
        if (t->Kind == TKind::StaticArray || t->Kind == TKind::Enum || t->Kind == TKind::Boolean) {
            // Bounds of an enumeration or Boolean keep that type, so they can be assigned to its
            // variables. Bounds of a static array are returned as Integer.
            auto* c = New<TConstExpr>(pos, t->Kind == TKind::StaticArray ? TInteger : t);
            c->Value.I = high ? t->High : t->Low;
            return c;
        }
        if (t->Kind == TKind::Integer && t->IsRanged())
            return ConstInt(high ? t->High : t->Low, pos);
        // A plain Integer has 64 bits; the subranges were handled just above.
        if (t->Kind == TKind::Integer)
            return ConstInt(high ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min(), pos);
        if (t->Kind == TKind::Char) {
            auto* c = New<TConstExpr>(pos, TChar);
            c->Value.I = high ? (t->IsRanged() ? t->High : 0xFFFF) : (t->IsRanged() ? t->Low : 0);
            return c;
        }
        if (t->Kind == TKind::DynArray || t->Kind == TKind::OpenArray) {
            if (!high)
                return ConstInt(0, pos);
            auto* n = New<TArrayLength>(pos, TInteger);
            n->A = args[0];
            // High is the length less one, computed at run time because the array may change its
            // size.
            n->Add = -1;
            return n;
        }
        if (t->Kind == TKind::String) {
            // Strings count from 1, so High is simply the length.
            if (!high)
                return ConstInt(1, pos);
            auto* n = New<TStrLength>(pos, TInteger);
            n->S = args[0];
            return n;
        }
        Error("Array or ordinal type expected", pos);
    }
    if (l == "setlength" && args.size() > 2) {
        // SetLength(a, n, m, ...): a gets n items, each of them SetLength(item, m, ...); the
        // lengths are evaluated once, first to last
        argc(3, 10);
        RequireLValue(args[0], args[0]->Pos);
        auto* block = New<TBlock>(pos);
        std::vector<TSymbol*> lens;
        // The number makes the hidden variable names unique to this call, and the '#' in them
        // cannot occur in a Pascal identifier, so they do not clash with the script's own names.
        int id = ++FForInCount;
        // Each length goes into a hidden variable first. Inner dimensions use theirs once per
        // outer item, and a length with side effects must not run again each time.
        for (size_t k = 1; k < args.size(); ++k) {
            TSymbol* len = DeclareVar(QStringLiteral("setlength#%1#%2").arg(id).arg(k), TInteger, pos);
            block->List.push_back(MakeAssign(VarNode(len, pos), Convert(args[k], TInteger, args[k]->Pos), pos));
            lens.push_back(len);
        }
        // Builds the statement for one dimension and calls itself for the next. SetLength(a, 2, 3)
        // stores 2 and 3, sets a to 2 items, then loops i from 0 to 1 and sets each a[i] to 3
        // items.
        std::function<TStmt*(TExpr*, size_t)> dimension = [&](TExpr* target, size_t k) -> TStmt* {
            if (target->Type->Kind != TKind::DynArray)
                Error("Dynamic array expected for SetLength", args[0]->Pos);
            auto* s = New<TSetLength>(pos);
            s->Var = target;
            s->Len = VarNode(lens[k], pos);
            s->Elem = target->Type->Elem;
            // The innermost dimension needs no loop.
            if (k + 1 == lens.size())
                return s;
            auto* b = New<TBlock>(pos);
            b->List.push_back(s);
            TSymbol* index = DeclareVar(QStringLiteral("setlength#%1#i%2").arg(id).arg(k), TInteger, pos);
            auto* loop = New<TForInt>(pos);
            loop->Var = VarNode(index, pos);
            loop->From = ConstInt(0, pos);
            // The loop ends at the length less one, so a length of 0 gives a range from 0 to -1.
            loop->To = MakeBinary(TTok::Minus, VarNode(lens[k], pos), ConstInt(1, pos), pos);
            auto* item = New<TArrayItem>(pos, target->Type->Elem);
            item->Array = target;
            item->Index = VarNode(index, pos);
            loop->Body = dimension(item, k + 1);
            b->List.push_back(loop);
            return b;
        };
        block->List.push_back(dimension(args[0], 0));
        auto* e = New<TStmtExpr>(pos, TVoid);
        e->S = block;
        return e;
    }
    if (l == "setlength") {
        argc(2, 2);
        RequireLValue(args[0], args[0]->Pos);
        auto* s = New<TSetLength>(pos);
        s->Var = args[0];
        s->Len = Convert(args[1], TInteger, args[1]->Pos);
        // Elem stays null for strings, which is how TSetLength tells the two apart.
        if (kind(0) == TKind::DynArray)
            s->Elem = args[0]->Type->Elem;
        else if (kind(0) != TKind::String)
            Error("String or dynamic array expected for SetLength", pos);
        auto* e = New<TStmtExpr>(pos, TVoid);
        e->S = s;
        return e;
    }
    if (l == "inc" || l == "dec") {
        argc(1, 2);
        RequireLValue(args[0], args[0]->Pos);
        // The node changes the integer member of the cell, so variables of other types are refused
        // here.
        if (!args[0]->Type->IsOrdinal())
            Error("Ordinal variable expected", args[0]->Pos);
        auto* s = New<TIncDec>(pos);
        s->Var = args[0];
        s->Dec = l == "dec";
        // Without a second argument By stays null, and the node uses a step of 1.
        if (args.size() > 1)
            s->By = Convert(args[1], TInteger, args[1]->Pos);
        auto* e = New<TStmtExpr>(pos, TVoid);
        e->S = s;
        return e;
    }
    if (l == "ord") {
        argc(1, 1);
        // A string constant of one character is taken as a Char, so Ord('A') works and gives 65.
        if (kind(0) == TKind::String && args[0]->IsConstant() && static_cast<TConstExpr*>(args[0])->Value.S.size() == 1)
            args[0] = Convert(args[0], TChar, pos);
        if (kind(0) == TKind::Variant)
            args[0] = Convert(args[0], TInteger, pos);
        if (!args[0]->Type->IsOrdinal())
            Error("Ordinal expected for Ord", pos);
        if (args[0]->IsConstant())
            return ConstInt(static_cast<TConstExpr*>(args[0])->Value.I, pos);
        return Cast(TInteger, args[0], pos);
    }
    if (l == "chr") {
        argc(1, 1);
        TExpr* x = Convert(args[0], TInteger, pos);
        if (x->IsConstant()) {
            auto* c = New<TConstExpr>(pos, TChar);
            // Constants are cut to 16 bits, the size of a QChar: Chr(65601) gives 65601 - 65536 =
            // 65, an 'A'.
            c->Value.I = static_cast<TConstExpr*>(x)->Value.I & 0xFFFF;
            return c;
        }
        return Cast(TChar, x, pos);
    }
    if (l == "succ" || l == "pred") {
        argc(1, 1);
        if (!args[0]->Type->IsOrdinal())
            Error("Ordinal expected", pos);
        // The node has the type of its argument, so Succ of an enumeration value is again of that
        // enumeration.
        auto* n = New<TIntUnary>(pos, args[0]->Type);
        n->X = args[0];
        n->Op = l == "succ" ? 2 : 3;
        return n;
    }
    if (l == "abs" || l == "sqr") {
        argc(1, 1);
        // Integers stay integers and do not pass through a double, which would lose digits beyond
        // 2^53.
        if (kind(0) == TKind::Integer) {
            auto* n = New<TIntUnary>(pos, TInteger);
            n->X = args[0];
            n->Op = l == "abs" ? 0 : 1;
            return n;
        }
        auto* n = New<TFloatUnary>(pos, TFloat);
        n->X = Convert(args[0], TFloat, pos);
        n->Op = l == "abs" ? 0 : 1;
        return n;
    }
    if (l == "min" || l == "max") {
        argc(2, 2);
        // Two integers are compared exactly; with any other mix both sides become Float, and so
        // does the result.
        if (kind(0) == TKind::Integer && kind(1) == TKind::Integer) {
            auto* n = New<TIntMinMax>(pos, TInteger);
            n->L = args[0];
            n->R = args[1];
            n->Max = l == "max";
            return n;
        }
        auto* n = New<TFloatMinMax>(pos, TFloat);
        n->L = Convert(args[0], TFloat, pos);
        n->R = Convert(args[1], TFloat, pos);
        n->Max = l == "max";
        return n;
    }
    if (l == "trunc" || l == "round") {
        argc(1, 1);
        // An integer has nothing to round, so the argument's own node is the result.
        if (kind(0) == TKind::Integer)
            return args[0];
        auto* n = New<TTruncRound>(pos, TInteger);
        n->X = Convert(args[0], TFloat, pos);
        n->Round = l == "round";
        return n;
    }
    if (l == "freeandnil") {
        argc(1, 1);
        RequireLValue(args[0], args[0]->Pos);
        if (kind(0) != TKind::Class)
            Error("Object variable expected for FreeAndNil", pos);
        auto* n = New<TFreeAndNil>(pos, TVoid);
        n->Object = args[0];
        return n;
    }
    if (l == "assigned") {
        argc(1, 1);
        if (kind(0) != TKind::Class && kind(0) != TKind::ClassRef && kind(0) != TKind::DynArray && kind(0) != TKind::Nil
            && kind(0) != TKind::Proc)
            Error("Object expected for Assigned", pos);
        auto* n = New<TAssigned>(pos, TBoolean);
        n->X = args[0];
        return n;
    }
    struct TMathFn {
        const char* Name;
        double (*Fn)(double);
    };
    // The logarithms return NaN for zero and below so that TFloatFn reports them; std::log(0)
    // alone would give minus infinity, which passes as a result. For Sqrt, ArcSin and ArcCos the
    // library already answers NaN outside the domain.
    static const TMathFn math[] = {{"sqrt", [](double x) { return std::sqrt(x); }},
                                   {"exp", [](double x) { return std::exp(x); }},
                                   {"ln", [](double x) { return x > 0 ? std::log(x) : std::nan(""); }},
                                   {"log10", [](double x) { return x > 0 ? std::log10(x) : std::nan(""); }},
                                   {"sin", [](double x) { return std::sin(x); }},
                                   {"cos", [](double x) { return std::cos(x); }},
                                   {"tan", [](double x) { return std::tan(x); }},
                                   {"arctan", [](double x) { return std::atan(x); }},
                                   {"int", [](double x) { return std::trunc(x); }},
                                   {"frac", [](double x) { return x - std::trunc(x); }},
                                   {"arcsin", [](double x) { return std::asin(x); }},
                                   {"arccos", [](double x) { return std::acos(x); }},
                                   {"log2", [](double x) { return x > 0 ? std::log2(x) : std::nan(""); }},
                                   {"sinh", [](double x) { return std::sinh(x); }},
                                   {"cosh", [](double x) { return std::cosh(x); }},
                                   {"tanh", [](double x) { return std::tanh(x); }},
                                   {"cotan", [](double x) { return 1.0 / std::tan(x); }},
                                   {"degtorad", [](double x) { return x * M_PI / 180.0; }},
                                   {"radtodeg", [](double x) { return x * 180.0 / M_PI; }}};
    for (const TMathFn& m : math) {
        if (l == QLatin1String(m.Name)) {
            argc(1, 1);
            auto* n = New<TFloatFn>(pos, TFloat);
            n->X = Convert(args[0], TFloat, pos);
            n->Fn = m.Fn;
            // The name points into the static table, so it remains valid as long as the node.
            n->Name = m.Name;
            return n;
        }
    }
    if ((l == "sum" || l == "mean" || l == "maxvalue" || l == "minvalue") && args.size() == 1) {
        // over an array of numbers
        TType* t = args[0]->Type;
        TType* elem =
            t->Kind == TKind::DynArray || t->Kind == TKind::StaticArray || t->Kind == TKind::OpenArray ? t->Elem : nullptr;
        // A list written in place, as in Sum([1, 2.5]), has no array type yet. It gets a dynamic
        // array of Float, which converts its integer items too.
        if (auto* ac = As<TArrayConstructor>(args[0])) {
            TType* dt = NewType(TKind::DynArray, "");
            dt->Elem = TFloat;
            args[0] = Convert(ac, dt, pos);
            elem = TFloat;
        }
        if (!elem || (elem->Kind != TKind::Float && elem->Kind != TKind::Integer))
            Error(QStringLiteral("Argument 1 of \"%1\": an array of numbers expected").arg(BuiltinDisplayName(l)), args[0]->Pos);
        auto* n = New<TArrayAggregate>(pos, TFloat);
        n->Array = args[0];
        n->IntItems = elem->Kind == TKind::Integer;
        n->Op = l == "sum" ? 0 : l == "mean" ? 1 : l == "maxvalue" ? 2 : 3;
        return n;
    }
    if (l == "include" || l == "exclude") {
        argc(2, 2);
        if (kind(0) != TKind::Set)
            Error("Set variable expected", args[0]->Pos);
        // Include(S, x) is built as S := S + [x] and Exclude as S := S - [x]. The node of the set
        // variable is therefore used both as an operand and as the target.
        TExpr* bit = MakeSet({{args[1], nullptr}}, args[0]->Type, args[1]->Pos);
        TExpr* value = MakeSetBinary(l == "include" ? TTok::Plus : TTok::Minus, args[0], bit, pos);
        auto* n = New<TStmtExpr>(pos, TVoid);
        n->S = MakeAssign(args[0], value, pos);
        return n;
    }
    // Handles dynamic arrays only; Insert into a string falls through to the table at the end.
    // Delete is divided in the same way.
    if (l == "insert" && args.size() == 3 && kind(1) == TKind::DynArray) {
        RequireLValue(args[1], args[1]->Pos);
        TType* at = args[1]->Type;
        auto* n = New<TArrayInsertDelete>(pos, TVoid);
        n->Array = args[1];
        n->Elem = at->Elem;
        // An open array, or a value of the target's own type, is inserted item by item. Anything
        // else is converted to the item type and inserted as one, so a row goes into an array of
        // rows as a single item.
        if (args[0]->Type->Kind == TKind::OpenArray || args[0]->Type == at) {
            n->Item = Convert(args[0], at, args[0]->Pos, QStringLiteral("Argument 1 of \"Insert\""));
            n->ItemIsArray = true;
        } else {
            n->Item = Convert(args[0], at->Elem, args[0]->Pos, QStringLiteral("Argument 1 of \"Insert\""));
        }
        n->Index = Convert(args[2], TInteger, args[2]->Pos);
        return n;
    }
    if (l == "delete" && args.size() == 3 && kind(0) == TKind::DynArray) {
        RequireLValue(args[0], args[0]->Pos);
        // Item is left null, which makes the node remove items.
        auto* n = New<TArrayInsertDelete>(pos, TVoid);
        n->Array = args[0];
        n->Elem = args[0]->Type->Elem;
        n->Index = Convert(args[1], TInteger, args[1]->Pos);
        n->Count = Convert(args[2], TInteger, args[2]->Pos);
        return n;
    }
    if (l == "write" || l == "writeln") {
        // Write(a, b, ...) and WriteLn(...): the values as text on the script's output
        TExpr* text = nullptr;
        // The arguments are converted to text one at a time and joined into a single expression,
        // so the output receives one piece of text for the whole call.
        for (size_t i = 0; i < args.size(); ++i) {
            TExpr* a = args[i];
            TExpr* part;
            TKind k = a->Type->Kind;
            // Strings, characters and variants convert directly. Integers and Booleans are passed
            // to Builtin again as IntToStr and IfThen calls, while a Float is refused so that the
            // script states its format.
            if (k == TKind::String || k == TKind::Char || k == TKind::Variant)
                part = Convert(a, TString, a->Pos);
            else if (k == TKind::Integer)
                part = Builtin("inttostr", {a}, a->Pos, found);
            else if (k == TKind::Boolean)
                part = Builtin("ifthen", {a, ConstStr(QStringLiteral("TRUE"), a->Pos), ConstStr(QStringLiteral("FALSE"), a->Pos)},
                               a->Pos, found);
            else if (k == TKind::Float)
                Error(QStringLiteral("Argument %1 of \"%2\": use FloatToStr or Format to write a Float")
                          .arg(i + 1)
                          .arg(BuiltinDisplayName(l)),
                      a->Pos);
            else
                Error(QStringLiteral("Argument %1 of \"%2\": \"%3\" cannot be written")
                          .arg(i + 1)
                          .arg(BuiltinDisplayName(l), TypeName(a->Type)),
                      a->Pos);
            text = text ? MakeBinary(TTok::Plus, text, part, a->Pos) : part;
        }
        // The nested calls write to the same flag, so it is set again here.
        found = true;
        auto* n = New<TOutput>(pos, TVoid);
        n->NewLine = l == "writeln";
        // WriteLn without arguments keeps X null and writes a line break alone; Write without
        // arguments becomes an empty expression.
        if (text)
            n->X = Convert(text, TVariantT, pos);
        else if (!n->NewLine)
            return New<TNilExpr>(pos, TVoid);
        return n;
    }
    if (l == "concat") {
        // Concat(s1, s2, ...): the strings joined, as s1 + s2 + ...
        argc(1, 4096);
        // A single argument is returned as a converted string, with no join around it.
        TExpr* r = Convert(args[0], TString, args[0]->Pos, QStringLiteral("Argument 1 of \"Concat\""));
        for (size_t i = 1; i < args.size(); ++i)
            r = MakeBinary(TTok::Plus, r,
                           Convert(args[i], TString, args[i]->Pos, QStringLiteral("Argument %1 of \"Concat\"").arg(i + 1)), pos);
        return r;
    }
    if (l == "copy" && !args.empty() && kind(0) == TKind::DynArray) {
        argc(1, 3);
        // The result has the array type of the argument. From and Count stay null when omitted,
        // which the node reads as the start and the rest.
        auto* n = New<TArrayCopy>(pos, args[0]->Type);
        n->Array = args[0];
        n->Elem = args[0]->Type->Elem;
        if (args.size() > 1)
            n->From = Convert(args[1], TInteger, args[1]->Pos);
        if (args.size() > 2)
            n->Count = Convert(args[2], TInteger, args[2]->Pos);
        return n;
    }
    if (l == "stringreplace" && args.size() == 4) {
        // the flags as a set of rfReplaceAll and rfIgnoreCase, or as their sum
        if (auto* set = As<TArrayConstructor>(args[3])) {
            // The flags are combined while compiling, so each one must be an integer constant. 1
            // and 2 give 3, which means all occurrences and no regard for case.
            qint64 flags = 0;
            for (TExpr* item : set->Items) {
                if (!item->IsConstant() || item->Type->Kind != TKind::Integer)
                    Error("rfReplaceAll or rfIgnoreCase expected", item->Pos);
                flags |= static_cast<TConstExpr*>(item)->Value.I;
            }
            args[3] = ConstInt(flags, args[3]->Pos);
        }
    }
    if (l == "format") {
        argc(2, 2);
        // The argument list is converted here without a routine name, so an error is reported at
        // the list itself.
        args[1] = Convert(args[1], TOpenArray, args[1]->Pos);
    }

    // ---- fixed signatures
    TType* I = TInteger;
    TType* F = TFloat;
    TType* S = TString;
    TType* B = TBoolean;
    TType* V = TVariantT;
    TType* D = TDateTimeT;
    TType* C = TChar;
    static const std::vector<TNativeDef>* defsPtr = nullptr;
    TType* O = TObjectType;
    // The table is built anew for each call that gets this far, with the type pointers read above.
    // An entry gives the name, parameters, least number of arguments, result, function and
    // by-reference flags.
    std::vector<TNativeDef> defs = {
        // the exception being handled, nil outside of a handler
        {"exceptobject", {}, 0, O, [](TNativeArgs& a) {
             // The last entry belongs to the innermost handler running. Outside of a handler the
             // result cell is left alone.
             if (!a.C.CurrentExceptions.empty()) a.Result.H = a.C.CurrentExceptions.back(); }, {}},
        {"param", {I}, 1, V, [](TNativeArgs& a) {
             qint64 i = a.A[0].I;
             // Indexes start at 0. An index out of range is an error here, whereas ParamStr
             // answers it with an empty string.
             if (i < 0 || i >= a.C.Params.size()) Fail(a, QStringLiteral("Parameter index %1 out of range").arg(i), "ERangeError");
             FromVariant(a.C.Params[i], a.Result); }, {}},
        {"paramcount", {}, 0, I, [](TNativeArgs& a) { a.Result.I = std::max<qint64>(0, a.C.Params.size() - a.C.ParamBase); }, {}},
        {"paramstr", {I}, 1, S, [](TNativeArgs& a) {
             qint64 i = a.A[0].I;
             a.Result.S = i >= 0 && i < a.C.Params.size() ? a.C.Params[i].AsString() : QString(); }, {}},
        {"inttostr", {I}, 1, S, [](TNativeArgs& a) { a.Result.S = QString::number(a.A[0].I); }, {}},
        {"strtoint", {S}, 1, I, [](TNativeArgs& a) {
             bool ok = false;
             QString t = a.A[0].S.trimmed();
             // A leading '$' marks hexadecimal, so "$FF" gives 255. The message quotes the text as
             // passed, blanks included.
             qint64 v = t.startsWith('$') ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok);
             if (!ok) Fail(a, QStringLiteral("'%1' is not a valid integer value").arg(a.A[0].S), "EConvertError");
             a.Result.I = v; }, {}},
        {"strtointdef", {S, I}, 2, I, [](TNativeArgs& a) {
             bool ok = false;
             qint64 v = a.A[0].S.trimmed().toLongLong(&ok);
             a.Result.I = ok ? v : a.A[1].I; }, {}},
        {"inttohex", {I, I}, 1, S, [](TNativeArgs& a) {
             // The second argument is a minimum width: 255 with 4 gives "00FF". Longer values are
             // not cut, so -1 gives 16 digits.
             a.Result.S = QString::number(quint64(a.A[0].I), 16).toUpper().rightJustified(int(std::clamp<qint64>(a.A[1].I, 0, 64)), '0'); }, {}},
        {"floattostr", {F}, 1, S, [](TNativeArgs& a) { a.Result.S = FloatToStr(a.A[0].F); }, {}},
        {"strtofloat", {S}, 1, F, [](TNativeArgs& a) { a.Result.F = StrToFloat(a.A[0].S); }, {}},
        {"strtofloatdef", {S, F}, 2, F, [](TNativeArgs& a) {
             try { a.Result.F = StrToFloat(a.A[0].S); } catch (const EConvertError&) { a.Result.F = a.A[1].F; } }, {}},
        {"copy", {S, I, I}, 2, S, [](TNativeArgs& a) { a.Result.S = DoCopy(a.A[0].S, a.A[1].I, a.A[2].I); }, {}},
        {"leftstr", {S, I}, 2, S, [](TNativeArgs& a) { a.Result.S = a.A[1].I <= 0 ? QString() : a.A[0].S.left(a.A[1].I); }, {}},
        {"rightstr", {S, I}, 2, S, [](TNativeArgs& a) { a.Result.S = a.A[1].I <= 0 ? QString() : a.A[0].S.right(a.A[1].I); }, {}},
        {"midstr", {S, I, I}, 3, S, [](TNativeArgs& a) { a.Result.S = DoCopy(a.A[0].S, a.A[1].I, a.A[2].I); }, {}},
        {"delete", {S, I, I}, 3, nullptr, [](TNativeArgs& a) {
             QString& s = a.A[0].Ref->S;
             qint64 i = a.A[1].I, n = a.A[2].I;
             // A start outside the string changes nothing. The count is held to what is left:
             // position 4 and count 10 in "hello" removes min(10, 5 - 4 + 1) = 2 characters.
             if (i >= 1 && i <= s.size() && n > 0) s.remove(int(i - 1), int(std::min<qint64>(n, s.size() - i + 1))); }, {true, false, false}},
        {"insert", {S, S, I}, 3, nullptr, [](TNativeArgs& a) {
             QString& s = a.A[1].Ref->S;
             // Positions below 1 insert at the start, and those past the end append.
             qint64 i = std::clamp<qint64>(a.A[2].I, 1, s.size() + 1);
             if (s.size() + a.A[0].S.size() > MaxStringLength) Fail(a, QStringLiteral("String is too long"));
             s.insert(int(i - 1), a.A[0].S); }, {false, true, false}},
        {"pos", {S, S, I}, 2, I, [](TNativeArgs& a) {
             // An omitted start arrives as 0 and is read as 1.
             qint64 from = a.A[2].I > 0 ? a.A[2].I : 1;
             // indexOf answers -1 when nothing is found, and adding one gives both the 1-based
             // position and 0 for no match. An empty search text is reported as not found.
             a.Result.I = a.A[0].S.isEmpty() ? 0 : a.A[1].S.indexOf(a.A[0].S, from - 1) + 1; }, {}},
        {"ansipos", {S, S}, 2, I, [](TNativeArgs& a) { a.Result.I = a.A[0].S.isEmpty() ? 0 : a.A[1].S.indexOf(a.A[0].S) + 1; }, {}},
        {"uppercase", {S}, 1, S, [](TNativeArgs& a) {
             QString s = a.A[0].S;
             // Only the letters a to z are changed, 32 being their distance from the capitals.
             // AnsiUpperCase covers the other alphabets.
             for (QChar& ch : s) if (ch >= 'a' && ch <= 'z') ch = QChar(ch.unicode() - 32);
             a.Result.S = s; }, {}},
        {"lowercase", {S}, 1, S, [](TNativeArgs& a) {
             QString s = a.A[0].S;
             for (QChar& ch : s) if (ch >= 'A' && ch <= 'Z') ch = QChar(ch.unicode() + 32);
             a.Result.S = s; }, {}},
        {"ansiuppercase", {S}, 1, S, [](TNativeArgs& a) { a.Result.S = a.A[0].S.toUpper(); }, {}},
        {"ansilowercase", {S}, 1, S, [](TNativeArgs& a) { a.Result.S = a.A[0].S.toLower(); }, {}},
        {"trim", {S}, 1, S, [](TNativeArgs& a) {
             const QString& s = a.A[0].S;
             // Everything up to the space character is trimmed, tabs, line breaks and other
             // control characters included. A text of blanks ends with b equal to e and gives an
             // empty string.
             int b = 0, e = s.size();
             while (b < e && s[b].unicode() <= ' ') ++b;
             while (e > b && s[e - 1].unicode() <= ' ') --e;
             a.Result.S = s.mid(b, e - b); }, {}},
        {"trimleft", {S}, 1, S, [](TNativeArgs& a) {
             const QString& s = a.A[0].S;
             int b = 0;
             while (b < s.size() && s[b].unicode() <= ' ') ++b;
             a.Result.S = s.mid(b); }, {}},
        {"trimright", {S}, 1, S, [](TNativeArgs& a) {
             const QString& s = a.A[0].S;
             int e = s.size();
             while (e > 0 && s[e - 1].unicode() <= ' ') --e;
             a.Result.S = s.left(e); }, {}},
        {"comparetext", {S, S}, 2, I, [](TNativeArgs& a) { a.Result.I = QString::compare(a.A[0].S, a.A[1].S, Qt::CaseInsensitive); }, {}},
        {"ansicomparetext", {S, S}, 2, I, [](TNativeArgs& a) { a.Result.I = QString::localeAwareCompare(a.A[0].S.toLower(), a.A[1].S.toLower()); }, {}},
        {"odd", {I}, 1, B, [](TNativeArgs& a) { a.Result.I = (a.A[0].I & 1) != 0; }, {}},
        {"upcase", {C}, 1, C, [](TNativeArgs& a) { qint64 ch = a.A[0].I; a.Result.I = ch >= 'a' && ch <= 'z' ? ch - 32 : ch; }, {}},
        {"sametext", {S, S}, 2, B, [](TNativeArgs& a) { a.Result.I = QString::compare(a.A[0].S, a.A[1].S, Qt::CaseInsensitive) == 0; }, {}},
        {"comparestr", {S, S}, 2, I, [](TNativeArgs& a) { a.Result.I = QString::compare(a.A[0].S, a.A[1].S); }, {}},
        {"ansicomparestr", {S, S}, 2, I, [](TNativeArgs& a) { a.Result.I = QString::localeAwareCompare(a.A[0].S, a.A[1].S); }, {}},
        {"quotedstr", {S}, 1, S, [](TNativeArgs& a) { QString s = a.A[0].S; s.replace("'", "''"); a.Result.S = "'" + s + "'"; }, {}},
        {"stringofchar", {C, I}, 2, S, [](TNativeArgs& a) {
             // The length is checked while it is still 64 bits wide, before the cast to int.
             if (a.A[1].I > MaxStringLength) Fail(a, QStringLiteral("Length %1 is too large").arg(a.A[1].I));
             a.Result.S = a.A[1].I <= 0 ? QString() : QString(int(a.A[1].I), QChar(char16_t(a.A[0].I))); }, {}},
        {"stringreplace", {S, S, S, I}, 3, S, [](TNativeArgs& a) {
             // flags: 1 = all, 2 = ignore case
             QString s = a.A[0].S;
             // Nothing to search for means nothing to replace, and Qt would match an empty text
             // between the characters.
             if (a.A[1].S.isEmpty()) { a.Result.S = s; return; }
             Qt::CaseSensitivity cs = (a.A[3].I & 2) ? Qt::CaseInsensitive : Qt::CaseSensitive;
             qint64 grow = qint64(a.A[2].S.size()) - a.A[1].S.size();
             if (grow > 0 && s.size() + grow * s.count(a.A[1].S, cs) > MaxStringLength) Fail(a, QStringLiteral("String is too long"));
             // Without flag 1 only the first occurrence is replaced, in the other branch.
             if (a.A[3].I & 1) s.replace(a.A[1].S, a.A[2].S, cs);
             else { int p = s.indexOf(a.A[1].S, 0, cs); if (p >= 0) s.replace(p, a.A[1].S.size(), a.A[2].S); }
             a.Result.S = s; }, {}},
        {"lastdelimiter", {S, S}, 2, I, [](TNativeArgs& a) {
             const QString& s = a.A[1].S;
             a.Result.I = 0;
             // The first argument is a set of single characters, not a word. The search runs from
             // the end: LastDelimiter('.:', 'a.b:c') finds the ':' at index 3 and returns 4.
             for (int i = s.size() - 1; i >= 0; --i) if (a.A[0].S.contains(s[i])) { a.Result.I = i + 1; break; } }, {}},
        {"format", {S, TOpenArray}, 2, S, [](TNativeArgs& a) {
             std::vector<TVariant> vs;
             // An empty argument list may have no array behind it; the format text then has to do
             // without arguments.
             if (auto* arr = static_cast<TCompound*>(a.A[1].H.Get())) for (const TValue& v : arr->Items) vs.push_back(Pascal::ToVariant(v));
             a.Result.S = FormatText(a.A[0].S, vs, a.Pos); }, {}},
        {"booltostr", {B, B}, 1, S, [](TNativeArgs& a) {
             // The second argument chooses between words and numbers: "True" and "False", or "-1"
             // and "0".
             a.Result.S = a.A[1].I ? (a.A[0].I ? "True" : "False") : (a.A[0].I ? "-1" : "0"); }, {}},
        {"strtobool", {S}, 1, B, [](TNativeArgs& a) {
             QString s = a.A[0].S.trimmed().toLower();
             if (s == "true" || s == "-1" || s == "1") a.Result.I = 1;
             else if (s == "false" || s == "0") a.Result.I = 0;
             else Fail(a, QStringLiteral("'%1' is not a valid boolean value").arg(a.A[0].S), "EConvertError"); }, {}},
        {"varisnull", {V}, 1, B, [](TNativeArgs& a) { a.Result.I = a.A[0].Tag == TVarTag::Null; }, {}},
        {"varisempty", {V}, 1, B, [](TNativeArgs& a) { a.Result.I = a.A[0].Tag == TVarTag::Unassigned; }, {}},
        {"varisnumeric", {V}, 1, B, [](TNativeArgs& a) { a.Result.I = Pascal::ToVariant(a.A[0]).IsNumeric(); }, {}},
        {"vartostr", {V}, 1, S, [](TNativeArgs& a) {
             // An array is refused, an object gives an empty string, and other values give their
             // text.
             if (a.A[0].Tag == TVarTag::Array) Fail(a, QStringLiteral("Could not convert variant of type (Array of Variant) into type (String)"), "EVariantError");
             a.Result.S = a.A[0].Tag == TVarTag::Object ? QString() : Pascal::ToVariant(a.A[0]).AsString(); }, {}},
        {"vartype", {V}, 1, I, [](TNativeArgs& a) {
             // varArray | varVariant for variant arrays, varDispatch for objects
             a.Result.I = a.A[0].Tag == TVarTag::Array ? 0x200C : a.A[0].Tag == TVarTag::Object ? 9 : int(Pascal::ToVariant(a.A[0]).Type()); }, {}},
        {"varastype", {V, I}, 2, V, [](TNativeArgs& a) { FromVariant(Pascal::ToVariant(a.A[0]).ConvertedTo(TVarType(a.A[1].I)), a.Result); }, {}},
        {"vararrayof", {TOpenArray}, 1, V, [](TNativeArgs& a) {
             auto* items = new TCompound();
             a.Result.Clear();
             a.Result.H = items;
             a.Result.Tag = TVarTag::Array;
             if (auto* arr = static_cast<TCompound*>(a.A[0].H.Get())) items->Items = arr->Items; }, {}},
        {"vararraycreate", {TOpenArray, I}, 2, V, [](TNativeArgs& a) {
             // VarArrayCreate([Low, High], varVariant): items Unassigned, one dimension
             auto* bounds = static_cast<TCompound*>(a.A[0].H.Get());
             // The bounds list must hold exactly one pair, since a variant array has one
             // dimension.
             if (!bounds || bounds->Items.size() != 2) Fail(a, QStringLiteral("Variant arrays have one dimension: [Low, High] expected"), "EVariantError");
             qint64 lo = Pascal::ToVariant(bounds->Items[0]).AsInteger(), hi = Pascal::ToVariant(bounds->Items[1]).AsInteger();
             // A high bound one below the low one is allowed and gives an empty array, so [1, 0]
             // has 1 - 1 = 0 items. The second condition limits the array to 8,388,608 items.
             if (hi < lo - 1 || hi - lo >= 8 * 1024 * 1024) Fail(a, QStringLiteral("Variant array bounds error"), "EVariantError");
             auto* items = new TCompound();
             a.Result.Clear();
             a.Result.H = items;
             // The bound is stored after Clear, which would reset it.
             a.Result.I = lo;
             a.Result.Tag = TVarTag::Array;
             // [1, 10] gives 10 cells, each Unassigned because that is the state of a new TValue.
             items->Items.resize(size_t(hi - lo + 1)); }, {}},
        {"varisarray", {V}, 1, B, [](TNativeArgs& a) { a.Result.I = a.A[0].Tag == TVarTag::Array; }, {}},
        {"vararraydimcount", {V}, 1, I, [](TNativeArgs& a) { a.Result.I = a.A[0].Tag == TVarTag::Array ? 1 : 0; }, {}},
        {"vararraylowbound", {V, I}, 2, I, [](TNativeArgs& a) { a.Result.I = VariantBound(a, false); }, {}},
        {"vararrayhighbound", {V, I}, 2, I, [](TNativeArgs& a) { a.Result.I = VariantBound(a, true); }, {}},
        {"varclear", {V}, 1, nullptr, [](TNativeArgs& a) { a.A[0].Ref->Clear(); }, {true}},
        {"now", {}, 0, D, [](TNativeArgs& a) { a.Result.F = Now(); }, {}},
        {"date", {}, 0, D, [](TNativeArgs& a) { a.Result.F = std::floor(Now()); }, {}},
        {"time", {}, 0, D, [](TNativeArgs& a) { double n = Now(); a.Result.F = n - std::floor(n); }, {}},
        {"encodedate", {I, I, I}, 3, D, [](TNativeArgs& a) { a.Result.F = DoEncodeDate(a, a.A[0].I, a.A[1].I, a.A[2].I); }, {}},
        {"decodedate", {D, I, I, I}, 4, nullptr, [](TNativeArgs& a) {
             // The range is checked before decoding, and the variables are written after that, so
             // a bad date leaves them as they were.
             QDate d = DecodeDate(CheckedDate(a, a.A[0].F));
             a.A[1].Ref->I = d.year(); a.A[2].Ref->I = d.month(); a.A[3].Ref->I = d.day(); }, {false, true, true, true}},
        {"encodetime", {I, I, I, I}, 4, D, [](TNativeArgs& a) {
             if (a.A[0].I < 0 || a.A[0].I > 23 || a.A[1].I < 0 || a.A[1].I > 59 || a.A[2].I < 0 || a.A[2].I > 59 || a.A[3].I < 0 || a.A[3].I > 999)
                 Fail(a, QStringLiteral("Invalid argument to time encode"), "EConvertError");
             // The parts are added up in milliseconds and divided by those of a day: 6:00 is
             // 21600000 / 86400000 = 0.25.
             a.Result.F = (a.A[0].I * 3600000.0 + a.A[1].I * 60000.0 + a.A[2].I * 1000.0 + a.A[3].I) / 86400000.0; }, {}},
        {"decodetime", {D, I, I, I, I}, 5, nullptr, [](TNativeArgs& a) {
             double f = std::fabs(CheckedDate(a, a.A[0].F) - std::trunc(a.A[0].F));
             qint64 ms = qint64(std::llround(f * 86400000.0));
             // Rounding can reach a full day, and hour 24 must not appear.
             if (ms >= 86400000) ms = 86399999;
             // 45296789 milliseconds come apart as 12 hours, 754 % 60 = 34 minutes, 45296 % 60 =
             // 56 seconds and 789 milliseconds.
             a.A[1].Ref->I = ms / 3600000; a.A[2].Ref->I = ms / 60000 % 60; a.A[3].Ref->I = ms / 1000 % 60; a.A[4].Ref->I = ms % 1000; },
         {false, true, true, true, true}},
        {"datetostr", {D}, 1, S, [](TNativeArgs& a) { a.Result.S = DateToStr(CheckedDate(a, a.A[0].F)); }, {}},
        {"timetostr", {D}, 1, S, [](TNativeArgs& a) { a.Result.S = TimeToStr(CheckedDate(a, a.A[0].F)); }, {}},
        {"datetimetostr", {D}, 1, S, [](TNativeArgs& a) { a.Result.S = DateTimeToStr(CheckedDate(a, a.A[0].F)); }, {}},
        {"strtodate", {S}, 1, D, [](TNativeArgs& a) { a.Result.F = std::floor(StrToDateTime(a.A[0].S)); }, {}},
        {"strtodatetime", {S}, 1, D, [](TNativeArgs& a) { a.Result.F = StrToDateTime(a.A[0].S); }, {}},
        {"formatdatetime", {S, D}, 2, S, [](TNativeArgs& a) { a.Result.S = FormatDateTimeText(a.A[0].S, CheckedDate(a, a.A[1].F)); }, {}},
        {"dayofweek", {D}, 1, I, [](TNativeArgs& a) { a.Result.I = DecodeDate(CheckedDate(a, a.A[0].F)).dayOfWeek() % 7 + 1; }, {}},
        {"incmonth", {D, I}, 1, D, [](TNativeArgs& a) {
             qint64 n = a.A[1].Tag == TVarTag::Unassigned && a.A[1].I == 0 ? 1 : a.A[1].I;
             double frac = CheckedDate(a, a.A[0].F) - std::floor(a.A[0].F);
             // The number of months is limited before it is narrowed to int.
             if (n > 120000 || n < -120000) Fail(a, QStringLiteral("Invalid argument to date encode"), "EConvertError");
             // QDate keeps the day within the new month, so one month after 31 January is the last
             // day of February.
             QDate d = DecodeDate(CheckedDate(a, a.A[0].F)).addMonths(int(n));
             if (!d.isValid()) Fail(a, QStringLiteral("Invalid argument to date encode"), "EConvertError");
             a.Result.F = EncodeDate(d) + frac; }, {}},
        {"yearof", {D}, 1, I, [](TNativeArgs& a) { a.Result.I = DecodeDate(CheckedDate(a, a.A[0].F)).year(); }, {}},
        {"monthof", {D}, 1, I, [](TNativeArgs& a) { a.Result.I = DecodeDate(CheckedDate(a, a.A[0].F)).month(); }, {}},
        {"dayof", {D}, 1, I, [](TNativeArgs& a) { a.Result.I = DecodeDate(CheckedDate(a, a.A[0].F)).day(); }, {}},
        {"daysbetween", {D, D}, 2, I, [](TNativeArgs& a) {
             // whole days apart; a thousandth of a millisecond short still counts as the day
             double span = std::fabs(CheckedDate(a, a.A[0].F) - CheckedDate(a, a.A[1].F));
             a.Result.I = qint64(std::trunc(span + 1e-9 / 86400.0)); }, {}},
        {"incday", {D, I}, 1, D, [](TNativeArgs& a) { a.Result.F = CheckedDate(a, a.A[0].F + double(a.A[1].I)); }, {}},
        {"startofthemonth", {D}, 1, D, [](TNativeArgs& a) {
             QDate d = DecodeDate(CheckedDate(a, a.A[0].F));
             // The time of day is dropped; the result is midnight on the first.
             a.Result.F = EncodeDate(QDate(d.year(), d.month(), 1)); }, {}},
        {"endofthemonth", {D}, 1, D, [](TNativeArgs& a) {
             QDate d = DecodeDate(CheckedDate(a, a.A[0].F));
             // The result is the last millisecond of the month, not midnight of its last day.
             a.Result.F = EncodeDate(QDate(d.year(), d.month(), d.daysInMonth())) + 86399999.0 / 86400000.0; }, {}},
        {"encodedatetime", {I, I, I, I, I, I, I}, 7, D, [](TNativeArgs& a) {
             // Only the time parts are tested here, as DoEncodeDate checks year, month and day.
             if (a.A[3].I < 0 || a.A[3].I > 23 || a.A[4].I < 0 || a.A[4].I > 59 || a.A[5].I < 0 || a.A[5].I > 59 || a.A[6].I < 0 || a.A[6].I > 999)
                 Fail(a, QStringLiteral("Invalid argument to time encode"), "EConvertError");
             a.Result.F = DoEncodeDate(a, a.A[0].I, a.A[1].I, a.A[2].I) +
                          (a.A[3].I * 3600000.0 + a.A[4].I * 60000.0 + a.A[5].I * 1000.0 + a.A[6].I) / 86400000.0; }, {}},
        {"decodedatetime", {D, I, I, I, I, I, I, I}, 8, nullptr, [](TNativeArgs& a) {
             double v = CheckedDate(a, a.A[0].F);
             QDate d = DecodeDate(v);
             a.A[1].Ref->I = d.year(); a.A[2].Ref->I = d.month(); a.A[3].Ref->I = d.day();
             // The time is taken apart as in DecodeTime, with the same limit below the full day.
             qint64 ms = qint64(std::llround(std::fabs(v - std::trunc(v)) * 86400000.0));
             if (ms >= 86400000) ms = 86399999;
             a.A[4].Ref->I = ms / 3600000; a.A[5].Ref->I = ms / 60000 % 60; a.A[6].Ref->I = ms / 1000 % 60; a.A[7].Ref->I = ms % 1000; },
         {false, true, true, true, true, true, true, true}},
        {"strtotime", {S}, 1, D, [](TNativeArgs& a) {
             double v = StrToDateTime(a.A[0].S);
             a.Result.F = v - std::trunc(v); }, {}},
        {"trystrtodate", {S, D}, 2, B, [](TNativeArgs& a) {
             // If the text cannot be read, the conversion throws before the assignment, so the
             // variable keeps its old value.
             try { a.A[1].Ref->F = std::floor(StrToDateTime(a.A[0].S)); a.Result.I = 1; } catch (const EConvertError&) { a.Result.I = 0; } }, {false, true}},
        {"trystrtoint", {S, I}, 2, B, [](TNativeArgs& a) {
             bool ok = false;
             QString t = a.A[0].S.trimmed();
             qint64 v = t.startsWith('$') ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok);
             // Unlike the date and float variants, a failure here sets the variable to 0.
             a.A[1].Ref->I = ok ? v : 0;
             a.Result.I = ok; }, {false, true}},
        {"trystrtofloat", {S, F}, 2, B, [](TNativeArgs& a) {
             try { a.A[1].Ref->F = StrToFloat(a.A[0].S); a.Result.I = 1; } catch (const EConvertError&) { a.Result.I = 0; } }, {false, true}},
        {"posex", {S, S, I}, 2, I, [](TNativeArgs& a) {
             qint64 from = a.A[2].I;
             // A start outside the text finds nothing. The result counts from the beginning of the
             // text, not from the start position: PosEx('a', 'banana', 3) gives 4.
             if (from < 1 || from > a.A[1].S.size()) { a.Result.I = 0; return; }
             a.Result.I = a.A[1].S.indexOf(a.A[0].S, int(from - 1)) + 1; }, {}},
        {"ifthen#s", {B, S, S}, 2, S, [](TNativeArgs& a) { a.Result.S = a.A[0].I ? a.A[1].S : a.A[2].S; }, {}},
        {"ifthen#i", {B, I, I}, 2, I, [](TNativeArgs& a) { a.Result.I = a.A[0].I ? a.A[1].I : a.A[2].I; }, {}},
        {"ifthen#f", {B, F, F}, 2, F, [](TNativeArgs& a) { a.Result.F = a.A[0].I ? a.A[1].F : a.A[2].F; }, {}},
        {"currtostr", {F}, 1, S, [](TNativeArgs& a) { a.Result.S = FloatToStr(std::round(a.A[0].F * 10000.0) / 10000.0); }, {}},
        {"sleep", {I}, 1, nullptr, [](TNativeArgs& a) {
             // in slices, so a stop request or the time-out ends a long sleep
             for (qint64 left = std::clamp<qint64>(a.A[0].I, 0, 86400000); left > 0; left -= 20) {
                 // The test comes before each slice of at most 20 ms, and the total is limited to
                 // 86400000 ms, one day.
                 a.C.CheckStop(a.Pos);
                 QThread::msleep(ulong(std::min<qint64>(left, 20)));
             }
             // A last test catches a stop requested during the final slice.
             a.C.CheckStop(a.Pos); }, {}},
        {"assert", {B, S}, 1, nullptr, [](TNativeArgs& a) {
             // An empty message, also the one left by an omitted argument, is replaced by a
             // standard text.
             if (!a.A[0].I) Fail(a, a.A[1].S.isEmpty() ? QStringLiteral("Assertion failed") : a.A[1].S, "EAssertionFailed"); }, {}},
        {"isleapyear", {I}, 1, B, [](TNativeArgs& a) { a.Result.I = QDate::isLeapYear(int(a.A[0].I)); }, {}},
        {"power", {F, F}, 2, F, [](TNativeArgs& a) {
             double r = std::pow(a.A[0].F, a.A[1].F);
             // pow gives NaN for a negative base with a fractional exponent, and this becomes an
             // error.
             if (std::isnan(r)) Fail(a, QStringLiteral("Invalid argument for Power"));
             a.Result.F = r; }, {}},
        {"floor", {F}, 1, I, [](TNativeArgs& a) { a.Result.I = CheckedInteger(a, std::floor(a.A[0].F)); }, {}},
        {"ceil", {F}, 1, I, [](TNativeArgs& a) { a.Result.I = CheckedInteger(a, std::ceil(a.A[0].F)); }, {}},
        {"random", {I}, 0, nullptr, nullptr, {}},
        {"randomint", {I}, 1, I, [](TNativeArgs& a) {
             // The result lies between 0 and the argument less one. Zero and negative arguments
             // give 0, which also keeps the remainder below from dividing by zero.
             if (a.A[0].I <= 0) { a.Result.I = 0; return; }
             a.Result.I = qint64(Rng()() % quint64(a.A[0].I)); }, {}},
        {"randomize", {}, 0, nullptr, [](TNativeArgs&) { Rng().seed(std::random_device{}()); }, {}},
        {"abort", {}, 0, nullptr, [](TNativeArgs& a) { Fail(a, QStringLiteral("Operation aborted"), "EAbort"); }, {}},
        {"formatfloat", {S, F}, 2, S, [](TNativeArgs& a) { a.Result.S = FormatFloatMask(a.A[0].S, a.A[1].F); }, {}},
        {"floattostrf", {F, I, I, I}, 4, S, [](TNativeArgs& a) { a.Result.S = FloatToStrFormatted(a.A[0].F, a.A[1].I, a.A[2].I, a.A[3].I); }, {}},
        {"roundto", {F, I}, 2, F, [](TNativeArgs& a) { a.Result.F = RoundToDigit(a.A[0].F, a.A[1].I, false); }, {}},
        {"simpleroundto", {F, I}, 1, F, [](TNativeArgs& a) { a.Result.F = RoundToDigit(a.A[0].F, a.A[1].I, true); }, {}},
        {"isnan", {F}, 1, B, [](TNativeArgs& a) { a.Result.I = std::isnan(a.A[0].F); }, {}},
        {"isinfinite", {F}, 1, B, [](TNativeArgs& a) { a.Result.I = std::isinf(a.A[0].F); }, {}},
        {"iszero", {F}, 1, B, [](TNativeArgs& a) { a.Result.I = std::fabs(a.A[0].F) <= 1e-12; }, {}},
        {"sign", {F}, 1, I, [](TNativeArgs& a) { a.Result.I = a.A[0].F > 0 ? 1 : a.A[0].F < 0 ? -1 : 0; }, {}},
        // Val(S, V, Code): Code is 0, or the position of the first character that does not fit
        {"val#i", {S, I, I}, 3, nullptr, [](TNativeArgs& a) {
             const QString& s = a.A[0].S;
             int i = 0;
             while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
             // A sign of either kind is stepped over, and neg is true for '-' alone: i++ runs once
             // the sign is known to be there, and the character it passes is compared with '-'.
             bool neg = i < s.size() && (s[i] == '-' || s[i] == '+') && s[i++] == '-';
             // A '$' switches to base 16; the comma expression steps over it in the same move.
             int base = i < s.size() && s[i] == '$' ? (++i, 16) : 10;
             int first = i;
             quint64 v = 0;
             // Negative numbers reach one further than positive ones, 2^63 against 2^63 - 1, so
             // the lowest Int64 can be read.
             const quint64 limit = neg ? quint64(1) << 63 : quint64(std::numeric_limits<qint64>::max());
             for (; i < s.size(); ++i) {
                 // isDigit also accepts digits of other scripts, hence the test for codes below
                 // 128. -1 marks a character that is no digit.
                 int d = s[i].isDigit() && s[i].unicode() < 128 ? s[i].digitValue()
                       : base == 16 && s[i].toLower() >= 'a' && s[i].toLower() <= 'f' ? s[i].toLower().unicode() - 'a' + 10 : -1;
                 if (d < 0 || d >= base) break;
                 // The limit is tested before multiplying, because v * base + d could wrap around
                 // and look small.
                 if (v > (limit - quint64(d)) / quint64(base)) break;  // too large: this digit does not fit
                 v = v * quint64(base) + quint64(d);
             }
             // Either a character was left over or there were no digits. For "12x" i is 2, so Code
             // is 3 and the value is 0; for an empty text Code is 1.
             if (i < s.size() || i == first) { a.A[2].Ref->I = i + 1; a.A[1].Ref->I = 0; return; }
             // The negation is done unsigned, which also works for a magnitude of 2^63.
             a.A[1].Ref->I = neg ? qint64(0 - v) : qint64(v);
             a.A[2].Ref->I = 0; }, {false, true, true}},
        {"val#f", {S, F, I}, 3, nullptr, [](TNativeArgs& a) {
             QString s = a.A[0].S;
             int lead = 0;
             while (lead < s.size() && (s[lead] == ' ' || s[lead] == '\t')) ++lead;
             // the number written with '.': sign, digits, fraction, exponent
             int i = lead;
             // Moves i over a run of ASCII digits and tells whether there was one.
             auto digits = [&]() { int from = i; while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128) ++i; return i > from; };
             if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
             bool any = digits();
             // digits() stands first in the condition on purpose: behind any, a true value would
             // skip the call and leave the decimals unread.
             if (i < s.size() && s[i] == '.') { ++i; any = digits() || any; }
             // good marks the end of the longest valid number so far. With no digits on either
             // side of the point it stays at lead.
             int good = any ? i : lead;
             if (any && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
                 ++i;
                 if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
                 // An exponent counts only if digits follow. For "1e" good stays at 1, so Code
                 // becomes 2.
                 if (digits()) good = i;
             }
             bool ok = false;
             double v = good > lead ? s.mid(lead, good - lead).toDouble(&ok) : 0;
             if (!ok) good = lead;
             // The whole text must have been used, so a trailing blank is an error: "1.5 " gives
             // Code 4 and the value 0.
             if (good == s.size() && good > lead) { a.A[1].Ref->F = v; a.A[2].Ref->I = 0; return; }
             a.A[1].Ref->F = 0;
             a.A[2].Ref->I = std::max(good, lead) + 1; }, {false, true, true}},
        {"str", {I, S}, 2, nullptr, [](TNativeArgs& a) { a.A[1].Ref->S = QString::number(a.A[0].I); }, {false, true}},
        {"intpower", {F, I}, 2, F, [](TNativeArgs& a) { a.Result.F = std::pow(a.A[0].F, double(a.A[1].I)); }, {}},
        {"logn", {F, F}, 2, F, [](TNativeArgs& a) {
             // The first argument is the base and the second the number; LogN(2, 8) gives 3.
             if (a.A[0].F <= 0 || a.A[1].F <= 0) Fail(a, QStringLiteral("Invalid argument for LogN"), "EInvalidArgument");
             a.Result.F = std::log(a.A[1].F) / std::log(a.A[0].F); }, {}},
        {"hypot", {F, F}, 2, F, [](TNativeArgs& a) { a.Result.F = std::hypot(a.A[0].F, a.A[1].F); }, {}},
        {"arctan2", {F, F}, 2, F, [](TNativeArgs& a) { a.Result.F = std::atan2(a.A[0].F, a.A[1].F); }, {}},
        {"inrange#i", {I, I, I}, 3, B, [](TNativeArgs& a) { a.Result.I = a.A[0].I >= a.A[1].I && a.A[0].I <= a.A[2].I; }, {}},
        {"inrange#f", {F, F, F}, 3, B, [](TNativeArgs& a) { a.Result.I = a.A[0].F >= a.A[1].F && a.A[0].F <= a.A[2].F; }, {}},
        {"ensurerange#i", {I, I, I}, 3, I, [](TNativeArgs& a) { a.Result.I = a.A[0].I < a.A[1].I ? a.A[1].I : a.A[0].I > a.A[2].I ? a.A[2].I : a.A[0].I; }, {}},
        {"ensurerange#f", {F, F, F}, 3, F, [](TNativeArgs& a) { a.Result.F = a.A[0].F < a.A[1].F ? a.A[1].F : a.A[0].F > a.A[2].F ? a.A[2].F : a.A[0].F; }, {}},
        {"formatcurr", {S, F}, 2, S, [](TNativeArgs& a) { a.Result.S = FormatFloatMask(a.A[0].S, std::round(a.A[1].F * 10000.0) / 10000.0); }, {}},
        {"divmod", {I, I, I, I}, 4, nullptr, [](TNativeArgs& a) {
             if (a.A[1].I == 0) Fail(a, QStringLiteral("Division by zero"), "EDivByZero");
             // Dividing the lowest Int64 by -1 overflows, which is undefined in C++, so this
             // divisor is handled by an unsigned negation with remainder 0.
             if (a.A[1].I == -1) { a.A[2].Ref->I = qint64(0 - quint64(a.A[0].I)); a.A[3].Ref->I = 0; return; }
             // The quotient is cut toward zero and the remainder takes the sign of the dividend:
             // -7 by 2 gives -3 and -1.
             a.A[2].Ref->I = a.A[0].I / a.A[1].I; a.A[3].Ref->I = a.A[0].I % a.A[1].I; }, {false, false, true, true}},
        {"reversestring", {S}, 1, S, [](TNativeArgs& a) {
             QString s = a.A[0].S;
             // The reversal works on UTF-16 units, the items of a QString.
             std::reverse(s.begin(), s.end());
             a.Result.S = s; }, {}},
        {"dupestring", {S, I}, 2, S, [](TNativeArgs& a) {
             // The product is computed in 64 bits and checked before repeated allocates the text.
             if (a.A[1].I > 0 && qint64(a.A[0].S.size()) * a.A[1].I > MaxStringLength) Fail(a, QStringLiteral("String is too long"));
             a.Result.S = a.A[1].I <= 0 ? QString() : a.A[0].S.repeated(int(a.A[1].I)); }, {}},
        // StrUtils: Starts/Ends take the part first, Contains the whole text first
        {"startstext", {S, S}, 2, B, [](TNativeArgs& a) { a.Result.I = a.A[1].S.startsWith(a.A[0].S, Qt::CaseInsensitive); }, {}},
        {"endstext", {S, S}, 2, B, [](TNativeArgs& a) { a.Result.I = a.A[1].S.endsWith(a.A[0].S, Qt::CaseInsensitive); }, {}},
        {"startsstr", {S, S}, 2, B, [](TNativeArgs& a) { a.Result.I = a.A[1].S.startsWith(a.A[0].S); }, {}},
        {"endsstr", {S, S}, 2, B, [](TNativeArgs& a) { a.Result.I = a.A[1].S.endsWith(a.A[0].S); }, {}},
        {"containstext", {S, S}, 2, B, [](TNativeArgs& a) { a.Result.I = a.A[0].S.contains(a.A[1].S, Qt::CaseInsensitive); }, {}},
        {"containsstr", {S, S}, 2, B, [](TNativeArgs& a) { a.Result.I = a.A[0].S.contains(a.A[1].S); }, {}},
        {"replacestr", {S, S, S}, 3, S, [](TNativeArgs& a) { a.Result.S = ReplaceAll(a, Qt::CaseSensitive); }, {}},
        {"replacetext", {S, S, S}, 3, S, [](TNativeArgs& a) { a.Result.S = ReplaceAll(a, Qt::CaseInsensitive); }, {}},
        {"dayoftheweek", {D}, 1, I, [](TNativeArgs& a) { a.Result.I = DecodeDate(CheckedDate(a, a.A[0].F)).dayOfWeek(); }, {}},
        {"dayoftheyear", {D}, 1, I, [](TNativeArgs& a) { a.Result.I = DecodeDate(CheckedDate(a, a.A[0].F)).dayOfYear(); }, {}},
        {"daysinmonth", {D}, 1, I, [](TNativeArgs& a) { a.Result.I = DecodeDate(CheckedDate(a, a.A[0].F)).daysInMonth(); }, {}},
        {"incyear", {D, I}, 1, D, [](TNativeArgs& a) {
             if (a.A[1].I > 10000 || a.A[1].I < -10000) Fail(a, QStringLiteral("Invalid argument to date encode"), "EConvertError");
             // The time of day is put aside and added to the new date afterwards.
             double frac = CheckedDate(a, a.A[0].F) - std::floor(a.A[0].F);
             // QDate moves 29 February to the 28th when the target year has no leap day.
             QDate d = DecodeDate(a.A[0].F).addYears(int(a.A[1].I));
             if (!d.isValid()) Fail(a, QStringLiteral("Invalid argument to date encode"), "EConvertError");
             a.Result.F = EncodeDate(d) + frac; }, {}},
        {"inchour", {D, I}, 1, D, [](TNativeArgs& a) { a.Result.F = CheckedDate(a, a.A[0].F + double(a.A[1].I) / 24.0); }, {}},
        {"incminute", {D, I}, 1, D, [](TNativeArgs& a) { a.Result.F = CheckedDate(a, a.A[0].F + double(a.A[1].I) / 1440.0); }, {}},
        {"incsecond", {D, I}, 1, D, [](TNativeArgs& a) { a.Result.F = CheckedDate(a, a.A[0].F + double(a.A[1].I) / 86400.0); }, {}},
        {"hourof", {D}, 1, I, [](TNativeArgs& a) { a.Result.I = MillisecondOfDay(a) / 3600000; }, {}},
        {"minuteof", {D}, 1, I, [](TNativeArgs& a) { a.Result.I = MillisecondOfDay(a) / 60000 % 60; }, {}},
        {"secondof", {D}, 1, I, [](TNativeArgs& a) { a.Result.I = MillisecondOfDay(a) / 1000 % 60; }, {}},
        {"millisecondof", {D}, 1, I, [](TNativeArgs& a) { a.Result.I = MillisecondOfDay(a) % 1000; }, {}},
        {"dateof", {D}, 1, D, [](TNativeArgs& a) { a.Result.F = std::trunc(CheckedDate(a, a.A[0].F)); }, {}},
        {"timeof", {D}, 1, D, [](TNativeArgs& a) { a.Result.F = std::fabs(CheckedDate(a, a.A[0].F) - std::trunc(a.A[0].F)); }, {}},
    };
    (void)defsPtr;
    // Random is built here because its result depends on its arguments: a Float without any, an
    // Integer with one. Its table entry has no function and is not reached.
    if (l == "random") {
        argc(0, 1);
        if (args.empty()) {
            auto* n = New<TNativeCall>(pos, TFloat);
            // The shift leaves the 53 upper bits, as many as a double holds exactly. Divided by
            // 2^53 they give a value from 0 up to, but not including, 1.
            n->Fn = [](TNativeArgs& a) { a.Result.F = double(Rng()() >> 11) * (1.0 / 9007199254740992.0); };
            return n;
        }
        auto* n = New<TNativeCall>(pos, TInteger);
        n->Fn = [](TNativeArgs& a) { a.Result.I = a.A[0].I <= 0 ? 0 : qint64(Rng()() % quint64(a.A[0].I)); };
        n->Args.push_back({Convert(args[0], TInteger, pos), TArgKind::Int, TInteger});
        return n;
    }
    // IfThen of strings, integers or floats, as its second argument is
    QString key = l;
    // One Float among the three arguments selects the float variant, and the integers beside it
    // are converted. Otherwise the comparison stays exact in 64 bits.
    if ((l == "inrange" || l == "ensurerange") && args.size() == 3) {
        bool isFloat = false;
        for (TExpr* a : args)
            isFloat = isFloat || a->Type->Kind == TKind::Float;
        key = l + (isFloat ? "#f" : "#i");
    }
    // The type of the receiving variable decides how the text is read.
    if (l == "val" && args.size() == 3)
        key = args[1]->Type->Kind == TKind::Float ? "val#f" : "val#i";
    if (l == "ifthen" && args.size() >= 2) {
        // The second argument sets the variant, but a Float as third one takes precedence, so
        // IfThen(B, 1, 2.5) does not lose the fraction.
        TKind k = args[1]->Type->Kind;
        if (args.size() > 2 && args[2]->Type->Kind == TKind::Float)
            k = TKind::Float;
        key = k == TKind::String || k == TKind::Char ? "ifthen#s" : k == TKind::Float ? "ifthen#f" : "ifthen#i";
    }
    for (const TNativeDef& d : defs) {
        if (key != QLatin1String(d.Name))
            continue;
        // This test also guarantees that Params[i] below exists for each argument.
        argc(size_t(d.MinArgs), d.Params.size());
        auto* n = New<TNativeCall>(pos, d.Result ? d.Result : TVoid);
        n->Fn = d.Fn;
        for (size_t i = 0; i < args.size(); ++i) {
            TType* pt = d.Params[i];
            // ByRef is often empty, so its size is checked before it is read.
            bool ref = i < d.ByRef.size() && d.ByRef[i];
            if (ref) {
                RequireLValue(args[i], args[i]->Pos);
                // A by-reference argument cannot be converted, because the routine writes straight
                // into the cell. Its kind must match, or the wrong member of the cell would be
                // set.
                bool ok =
                    args[i]->Type->Kind == pt->Kind || (pt->Kind == TKind::Integer && args[i]->Type->Kind == TKind::Integer);
                if (!ok)
                    Error(QStringLiteral("Argument %1 of \"%2\": a variable of type \"%3\" expected")
                              .arg(i + 1)
                              .arg(BuiltinDisplayName(l), TypeName(pt)),
                          args[i]->Pos);
                // The slot receives the address of the variable, which the functions above use as
                // Ref.
                n->Args.push_back({args[i], TArgKind::Ref, pt});
                continue;
            }
            TExpr* e =
                Convert(args[i], pt, args[i]->Pos, QStringLiteral("Argument %1 of \"%2\"").arg(i + 1).arg(BuiltinDisplayName(l)));
            // The kind tells the call node which form the parameter has: float, string, ordinal,
            // or a whole cell for the rest, such as Variants and open arrays.
            TArgKind k = pt->Kind == TKind::Float    ? TArgKind::Float
                         : pt->Kind == TKind::String ? TArgKind::Str
                         : pt->IsOrdinal()           ? TArgKind::Int
                                                     : TArgKind::Value;
            n->Args.push_back({e, k, pt});
        }
        // missing optional arguments keep their zero value, except these defaults
        if ((l == "incmonth" || l == "incday" || l == "incyear" || l == "inchour" || l == "incminute" || l == "incsecond")
            && args.size() == 1)
            n->Args.push_back({ConstInt(1, pos), TArgKind::Int, TInteger});
        // Two decimals are the default of SimpleRoundTo.
        if (l == "simpleroundto" && args.size() == 1)
            n->Args.push_back({ConstInt(-2, pos), TArgKind::Int, TInteger});
        if (l == "posex" && args.size() == 2)
            n->Args.push_back({ConstInt(1, pos), TArgKind::Int, TInteger});
        // A missing count stands for the rest of the string; DoCopy reduces it to what is there.
        if (l == "copy" && args.size() == 2)
            n->Args.push_back({ConstInt(std::numeric_limits<int>::max(), pos), TArgKind::Int, TInteger});
        // BoolToStr writes "-1" or "0" unless words are asked for.
        if (l == "booltostr" && args.size() == 1)
            n->Args.push_back({ConstBool(false, pos), TArgKind::Int, TBoolean});
        // Without flags all occurrences are replaced, with regard to case.
        if (l == "stringreplace" && args.size() == 3)
            n->Args.push_back({ConstInt(1, pos), TArgKind::Int, TInteger});
        return n;
    }
    // Also reached by names handled above under conditions that this call did not meet, such as
    // Sum with two arguments.
    found = false;
    return nullptr;
}

}  // namespace Pascal
