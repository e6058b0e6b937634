// Statements of the compiler.

#include "pascal/Compiler.h"

namespace Pascal {

// Turns the tokens of Pascal statements into a tree of TStmt nodes by recursive descent.
// ParseStatement picks a parser by the current token, and the parsers for compound and structured
// statements call back into it or into ParseStatementList for their bodies. What starts with no
// statement keyword goes to ParseAssignOrCall, and assignments are built in MakeAssign, which
// chooses a node by the target's kind and type. The parsers share counters for loop, handler and
// nesting depth, a scope stack, and the list FLoopVars, which RequireLValue reads to protect loop
// variables. These must be raised before a body is parsed and lowered after it.
TStmt* TCompiler::ParseCompound()
{
    TPos open = Expect(TTok::Begin).Pos;
    TStmt* b = ParseStatementList(TTok::End);
    ExpectClose(TTok::End, TTok::Begin, open);
    return b;
}

// Statements separated by ';' up to one of the closing tokens (not consumed).
TStmt* TCompiler::ParseStatementList(TTok end1, TTok end2, TTok end3)
{
    auto* b = New<TBlock>(Cur().Pos);
    // Each list has its own scope, so a variable declared inline lives only until the closing
    // token.
    PushScope();
    for (;;) {
        // Stray and doubled semicolons are skipped here, so "a;; b" gives two statements and an
        // empty list gives an empty block.
        while (Accept(TTok::Semicolon)) {
        }
        // End of input also stops the list. The caller's ExpectClose then meets the wrong token
        // and can name the construct that was left open.
        if (Is(end1) || Is(end2) || Is(end3) || Is(TTok::Eof))
            break;
        b->List.push_back(ParseStatement());
        if (Is(end1) || Is(end2) || Is(end3))
            break;
        // After a statement only a separator may follow, since the closing tokens were tested just
        // above. The semicolon itself is consumed at the top of the next round.
        if (!Is(TTok::Semicolon)) {
            if (Is(TTok::Eof))
                break;
            Unexpected("';'");
        }
    }
    PopScope();
    if (b->List.size() == 1)
        return b->List[0];  // one statement needs no block around it
    return b;
}

// Parses one statement and leaves a following semicolon to the caller. It is the point where
// nested statements recurse, so the nesting limit is checked here.
TStmt* TCompiler::ParseStatement()
{
    // The destructor lowers the count on each way out, the many returns below as well as an
    // exception, so FNesting stays balanced.
    struct TNest {
        int& N;
        ~TNest() { --N; }
    } nest{++FNesting};
    if (FNesting > MaxNesting)
        Error("Expression or statement nested too deeply", Cur().Pos);
    switch (Cur().Kind) {
    case TTok::Begin: return ParseCompound();
    case TTok::If: return ParseIf();
    case TTok::While: return ParseWhile();
    case TTok::Repeat: return ParseRepeat();
    case TTok::For: return ParseFor();
    case TTok::Case: return ParseCase();
    case TTok::Try: return ParseTry();
    case TTok::Raise: return ParseRaise();
    case TTok::Var: return ParseInlineVar();
    case TTok::Semicolon: return New<TBlock>(Cur().Pos);
    // Constants need no action at their place in the statement list, so an empty block stands in
    // for the section.
    case TTok::Const: ParseConstSection(); return New<TBlock>(Cur().Pos);
    case TTok::With: return ParseWith();
    case TTok::Ident: {
        QString l = LowerOf(Cur().Text);
        // Break, Continue and Exit are not keywords: they get their meaning only when the lookup
        // finds nothing, so a script's own symbol of that name wins.
        TSymbol* s = Lookup(l);
        if (!s) {
            TPos pos = Cur().Pos;
            if (l == "break" || l == "continue") {
                Next();
                if (FLoopDepth == 0)
                    Error(QStringLiteral("\"%1\" outside of a loop").arg(l == "break" ? "Break" : "Continue"), pos);
                auto* f = New<TFlowStmt>(pos);
                f->Flow = l == "break" ? TFlow::Break : TFlow::Continue;
                return f;
            }
            if (l == "exit") {
                Next();
                return ParseExit(pos);
            }
        }
        return ParseAssignOrCall();
    }
    default: return ParseAssignOrCall();
    }
}

// with Obj1, Obj2 do Statement: each object is evaluated once into a hidden variable whose
// members the statement names directly.
TStmt* TCompiler::ParseWith()
{
    // Objects are handled from left to right, each opening a scope before the next is parsed, so
    // in "with A, B do" the expression B may already name members of A.
    TPos pos = Next().Pos;
    auto* b = New<TBlock>(pos);
    int scopes = 0;
    do {
        TPos ep = Cur().Pos;
        TExpr* e = ParseExpr();
        if (e->Type->Kind == TKind::Record) {
            // The "#" cannot occur in a Pascal identifier, so no script name can clash with the
            // hidden variable, and the counter keeps nested uses apart.
            TSymbol* hidden = DeclareVar(QStringLiteral("with#%1").arg(++FWithCount), TVariantT, ep);
            // A record is bound through TShareRecord because MakeAssign would build a TAssignClone
            // for a record target, and the statement would then work on a copy.
            auto* share = New<TShareRecord>(ep);
            share->Target = VarNode(hidden, ep);
            share->Source = e;
            b->List.push_back(share);
            PushScope();
            FScope->WithVar = hidden;
            FScope->Record = e->Type;
            ++scopes;
            // In a do-while loop this jumps to the condition, so the comma is still tested and
            // consumed before the next object.
            continue;
        }
        if (e->Type->Kind != TKind::Class)
            Error("'with' needs an object or a record", ep);
        TSymbol* hidden = DeclareVar(QStringLiteral("with#%1").arg(++FWithCount), e->Type, ep);
        b->List.push_back(MakeAssign(VarNode(hidden, ep), e, ep));
        PushScope(e->Type->Class);
        FScope->WithVar = hidden;
        ++scopes;
    } while (Accept(TTok::Comma));
    Expect(TTok::Do);
    if (!Is(TTok::Semicolon) && !Is(TTok::End) && !Is(TTok::Else))
        b->List.push_back(ParseStatement());
    // One scope was pushed per object, so the same number must go. The hidden variables were
    // declared along the way, not in a scope of their own.
    while (scopes-- > 0)
        PopScope();
    return b;
}

// No scope is pushed here: the name has to stay visible to the statements that follow in the
// enclosing list. The block goes to ParseVarDecl to take what the declaration needs at run time.
TStmt* TCompiler::ParseInlineVar()
{
    auto* b = New<TBlock>(Cur().Pos);
    Next();
    ParseVarDecl(b);
    return b;
}

// The caller has already consumed the word itself and passes its position. "Exit(5)" becomes an
// exit whose Before holds an assignment of 5 to Result, while "Exit" and "Exit()" leave Before
// unset.
TStmt* TCompiler::ParseExit(TPos pos)
{
    auto* f = New<TFlowStmt>(pos);
    f->Flow = TFlow::Exit;
    if (Accept(TTok::LParen)) {
        if (!Is(TTok::RParen)) {
            TPos vp = Cur().Pos;
            TExpr* v = ParseExpr();
            // The main program has no function behind FRoutine and a procedure has no result type,
            // so in both there is nothing to receive the value.
            if (!FRoutine->F || !FRoutine->F->ResultType)
                Error("Exit with a value outside of a function", vp);
            TSymbol* res = Lookup(QStringLiteral("Result"));
            f->Before = MakeAssign(VarNode(res, vp), v, vp);
        }
        Expect(TTok::RParen);
    }
    return f;
}

TStmt* TCompiler::ParseIf()
{
    TPos pos = Next().Pos;
    auto* n = New<TIf>(pos);
    TPos cp = Cur().Pos;
    n->Cond = Convert(ParseExpr(), TBoolean, cp, "condition");
    Expect(TTok::Then);
    // An empty branch leaves Then unset, as in "if a then else b", so code that walks the tree
    // must accept a missing branch. An else is taken by the innermost open if, because the nested
    // call sees it first.
    if (!Is(TTok::Else) && !Is(TTok::Semicolon) && !Is(TTok::End))
        n->Then = ParseStatement();
    if (Accept(TTok::Else)) {
        if (!Is(TTok::Semicolon) && !Is(TTok::End))
            n->Else = ParseStatement();
    }
    return n;
}

TStmt* TCompiler::ParseWhile()
{
    TPos pos = Next().Pos;
    auto* n = New<TWhile>(pos);
    TPos cp = Cur().Pos;
    n->Cond = Convert(ParseExpr(), TBoolean, cp, "condition");
    Expect(TTok::Do);
    // Raised only around the body, so that Break and Continue are accepted there. An empty body
    // leaves Body unset.
    ++FLoopDepth;
    if (!Is(TTok::Semicolon) && !Is(TTok::End))
        n->Body = ParseStatement();
    --FLoopDepth;
    return n;
}

TStmt* TCompiler::ParseRepeat()
{
    TPos pos = Next().Pos;
    auto* n = New<TRepeat>(pos);
    ++FLoopDepth;
    // The list's scope is closed before the condition is parsed, so a variable declared inside the
    // loop body cannot be named after until.
    n->Body = ParseStatementList(TTok::Until);
    --FLoopDepth;
    ExpectClose(TTok::Until, TTok::Repeat, pos);
    TPos cp = Cur().Pos;
    n->Cond = Convert(ParseExpr(), TBoolean, cp, "condition");
    return n;
}

// Handles counting loops itself and passes over to ParseForIn once "in" follows the variable.
// Until then both forms look alike, so the variable is parsed first.
TStmt* TCompiler::ParseFor()
{
    TPos pos = Next().Pos;
    auto* n = New<TForInt>(pos);
    if (Is(TTok::Var)) {
        Next();
        // Copied because ExpectIdent moves past the name, and its text and position are needed for
        // the declaration.
        TToken name = Cur();
        ExpectIdent();
        TType* t = nullptr;
        if (Accept(TTok::Colon))
            t = ParseType();
        // The variable is not declared yet: without a written type it takes the element type,
        // which is known only after the collection has been parsed.
        if (Is(TTok::In))
            return ParseForIn(pos, nullptr, name, t);
        TSymbol* s = DeclareVar(name.Text, t ? t : TInteger, name.Pos);
        n->Var = VarNode(s, name.Pos);
    } else {
        TPos vp = Cur().Pos;
        n->Var = ParseDesignator();
        if (Is(TTok::In))
            return ParseForIn(pos, n->Var, {}, nullptr);
        // FLoopVars identifies a variable by its index among locals or globals, so a field, an
        // array item or another place could not be protected.
        if (!As<TLocalVar>(n->Var) && !As<TGlobalVar>(n->Var))
            Error("For loop control variable must be a simple local variable", vp);
    }
    if (!n->Var->Type->IsOrdinal())
        Error("Ordinal loop variable expected", n->Var->Pos);
    Expect(TTok::Assign);
    TPos fp = Cur().Pos;
    n->From = Convert(ParseExpr(), n->Var->Type, fp);
    if (Accept(TTok::Downto))
        n->Down = true;
    else
        Expect(TTok::To);
    TPos tp = Cur().Pos;
    n->To = Convert(ParseExpr(), n->Var->Type, tp);
    Expect(TTok::Do);
    ++FLoopDepth;
    // A local is recorded with its routine, a global with a null routine. The entry is added after
    // both bounds are parsed and guards the body alone.
    if (auto* lv = As<TLocalVar>(n->Var))
        FLoopVars.push_back({FRoutine, lv->Index});
    else
        FLoopVars.push_back({nullptr, static_cast<TGlobalVar*>(n->Var)->Index});
    // Removes the entry when the function is left, also by an exception. Entries nest like the
    // loops, so the last one belongs to this loop.
    struct TPopLoopVar {
        std::vector<std::pair<TRoutine*, int>>& V;
        ~TPopLoopVar() { V.pop_back(); }
    } pop{FLoopVars};
    if (!Is(TTok::Semicolon) && !Is(TTok::End))
        n->Body = ParseStatement();
    --FLoopDepth;
    return n;
}

// for x in C do S: a counting loop over hidden copies of C and of the position, x taking each
// item in turn (each member, for a set; each line, for a string list).
TStmt* TCompiler::ParseForIn(TPos pos, TExpr* var, const TToken& newName, TType* newType)
{
    Next();  // in
    TPos cp = Cur().Pos;
    TExpr* coll = ParseExpr();
    // A bare list such as [1, 2, 3] is first given an array type, so that the switch below finds a
    // kind it can iterate over.
    if (auto* ac = As<TArrayConstructor>(coll))
        coll = Convert(coll, ArrayConstructorType(ac, cp), cp);
    TType* ct = coll->Type;
    TPropertyInfo* countProp = nullptr;
    TPropertyInfo* itemsProp = nullptr;
    TType* elem = nullptr;
    switch (ct->Kind) {
    case TKind::StaticArray:
    case TKind::DynArray: elem = ct->Elem; break;
    case TKind::String: elem = TChar; break;
    case TKind::Set: elem = ct->Elem; break;
    case TKind::Class:
        countProp = ct->Class->FindProperty("count");
        itemsProp = ct->Class->FindProperty("strings");
        // A class qualifies by shape: it needs a property "count" and a property "strings" with
        // exactly one index, whose type becomes the item type.
        if (countProp && itemsProp && itemsProp->Indexes.size() == 1)
            elem = itemsProp->Type;
        break;
    default: break;
    }
    if (!elem)
        Error(QStringLiteral("Cannot iterate over \"%1\"").arg(TypeName(ct)), cp);
    auto* block = New<TBlock>(pos);
    int id = ++FForInCount;
    TSymbol* hc = DeclareVar(QStringLiteral("forin#%1").arg(id), ct, cp);
    // The collection is evaluated once, here, and the loop then reads the hidden variable, so
    // assigning to the original variable in the body does not change which collection is walked.
    block->List.push_back(MakeAssign(VarNode(hc, cp), coll, cp));
    TSymbol* hi = DeclareVar(QStringLiteral("forin#%1#i").arg(id), TInteger, cp);
    // Declared after the collection was parsed, so the collection expression cannot refer to the
    // new variable.
    if (!var)
        var = VarNode(DeclareVar(newName.Text, newType ? newType : elem, newName.Pos), newName.Pos);
    if (!Assignable(elem, var->Type))
        Error(QStringLiteral("Incompatible types: \"%1\" and \"%2\"").arg(TypeName(var->Type), TypeName(elem)), var->Pos);
    // Rejects constants and the control variable of an enclosing counting loop. This loop's own
    // variable is not added to FLoopVars: the hidden position does the counting, so the body may
    // assign to it.
    RequireLValue(var, var->Pos);
    auto* loop = New<TForInt>(pos);
    loop->Var = VarNode(hi, cp);
    TExpr* item = nullptr;
    TExpr* test = nullptr;
    switch (ct->Kind) {
    case TKind::StaticArray:
    case TKind::DynArray: {
        auto* n = New<TArrayItem>(cp, elem);
        n->Array = VarNode(hc, cp);
        n->Index = VarNode(hi, cp);
        // The position runs over the declared indexes, 5 to 7 for array[5..7], so the item node
        // needs the lower bound to locate an element. Dynamic arrays start at 0.
        n->Low = ct->Kind == TKind::StaticArray ? ct->Low : 0;
        item = n;
        if (ct->Kind == TKind::StaticArray) {
            loop->From = ConstInt(ct->Low, cp);
            loop->To = ConstInt(ct->High, cp);
        } else {
            bool found = false;
            TExpr* len = Builtin("length", {VarNode(hc, cp)}, cp, found);
            loop->From = ConstInt(0, cp);
            // Length 3 gives 0 to 2. An empty array gives 0 to -1, so the body does not run.
            loop->To = MakeBinary(TTok::Minus, len, ConstInt(1, cp), cp);
        }
        break;
    }
    case TKind::String: {
        auto* n = New<TStringChar>(cp, TChar);
        n->String = VarNode(hc, cp);
        n->Index = VarNode(hi, cp);
        item = n;
        bool found = false;
        // String positions start at 1, so the length itself is the last one, and an empty string
        // gives 1 to 0.
        loop->From = ConstInt(1, cp);
        loop->To = Builtin("length", {VarNode(hc, cp)}, cp, found);
        break;
    }
    case TKind::Set: {
        // A set is walked over the whole range of its element type, with a membership test at each
        // step. For a set over 1..5 holding 2 and 4, the loop makes five steps and runs the body
        // twice.
        item = Cast(elem, VarNode(hi, cp), cp);
        test = SetContains(item, VarNode(hc, cp), cp);
        loop->From = ConstInt(ct->Low, cp);
        loop->To = ConstInt(ct->High, cp);
        break;
    }
    default:
        item = PropertyRead(VarNode(hc, cp), itemsProp, {VarNode(hi, cp)}, cp);
        loop->From = ConstInt(0, cp);
        loop->To = MakeBinary(TTok::Minus, PropertyRead(VarNode(hc, cp), countProp, {}, cp), ConstInt(1, cp), cp);
        break;
    }
    Expect(TTok::Do);
    auto* body = New<TBlock>(pos);
    // The item is assigned before the user's statement, inside the same loop body, so each step
    // starts with a fresh value.
    body->List.push_back(MakeAssign(var, item, cp));
    ++FLoopDepth;
    if (!Is(TTok::Semicolon) && !Is(TTok::End))
        body->List.push_back(ParseStatement());
    --FLoopDepth;
    // The test encloses the assignment too, so the variable never receives a value that is not in
    // the set.
    if (test) {
        auto* cond = New<TIf>(pos);
        cond->Cond = test;
        cond->Then = body;
        loop->Body = cond;
    } else {
        loop->Body = body;
    }
    block->List.push_back(loop);
    return block;
}

TStmt* TCompiler::ParseCase()
{
    TPos pos = Next().Pos;
    auto* n = New<TCase>(pos);
    TPos sp = Cur().Pos;
    n->Selector = ParseExpr();
    TType* st = n->Selector->Type;
    // A variant has no fixed ordinal type to check labels against, so it is compared as a string
    // and its labels are converted to strings as well.
    if (st->Kind == TKind::Variant) {
        n->Selector = Convert(n->Selector, TString, sp);
        st = TString;
    }
    n->IsString = st->Kind == TKind::String;
    if (!n->IsString && !st->IsOrdinal())
        Error("Ordinal or string selector expected", sp);
    Expect(TTok::Of);
    TType* labelType = n->IsString ? TString : st;
    while (!Is(TTok::End) && !Is(TTok::Else)) {
        // Reports the case that was left open, instead of trying to read a label at the end of the
        // input.
        if (Is(TTok::Eof))
            ExpectClose(TTok::End, TTok::Case, pos);
        TCaseItem item;
        do {
            TPos lp = Cur().Pos;
            // The flag tells whether parsing met something that is not constant. It is cleared for
            // each label, tested before ConstValue is asked for a value, and then restored for the
            // surrounding expression.
            bool saved = FNonConst;
            FNonConst = false;
            TExpr* lo = Convert(ParseSimple(), labelType, lp, "case label");
            // A single label is stored as a range with equal ends: "3" becomes 3..3, and "1..4, 9"
            // becomes the two ranges 1..4 and 9..9.
            TExpr* hi = lo;
            if (Accept(TTok::DotDot))
                hi = Convert(ParseSimple(), labelType, lp, "case label");
            if (FNonConst)
                Error("Constant expression expected", lp);
            FNonConst = saved;
            item.Ranges.push_back({ConstValue(lo, lp), ConstValue(hi, lp)});
        } while (Accept(TTok::Comma));
        Expect(TTok::Colon);
        if (Is(TTok::Semicolon) || Is(TTok::End) || Is(TTok::Else))
            item.Body = New<TBlock>(Cur().Pos);
        else
            item.Body = ParseStatement();
        n->Items.push_back(std::move(item));
        // Without a semicolon this was the last item, so only else or end may follow. The
        // semicolon before else is optional.
        if (!Accept(TTok::Semicolon))
            break;
    }
    if (Accept(TTok::Else))
        n->Else = ParseStatementList(TTok::End);
    ExpectClose(TTok::End, TTok::Case, pos);
    return n;
}

TStmt* TCompiler::ParseTry()
{
    TPos pos = Next().Pos;
    // The body is parsed before it is known which kind of try this is, so the list stops at either
    // keyword and leaves it for the tests below.
    TStmt* body = ParseStatementList(TTok::Except, TTok::Finally);
    if (Accept(TTok::Finally)) {
        auto* n = New<TTryFinally>(pos);
        n->Body = body;
        n->Finally = ParseStatementList(TTok::End);
        ExpectClose(TTok::End, TTok::Try, pos);
        return n;
    }
    // With neither keyword present, ExpectClose reports the try opened at pos.
    if (!Is(TTok::Except))
        ExpectClose(TTok::Except, TTok::Try, pos);
    Next();
    auto* n = New<TTryExcept>(pos);
    n->Body = body;
    // Lets a bare raise pass in ParseRaise. It covers the handlers and the else part, not the
    // guarded body or a finally part.
    ++FExceptDepth;
    if (Is(TTok::On)) {
        while (Is(TTok::On)) {
            TPos op = Next().Pos;
            TOnClause clause;
            // One scope per handler, so that the name in "on E: EError do" is visible in that
            // handler only and can be used again in the next.
            PushScope();
            TToken first = Cur();
            ExpectIdent("exception class");
            QString className = first.Text;
            QString varName;
            // The first identifier may be a variable or the class. Only a colon shows that it was
            // the variable, and then the class name follows and error positions move to it.
            if (Accept(TTok::Colon)) {
                varName = className;
                TPos cp = Cur().Pos;
                className = ExpectIdent("exception class");
                first.Pos = cp;
            }
            TType* ct = FindType(className, first.Pos);
            if (ct->Kind != TKind::Class)
                Error("Class type expected", first.Pos);
            clause.Class = ct->Class;
            if (!varName.isEmpty()) {
                TSymbol* s = DeclareVar(varName, ct, op);
                clause.Var = VarNode(s, op);
            }
            Expect(TTok::Do);
            if (Is(TTok::Semicolon) || Is(TTok::End) || Is(TTok::Else))
                clause.Body = New<TBlock>(Cur().Pos);
            else
                clause.Body = ParseStatement();
            PopScope();
            n->Handlers.push_back(clause);
            if (!Accept(TTok::Semicolon))
                break;
        }
        if (Accept(TTok::Else))
            n->Else = ParseStatementList(TTok::End);
    } else {
        // Without any "on" clause the whole except part is kept as Else, with no handlers before
        // it.
        n->Else = ParseStatementList(TTok::End);
    }
    --FExceptDepth;
    ExpectClose(TTok::End, TTok::Try, pos);
    return n;
}

TStmt* TCompiler::ParseRaise()
{
    TPos pos = Next().Pos;
    auto* n = New<TRaise>(pos);
    // One of these tokens right after raise means there is no object: the current exception is
    // raised again, which makes sense only inside a handler. Object stays unset in that case.
    if (Is(TTok::Semicolon) || Is(TTok::End) || Is(TTok::Else) || Is(TTok::Eof) || Is(TTok::Until)) {
        if (FExceptDepth == 0)
            Error("Re-raise outside of an exception handler", pos);
        return n;
    }
    TPos ep = Cur().Pos;
    n->Object = ParseExpr();
    if (n->Object->Type->Kind != TKind::Class)
        Error("Exception object expected", ep);
    return n;
}

// Items and fields of a typed constant are places in the program itself: not writable.
bool InsideConstant(TExpr* e)
{
    // Walks from the place outwards to what contains it: for C[2].X it goes from the field to the
    // array item to C. One constant or read-only place on the way makes the whole place
    // unwritable.
    for (;;) {
        if (As<TConstExpr>(e) || e->ReadOnlyPlace)
            return true;
        if (auto* a = As<TArrayItem>(e)) {
            e = a->Array;
            continue;
        }
        if (auto* r = As<TRecordField>(e)) {
            e = r->Record;
            continue;
        }
        if (auto* v = As<TVariantItem>(e)) {
            e = v->Variant;
            continue;
        }
        return false;
    }
}

// Checks that a place may be written: it must be an lvalue, lie outside constants and not be the
// control variable of a running counting loop. MakeAssign and ParseForIn both rely on it.
void TCompiler::RequireLValue(TExpr* e, TPos pos)
{
    if (!e->IsLValue())
        Error("Variable expected", pos);
    if (InsideConstant(e))
        Error("Cannot assign to a constant", pos);
    // the loop decides the values of its control variable
    for (const auto& [routine, index] : FLoopVars) {
        auto* lv = As<TLocalVar>(e);
        auto* gv = As<TGlobalVar>(e);
        // Local indexes are meaningful only within one routine, so the routine must match too:
        // local 3 of another routine is not the loop's local 3.
        if ((lv && routine == FRoutine && lv->Index == index) || (gv && !routine && gv->Index == index))
            Error("Illegal assignment to for-loop variable", pos);
    }
}

// Both forms start with a designator, so that is parsed first and the token after it decides.
// Without an assignment operator the expression must be a call or something else that can stand
// alone.
TStmt* TCompiler::ParseAssignOrCall()
{
    TPos pos = Cur().Pos;
    TExpr* l = ParseDesignator();
    TTok op = Cur().Kind;
    if (op == TTok::Assign || op == TTok::PlusAssign || op == TTok::MinusAssign || op == TTok::StarAssign
        || op == TTok::SlashAssign) {
        TPos ap = Next().Pos;
        TExpr* r = ParseExpr();
        // "x += 2" is built as "x := x + 2", with the same node l as target and as left operand,
        // so the usual conversions apply.
        if (op != TTok::Assign) {
            TTok bin = op == TTok::PlusAssign    ? TTok::Plus
                       : op == TTok::MinusAssign ? TTok::Minus
                       : op == TTok::StarAssign  ? TTok::Star
                                                 : TTok::Slash;
            r = MakeBinary(bin, l, r, ap);
        }
        return MakeAssign(l, r, ap);
    }
    // Standing alone as a statement means the variable is read, which needs a Reader. Assignments
    // have returned above and are checked for a Writer in MakeAssign.
    if (auto* hv = As<THostVarExpr>(l); hv && !hv->Var->Reader)
        Error(QStringLiteral("Cannot read the write-only variable \"%1\"").arg(hv->Var->Name), pos);
    if (l->Type->Kind == TKind::Proc && !dynamic_cast<TCallExprBase*>(l))
        l = ProcCall(l, {}, pos);  // "P;" through a variable
    if (dynamic_cast<TCallExprBase*>(l) || As<THostVarExpr>(l) || (l->Type == TVoid && !As<TTypeRefExpr>(l))) {
        auto* s = New<TExprStmt>(pos);
        s->E = l;
        return s;
    }
    // "x = 5" parses as the designator x followed by "=", a common slip that gets a message of its
    // own.
    if (op == TTok::Eq)
        Error("':=' expected", Cur().Pos);
    Error("Statement expected", pos);
}

// Properties, host variables and string characters are no plain places and are dealt with first.
// For the rest, r is converted to the target's type and the node is chosen by that type.
TStmt* TCompiler::MakeAssign(TExpr* l, TExpr* r, TPos pos)
{
    if (auto* pe = As<TPropertyExpr>(l)) {
        TPropertyInfo* prop = pe->Prop;
        // The ways to write a property are tried in a fixed order: host call, backing field,
        // setter method. One that has none of them is read-only.
        if (prop->HostWrite) {
            auto* call = New<THostCall>(pos, TVoid);
            call->Property = prop;
            call->Write = true;
            call->Object = pe->Object;
            // No object expression means that the property was named inside a method and belongs
            // to Self.
            call->SelfObject = pe->Object == nullptr;
            call->Value = Convert(r, prop->Type, pos);
            for (size_t i = 0; i < pe->Indexes.size(); ++i)
                call->Args.push_back({pe->Indexes[i], TArgKind::Value, prop->Indexes[i].Type});
            auto* s = New<TExprStmt>(pos);
            s->E = call;
            return s;
        }
        if (prop->WriteField) {
            TExpr* obj = pe->Object;
            TExpr* field;
            if (obj && obj->Type->Kind == TKind::Record)
                field = FieldAccess(obj, prop->WriteField, pos);
            else if (!obj) {
                auto* f = New<TSelfField>(pos, prop->Type);
                f->Index = prop->WriteField->Index;
                field = f;
            } else {
                auto* f = New<TObjectField>(pos, prop->Type);
                f->Object = obj;
                f->Index = prop->WriteField->Index;
                field = f;
            }
            // The write becomes an ordinary field assignment, so the second call does the lvalue
            // check, the conversion and the choice of node.
            return MakeAssign(field, r, pos);
        }
        if (!prop->WriteMethod)
            Error(QStringLiteral("Property \"%1\" is read-only").arg(prop->Name), pos);
        std::vector<TExpr*> args = pe->Indexes;
        // The setter gets the written indexes, then the property's constant index, then the value:
        // P[i] := v with a constant index of 3 passes i, 3, v.
        if (prop->HasIndex)
            args.push_back(ConstInt(prop->IndexValue, pos));
        args.push_back(r);
        TExpr* call = CallRoutine(prop->WriteMethod, args, pos, pe->Object, prop->WriteMethod->IsVirtual, false);
        auto* s = New<TExprStmt>(pos);
        s->E = call;
        return s;
    }
    if (auto* hv = As<THostVarExpr>(l)) {
        if (!hv->Var->Writer)
            Error(QStringLiteral("Variable \"%1\" is read-only").arg(hv->Var->Name), pos);
        auto* s = New<THostVarWrite>(pos);
        s->Var = hv->Var;
        s->Value = Convert(r, hv->Var->Type, pos);
        return s;
    }
    if (auto* sc = As<TStringChar>(l)) {
        // The string around the character is what gets changed, so it is the string that must be
        // writable.
        RequireLValue(sc->String, pos);
        auto* s = New<TAssignStrChar>(pos);
        s->String = sc->String;
        s->Index = sc->Index;
        s->R = Convert(r, TChar, pos);
        return s;
    }
    RequireLValue(l, pos);
    TType* t = l->Type;
    r = Convert(r, t, pos);
    // Variant has no case of its own below, so mapping wide sets to it sends them to the default
    // branch and away from the integer nodes.
    switch (t->Kind == TKind::Set && t->Wide ? TKind::Variant : t->Kind) {  // wide sets: a value like any other
    case TKind::Integer:
    case TKind::Boolean:
    case TKind::Char:
    case TKind::Enum:
    case TKind::Set:
        // Locals and globals are reached by index alone, so they get nodes that store just the
        // index. Other places keep the whole expression L.
        if (auto* lv = As<TLocalVar>(l)) {
            auto* s = New<TAssignLocalInt>(pos);
            s->Index = lv->Index;
            s->R = r;
            return s;
        }
        if (auto* gv = As<TGlobalVar>(l)) {
            auto* s = New<TAssignGlobalInt>(pos);
            s->Index = gv->Index;
            s->R = r;
            return s;
        }
        {
            auto* s = New<TAssignInt>(pos);
            s->L = l;
            s->R = r;
            return s;
        }
    case TKind::Float:
        if (auto* lv = As<TLocalVar>(l)) {
            auto* s = New<TAssignLocalFloat>(pos);
            s->Index = lv->Index;
            s->R = r;
            return s;
        }
        if (auto* gv = As<TGlobalVar>(l)) {
            auto* s = New<TAssignGlobalFloat>(pos);
            s->Index = gv->Index;
            s->R = r;
            return s;
        }
        {
            auto* s = New<TAssignFloat>(pos);
            s->L = l;
            s->R = r;
            return s;
        }
    case TKind::String: {
        // s := s + a + b: append in place
        auto sameVar = [&](TExpr* e) {
            if (auto* a = As<TLocalVar>(l)) {
                auto* b = As<TLocalVar>(e);
                return b && b->Index == a->Index;
            }
            if (auto* a = As<TGlobalVar>(l)) {
                auto* b = As<TGlobalVar>(e);
                return b && b->Index == a->Index;
            }
            if (auto* a = As<TVarParam>(l)) {
                auto* b = As<TVarParam>(e);
                return b && b->Index == a->Index;
            }
            return false;
        };
        // The concatenation must begin with the target itself: in "s := s + a + b" the parts are
        // s, a and b, and only a and b are appended. "s := a + s" does not qualify.
        if (auto* cat = As<TConcat>(r); cat && sameVar(cat->Parts[0])) {
            auto* s = New<TStrAppend>(pos);
            s->L = l;
            // Pure means that no part can run script code, and ReadsSelf that a part may read the
            // target. With a built-in, "s := s + Copy(s, 1, 2)" sets both.
            s->Pure = true;
            s->ReadsSelf = false;
            // constants, variables and built-ins of those run no script code
            std::function<bool(TExpr*)> pure = [&](TExpr* e) {
                if (sameVar(e))
                    s->ReadsSelf = true;
                if (e->IsConstant() || As<TLocalVar>(e) || As<TGlobalVar>(e) || As<TVarParam>(e))
                    return true;
                if (auto* cs = As<TCharToStr>(e))
                    return pure(cs->Operand);
                if (auto* n = As<TNativeCall>(e)) {
                    bool all = true;
                    // The call to pure comes first in the expression, so each argument is visited
                    // even after one has failed.
                    for (const TArg& a : n->Args)
                        all = pure(a.Expr) && all;
                    return all;
                }
                return false;
            };
            for (size_t i = 1; i < cat->Parts.size(); ++i) {
                TExpr* part = cat->Parts[i];
                // A character converted to a string is stored as the bare character. Parts and
                // IsChar must grow together, as the flag at an index describes the part at that
                // index.
                if (auto* cs = As<TCharToStr>(part)) {
                    s->Parts.push_back(cs->Operand);
                    s->IsChar.push_back(true);
                } else {
                    s->Parts.push_back(part);
                    s->IsChar.push_back(false);
                }
                if (!pure(s->Parts.back())) {
                    // A part that may run script code could reach the target in ways not visible
                    // here, so it is also taken to read it.
                    s->Pure = false;
                    s->ReadsSelf = true;
                }
            }
            return s;
        }
        auto* s = New<TAssignStr>(pos);
        s->L = l;
        s->R = r;
        return s;
    }
    case TKind::Record:
    case TKind::StaticArray: {
        // In an instance method of a record type, local 0 is Self. The type comparison and the
        // ClassMethod test keep other variables with index 0 out.
        if (auto* lv = As<TLocalVar>(l); lv && lv->Index == 0 && FRoutine->SelfClass && FRoutine->SelfClass->RecordType
                                         && !FRoutine->ClassMethod && l->Type == FRoutine->SelfClass->RecordType) {
            // Self := ...: the caller's record takes the new value
            auto* s = New<TAssignInPlace>(pos);
            s->L = l;
            s->R = r;
            s->Type = t;
            return s;
        }
        // Records and static arrays have value semantics, so target and source must not share
        // their contents afterwards.
        auto* s = New<TAssignClone>(pos);
        s->L = l;
        s->R = r;
        s->Type = t;
        return s;
    }
    // Takes the kinds without a case above, such as classes, dynamic arrays and variants.
    default: {
        auto* s = New<TAssignValue>(pos);
        s->L = l;
        s->R = r;
        return s;
    }
    }
}

}  // namespace Pascal
