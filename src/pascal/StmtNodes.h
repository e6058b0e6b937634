#pragma once
// Statement nodes.

#include "pascal/CallNodes.h"

namespace Pascal {

struct TBlock : TStmt {
    std::vector<TStmt*> List;
    TFlow Exec(TContext& c) override
    {
        for (TStmt* s : List) {
            TFlow f = s->Exec(c);
            if (f != TFlow::Normal)
                return f;
        }
        return TFlow::Normal;
    }
};

// with on a record: the hidden variable shares the record's cells, so that the members named
// inside the statement read and write the record itself.
struct TShareRecord : TStmt {
    TExpr* Target = nullptr;
    TExpr* Source = nullptr;
    TValue Hold;
    TFlow Exec(TContext& c) override
    {
        TRef<THeap> shared(HeapOf(Source, c, Hold));
        Hold = TValue();
        Target->Ref(c)->H = std::move(shared);
        return TFlow::Normal;
    }
};

struct TExprStmt : TStmt {
    TExpr* E = nullptr;
    TFlow Exec(TContext& c) override
    {
        E->Run(c);
        return TFlow::Normal;
    }
};

struct TAssignInt : TStmt {
    TExpr* L = nullptr;
    TExpr* R = nullptr;
    TFlow Exec(TContext& c) override
    {
        qint64 v = R->EvalInt(c);
        L->Ref(c)->I = v;
        return TFlow::Normal;
    }
};
struct TAssignLocalInt : TStmt {
    int Index = 0;
    TExpr* R = nullptr;
    TFlow Exec(TContext& c) override
    {
        c.Frame[Index].I = R->EvalInt(c);
        return TFlow::Normal;
    }
};
struct TAssignGlobalInt : TStmt {
    int Index = 0;
    TExpr* R = nullptr;
    TFlow Exec(TContext& c) override
    {
        c.Globals[Index].I = R->EvalInt(c);
        return TFlow::Normal;
    }
};
struct TAssignFloat : TStmt {
    TExpr* L = nullptr;
    TExpr* R = nullptr;
    TFlow Exec(TContext& c) override
    {
        double v = R->EvalFloat(c);
        L->Ref(c)->F = v;
        return TFlow::Normal;
    }
};
struct TAssignLocalFloat : TStmt {
    int Index = 0;
    TExpr* R = nullptr;
    TFlow Exec(TContext& c) override
    {
        c.Frame[Index].F = R->EvalFloat(c);
        return TFlow::Normal;
    }
};
struct TAssignGlobalFloat : TStmt {
    int Index = 0;
    TExpr* R = nullptr;
    TFlow Exec(TContext& c) override
    {
        c.Globals[Index].F = R->EvalFloat(c);
        return TFlow::Normal;
    }
};
struct TAssignStr : TStmt {
    TExpr* L = nullptr;
    TExpr* R = nullptr;
    TFlow Exec(TContext& c) override
    {
        QString v = R->EvalStr(c);
        L->Ref(c)->S = std::move(v);
        return TFlow::Normal;
    }
};
// s := s + a + b...: appends in place while the string is not shared.
struct TStrAppend : TStmt {
    TExpr* L = nullptr;
    std::vector<TExpr*> Parts;
    std::vector<bool> IsChar;
    bool Pure = false;      // no part calls script code: none can change the variable meanwhile
    bool ReadsSelf = true;  // a part reads the variable being appended to
    // The right side is evaluated before the variable changes: a part may read the variable,
    // change it through a call, or raise, and the variable then keeps (or starts from) its old
    // value. One part is appended to what the variable holds once it is evaluated, as compiled
    // Object Pascal does; with more, the left operand is the value from before the first.
    TFlow Exec(TContext& c) override
    {
        if (Parts.size() == 1) {
            if (IsChar[0]) {
                QChar ch(char16_t(Parts[0]->EvalInt(c)));
                QString& s = L->Ref(c)->S;
                if (s.size() + 1 > MaxStringLength)
                    StringTooLong(Pos);
                s.append(ch);
            } else {
                QString p = Parts[0]->EvalStr(c);
                QString& s = L->Ref(c)->S;
                if (s.size() + p.size() > MaxStringLength)
                    StringTooLong(Pos);
                s.append(p);
            }
            return TFlow::Normal;
        }
        if (Pure && !ReadsSelf) {
            // nothing else touches the variable: append part by part, and take the parts back
            // off when one raises
            QString& s = L->Ref(c)->S;
            const qsizetype before = s.size();
            try {
                for (size_t i = 0; i < Parts.size(); ++i) {
                    if (IsChar[i]) {
                        s.append(QChar(char16_t(Parts[i]->EvalInt(c))));
                    } else {
                        QString p = Parts[i]->EvalStr(c);
                        if (s.size() + p.size() > MaxStringLength)
                            StringTooLong(Pos);
                        s.append(p);
                    }
                }
            } catch (...) {
                s.truncate(before);
                throw;
            }
            return TFlow::Normal;
        }
        QString old;
        if (!Pure)
            old = L->Ref(c)->S;  // shares the text, no copy
        QString tail;
        for (size_t i = 0; i < Parts.size(); ++i) {
            if (IsChar[i])
                tail.append(QChar(char16_t(Parts[i]->EvalInt(c))));
            else
                tail.append(Parts[i]->EvalStr(c));
            if (tail.size() > MaxStringLength)
                StringTooLong(Pos);
        }
        QString& s = L->Ref(c)->S;
        if (s.size() + tail.size() > MaxStringLength || old.size() + tail.size() > MaxStringLength)
            StringTooLong(Pos);
        if (!Pure && (s.constData() != old.constData() || s.size() != old.size())) {
            s = old + tail;  // a call changed the variable: the left operand was its old value
            return TFlow::Normal;
        }
        old = QString();  // the variable owns its text alone again and grows in place
        s.append(tail);
        return TFlow::Normal;
    }
};
// s[i] := ch
struct TAssignStrChar : TStmt {
    TExpr* String = nullptr;
    TExpr* Index = nullptr;
    TExpr* R = nullptr;
    TFlow Exec(TContext& c) override;
};
// Variants, objects, class references, dynamic arrays: the whole cell.
struct TAssignValue : TStmt {
    TExpr* L = nullptr;
    TExpr* R = nullptr;
    TFlow Exec(TContext& c) override
    {
        TValue v;
        R->EvalValue(c, v);
        TValue* t = L->Ref(c);
        t->I = v.I;
        t->S = std::move(v.S);
        t->H = std::move(v.H);
        t->Tag = v.Tag;
        return TFlow::Normal;
    }
};
// Records and static arrays: a deep copy.
struct TAssignClone : TStmt {
    TExpr* L = nullptr;
    TExpr* R = nullptr;
    TType* Type = nullptr;
    TFlow Exec(TContext& c) override
    {
        TValue v;
        R->EvalValue(c, v);
        CopyValue(*L->Ref(c), v, Type);
        return TFlow::Normal;
    }
};

// Self := ... inside a record's method: the record Self shares with the caller takes the value.
struct TAssignInPlace : TStmt {
    TExpr* L = nullptr;
    TExpr* R = nullptr;
    TType* Type = nullptr;
    TFlow Exec(TContext& c) override
    {
        TValue v, copy;
        R->EvalValue(c, v);
        CopyValue(copy, v, Type);
        TValue* target = L->Ref(c);
        if (target->H && copy.H)
            static_cast<TCompound*>(target->H.Get())->Items = std::move(static_cast<TCompound*>(copy.H.Get())->Items);
        else
            target->H = copy.H;
        return TFlow::Normal;
    }
};

struct TIf : TStmt {
    TExpr* Cond = nullptr;
    TStmt* Then = nullptr;
    TStmt* Else = nullptr;
    TFlow Exec(TContext& c) override
    {
        if (Cond->EvalInt(c))
            return Then ? Then->Exec(c) : TFlow::Normal;
        return Else ? Else->Exec(c) : TFlow::Normal;
    }
};

struct TWhile : TStmt {
    TExpr* Cond = nullptr;
    TStmt* Body = nullptr;
    TFlow Exec(TContext& c) override
    {
        while (Cond->EvalInt(c)) {
            c.CheckStop(Pos);
            TFlow f = Body ? Body->Exec(c) : TFlow::Normal;
            if (f == TFlow::Break)
                break;
            if (f == TFlow::Exit)
                return f;
        }
        return TFlow::Normal;
    }
};

struct TRepeat : TStmt {
    TStmt* Body = nullptr;
    TExpr* Cond = nullptr;
    TFlow Exec(TContext& c) override
    {
        do {
            c.CheckStop(Pos);
            TFlow f = Body->Exec(c);
            if (f == TFlow::Break)
                break;
            if (f == TFlow::Exit)
                return f;
        } while (!Cond->EvalInt(c));
        return TFlow::Normal;
    }
};

struct TForInt : TStmt {
    TExpr* Var = nullptr;
    TExpr* From = nullptr;
    TExpr* To = nullptr;
    bool Down = false;
    TStmt* Body = nullptr;
    TFlow Exec(TContext& c) override
    {
        qint64 a = From->EvalInt(c), b = To->EvalInt(c);
        TValue* v = Var->Ref(c);
        if (Down ? a < b : a > b)
            return TFlow::Normal;
        for (qint64 i = a;; Down ? --i : ++i) {
            v->I = i;
            c.CheckStop(Pos);
            TFlow f = Body ? Body->Exec(c) : TFlow::Normal;
            if (f == TFlow::Break)
                break;
            if (f == TFlow::Exit)
                return f;
            if (i == b)
                break;
        }
        return TFlow::Normal;
    }
};

struct TCaseItem {
    std::vector<std::pair<TValue, TValue>> Ranges;
    TStmt* Body = nullptr;
};
struct TCase : TStmt {
    TExpr* Selector = nullptr;
    bool IsString = false;
    std::vector<TCaseItem> Items;
    TStmt* Else = nullptr;
    TFlow Exec(TContext& c) override;
};

struct TOnClause {
    TClassInfo* Class = nullptr;
    TExpr* Var = nullptr;  // the place E of "on E: T do"
    TStmt* Body = nullptr;
};
struct TTryExcept : TStmt {
    TStmt* Body = nullptr;
    std::vector<TOnClause> Handlers;
    TStmt* Else = nullptr;  // the plain handler, or the else of the on-clauses
    TFlow Exec(TContext& c) override;
};
struct TTryFinally : TStmt {
    TStmt* Body = nullptr;
    TStmt* Finally = nullptr;
    TFlow Exec(TContext& c) override;
};
struct TRaise : TStmt {
    TExpr* Object = nullptr;  // nullptr: re-raise the exception being handled
    TFlow Exec(TContext& c) override;
};
struct TFlowStmt : TStmt {
    TFlow Flow = TFlow::Break;
    TStmt* Before = nullptr;  // Exit(value): the assignment of the result
    TFlow Exec(TContext& c) override
    {
        if (Before)
            Before->Exec(c);
        return Flow;
    }
};

// An exception object for a failure the engine or the host raised natively.
TRef<THeap> MakeExceptionObject(TContext& c, const QString& className, const QString& message);
QString ExceptionMessage(THeap* object);
QString ExceptionClassName(THeap* object);

}  // namespace Pascal
