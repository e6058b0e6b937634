/*
 * Turns Pascal tokens into the types, classes, functions and statement trees of the program P in
 * one pass, so a name has to be declared before it is used. DeclareSystem must run first: it opens
 * the outermost scope, sets FRoutine and creates the basic types that the other methods compare
 * against. CompilePrelude then adds declarations to the current scope, and CompileProgram opens a
 * scope beneath it for the script itself. The parsing methods share the token position, the scope
 * chain in FScope, the routine being compiled in FRoutine, the nesting counter FNesting and the
 * flag FNonConst, which tells whether the expression just read was constant. Whoever changes one
 * of these for a nested construct puts it back afterwards.
 */
#include "pascal/Compiler.h"

#include "pascal/PascalEngine.h"

namespace Pascal {

namespace {

QString Lower(const QString& s) { return s.toLower(); }

}  // namespace

// Cells a value of the type takes when it is a record or a static array.
qint64 CellCount(const TType* t)
{
    // Multiplies the element's cells by the number of elements, so array [1..3] of array [1..4] of
    // Integer gives 3 * 4 = 12. An element counts as at least one cell, which makes an array of
    // empty records cost something too.
    if (t->Kind == TKind::StaticArray) {
        qint64 inner = CellCount(t->Elem);
        // The product is formed in 128 bits because two large 64-bit factors could overflow. The
        // result is capped at twice MaxTypeCells, which still compares as too large in the callers
        // and leaves room for further sums.
        __int128 total = __int128(t->Count()) * std::max<qint64>(inner, 1);
        return total > MaxTypeCells * 2 ? MaxTypeCells * 2 : qint64(total);
    }
    if (t->Kind == TKind::Record) {
        qint64 total = 0;
        // Capped after every field, so the sum cannot overflow however many large fields there
        // are. An empty record as a field counts as one cell.
        for (const TFieldInfo& f : t->Fields)
            total = std::min(total + std::max<qint64>(CellCount(f.Type), 1), MaxTypeCells * 2);
        return total;
    }
    // Whatever is neither a static array nor a record counts as one cell, a dynamic array or a
    // class included, however much data it leads to.
    return 1;
}

// ---- tokens ---------------------------------------------------------------------------------

void TCompiler::Unexpected(const QString& expected)
{
    // Reports the current token as the wrong one. Callers rely on Error not returning: ParseType,
    // for one, ends in a call to this method and has no value to return after it.
    const TToken& t = Cur();
    // Identifiers are quoted as the script spells them, while literals are named by their sort
    // only, so a long string does not end up in the message.
    QString found = t.Kind == TTok::Ident                          ? QStringLiteral("\"%1\"").arg(t.Text)
                    : t.Kind == TTok::Eof                          ? TokenText(t.Kind)
                    : t.Kind == TTok::String                       ? QStringLiteral("string")
                    : t.Kind == TTok::Int || t.Kind == TTok::Float ? QStringLiteral("number")
                                                                   : QStringLiteral("'%1'").arg(TokenText(t.Kind));
    Error(QStringLiteral("%1 expected but %2 found").arg(expected, found), t.Pos);
}

// Steps past a token of kind k and returns it, so that callers can keep its position, as
// ParseVariantPart does for the opening parenthesis. With a text in "after" the message says what
// the token should have followed instead of what was found.
const TToken& TCompiler::Expect(TTok k, const QString& after)
{
    if (!Is(k)) {
        if (after.isEmpty())
            Unexpected(QStringLiteral("'%1'").arg(TokenText(k)));
        Error(QStringLiteral("'%1' expected after %2").arg(TokenText(k), after), Cur().Pos);
    }
    return Next();
}

void TCompiler::ExpectClose(TTok k, TTok opener, TPos openPos)
{
    if (Is(k)) {
        Next();
        return;
    }
    Error(QStringLiteral("'%1' expected (to close '%2' at line %3)").arg(TokenText(k), TokenText(opener)).arg(openPos.Line),
          Cur().Pos);
}

// Returns the text alone. Callers that also need the position for a later message copy Cur()
// before the call, because afterwards the current token is the next one.
QString TCompiler::ExpectIdent(const QString& what)
{
    if (!Is(TTok::Ident))
        Unexpected(what);
    return Next().Text;
}

// ---- scopes ---------------------------------------------------------------------------------

void TCompiler::PushScope(TClassInfo* cls)
{
    // FScope and Parent hold addresses of elements of FScopes, so that container must leave its
    // elements in place as it grows.
    TScope& s = FScopes.emplace_back();
    s.Parent = FScope;
    s.Class = cls;
    FScope = &s;
}

// Only moves the pointer back to the parent. The scope object itself stays in FScopes, and its
// symbols stay in FSymbols.
void TCompiler::PopScope() { FScope = FScope->Parent; }

// Looks in the innermost scope and nowhere else, and gives null when the name is absent. This is
// the test for a duplicate or for an earlier forward declaration; Lookup is the one for using a
// name.
TSymbol* TCompiler::LookupLocalScope(const QString& name) { return FScope->Map.value(KeyOf(name)); }

// Searches from the innermost scope outwards and returns the first match, or null. Each scope's
// own names come before the members of its class. CompileBody puts parameters and locals in a
// scope above the class scope, so a parameter called Limit hides a class constant Limit.
TSymbol* TCompiler::Lookup(const QString& name)
{
    TNameKey k = KeyOf(name);
    for (TScope* s = FScope; s; s = s->Parent) {
        if (TSymbol* sym = s->Map.value(k))
            return sym;
        // inside a class's methods its constants and types are known by their plain names
        if (s->Class && !s->WithVar && !FClassVars.isEmpty())
            if (TSymbol* sym = FindClassVar(s->Class, *k); sym && sym->Kind != TSymbol::TKind::Var)
                return sym;
    }
    return nullptr;
}

// Adds a symbol to the innermost scope. A name from an outer scope may be declared again and is
// then hidden, since the duplicate test looks at this scope alone.
TSymbol* TCompiler::Declare(const QString& name, TSymbol::TKind kind, TPos pos)
{
    TNameKey k = KeyOf(name);
    // Units may declare a name again; the later unit's declaration is the one scripts see.
    if (FScope->Map.contains(k) && !FDeclaringUnits)
        Error(QStringLiteral("Name \"%1\" already exists").arg(name), pos);
    // The maps, and the expressions parsed later, refer to the symbol by address, so FSymbols must
    // not move its elements. When a unit declares a name again, the map entry is replaced but the
    // older symbol lives on for those who already hold it.
    TSymbol& s = FSymbols.emplace_back();
    s.Name = name;
    s.Kind = kind;
    FScope->Map.insert(k, &s);
    return &s;
}

// Reserves storage for a variable of the current routine and returns its index: a position in
// P.GlobalTypes for the main program, a frame slot otherwise. FRoutine->F is null exactly when the
// main program is being compiled.
int TCompiler::AllocSlot(TType* type)
{
    // Data a program may declare: large tables belong in globals or dynamic arrays, and a
    // recursive routine must not multiply a big local array.
    if (type->IsValueCompound()) {
        qint64 cells = CellCount(type);
        // A reference to the running total, so the limit covers all compound variables of a
        // routine together and not each one by itself. Simple variables are not counted.
        qint64& used = FRoutine->F ? FRoutine->F->LocalCells : FGlobalCells;
        used += cells;
        if (FRoutine->F && used > MaxLocalCells)
            Error("Local variables are too large; use a global or a dynamic array", Cur().Pos);
        if (!FRoutine->F && used > MaxTypeCells * 2)
            Error("Global variables are too large", Cur().Pos);
    }
    if (!FRoutine->F) {
        // The index of a global is its position in this list, so entries must not be removed or
        // reordered once handed out.
        P.GlobalTypes.push_back(type);
        return int(P.GlobalTypes.size()) - 1;
    }
    // The frame only grows here; a slot is not given to a second variable. SetupFrame must have
    // set FrameSize past Self, the parameters and Result before the first call.
    int slot = FRoutine->F->FrameSize++;
    // A record or static array needs more than an empty cell, so its slot and type are noted in
    // Inits, as SetupFrame does for a compound Result.
    if (type->IsValueCompound())
        FRoutine->F->Inits.push_back({slot, type});
    return slot;
}

// Declares the name before reserving the slot, so a duplicate name is reported without using up
// storage. Level and Index together tell VarPlace later where the variable lives.
TSymbol* TCompiler::DeclareVar(const QString& name, TType* type, TPos pos)
{
    TSymbol* s = Declare(name, TSymbol::TKind::Var, pos);
    s->Type = type;
    s->Level = FRoutine->Level;
    s->Index = AllocSlot(type);
    return s;
}

// The node for a variable as a script may use it, with the read-only mark of its symbol. Const
// parameters and the Self of a class carry that mark; see CompileBody.
TExpr* TCompiler::VarNode(TSymbol* s, TPos pos)
{
    TExpr* e = VarPlace(s, pos);
    e->ReadOnlyPlace = s->ReadOnly;
    return e;
}

// Picks the node by the distance between the routine that owns the variable and the one being
// compiled. Level -1 is a global, the same level a local or a reference parameter, and anything
// else belongs to an enclosing routine.
TExpr* TCompiler::VarPlace(TSymbol* s, TPos pos)
{
    // Mentioning a variable makes the surrounding expression non-constant. Parsing may raise this
    // flag but does not clear it, so a caller that needs a constant saves it, clears it, parses,
    // tests it and restores the saved value.
    FNonConst = true;
    if (s->Level < 0) {
        auto* n = New<TGlobalVar>(pos, s->Type);
        n->Index = s->Index;
        return n;
    }
    if (s->Level == FRoutine->Level) {
        if (s->ByRef) {
            auto* n = New<TVarParam>(pos, s->Type);
            n->Index = s->Index;
            return n;
        }
        auto* n = New<TLocalVar>(pos, s->Type);
        n->Index = s->Index;
        return n;
    }
    auto* n = New<TOuterVar>(pos, s->Type);
    // The number of routines to step outwards: code at level 2 that uses a variable of level 0
    // gets Levels 2. ByRef goes along because the outer variable may itself be a reference
    // parameter.
    n->Levels = FRoutine->Level - s->Level;
    n->Index = s->Index;
    n->ByRef = s->ByRef;
    return n;
}

// Every call makes a distinct type, even for the same kind and name. P.Types owns it through a
// unique_ptr, so the returned pointer stays good while the list grows.
TType* TCompiler::NewType(TKind kind, const QString& name)
{
    auto t = std::make_unique<TType>();
    t->Kind = kind;
    t->Name = name;
    TType* r = t.get();
    P.Types.push_back(std::move(t));
    return r;
}

// Gives the declared name, or else the spelling of an anonymous type, such as "array [1..3] of
// Integer". The text is more than a label for messages: SameType compares it to decide whether two
// types written separately are the same, so a change here changes which declarations match.
QString TCompiler::TypeName(const TType* t) const
{
    // A null type stands for the missing result of a procedure.
    if (!t)
        return QStringLiteral("procedure");
    if (!t->Name.isEmpty())
        return t->Name;
    switch (t->Kind) {
    case TKind::StaticArray: return QStringLiteral("array [%1..%2] of %3").arg(t->Low).arg(t->High).arg(TypeName(t->Elem));
    case TKind::DynArray: return QStringLiteral("array of %1").arg(TypeName(t->Elem));
    case TKind::ClassRef: return QStringLiteral("class of %1").arg(t->Class->Name);
    case TKind::Record: return QStringLiteral("record");
    case TKind::Nil: return QStringLiteral("nil");
    case TKind::OpenArray: return QStringLiteral("array of const");
    case TKind::Set: return QStringLiteral("set of %1").arg(TypeName(t->Elem));
    case TKind::Proc: {
        // Parameter types are listed without their names, giving texts like "function(Integer,
        // String): Boolean of object".
        QStringList ps;
        for (const TParamInfo& p : t->Signature->Params)
            ps.append(TypeName(p.Type));
        QString s = (t->Signature->ResultType ? QStringLiteral("function") : QStringLiteral("procedure"));
        if (!ps.isEmpty())
            s += "(" + ps.join(", ") + ")";
        if (t->Signature->ResultType)
            s += ": " + TypeName(t->Signature->ResultType);
        return t->OfObject ? s + " of object" : s;
    }
    default: return QStringLiteral("?");
    }
}

// Looks the name up in all open scopes and reports an error if it is unknown or not a type, so the
// result needs no null check.
TType* TCompiler::FindType(const QString& name, TPos pos)
{
    TSymbol* s = Lookup(name);
    if (!s || s->Kind != TSymbol::TKind::Type)
        Error(QStringLiteral("Unknown type \"%1\"").arg(name), pos);
    return s->Type;
}

// ---- system declarations -------------------------------------------------------------------

void TCompiler::DeclareSystem()
{
    // Level -1 for the main program is what makes its variables globals, and it puts routines
    // declared at the top level at level 0, because each routine takes the level of its
    // surroundings plus one.
    FMain.Level = -1;
    FRoutine = &FMain;
    PushScope();
    GlobalScope = FScope;
    // Makes a new type and a symbol for it. The alias helper below only adds a second name for an
    // existing type, so Int64 and Integer are one and the same type wherever types are compared.
    auto type = [&](TKind k, const QString& name) {
        TType* t = NewType(k, name);
        TSymbol* s = Declare(name, TSymbol::TKind::Type, {});
        s->Type = t;
        return t;
    };
    auto alias = [&](const QString& name, TType* t) { Declare(name, TSymbol::TKind::Type, {})->Type = t; };
    TInteger = type(TKind::Integer, "Integer");
    TFloat = type(TKind::Float, "Float");
    TBoolean = type(TKind::Boolean, "Boolean");
    // The range lets Boolean serve as an array index type and as the element type of a set: array
    // [Boolean] takes its bounds 0 and 1 from here.
    TBoolean->Low = 0;
    TBoolean->High = 1;
    TString = type(TKind::String, "String");
    TChar = type(TKind::Char, "Char");
    TVariantT = type(TKind::Variant, "Variant");
    // A type of its own with the kind of Float: code that tests the kind treats both alike, while
    // SameType tells them apart by name.
    TDateTimeT = type(TKind::Float, "TDateTime");
    // These three have no symbol, so a script cannot name them; the compiler hands them out
    // itself, for instance TOpenArray for "array of const".
    TVoid = NewType(TKind::Void, "");
    TNil = NewType(TKind::Nil, "nil");
    TOpenArray = NewType(TKind::OpenArray, "array of const");
    TOpenArray->Elem = TVariantT;
    alias("DateTime", TDateTimeT);
    for (const char* n : {"Int64", "Cardinal", "LongInt", "LongWord", "NativeInt", "UInt64"})
        alias(n, TInteger);
    // the small integer types keep their range (Low, High, sets of them, arrays indexed by them)
    for (auto [n, lo, hi] :
         {std::tuple{"Byte", 0, 255}, {"Word", 0, 65535}, {"ShortInt", -128, 127}, {"SmallInt", -32768, 32767}}) {
        // A new type rather than an alias, so a Byte parameter and an Integer parameter count as
        // different when overloads are compared.
        TType* t = type(TKind::Integer, n);
        t->Low = lo;
        t->High = hi;
    }
    for (const char* n : {"Double", "Extended", "Single", "Real", "Currency"})
        alias(n, TFloat);
    for (const char* n : {"AnsiString", "WideString", "UnicodeString", "ShortString"})
        alias(n, TString);
    for (const char* n : {"WideChar", "AnsiChar"})
        alias(n, TChar);
    alias("OleVariant", TVariantT);

    // TObject: Create, the virtual Destroy; Free and ClassName are resolved by name.
    auto cls = std::make_unique<TClassInfo>();
    // Keeps the raw address before the unique_ptr is moved into P.Classes at the end. The move
    // does not change where the object lies.
    TObjectClass = cls.get();
    cls->Name = "TObject";
    TObjectType = type(TKind::Class, "TObject");
    TObjectType->Class = TObjectClass;
    cls->Type = TObjectType;
    // A class has two types that point back to it: Type for its objects and RefType for the class
    // itself used as a value. ParseClass builds the same pair for the classes of a script.
    cls->RefType = NewType(TKind::ClassRef, "TClass");
    cls->RefType->Class = TObjectClass;
    alias("TClass", cls->RefType);
    auto method = [&](const QString& name, TFunction::TMethodKind kind) {
        auto f = std::make_unique<TFunction>();
        f->Name = name;
        f->Class = TObjectClass;
        f->MethodKind = kind;
        // Marked as defined and given an empty body, so the search for unimplemented routines in
        // CompileProgram passes over it. The slots are those SetupFrame would give a method
        // without parameters: Self in 0, parameters from 1, a frame of one cell.
        f->Defined = true;
        f->SelfSlot = 0;
        f->FirstParamSlot = 1;
        f->FrameSize = 1;
        f->Body = New<TBlock>({});
        TFunction* r = f.get();
        P.Functions.push_back(std::move(f));
        // Member tables are keyed by the lower-case name, and lookups have to lower theirs as
        // well. This is what makes method names independent of case.
        TObjectClass->Methods.insert(Lower(name), r);
        return r;
    };
    method("Create", TFunction::TMethodKind::Constructor);
    TFunction* destroy = method("Destroy", TFunction::TMethodKind::Destructor);
    destroy->IsVirtual = true;
    // Destroy takes slot 0 of the method table. ParseClass copies the parent's table into each
    // class, and an override replaces the entry in place, so the destructor is found in slot 0 of
    // every class derived from here.
    destroy->VSlot = 0;
    TObjectClass->VMT.push_back(destroy);
    P.ClassesByName.insert("tobject", TObjectClass);
    P.Classes.push_back(std::move(cls));

    TSymbol* t = Declare("True", TSymbol::TKind::Const, {});
    t->Type = TBoolean;
    t->Value.I = 1;
    TSymbol* f = Declare("False", TSymbol::TKind::Const, {});
    f->Type = TBoolean;
    f->Value.I = 0;
    TSymbol* pi = Declare("Pi", TSymbol::TKind::Const, {});
    pi->Type = TFloat;
    pi->Value.F = M_PI;
    TSymbol* nul = Declare("Null", TSymbol::TKind::Const, {});
    nul->Type = TVariantT;
    // Null and Unassigned are both Variant constants and differ only in the tag of their value.
    nul->Value.Tag = TVarTag::Null;
    for (const char* name : {"sLineBreak", "LineEnding"}) {
        TSymbol* lb = Declare(name, TSymbol::TKind::Const, {});
        lb->Type = TString;
        lb->Value.S = QStringLiteral("\n");
    }
    TSymbol* un = Declare("Unassigned", TSymbol::TKind::Const, {});
    un->Type = TVariantT;
    un->Value.Tag = TVarTag::Unassigned;
    for (auto [name, value] : std::initializer_list<std::pair<const char*, qint64>>{
             {"MaxInt", 0x7FFFFFFFLL}, {"varEmpty", 0},     {"varNull", 1},      {"varSmallint", 2}, {"varInteger", 3},
             {"varSingle", 4},         {"varDouble", 5},    {"varCurrency", 6},  {"varDate", 7},     {"varBoolean", 11},
             {"rfReplaceAll", 1},      {"rfIgnoreCase", 2}, {"varByte", 17},     {"varWord", 18},    {"varLongWord", 19},
             {"varInt64", 20},         {"varString", 258},  {"varUString", 258}, {"varVariant", 12}, {"ffGeneral", 0},
             {"ffExponent", 1},        {"ffFixed", 2},      {"ffNumber", 3},     {"ffCurrency", 4}}) {
        TSymbol* c = Declare(name, TSymbol::TKind::Const, {});
        c->Type = TInteger;
        c->Value.I = value;
    }
}

// ---- program ----------------------------------------------------------------------------------

void TCompiler::CompilePrelude(std::vector<TToken> tokens)
{
    // Puts the prelude's tokens in place of the program's, parses them from position 0, then swaps
    // back and restores the position. The names it declares land in the scope that is current at
    // the call and so remain visible to the program.
    std::swap(T, tokens);
    int savedPos = FPos;
    FPos = 0;
    auto* block = New<TBlock>({});
    ParseDeclarationsOrStatements(block, true);
    // The block collects statements, and ParseVarDecl also puts the assignments of initialised
    // variables there. A prelude variable with an initial value is therefore refused just like a
    // statement.
    if (!block->List.empty())
        Error("The prelude holds declarations only", Cur().Pos);
    std::swap(T, tokens);
    FPos = savedPos;
}

// Parses the whole script and leaves its statements in P.Main. The search for missing bodies waits
// until the end because a method or forward routine may be implemented anywhere after its
// declaration. Abstract methods and routines with a Host need no body.
void TCompiler::CompileProgram()
{
    FRoutine = &FMain;
    // The program's names live in a scope of their own below the system's and the units', so a
    // program may use a name the system has (a variable called Word, its own Exception class).
    PushScope();
    auto* block = New<TBlock>(Cur().Pos);
    // The "program Name;" header is optional, and its name is read but not declared.
    if (Is(TTok::Program)) {
        Next();
        ExpectIdent();
        Expect(TTok::Semicolon);
    }
    ParseDeclarationsOrStatements(block, true);
    P.Main = block;
    // Routines declared but never given a body.
    for (auto& f : P.Functions)
        if (!f->Defined && !f->IsAbstract && !f->Host && f->Body == nullptr)
            Error(QStringLiteral("The routine \"%1\" is declared but never implemented")
                      .arg(f->Class ? f->Class->Name + "." + f->Name : f->Name),
                  f->Pos);
}

// Only checks that each name belongs to a known unit; nothing is brought into scope here, as a
// unit's names are found by the ordinary lookup.
void TCompiler::ParseUses()
{
    Next();
    for (;;) {
        TPos pos = Cur().Pos;
        // A dotted unit name is joined into one text, so "A.B" is looked up as the single name
        // A.B.
        QString name = ExpectIdent(QStringLiteral("unit name"));
        while (Accept(TTok::Dot))
            name += "." + ExpectIdent(QStringLiteral("unit name"));
        TSymbol* s = Lookup(name);
        if (!s || s->Kind != TSymbol::TKind::Unit)
            Error(QStringLiteral("Unknown unit \"%1\"").arg(name), pos);
        if (!Accept(TTok::Comma))
            break;
    }
    Expect(TTok::Semicolon);
}

// Reads declarations and statements in whatever order they come until the text ends. A case that
// handles its token continues the loop; one that breaks out of the switch leaves the token to be
// parsed as a statement below. Statements go into the block in source order, mixed with the
// assignments from initialised variables.
void TCompiler::ParseDeclarationsOrStatements(TBlock* block, bool root)
{
    for (;;) {
        switch (Cur().Kind) {
        case TTok::Eof: return;
        case TTok::Uses: ParseUses(); continue;
        case TTok::Var: ParseVarSection(block, true); continue;
        case TTok::Const: ParseConstSection(); continue;
        case TTok::Type: ParseTypeSection(); continue;
        case TTok::Procedure:
        case TTok::Function:
        case TTok::Constructor:
        case TTok::Destructor: ParseRoutine(false); continue;
        case TTok::Class:
            // "class" opens a method implementation only when "function" or "procedure" follows
            // it.
            if (Peek().Kind == TTok::Function || Peek().Kind == TTok::Procedure) {
                Next();
                ParseRoutine(true);
                continue;
            }
            break;
        case TTok::Dot:
            if (root) {
                // The closing dot ends the program, and anything after it is an error.
                Next();
                if (!Is(TTok::Eof))
                    Error("Text found after the end of the program", Cur().Pos);
                return;
            }
            break;
        case TTok::Semicolon: Next(); continue;
        default: break;
        }
        if (Is(TTok::Begin) && root) {
            // "begin ... end" at the root: a compound statement; "end." closes the program.
            TPos pos = Next().Pos;
            TStmt* body = ParseStatementList(TTok::End);
            ExpectClose(TTok::End, TTok::Begin, pos);
            block->List.push_back(body);
            // The dot is left unread for the switch above, which also checks that nothing follows
            // it.
            if (Is(TTok::Dot))
                continue;
            // A block that ends the text needs neither dot nor semicolon; between further items
            // the semicolon is required.
            if (!Is(TTok::Eof))
                Expect(TTok::Semicolon);
            continue;
        }
        block->List.push_back(ParseStatement());
        // The last statement may leave out its semicolon. Both tokens are handled at the top of
        // the loop.
        if (Is(TTok::Eof) || Is(TTok::Dot))
            continue;
        Expect(TTok::Semicolon);
    }
}

void TCompiler::ParseVarSection(TBlock* block, bool allowInit)
{
    // Steps past "var" and reads at least one declaration. After "var x := 1;" a following "y :=
    // 2;" is an assignment and not a second variable, because only a colon or a comma after the
    // name continues the section.
    Next();
    // A section goes on while the next line reads "name:" or "name,"; anything else is a statement.
    do {
        ParseVarDecl(block);
        Expect(TTok::Semicolon);
    } while (Is(TTok::Ident) && (Peek().Kind == TTok::Colon || Peek().Kind == TTok::Comma));
}

// The type a constructor gives a variable declared without one: a set of the enumeration of its
// items, or a dynamic array of their common type (Float when integers and floats mix).
TType* TCompiler::ArrayConstructorType(TArrayConstructor* ac, TPos pos)
{
    if (ac->Items.empty())
        Error("Cannot infer the type of the variable", pos);
    TType* first = ac->Items[0]->Type;
    // The first item decides whether the result is a set. Its enumeration has to lie in 0..63,
    // where SetOf keeps a set as a mask; an enumeration outside that range gives an array.
    if (first->Kind == TKind::Enum && first->Low >= 0 && first->High <= 63)
        return SetOf(first, pos);
    // Starting from String lets single characters and longer strings mix, so ['a', 'bc'] becomes
    // an array of String.
    TType* elem = first->Kind == TKind::Char ? TString : first;
    for (TExpr* item : ac->Items) {
        TKind k = item->Type->Kind;
        // Items are compared by kind alone. For [1, 2.5, 3] the element type starts as Integer,
        // turns to Float at 2.5 and stays so at 3. A kind that fits neither rule, as in [1, 'a'],
        // makes the elements Variant and ends the search.
        if (elem->Kind == TKind::Integer && k == TKind::Float)
            elem = TFloat;
        else if (elem->Kind == TKind::String && k == TKind::Char)
            continue;
        else if (k != elem->Kind && !(elem->Kind == TKind::Float && k == TKind::Integer)) {
            elem = TVariantT;
            break;
        }
    }
    TType* a = NewType(TKind::DynArray, "");
    a->Elem = elem;
    return a;
}

// Reads "A, B: T = value" with either the type or the value left out, but not both. The value is
// parsed before the names are declared, so in "x := x + 1" the x on the right is one from outside
// this declaration.
void TCompiler::ParseVarDecl(TBlock* block)
{
    std::vector<TToken> names;
    // Whole tokens are kept rather than texts, so that a duplicate name is reported at its own
    // position.
    names.push_back(Cur());
    ExpectIdent();
    while (Accept(TTok::Comma)) {
        names.push_back(Cur());
        ExpectIdent();
    }
    TType* type = nullptr;
    if (Accept(TTok::Colon))
        type = ParseType();
    TExpr* init = nullptr;
    TPos initPos = Cur().Pos;
    if (Is(TTok::Eq) || Is(TTok::Assign)) {
        Next();
        init = ParseExpr();
        if (!type) {
            type = init->Type;
            // A variable started with a single character becomes a String, so it can take longer
            // text later.
            if (type->Kind == TKind::Char)
                type = TString;
            if (auto* ac = As<TArrayConstructor>(init))
                type = ArrayConstructorType(ac, initPos);
            // Neither nil nor the result of a procedure says what the variable should hold, so
            // these need a written type.
            if (type->Kind == TKind::Nil || type->Kind == TKind::Void)
                Error("Cannot infer the type of the variable", initPos);
        }
    }
    if (!type)
        Unexpected("':'");
    // One assignment per name goes into the block, in the order of the names and all built from
    // the same expression tree. They run at the place of the declaration among the statements, or
    // before the body inside a routine.
    for (const TToken& n : names) {
        TSymbol* s = DeclareVar(n.Text, type, n.Pos);
        if (init)
            block->List.push_back(MakeAssign(VarNode(s, n.Pos), init, initPos));
    }
}

// Runs the expression at compile time in an empty context. Callers test FNonConst first, because a
// variable would have no storage there. An exception raised while evaluating becomes a compile
// error at pos.
TValue TCompiler::ConstValue(TExpr* e, TPos pos)
{
    TContext scratch;
    TValue v;
    try {
        e->EvalValue(scratch, v);
    } catch (const Exception& ex) {
        Error(ex.Message(), pos);
    }
    return v;
}

// The value of a typed constant: arrays item by item in parentheses or brackets, records field
// by field as (name: value; ...), anything else a constant expression.
void TCompiler::ParseTypedConst(TType* type, TValue& out)
{
    // Counts the level up now and down again when the method is left, also when Error leaves it by
    // an exception. The limit keeps deeply nested input from exhausting the stack through
    // recursion.
    struct TNest {
        int& N;
        ~TNest() { --N; }
    } nest{++FNesting};
    if (FNesting > MaxNesting)
        Error("Constant nested too deeply", Cur().Pos);
    if (type->Kind == TKind::StaticArray && (Is(TTok::LParen) || Is(TTok::LBracket))) {
        TTok openTok = Cur().Kind;
        TTok closeTok = openTok == TTok::LParen ? TTok::RParen : TTok::RBracket;
        TPos open = Next().Pos;
        // InitValue first builds the compound value with all its items; the loop then fills the
        // items in place, which lets nested arrays and records recurse straight into their part.
        InitValue(out, type);
        auto* items = static_cast<TCompound*>(out.H.Get());
        // The number of values must match exactly. For array [1..3] the text (1, 2) fails at the
        // parenthesis, where a comma is expected, and a fourth value fails where the closing token
        // is expected.
        for (qint64 i = 0; i < type->Count(); ++i) {
            if (i > 0)
                Expect(TTok::Comma);
            ParseTypedConst(type->Elem, items->Items[size_t(i)]);
        }
        ExpectClose(closeTok, openTok, open);
        return;
    }
    if (type->Kind == TKind::Record && Is(TTok::LParen)) {
        TPos open = Next().Pos;
        InitValue(out, type);
        auto* items = static_cast<TCompound*>(out.H.Get());
        // Fields are given by name and may come in any order. One that is left out keeps the value
        // InitValue gave it, and the semicolon after the last is optional.
        while (!Is(TTok::RParen)) {
            TToken field = Cur();
            ExpectIdent("field name");
            const TFieldInfo* f = type->FindField(field.Text.toLower());
            if (!f)
                Error(QStringLiteral("Unknown field \"%1\"").arg(field.Text), field.Pos);
            Expect(TTok::Colon);
            ParseTypedConst(f->Type, items->Items[size_t(f->Index)]);
            if (!Accept(TTok::Semicolon))
                break;
        }
        ExpectClose(TTok::RParen, TTok::LParen, open);
        return;
    }
    TPos ip = Cur().Pos;
    // Each single value is tested on its own and the flag then put back, so after a whole array or
    // record the caller finds FNonConst as it was before.
    bool saved = FNonConst;
    FNonConst = false;
    TExpr* e = Convert(ParseExpr(), type, ip);
    if (type->Kind == TKind::Set && e->IsConstant())
        FNonConst = false;
    if (FNonConst)
        Error("Constant expression expected", ip);
    FNonConst = saved;
    CopyValue(out, ConstValue(e, ip), type);
}

// Reads constants until the next line no longer looks like one. A constant is declared only after
// its value has been worked out, so its own name in the value refers to something declared
// earlier.
void TCompiler::ParseConstSection()
{
    Next();
    do {
        TToken name = Cur();
        ExpectIdent();
        TType* type = nullptr;
        if (Accept(TTok::Colon))
            type = ParseType();
        // Both "=" and ":=" are accepted. Only "=" or ":" after a name continues the section,
        // though, so a later line "b := 2;" is read as a statement.
        if (!Accept(TTok::Eq))
            Expect(TTok::Assign);
        TPos pos = Cur().Pos;
        bool saved = FNonConst;
        FNonConst = false;
        bool compound = type
                        && ((type->Kind == TKind::StaticArray && (Is(TTok::LParen) || Is(TTok::LBracket)))
                            || (type->Kind == TKind::Record && Is(TTok::LParen)));
        TExpr* e = nullptr;
        if (compound) {
            // typed array or record constant: (a, b, c), [a, b, c], (x: 1; y: 2)
            auto* c = New<TConstExpr>(pos, type);
            ParseTypedConst(type, c->Value);
            e = c;
        } else {
            e = ParseExpr();
        }
        if (auto* ac = As<TArrayConstructor>(e); ac && !type && !ac->Items.empty()) {
            // ['a'..'z', '_'] and [Mon, Tue] as constants are sets
            TType* first = ac->Items[0]->Type;
            // Elements up to 255 are allowed here, while ArrayConstructorType stops at 63 for
            // variables. One item of another kind is enough to leave the constructor as it is.
            bool all = first->Kind == TKind::Char || (first->Kind == TKind::Enum && first->Low >= 0 && first->High <= 255);
            for (TExpr* item : ac->Items)
                all = all && item->Type->Kind == first->Kind;
            if (all) {
                // Characters use the plain Char type, so the set covers 0..255 whatever range the
                // type of the first item has.
                e = Convert(e, SetOf(first->Kind == TKind::Char ? TChar : first, pos), pos);
                if (e->IsConstant())
                    FNonConst = false;
            }
        }
        // a set constant is written as a constructor, which is constant once it is a set
        if (type && type->Kind == TKind::Set) {
            e = Convert(e, type, pos);
            if (e->IsConstant())
                FNonConst = false;
        }
        if (FNonConst)
            Error("Constant expression expected", pos);
        FNonConst = saved;
        if (type)
            e = Convert(e, type, pos);
        else
            type = e->Type;
        TSymbol* s = Declare(name.Text, TSymbol::TKind::Const, name.Pos);
        s->Type = type;
        s->Value = ConstValue(e, pos);
        Expect(TTok::Semicolon);
    } while (Is(TTok::Ident) && (Peek().Kind == TTok::Eq || Peek().Kind == TTok::Colon));
}

// Reads "Name = type;" lines. Classes and records enter their name before their members are read,
// so the members can refer to them; other types are declared once they are complete.
void TCompiler::ParseTypeSection()
{
    Next();
    do {
        TToken name = Cur();
        ExpectIdent();
        Expect(TTok::Eq);
        TType* t;
        if (IsIdent("packed") && Peek().Kind == TTok::Record)
            Next();
        // "class of T" is left to ParseType, since it describes a class reference and not a new
        // class.
        if (Is(TTok::Class) && Peek().Kind != TTok::Of) {
            t = ParseClass(name.Text, name.Pos);
        } else if (Is(TTok::Record)) {
            // declared before its members, which may name it (parameters, results)
            if (LookupLocalScope(name.Text))
                Error(QStringLiteral("Name \"%1\" already exists").arg(name.Text), name.Pos);
            // The symbol has no type yet at this point; ParseRecord fills it in as its first act,
            // before any member is parsed.
            TSymbol* sym = Declare(name.Text, TSymbol::TKind::Type, name.Pos);
            t = ParseRecord(name.Text, sym);
        } else {
            t = ParseType(name.Text);
            // Tested here as well as in Declare because Declare lets a repeated name pass while
            // units are being declared.
            TSymbol* existing = LookupLocalScope(name.Text);
            if (existing)
                Error(QStringLiteral("Name \"%1\" already exists").arg(name.Text), name.Pos);
            Declare(name.Text, TSymbol::TKind::Type, name.Pos)->Type = t;
            // Only a type without a name takes the new one. "type TCount = Integer" gives Integer
            // a second name in the scope, but the shared type is still called Integer in messages
            // and comparisons.
            if (t->Name.isEmpty())
                t->Name = name.Text;
        }
        Expect(TTok::Semicolon);
    } while (Is(TTok::Ident) && Peek().Kind == TTok::Eq);
}

// Tells the forms of a type apart by the first token or two and returns a new type or an existing
// one. The name is passed on to enumerations, subranges and records, and serves as the name of a
// signature; for other forms the caller names the result.
TType* TCompiler::ParseType(const QString& name)
{
    TPos pos = Cur().Pos;
    struct TNest {
        int& N;
        ~TNest() { --N; }
    } nest{++FNesting};
    if (FNesting > MaxNesting)
        Error("Type nested too deeply", pos);
    if (Is(TTok::Procedure) || Is(TTok::Function)) {
        // procedural type: procedure(...), function(...): T, either "of object"
        bool isFunction = Next().Kind == TTok::Function;
        auto f = std::make_unique<TFunction>();
        f->Name = name.isEmpty() ? QStringLiteral("procedural value") : name;
        f->Pos = pos;
        f->Defined = true;  // a signature only, never called itself
        if (Accept(TTok::LParen)) {
            ParseParams(f->Params);
            Expect(TTok::RParen);
        }
        if (isFunction) {
            Expect(TTok::Colon);
            f->ResultType = ParseType();
        }
        TType* t = NewType(TKind::Proc, "");
        if (Accept(TTok::Of)) {
            Expect(TTok::Object);
            t->OfObject = true;
        }
        t->Signature = f.get();
        // P.Functions owns the signature, which the type refers to by address. Being marked as
        // defined, it is not reported as a routine without a body.
        P.Functions.push_back(std::move(f));
        return t;
    }
    // A literal or a minus sign can only begin a subrange. An identifier does so when it is a
    // constant directly followed by "..", and otherwise it is taken as a type name below.
    bool subrange = Is(TTok::Int) || Is(TTok::Minus) || Is(TTok::String);
    if (Is(TTok::Ident)) {
        TSymbol* s = Lookup(Cur().Text);
        subrange = s && s->Kind == TSymbol::TKind::Const && Peek().Kind == TTok::DotDot;
    }
    if (subrange) {
        // a..b: an Integer or Char type limited to that range (enumeration ranges: the enumeration)
        bool saved = FNonConst;
        FNonConst = false;
        TExpr* lo = ParseSimple();
        Expect(TTok::DotDot);
        TExpr* hi = ParseSimple();
        // Bounds written as one-character strings, as in 'a'..'z', are turned into characters so
        // that they have an ordinal value.
        if (lo->Type->Kind == TKind::String)
            lo = Convert(lo, TChar, pos);
        if (hi->Type->Kind == TKind::String)
            hi = Convert(hi, TChar, pos);
        // Both bounds must be constant, ordinal and of one kind, which rules out mixtures such as
        // 1..'z'.
        if (FNonConst || !lo->Type->IsOrdinal() || lo->Type->Kind != hi->Type->Kind)
            Error("Constant ordinal bounds expected", pos);
        FNonConst = saved;
        if (lo->Type->Kind == TKind::Enum || lo->Type->Kind == TKind::Boolean)
            return lo->Type;
        qint64 a = ConstValue(lo, pos).I, b = ConstValue(hi, pos).I;
        if (b < a)
            Error("Upper bound is less than lower bound", pos);
        TType* t = NewType(lo->Type->Kind, name);
        t->Low = a;
        t->High = b;
        return t;
    }
    if (Is(TTok::Ident)) {
        QString id = Next().Text;
        TType* t = nullptr;
        while (Is(TTok::Dot)) {
            // Unit.TypeName, or TClass.TNested (a type declared inside a class or record)
            Next();
            TPos np = Cur().Pos;
            QString member = ExpectIdent();
            // For "SomeUnit.TFoo" the first name is not a type, so the search moves on to TFoo,
            // which is looked up after the loop. For "TOuter.TInner" the first name is a type and
            // TInner is taken from its members. "SomeUnit.TOuter.TInner" goes through both steps.
            if (!t) {
                TSymbol* s = Lookup(id);
                t = s && s->Kind == TSymbol::TKind::Type ? s->Type : nullptr;
                if (!t) {
                    id = member;
                    continue;
                }  // a unit's name
            }
            TClassInfo* owner = t->Kind == TKind::Class ? t->Class : t->Kind == TKind::Record ? t->Members : nullptr;
            TSymbol* nested = owner ? FindClassVar(owner, LowerOf(member)) : nullptr;
            if (!nested || nested->Kind != TSymbol::TKind::Type)
                Error(QStringLiteral("Unknown type \"%1\"").arg(member), np);
            t = nested->Type;
        }
        if (!t)
            t = FindType(id, pos);
        if (t->Kind == TKind::String && Is(TTok::LBracket)) {
            // String[N]: a string of at most N characters elsewhere; here a string like any other
            TPos open = Next().Pos;
            bool saved = FNonConst;
            FNonConst = false;
            TExpr* n = ParseExpr();
            if (FNonConst || n->Type->Kind != TKind::Integer)
                Error("Constant integer expected", n->Pos);
            FNonConst = saved;
            ExpectClose(TTok::RBracket, TTok::LBracket, open);
        }
        return t;
    }
    if (Accept(TTok::Set)) {
        Expect(TTok::Of);
        TPos ep = Cur().Pos;
        TType* elem = ParseType();
        return SetOf(elem, ep);
    }
    if (Accept(TTok::Array)) {
        if (Accept(TTok::LBracket)) {
            std::vector<std::pair<qint64, qint64>> dims;
            do {
                TPos bp = Cur().Pos;
                bool saved = FNonConst;
                FNonConst = false;
                TExpr* lo = ParseSimple();
                qint64 low, high;
                if (lo->Type->Kind == TKind::Enum && !Is(TTok::DotDot)) {
                    Error("'..' expected", Cur().Pos);
                }
                // An ordinal type name as the index stands for its whole range: array [Byte] gets
                // the bounds 0 and 255.
                if (auto* tr = As<TTypeRefExpr>(lo); tr && tr->Named->IsOrdinal()) {
                    low = tr->Named->Low;
                    high = tr->Named->High;
                } else {
                    Expect(TTok::DotDot);
                    TExpr* hi = ParseSimple();
                    if (FNonConst || !lo->Type->IsOrdinal() || !hi->Type->IsOrdinal())
                        Error("Constant ordinal bounds expected", bp);
                    low = ConstValue(lo, bp).I;
                    high = ConstValue(hi, bp).I;
                }
                FNonConst = saved;
                // Worked out in 128 bits because the distance between two 64-bit bounds may not
                // fit in 64. A span of zero passes, so [1..0] is an empty array, while [5..3]
                // gives 3 - 5 + 1 = -1 and is refused.
                __int128 span = __int128(high) - __int128(low) + 1;
                if (span < 0)
                    Error("Upper bound is less than lower bound", bp);
                if (span > MaxTypeCells)
                    Error("Array is too large", bp);
                dims.push_back({low, high});
            } while (Accept(TTok::Comma));
            Expect(TTok::RBracket);
            Expect(TTok::Of);
            TType* elem = ParseType();
            TType* t = elem;
            // Built from the last dimension inwards out, so array [1..2, 1..3] of T becomes array
            // [1..2] of array [1..3] of T, and the first index selects the outermost array.
            for (auto it = dims.rbegin(); it != dims.rend(); ++it) {
                TType* a = NewType(TKind::StaticArray, "");
                a->Low = it->first;
                a->High = it->second;
                a->Elem = t;
                t = a;
            }
            // Each dimension was within the limit by itself; this tests their product together
            // with the size of the element type.
            if (CellCount(t) > MaxTypeCells)
                Error("Array is too large", pos);
            return t;
        }
        Expect(TTok::Of);
        if (Accept(TTok::Const))
            return TOpenArray;
        TType* a = NewType(TKind::DynArray, "");
        a->Elem = ParseType();
        return a;
    }
    if (Accept(TTok::LParen)) {
        // enumeration
        TType* t = NewType(TKind::Enum, name);
        // A member without a value gets the previous one plus one: (A, B = 5, C) gives 0, 5 and 6,
        // with Low 0 and High 6.
        qint64 next = 0;
        qint64 lo = 0, hi = -1;
        do {
            TToken id = Cur();
            ExpectIdent();
            qint64 v = next;
            if (Accept(TTok::Eq)) {
                TPos vp = Cur().Pos;
                bool saved = FNonConst;
                FNonConst = false;
                TExpr* e = ParseExpr();
                if (FNonConst || e->Type->Kind != TKind::Integer)
                    Error("Constant integer expected", vp);
                FNonConst = saved;
                v = ConstValue(e, vp).I;
            }
            next = v + 1;
            // The first member sets both ends of the range. The later ones go through min and max,
            // because written values may go down as well as up.
            if (t->EnumNames.isEmpty()) {
                lo = hi = v;
            } else {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            t->EnumNames.append(id.Text);
            t->EnumValues.push_back(v);
            // Members become constants of the surrounding scope and not of the type. Each is
            // declared as soon as it is read, so a clash with an existing name there is reported
            // at the member.
            TSymbol* s = Declare(id.Text, TSymbol::TKind::Const, id.Pos);
            s->Type = t;
            s->Value.I = v;
        } while (Accept(TTok::Comma));
        Expect(TTok::RParen);
        t->Low = lo;
        t->High = hi;
        return t;
    }
    if (Accept(TTok::Class)) {
        Expect(TTok::Of);
        TPos cp = Cur().Pos;
        TType* c = FindType(ExpectIdent(), cp);
        if (c->Kind != TKind::Class)
            Error("Class type expected", cp);
        // Returns the one reference type the class already has, so "class of T" written twice is
        // the same type. A forward-declared class has it too.
        return c->Class->RefType;
    }
    if (IsIdent("packed") && Peek().Kind == TTok::Record)
        Next();
    if (Is(TTok::Record))
        return ParseRecord(name);
    Unexpected("type");
}

// set of an ordinal type whose values lie in 0..255; up to 63 a mask in I, above in S.
TType* TCompiler::SetOf(TType* elem, TPos pos)
{
    qint64 lo = elem->Low, hi = elem->High;
    // A plain Char has no range of its own, so it is given the full 0..255 that a set can hold.
    if (elem->Kind == TKind::Char && !elem->IsRanged()) {
        lo = 0;
        hi = 255;
    }
    // Enumerations and Boolean bring their range along; Char and Integer types need one. Byte with
    // 0..255 passes, while Word ends too high and ShortInt starts below zero.
    bool ranged = elem->Kind == TKind::Enum || elem->Kind == TKind::Boolean
                  || ((elem->Kind == TKind::Char || elem->Kind == TKind::Integer) && lo <= hi);
    if (!ranged || lo < 0 || hi > 255)
        Error("Sets are of ordinal types whose values lie in 0..255", pos);
    TType* s = NewType(TKind::Set, "");
    s->Elem = elem;
    s->Low = lo;
    s->High = hi;
    // Decided by the highest value and not by the number of values: a set of 60..70 has eleven
    // possible elements but is still wide.
    s->Wide = hi > 63;
    return s;
}

// Expects at least one name, which holds for lists that begin with the current token.
static TPos n0Pos(const std::vector<TToken>& names) { return names.front().Pos; }

// Reads a record up to its "end" and leaves the semicolon to the caller. Plain fields are added
// here; methods, properties, sections and class variables go through ParseClassMember, which works
// on the record's member table as it does on a class.
TType* TCompiler::ParseRecord(const QString& name, TSymbol* declared)
{
    TPos open = Next().Pos;
    TType* t = NewType(TKind::Record, name);
    // The type is published before any member is read, so a method of the record can take or
    // return the record itself.
    if (declared)
        declared->Type = t;
    // methods, properties and class variables live in a member table of the record's own
    auto members = std::make_unique<TClassInfo>();
    TClassInfo* cls = members.get();
    cls->Name = name.isEmpty() ? QStringLiteral("record") : name;
    cls->Type = t;
    cls->RecordType = t;
    t->Members = cls;
    // The table is owned along with the classes but is not entered in ClassesByName, so it cannot
    // be found there as a class.
    P.Classes.push_back(std::move(members));
    // Saved because a record type may be written inside a "class var" section of another type,
    // which has to go on afterwards.
    bool savedClassVars = FClassVarSection;
    FClassVarSection = false;
    PushScope();  // constants and types of the record
    while (!Is(TTok::End)) {
        if (Is(TTok::Eof))
            ExpectClose(TTok::End, TTok::Record, open);
        if (Is(TTok::Procedure) || Is(TTok::Function) || Is(TTok::Constructor) || Is(TTok::Destructor) || Is(TTok::Property)
            || Is(TTok::Class) || Is(TTok::Var) || Is(TTok::Const) || Is(TTok::Type) || IsIdent("private") || IsIdent("public")
            || IsIdent("published") || IsIdent("protected") || IsIdent("strict")) {
            ParseClassMember(cls);
            continue;
        }
        // After "class var" a plain name declares a class variable and not a field, until another
        // kind of member or section clears the flag.
        if (FClassVarSection) {
            ParseClassMember(cls);
            continue;
        }
        if (Is(TTok::Case)) {
            ParseVariantPart(t);
            continue;
        }
        AddRecordFields(t);
        if (!Is(TTok::End))
            Expect(TTok::Semicolon);
    }
    FClassVarSection = savedClassVars;
    // Files the constants and types declared inside and closes the scope opened above, so it has
    // to run exactly once for that PushScope.
    KeepClassScope(cls);
    ExpectClose(TTok::End, TTok::Record, open);
    return t;
}

// "case Tag: T of 0: (A: Integer); 1: (B: String)" ends a record. Each variant's fields become
// fields of their own: they do not share their storage, which a script can only tell by writing
// one variant and reading another.
void TCompiler::ParseVariantPart(TType* t)
{
    TPos open = Next().Pos;  // 'case'
    // "case Kind: Integer of" declares a real field Kind, while "case Integer of" only names a
    // type, which is read and dropped.
    if (Is(TTok::Ident) && Peek().Kind == TTok::Colon) {
        AddRecordFields(t);  // the tag field
    } else {
        ParseType();
    }
    Expect(TTok::Of);
    while (!Is(TTok::End)) {
        if (Is(TTok::Eof))
            ExpectClose(TTok::End, TTok::Case, open);
        // The labels are parsed for their syntax and then dropped. They may raise FNonConst, which
        // must not affect an expression being checked further out.
        bool saved = FNonConst;
        do {
            ParseExpr();
            if (Accept(TTok::DotDot))
                ParseExpr();
        } while (Accept(TTok::Comma));
        FNonConst = saved;
        Expect(TTok::Colon);
        TPos paren = Expect(TTok::LParen).Pos;
        // Empty parentheses are accepted for a variant without fields. The "end" that stops the
        // outer loop is left for ParseRecord, as it closes the record too.
        while (!Is(TTok::RParen)) {
            if (Is(TTok::Eof))
                ExpectClose(TTok::RParen, TTok::LParen, paren);
            AddRecordFields(t);
            if (!Is(TTok::RParen))
                Expect(TTok::Semicolon);
        }
        Next();
        if (!Is(TTok::End))
            Expect(TTok::Semicolon);
    }
}

// Properties keep the address of their field: a field declared after them may move the list, so
// they are pointed at the field's new place.
void TCompiler::AppendField(TClassInfo* cls, TFieldInfo f)
{
    std::vector<std::pair<const TFieldInfo**, size_t>> moved;
    // The addresses are turned into positions before the push_back, because afterwards the old
    // ones may point into freed memory. Addresses outside this list are left alone.
    const TFieldInfo* first = cls->Fields.data();
    const TFieldInfo* last = first + cls->Fields.size();
    for (TPropertyInfo* p : std::as_const(cls->Properties))
        for (const TFieldInfo** at : {&p->ReadField, &p->WriteField})
            if (*at && *at >= first && *at < last)
                moved.push_back({at, size_t(*at - first)});
    cls->Fields.push_back(std::move(f));
    for (auto& [at, index] : moved)
        *at = &cls->Fields[index];
}

// "A, B: T" inside a record: the fields in order; the member table sees them too (property
// accessors look fields up there).
void TCompiler::AddRecordFields(TType* t)
{
    std::vector<TToken> names{Cur()};
    ExpectIdent("field name");
    while (Accept(TTok::Comma)) {
        names.push_back(Cur());
        ExpectIdent("field name");
    }
    Expect(TTok::Colon);
    TPos tp = Cur().Pos;
    TType* ft = ParseType();
    // Looks for the record inside the field's type, through static arrays and nested records,
    // since such a field would need endless storage. A dynamic array of the record, or a class, is
    // allowed because it takes just one cell.
    std::function<bool(const TType*)> holds = [&](const TType* x) {
        if (x == t)
            return true;
        if (x->Kind == TKind::StaticArray)
            return holds(x->Elem);
        if (x->Kind == TKind::Record)
            for (const TFieldInfo& f : x->Fields)
                if (holds(f.Type))
                    return true;
        return false;
    };
    if (holds(ft))
        Error(QStringLiteral("Record \"%1\" cannot contain itself").arg(t->Members->Name), tp);
    for (auto& n : names) {
        if (t->Fields.size() >= MaxFields)
            Error("Too many fields", n.Pos);
        QString l = n.Text.toLower();
        if (t->FindField(l) || FindClassVar(t->Members, l) || t->Members->FindMethod(l) || t->Members->FindProperty(l))
            Error(QStringLiteral("Name \"%1\" already exists").arg(n.Text), n.Pos);
        // The index is the field's position, which ParseTypedConst uses to find its item. The same
        // entry goes into the member table, so both lists must grow in step.
        t->Fields.push_back({n.Text, ft, int(t->Fields.size())});
        AppendField(t->Members, t->Fields.back());
    }
    if (CellCount(t) > MaxTypeCells)
        Error("Record is too large", n0Pos(names));
}

// Reads a forward declaration, a complete class or the completion of an earlier forward one, and
// leaves the semicolon to ParseTypeSection. Completion fills the same TClassInfo, so types and
// parameters that already refer to the class need no change.
TType* TCompiler::ParseClass(const QString& name, TPos pos)
{
    TPos open = Next().Pos;  // 'class'
    TSymbol* existing = LookupLocalScope(name);
    TClassInfo* cls = nullptr;
    if (existing) {
        if (existing->Kind == TSymbol::TKind::Type && existing->Type->Kind == TKind::Class && existing->Type->Class->IsForward)
            cls = existing->Type->Class;
        else
            Error(QStringLiteral("Name \"%1\" already exists").arg(name), pos);
    } else {
        auto c = std::make_unique<TClassInfo>();
        cls = c.get();
        cls->Name = name;
        cls->Type = NewType(TKind::Class, name);
        cls->Type->Class = cls;
        cls->RefType = NewType(TKind::ClassRef, "");
        cls->RefType->Class = cls;
        P.Classes.push_back(std::move(c));
        // Declared before the members are read, so fields and methods can mention the class
        // itself.
        Declare(name, TSymbol::TKind::Type, pos)->Type = cls->Type;
        P.ClassesByName.insert(name.toLower(), cls);
    }
    if (Is(TTok::Semicolon)) {
        cls->IsForward = true;
        return cls->Type;
    }  // forward declaration
    cls->IsForward = false;
    cls->Parent = TObjectClass;
    if (Accept(TTok::LParen)) {
        TPos pp = Cur().Pos;
        TType* parent = FindType(ExpectIdent("class name"), pp);
        if (parent->Kind != TKind::Class || parent->Class == cls)
            Error("Class type expected", pp);
        // The parent's fields and method table are copied below, so they must be complete by now.
        if (parent->Class->IsForward)
            Error(QStringLiteral("Class \"%1\" is not yet fully defined").arg(parent->Name), pp);
        cls->Parent = parent->Class;
        Expect(TTok::RParen);
    }
    // The copy places inherited fields first and keeps their indexes: with two fields in the
    // parent, the first new one gets index 2. The copied method table likewise keeps each
    // inherited method in its slot, and changes to it do not touch the parent's.
    cls->Fields = cls->Parent->Fields;
    cls->VMT = cls->Parent->VMT;
    cls->IsException = cls->Parent->IsException || cls->Parent == P.ExceptionClass;
    if (Is(TTok::Semicolon))
        return cls->Type;  // class(TParent);
    FClassVarSection = false;
    PushScope();  // constants and types of the class
    while (!Is(TTok::End)) {
        if (Is(TTok::Eof))
            ExpectClose(TTok::End, TTok::Class, open);
        ParseClassMember(cls);
    }
    KeepClassScope(cls);
    ExpectClose(TTok::End, TTok::Class, open);
    return cls->Type;
}

// The constants and types a class or record declared become its members (TC.Limit, and plain
// Limit inside its methods); the scope they were declared in ends with the declaration.
void TCompiler::KeepClassScope(TClassInfo* cls)
{
    // Members of an enumeration declared inside are constants too and come along. Class variables
    // are skipped here: they stand in this scope under a name like "TFoo.Count", and
    // ParseClassMember has already filed them under their plain name.
    for (auto it = FScope->Map.cbegin(); it != FScope->Map.cend(); ++it)
        if (it.value()->Kind == TSymbol::TKind::Const || it.value()->Kind == TSymbol::TKind::Type)
            FClassVars[cls].insert(*it.key(), it.value());
    PopScope();
}

// Builds the expression for a constant, type or variable found among a class's members, so that
// TC.Limit works like a plain name.
TExpr* TCompiler::ClassSymbolExpr(TSymbol* s, TPos pos)
{
    if (s->Kind == TSymbol::TKind::Type)
        return TypeExpr(s->Type, pos);
    if (s->Kind == TSymbol::TKind::Const) {
        auto* c = New<TConstExpr>(pos, s->Type);
        c->Value = s->Value;
        // A record or array constant counts as non-constant, so it cannot stand where a constant
        // expression is required.
        if (s->Type->IsValueCompound())
            FNonConst = true;
        return c;
    }
    return VarNode(s, pos);
}

// Handles one member, or one section word, per call. What has to last from one call to the next is
// kept in FClassVarSection, which says whether plain names are class variables.
void TCompiler::ParseClassMember(TClassInfo* cls)
{
    if (Is(TTok::Const)) {
        FClassVarSection = false;
        ParseConstSection();
        return;
    }
    if (Is(TTok::Type)) {
        FClassVarSection = false;
        ParseTypeSection();
        return;
    }
    // Visibility has no effect beyond ending a "class var" section. "strict private" simply takes
    // two calls.
    if (IsIdent("private") || IsIdent("public") || IsIdent("published") || IsIdent("protected") || IsIdent("strict")) {
        FClassVarSection = false;
        Next();
        return;
    }
    bool isClass = false;
    if (Is(TTok::Class)) {
        Next();
        isClass = true;
    }
    // "class var" turns the section on, and a plain "var" turns it off and returns to ordinary
    // fields.
    if (Is(TTok::Var)) {
        Next();
        FClassVarSection = isClass;
        return;
    }
    TTok k = Cur().Kind;
    if (k == TTok::Procedure || k == TTok::Function || k == TTok::Constructor || k == TTok::Destructor || k == TTok::Property)
        FClassVarSection = false;
    if (k == TTok::Destructor && cls->RecordType)
        Error("Records have no destructors", Cur().Pos);
    if (k == TTok::Procedure || k == TTok::Function || k == TTok::Constructor || k == TTok::Destructor) {
        // The keyword goes before the "class" prefix: only procedures and functions become class
        // methods through it.
        auto kind = k == TTok::Constructor  ? TFunction::TMethodKind::Constructor
                    : k == TTok::Destructor ? TFunction::TMethodKind::Destructor
                    : isClass               ? TFunction::TMethodKind::ClassMethod
                                            : TFunction::TMethodKind::Normal;
        ParseRoutineHeader(kind, cls, isClass);
        return;
    }
    if (k == TTok::Property) {
        Next();
        TToken name = Cur();
        ExpectIdent("property name");
        auto prop = std::make_unique<TPropertyInfo>();
        prop->Name = name.Text;
        if (Accept(TTok::LBracket)) {
            ParseParams(prop->Indexes);
            Expect(TTok::RBracket);
        }
        Expect(TTok::Colon);
        prop->Type = ParseType();
        // Resolves the name after "read" or "write", trying fields first and then methods. Both
        // are looked up at once, so the accessor must be declared before the property.
        auto findAccessor = [&](bool write) {
            TPos ap = Cur().Pos;
            QString acc = ExpectIdent(write ? "write accessor" : "read accessor");
            if (const TFieldInfo* f = cls->FindField(acc.toLower())) {
                if (!prop->Indexes.empty() || prop->HasIndex)
                    Error("Array properties need accessor methods", ap);
                if (f->Type != prop->Type)
                    Error("Incompatible accessor type", ap);
                (write ? prop->WriteField : prop->ReadField) = f;
                return;
            }
            TFunction* m = cls->FindMethod(acc.toLower());
            if (!m)
                Error(QStringLiteral("Unknown field or method \"%1\"").arg(acc), ap);
            // A reader takes the array indexes plus the "index" value if there is one, and a
            // writer the new value on top. For "Items[I: Integer]" that makes 1 and 2 parameters.
            // HasIndex is read at this moment, so "index" has to come before "read" and "write". A
            // reader must return something, a writer must not.
            size_t expected = prop->Indexes.size() + (prop->HasIndex ? 1 : 0) + (write ? 1 : 0);
            if (m->Params.size() != expected || (write ? m->ResultType != nullptr : m->ResultType == nullptr))
                Error(QStringLiteral("Accessor \"%1\" does not fit the property").arg(acc), ap);
            (write ? prop->WriteMethod : prop->ReadMethod) = m;
        };
        for (;;) {
            if (IsIdent("index")) {
                Next();
                TPos ip = Cur().Pos;
                bool saved = FNonConst;
                FNonConst = false;
                TExpr* e = Convert(ParseExpr(), TInteger, ip);
                if (FNonConst)
                    Error("Constant expression expected", ip);
                FNonConst = saved;
                prop->HasIndex = true;
                prop->IndexValue = ConstValue(e, ip).I;
            } else if (IsIdent("read")) {
                Next();
                findAccessor(false);
            } else if (IsIdent("write")) {
                Next();
                findAccessor(true);
            } else if ((IsIdent("default") || IsIdent("stored")) && Peek().Kind != TTok::Semicolon) {
                // the stored default of a published property: nothing to do at run time
                Next();
                ParseExpr();
            } else if (IsIdent("nodefault"))
                Next();
            else
                break;
        }
        Expect(TTok::Semicolon);
        // "default" after the semicolon marks the array property used when an object is indexed
        // directly. Inside the declaration the same word with a value is a stored default, which
        // the loop above reads and drops.
        if (IsIdent("default")) {
            TPos dp = Next().Pos;
            if (prop->Indexes.empty())
                Error("Only array properties can be default", dp);
            prop->IsDefault = true;
            cls->DefaultProperty = prop.get();
            Expect(TTok::Semicolon);
        }
        // The tables hold plain pointers while P.Properties owns the object. AppendField walks
        // this table to correct field addresses, so a property must be entered here to stay valid
        // when fields follow it.
        cls->Properties.insert(name.Text.toLower(), prop.get());
        P.Properties.push_back(std::move(prop));
        return;
    }
    // fields
    if (cls->RecordType && !FClassVarSection) {
        AddRecordFields(cls->RecordType);
        Expect(TTok::Semicolon);
        return;
    }
    std::vector<TToken> names{Cur()};
    ExpectIdent("field, method or property");
    while (Accept(TTok::Comma)) {
        names.push_back(Cur());
        ExpectIdent("field name");
    }
    Expect(TTok::Colon);
    TType* ft = ParseType();
    if (FClassVarSection) {
        // one variable for the whole class, kept as a hidden global
        if (FRoutine != &FMain)
            Error("Class variables belong to classes declared at the top level", names.front().Pos);
        for (auto& n : names) {
            if (FindClassVar(cls, n.Text.toLower()) || cls->FindField(n.Text.toLower()))
                Error(QStringLiteral("Name \"%1\" already exists").arg(n.Text), n.Pos);
            FClassVars[cls].insert(n.Text.toLower(), DeclareVar(cls->Name + "." + n.Text, ft, n.Pos));
        }
        Expect(TTok::Semicolon);
        return;
    }
    for (auto& n : names) {
        if (cls->Fields.size() >= MaxFields)
            Error("Too many fields", n.Pos);
        // The search starts after the inherited fields, so a class may use the name of a parent's
        // field again, but not one of its own twice.
        for (size_t i = cls->Parent->Fields.size(); i < cls->Fields.size(); ++i)
            if (cls->Fields[i].Name.compare(n.Text, Qt::CaseInsensitive) == 0)
                Error(QStringLiteral("Name \"%1\" already exists").arg(n.Text), n.Pos);
        AppendField(cls, {n.Text, ft, int(cls->Fields.size())});
    }
    // Counts inherited fields as well, since Fields holds them all, so a chain of classes cannot
    // pass the limit step by step.
    qint64 cells = 0;
    for (const TFieldInfo& f : cls->Fields)
        cells = std::min(cells + CellCount(f.Type), MaxTypeCells * 2);
    if (cells > MaxTypeCells)
        Error("Class fields are too large", names.front().Pos);
    Expect(TTok::Semicolon);
}

// Reads a parameter list and leaves the closing token to the caller. It serves routines in
// parentheses and array properties in brackets alike, and either closer right at the start means
// an empty list.
void TCompiler::ParseParams(std::vector<TParamInfo>& params)
{
    TTok close = Is(TTok::RBracket) ? TTok::RBracket : TTok::RParen;
    if (Is(close))
        return;
    for (;;) {
        auto mode = TParamInfo::TMode::Value;
        if (Accept(TTok::Var))
            mode = TParamInfo::TMode::Var;
        else if (Accept(TTok::Const))
            mode = TParamInfo::TMode::Const;
        else if (Accept(TTok::Out))
            mode = TParamInfo::TMode::Out;
        std::vector<TToken> names{Cur()};
        ExpectIdent("parameter name");
        while (Accept(TTok::Comma)) {
            names.push_back(Cur());
            ExpectIdent("parameter name");
        }
        // A var, const or out parameter may leave out its type and is then a Variant. A parameter
        // passed by value must have one.
        TType* type = TVariantT;
        if (Accept(TTok::Colon))
            type = ParseType();
        else if (mode == TParamInfo::TMode::Value)
            Unexpected("':'");
        TExpr* def = nullptr;
        TPos dp = Cur().Pos;
        if (Accept(TTok::Eq)) {
            bool saved = FNonConst;
            FNonConst = false;
            def = Convert(ParseExpr(), type, dp);
            if (type->Kind == TKind::Set && def->IsConstant())
                FNonConst = false;
            if (FNonConst)
                Error("Constant expression expected", dp);
            FNonConst = saved;
        }
        // Names in one group share type, mode and default: "A, B: Integer = 5" gives two
        // parameters, each with the default 5. The default is evaluated here, at the declaration,
        // and not at the call.
        for (auto& n : names) {
            TParamInfo p;
            p.Name = n.Text;
            p.Type = type;
            p.Mode = mode;
            if (def) {
                p.HasDefault = true;
                p.DefaultExpr = def;
                p.Default = ConstValue(def, dp);
            }
            params.push_back(p);
        }
        if (!Accept(TTok::Semicolon))
            break;
    }
}

// Reads directives, each with its own semicolon, and stops without consuming anything at the first
// token that is none. Combinations are not judged here; ParseRoutineHeader does that for methods.
void TCompiler::ParseDirectives(TFunction* f, bool inClass)
{
    for (;;) {
        if (Is(TTok::Forward)) {
            Next();
            f->IsForward = true;
            Expect(TTok::Semicolon);
            continue;
        }
        if (!Is(TTok::Ident))
            return;
        QString d = Cur().Text.toLower();
        // Directives in the last group, such as "stdcall" or "inline", are accepted so that
        // existing sources compile, but change nothing in the function.
        if (d == "virtual" || d == "dynamic")
            f->IsVirtual = true;
        else if (d == "abstract")
            f->IsAbstract = true;
        else if (d == "override")
            f->IsOverride = true;
        else if (d == "overload")
            f->IsOverload = true;
        else if (d == "reintroduce" || d == "static" || d == "inline" || d == "register" || d == "stdcall" || d == "cdecl") {
        } else
            return;
        Next();
        Expect(TTok::Semicolon);
    }
}

// Reads a header from its keyword through the directives and creates the function, which
// P.Functions owns. For a method it also enters the class's name table, overload list and virtual
// method table; a plain routine is declared by ParseRoutine.
TFunction* TCompiler::ParseRoutineHeader(TFunction::TMethodKind kind, TClassInfo* cls, bool isClassMethod)
{
    TTok kw = Next().Kind;
    TToken name = Cur();
    ExpectIdent("routine name");
    auto f = std::make_unique<TFunction>();
    f->Name = name.Text;
    f->Pos = name.Pos;
    f->MethodKind = kind;
    f->Class = cls;
    if (Accept(TTok::LParen)) {
        ParseParams(f->Params);
        Expect(TTok::RParen);
    }
    if (kw == TTok::Function) {
        Expect(TTok::Colon);
        f->ResultType = ParseType();
    }
    Expect(TTok::Semicolon);
    // Has to come before the checks below, which depend on the marks for overload, virtual,
    // override and abstract.
    ParseDirectives(f.get(), cls != nullptr);
    TFunction* r = f.get();
    if (cls) {
        QString l = name.Text.toLower();
        if (cls->RecordType && (r->IsVirtual || r->IsOverride || r->IsAbstract))
            Error("Methods of records cannot be virtual", name.Pos);
        if (cls->RecordType && (cls->RecordType->FindField(l) || FindClassVar(cls, l) || cls->FindProperty(l)))
            Error(QStringLiteral("Name \"%1\" already exists").arg(name.Text), name.Pos);
        if (TFunction* other = cls->Methods.value(l)) {
            // Both the earlier method and the new one need "overload". Parameter names do not tell
            // overloads apart, and neither does the result type, as only the parameter lists are
            // compared.
            if (!r->IsOverload || !other->IsOverload)
                Error(QStringLiteral("Name \"%1\" already exists").arg(name.Text), name.Pos);
            std::vector<TFunction*>& list = cls->Overloads[l];
            if (list.empty())
                list.push_back(other);
            for (TFunction* o : list)
                if (SameParams(o->Params, r->Params, false))
                    Error(QStringLiteral("Overloaded method \"%1\" with the same parameters exists already").arg(name.Text),
                          name.Pos);
            list.push_back(r);
        } else if (r->IsOverload) {
            cls->Overloads[l].push_back(r);
        }
        if (r->IsOverride) {
            // Starts from the parent's method of that name, then prefers an overload with the same
            // parameters. A negative VSlot means the method found is not virtual and cannot be
            // overridden.
            TFunction* base = cls->Parent ? cls->Parent->FindMethod(l) : nullptr;
            if (cls->Parent)
                for (TFunction* o : cls->Parent->FindMethods(l))
                    if (SameParams(o->Params, r->Params, false)) {
                        base = o;
                        break;
                    }
            if (!base || base->VSlot < 0)
                Error(QStringLiteral("No virtual method \"%1\" to override").arg(name.Text), name.Pos);
            r->VSlot = base->VSlot;
            r->IsVirtual = true;
            // Replaces the entry in this class's own copy of the table, so calls through the slot
            // reach the new method for its objects while the parent keeps its own.
            cls->VMT[r->VSlot] = r;
        } else if (r->IsVirtual) {
            // "virtual" without "override" opens a new slot even when the parent has a virtual
            // method of that name, whose slot stays as it was.
            r->VSlot = int(cls->VMT.size());
            cls->VMT.push_back(r);
        }
        if (r->IsAbstract && !r->IsVirtual)
            Error("Abstract methods must be virtual", name.Pos);
        // The name table keeps the first overload; the others are reached through the Overloads
        // list.
        if (!cls->Methods.contains(l))
            cls->Methods.insert(l, r);
    }
    P.Functions.push_back(std::move(f));
    return r;
}

// Types written twice (a declaration and its body) are the same type, or anonymous types spelt alike.
bool TCompiler::SameType(TType* a, TType* b) const
{
    if (a == b)
        return true;
    // Two missing result types were already found equal above, so a single null here means a
    // procedure against a function.
    if (!a || !b)
        return false;
    // "array of Integer" written in a declaration and again at the body makes two types with equal
    // text, which match. Byte and Integer share a kind but not a name, and do not.
    return a->Kind == b->Kind && TypeName(a).compare(TypeName(b), Qt::CaseInsensitive) == 0;
}

// Compares count, modes and types in order, and on request the names, ignoring case. Default
// values are not compared, so a body need not repeat them.
bool TCompiler::SameParams(const std::vector<TParamInfo>& a, const std::vector<TParamInfo>& b, bool names) const
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].Mode != b[i].Mode || !SameType(a[i].Type, b[i].Type)
            || (names && a[i].Name.compare(b[i].Name, Qt::CaseInsensitive) != 0))
            return false;
    return true;
}

// Procedural values fit a procedural type with the same parameters (names aside) and result.
bool TCompiler::ProcCompatible(TType* from, TType* to) const
{
    if (from == to)
        return true;
    // A method value carries its object, so it does not fit a plain procedural type, nor the other
    // way round.
    return from->OfObject == to->OfObject && SameParams(from->Signature->Params, to->Signature->Params, false)
           && SameType(from->Signature->ResultType, to->Signature->ResultType);
}

// Lays out the start of the frame: Self or the link to the outer routine, then the parameters,
// then Result. A method with two parameters and a result uses slots 0, 1 and 2, and 3, so its
// first local gets 4. The level must be set before the call, and locals may be allocated only
// after it, as FrameSize is set anew.
void TCompiler::SetupFrame(TFunction* f)
{
    int slot = 0;
    if (f->Class)
        f->SelfSlot = slot++;
    else if (f->Level > 0)
        f->LinkSlot = slot++;
    f->FirstParamSlot = slot;
    slot += int(f->Params.size());
    if (f->ResultType)
        f->ResultSlot = slot++;
    f->FrameSize = slot;
    if (f->ResultType && f->ResultType->IsValueCompound())
        f->Inits.push_back({f->ResultSlot, f->ResultType});
}

// Handles method bodies written as TClass.Name, bodies of forward declarations, new overloads and
// new routines. Each path ends in CompileBody unless the header is itself a forward declaration.
void TCompiler::ParseRoutine(bool isClassMethod)
{
    // Method implementation: TClass.Name
    if (Peek().Kind == TTok::Ident && Peek(2).Kind == TTok::Dot) {
        TSymbol* s = Lookup(Peek().Text);
        if (s && s->Kind == TSymbol::TKind::Type
            && (s->Type->Kind == TKind::Class || (s->Type->Kind == TKind::Record && s->Type->Members))) {
            TClassInfo* cls = s->Type->Kind == TKind::Class ? s->Type->Class : s->Type->Members;
            // Steps past the keyword, the class name and the dot.
            Next();
            Next();
            Next();
            TToken name = Cur();
            ExpectIdent("method name");
            // Looks at the methods this class declares itself; an inherited method cannot be
            // implemented under the name of the derived class.
            TFunction* f = cls->Methods.value(name.Text.toLower());
            if (!f)
                Error(QStringLiteral("Unknown method \"%1\" of %2 %3")
                          .arg(name.Text, cls->RecordType ? "record" : "class", cls->Name),
                      name.Pos);
            PushScope(cls);  // the header may name the class's types and constants
            // Pops the scope on every way out, including errors, so the returns below need no
            // PopScope of their own.
            struct TPop {
                TCompiler* C;
                ~TPop() { C->PopScope(); }
            } popHeader{this};
            bool paramsRead = false;
            // With several overloads the parameters must be written at the body, since they are
            // the only way to choose. A single method may leave them out, and the same goes for
            // the result type further down.
            if (cls->Overloads.value(name.Text.toLower()).size() > 1) {
                // an overloaded method: its parameters say which one this body is
                std::vector<TParamInfo> ps;
                if (Accept(TTok::LParen)) {
                    ParseParams(ps);
                    Expect(TTok::RParen);
                }
                paramsRead = true;
                f = nullptr;
                for (TFunction* o : cls->Overloads.value(name.Text.toLower()))
                    if (SameParams(o->Params, ps))
                        f = o;
                if (!f)
                    Error(QStringLiteral("Parameters of \"%1\" differ from its declaration").arg(name.Text), name.Pos);
            }
            if (f->Defined || f->Host)
                Error(QStringLiteral("Method \"%1.%2\" is already implemented").arg(cls->Name, name.Text), name.Pos);
            if (f->IsAbstract)
                Error(QStringLiteral("Abstract method \"%1\" cannot have a body").arg(name.Text), name.Pos);
            if (!paramsRead && Accept(TTok::LParen)) {
                std::vector<TParamInfo> ps;
                ParseParams(ps);
                Expect(TTok::RParen);
                if (!SameParams(ps, f->Params))
                    Error(QStringLiteral("Parameters of \"%1\" differ from its declaration").arg(name.Text), name.Pos);
            }
            if (Accept(TTok::Colon)) {
                TPos tp = Cur().Pos;
                if (!SameType(ParseType(), f->ResultType))
                    Error(QStringLiteral("Result type of \"%1\" differs from its declaration").arg(name.Text), tp);
            }
            Expect(TTok::Semicolon);
            ParseDirectives(f, false);
            CompileBody(f, cls, f->MethodKind == TFunction::TMethodKind::ClassMethod);
            return;
        }
    }
    // Creates a new function even when this turns out to be the body of a forward declaration. In
    // that case the body is compiled into the earlier function, to which calls already refer, and
    // the new one is left as an empty duplicate.
    TFunction* f = ParseRoutineHeader(TFunction::TMethodKind::None, nullptr, false);
    // A forward declaration earlier: this is its body.
    TSymbol* prev = LookupLocalScope(f->Name);
    if (prev && prev->Kind == TSymbol::TKind::Func && (f->IsOverload || prev->Func->IsOverload)) {
        // The list is made when the second overload arrives and starts with the routine the symbol
        // already had.
        if (prev->Overloads.empty())
            prev->Overloads.push_back(prev->Func);
        for (TFunction* o : prev->Overloads) {
            if (!SameParams(o->Params, f->Params, false) || !SameType(o->ResultType, f->ResultType))
                continue;
            // The same parameters and result are allowed once more only as the body of a forward
            // declaration that has none yet.
            if (!o->IsForward || o->Defined || f->IsForward)
                Error(QStringLiteral("Overloaded routine \"%1\" with the same parameters exists already").arg(f->Name), f->Pos);
            // the body of an overloaded forward declaration
            if (!SameParams(o->Params, f->Params))
                Error(QStringLiteral("Parameters of \"%1\" differ from its declaration").arg(f->Name), f->Pos);
            // Marked as defined with an empty body, so that the check at the end of CompileProgram
            // does not report the duplicate.
            f->Defined = true;
            f->Body = New<TBlock>({});
            CompileBody(o, nullptr, false);
            return;
        }
        if (!f->IsOverload || !prev->Func->IsOverload)
            Error(QStringLiteral("Overloaded routine \"%1\" must be marked with the \"overload\" directive").arg(f->Name),
                  f->Pos);
        // All overloads share one symbol, so the name is not declared again. Level and Outer are
        // set even for a forward declaration, because calls to it may be compiled before its body.
        prev->Overloads.push_back(f);
        f->Level = FRoutine->Level + 1;
        f->Outer = FRoutine->F;
        if (f->IsForward)
            return;
        CompileBody(f, nullptr, false);
        return;
    }
    if (prev && prev->Kind == TSymbol::TKind::Func && prev->Func->IsForward && !prev->Func->Defined && !f->IsForward) {
        TFunction* decl = prev->Func;
        // the body may leave its parameters out; written, they are those of the declaration
        if ((!f->Params.empty() && !SameParams(f->Params, decl->Params)) || !SameType(f->ResultType, decl->ResultType))
            Error(QStringLiteral("Parameters of \"%1\" differ from its declaration").arg(f->Name), f->Pos);
        f->Defined = true;  // the duplicate is never called
        f->Body = New<TBlock>({});
        CompileBody(decl, nullptr, false);
        return;
    }
    // Declared before the body is compiled, so the routine can call itself.
    TSymbol* s = Declare(f->Name, TSymbol::TKind::Func, f->Pos);
    s->Func = f;
    f->Level = FRoutine->Level + 1;
    f->Outer = FRoutine->F;
    if (f->IsForward) {
        f->Level = FRoutine->Level + 1;
        return;
    }
    CompileBody(f, nullptr, false);
}

// Compiles everything after a header: local declarations, nested routines and the "begin ... end"
// block. It sets up the frame, makes f the current routine, opens its scopes and puts the
// surrounding state back at the end, so it can be entered again for nested routines.
void TCompiler::CompileBody(TFunction* f, TClassInfo* cls, bool classMethod)
{
    struct TNest {
        int& N;
        // A nested routine weighs as much as sixteen levels of the counter it shares with types
        // and constants, because each one adds a whole chain of parser calls to the stack.
        ~TNest() { N -= 16; }
    } nest{FNesting += 16};
    if (FNesting > MaxNesting)
        Error("Routines nested too deeply", f->Pos);
    // A routine at the top level gets -1 + 1 = 0 and one nested in it 1. Methods are at level 0
    // and so need no link to an outer frame.
    if (!cls)
        f->Level = FRoutine->Level + 1;
    else
        f->Level = 0;
    SetupFrame(f);
    TRoutine r;
    r.F = f;
    r.Level = f->Level;
    r.Outer = FRoutine;
    r.SelfClass = cls;
    r.ClassMethod = classMethod;
    TRoutine* savedRoutine = FRoutine;
    FRoutine = &r;
    int savedLoop = FLoopDepth;
    // Loops of the surrounding code do not count inside this routine.
    FLoopDepth = 0;
    // The class scope goes below the routine's own, so parameters and locals hide class constants
    // and types of the same name. Parameters and locals share one scope and cannot repeat each
    // other's names.
    if (cls)
        PushScope(cls);
    PushScope();
    if (cls && !(cls->RecordType && classMethod)) {
        // a record's Self is the record the method was called on (its cell shared, so changes
        // reach the caller); a record's class methods have no Self
        TSymbol* self = Declare(QStringLiteral("Self"), TSymbol::TKind::Var, f->Pos);
        self->Type = classMethod ? cls->RefType : cls->Type;
        self->Level = f->Level;
        self->Index = 0;
        self->ReadOnly = !cls->RecordType;
    }
    for (size_t i = 0; i < f->Params.size(); ++i) {
        const TParamInfo& p = f->Params[i];
        // Declare is used and not DeclareVar, because SetupFrame has already assigned the slots of
        // Self, the parameters and Result; DeclareVar would reserve new ones.
        TSymbol* s = Declare(p.Name, TSymbol::TKind::Var, f->Pos);
        s->Type = p.Type;
        s->Level = f->Level;
        s->Index = f->FirstParamSlot + int(i);
        s->ByRef = p.ByRef();
        s->ReadOnly = p.Mode == TParamInfo::TMode::Const;
    }
    if (f->ResultType) {
        TSymbol* s = Declare(QStringLiteral("Result"), TSymbol::TKind::Var, f->Pos);
        s->Type = f->ResultType;
        s->Level = f->Level;
        s->Index = f->ResultSlot;
    }
    f->Defined = true;  // recursion and method bodies may call it already
    // local declarations
    auto* prologue = New<TBlock>(Cur().Pos);
    for (;;) {
        // The sections may come in any order and repeat. Assignments from initialised variables
        // collect in the prologue.
        if (Is(TTok::Var))
            ParseVarSection(prologue, true);
        else if (Is(TTok::Const))
            ParseConstSection();
        else if (Is(TTok::Type))
            ParseTypeSection();
        else if (Is(TTok::Procedure) || Is(TTok::Function))
            ParseRoutine(false);
        else
            break;
    }
    if (!Is(TTok::Begin))
        Unexpected("'begin'");
    TStmt* body = ParseCompound();
    Expect(TTok::Semicolon);
    // With initialised locals the body becomes the last statement of the prologue, so the
    // variables have their values before it runs. Otherwise the extra block is left out.
    if (!prologue->List.empty()) {
        prologue->List.push_back(body);
        body = prologue;
    }
    f->Body = body;
    // Closes the scopes in reverse order: the routine's own, then that of the class if one was
    // opened above.
    PopScope();
    if (cls)
        PopScope();
    // Must be restored before the next declaration is parsed, since FRoutine decides where
    // variables are stored and the routine object it points to ends with this call.
    FRoutine = savedRoutine;
    FLoopDepth = savedLoop;
}

}  // namespace Pascal
