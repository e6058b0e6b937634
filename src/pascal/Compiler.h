#pragma once
// One-pass compiler: parses tokens, resolves names and static types, and builds the typed node
// tree directly. Errors are thrown as TCompileError and end the compilation with one message.

#include "pascal/Lexer.h"
#include "pascal/Program.h"
#include "pascal/StmtNodes.h"

#include <QHash>
#include <QSet>
#include <deque>
#include <functional>

namespace Pascal {

class TPascalEngine;
class TSymbolTable;
struct TArrayConstructor;

constexpr int MaxNesting = 256;
constexpr qint64 MaxTypeCells = 4 * 1024 * 1024;
constexpr qint64 MaxLocalCells = 128 * 1024;
constexpr size_t MaxFields = 4096;  // fields of one record or class (names are looked up one by one)
qint64 CellCount(const TType* t);
// Lower-case names of the built-in routines.
const QSet<QString>& BuiltinNames();
const QStringList& BuiltinDisplayNames();

struct TCompileError {
    QString Message;
    TPos Pos;
};

struct TSymbol {
    enum class TKind { Var, Const, Type, Func, Builtin, Unit, HostVar } Kind = TKind::Var;
    QString Name;
    TType* Type = nullptr;
    int Index = 0;
    int Level = -1;  // -1: global
    bool ByRef = false;
    bool ReadOnly = false;  // constants passed as const parameters, for-loop variables
    TValue Value;           // constants
    TFunction* Func = nullptr;
    std::vector<TFunction*> Overloads;  // routines declared "overload" under this name, Func first
    THostVarInfo* HostVar = nullptr;
};

// A name as the scopes know it: the one lower-case text the compiler keeps for that spelling.
using TNameKey = const QString*;

struct TScope {
    QHash<TNameKey, TSymbol*> Map;
    TScope* Parent = nullptr;
    TClassInfo* Class = nullptr;  // method bodies: members of Self; with-statements: members of WithVar
    TSymbol* WithVar = nullptr;   // the object of a with-statement, or the record it names
    TType* Record = nullptr;      // with-statements on records: the record type of WithVar
};

struct TRoutine {
    TFunction* F = nullptr;  // nullptr: the main program (globals)
    int Level = -1;
    TRoutine* Outer = nullptr;
    TClassInfo* SelfClass = nullptr;
    bool ClassMethod = false;
};

class TCompiler {
public:
    TCompiler(TProgramData& program, TPascalEngine* engine, std::vector<TToken> tokens)
        : P(program), FEngine(engine), T(std::move(tokens))
    {}

    void DeclareSystem();
    void DeclareUnits(TSymbolTable* table);
    void CompileProgram();
    // Compiles more source (the system prelude) into the same program, before the main text.
    void CompilePrelude(std::vector<TToken> tokens);

    // ---- helpers shared with the built-in routines -----------------------------------------
    template <class N>
    N* New(TPos pos, TType* type = nullptr)
    {
        auto* n = P.Nodes.New<N>();
        n->Pos = pos;
        if constexpr (std::is_base_of_v<TExpr, N>)
            n->Type = type;
        return n;
    }
    [[noreturn]] void Error(const QString& message, TPos pos) { throw TCompileError{message, pos}; }
    TExpr* Convert(TExpr* e, TType* to, TPos pos, const QString& what = {});
    bool Assignable(TType* from, TType* to) const;
    TExpr* ConstInt(qint64 v, TPos pos);
    TExpr* ConstFloat(double v, TPos pos);
    TExpr* ConstStr(const QString& v, TPos pos);
    TExpr* ConstBool(bool v, TPos pos);
    TExpr* ToVariant(TExpr* e, TPos pos);
    TType* NewType(TKind kind, const QString& name);
    TType* ArrayConstructorType(TArrayConstructor* ac, TPos pos);
    bool SameType(TType* a, TType* b) const;
    // Sets of the same enumeration, or of Integer or Char ranges held alike (both masks or both wide).
    bool SameSetKind(const TType* a, const TType* b) const
    {
        if (a->Elem == b->Elem)
            return true;
        return a->Elem->Kind == b->Elem->Kind && a->Elem->Kind != TKind::Enum && a->Wide == b->Wide;
    }
    bool SameParams(const std::vector<TParamInfo>& a, const std::vector<TParamInfo>& b, bool names = true) const;
    TExpr* RoutineRef(TFunction* f, TExpr* object, bool virtualCall, TPos pos);
    TFunction* PickOverload(const std::vector<TFunction*>& candidates, const std::vector<TExpr*>& args, TPos pos);
    TExpr* ProcCall(TExpr* proc, std::vector<TExpr*> args, TPos pos);
    bool ProcCompatible(TType* from, TType* to) const;
    QString TypeName(const TType* t) const;
    void RequireLValue(TExpr* e, TPos pos);
    TExpr* Builtin(const QString& lowerName, std::vector<TExpr*> args, TPos pos, bool& found);
    bool IsBuiltinName(const QString& lowerName) const;
    // The args of a call, parsed after the routine was resolved (var parameters need places).
    std::vector<TExpr*> ParseArgs();

    TType *TVoid, *TInteger, *TFloat, *TBoolean, *TString, *TChar, *TVariantT, *TNil, *TOpenArray, *TDateTimeT, *TObjectType;
    TClassInfo* TObjectClass = nullptr;

private:
    friend struct TBuiltinCompiler;
    // tokens
    const TToken& Cur() const { return T[FPos]; }
    const TToken& Peek(int k = 1) const { return T[std::min(FPos + k, int(T.size()) - 1)]; }
    bool Is(TTok k) const { return T[FPos].Kind == k; }
    bool IsIdent(const char* lower) const
    {
        return Is(TTok::Ident) && T[FPos].Text.compare(QLatin1String(lower), Qt::CaseInsensitive) == 0;
    }
    const TToken& Next()
    {
        const TToken& t = T[FPos];
        if (FPos + 1 < int(T.size()))
            ++FPos;
        return t;
    }
    bool Accept(TTok k)
    {
        if (Is(k)) {
            Next();
            return true;
        }
        return false;
    }
    const TToken& Expect(TTok k, const QString& after = {});
    void ExpectClose(TTok k, TTok opener, TPos openPos);
    QString ExpectIdent(const QString& what = QStringLiteral("identifier"));
    [[noreturn]] void Unexpected(const QString& expected);

    // scopes and symbols
    // Lower-case form of a name. Names mostly come from the tokens, which share one text per
    // spelling, so the form is worked out once per spelling and looked up by the text's address
    // (the cache keeps the texts it has seen, so an address cannot come back for another text).
    // Every spelling of one name gives the same key.
    TNameKey KeyOf(const QString& name)
    {
        auto key = std::pair<const void*, qsizetype>(name.constData(), name.size());
        if (TNameKey k = FLowerCache.value(key))
            return k;
        QString lower = name.toLower();
        TNameKey k = FKeyByText.value(lower);
        if (!k) {
            FKeyTexts.push_back(lower);
            k = &FKeyTexts.back();
            FKeyByText.insert(lower, k);
        }
        FSeenSpellings.push_back(name);
        FLowerCache.insert(key, k);
        return k;
    }
    QString LowerOf(const QString& name) { return *KeyOf(name); }
    QHash<std::pair<const void*, qsizetype>, TNameKey> FLowerCache;
    QHash<QString, TNameKey> FKeyByText;
    std::deque<QString> FKeyTexts;       // the keys: they stay where they are
    std::deque<QString> FSeenSpellings;  // keeps the addresses FLowerCache knows taken
    TSymbol* Lookup(const QString& name);
    TSymbol* LookupLocalScope(const QString& name);
    TSymbol* Declare(const QString& name, TSymbol::TKind kind, TPos pos);
    void PushScope(TClassInfo* cls = nullptr);
    void PopScope();
    TSymbol* DeclareVar(const QString& name, TType* type, TPos pos);
    int AllocSlot(TType* type);
    TExpr* VarNode(TSymbol* s, TPos pos);
    TExpr* VarPlace(TSymbol* s, TPos pos);

    // declarations
    void ParseDeclarationsOrStatements(TBlock* block, bool root);
    void ParseUses();
    void ParseVarSection(TBlock* block, bool allowInit);
    void ParseVarDecl(TBlock* block);
    void ParseConstSection();
    void ParseTypeSection();
    TType* ParseType(const QString& name = {});
    TType* ParseClass(const QString& name, TPos pos);
    TType* ParseRecord(const QString& name, TSymbol* declared = nullptr);
    TType* SetOf(TType* elem, TPos pos);
    void AddRecordFields(TType* t);
    void ParseVariantPart(TType* t);
    void AppendField(TClassInfo* cls, TFieldInfo f);
    void ParseClassMember(TClassInfo* cls);
    void KeepClassScope(TClassInfo* cls);
    TExpr* ClassSymbolExpr(TSymbol* s, TPos pos);
    TFunction* ParseRoutineHeader(TFunction::TMethodKind kind, TClassInfo* ownerForDecl, bool isClassMethod);
    void ParseParams(std::vector<TParamInfo>& params);
    void ParseRoutine(bool isClassMethod);
    void CompileBody(TFunction* f, TClassInfo* cls, bool classMethod);
    void ParseDirectives(TFunction* f, bool inClass);
    void SetupFrame(TFunction* f);
    TValue ConstValue(TExpr* e, TPos pos);
    TType* FindType(const QString& name, TPos pos);

    // statements
    TStmt* ParseStatement();
    TStmt* ParseCompound();
    TStmt* ParseStatementList(TTok end1, TTok end2 = TTok::Eof, TTok end3 = TTok::Eof);
    TStmt* ParseIf();
    TStmt* ParseWhile();
    TStmt* ParseRepeat();
    TStmt* ParseFor();
    void ParseTypedConst(TType* type, TValue& out);
    TExpr* SetContains(TExpr* item, TExpr* set, TPos pos);
    TStmt* ParseForIn(TPos pos, TExpr* var, const TToken& newName, TType* newType);
    int FForInCount = 0;
    TStmt* ParseCase();
    TStmt* ParseTry();
    TStmt* ParseRaise();
    TStmt* ParseAssignOrCall();
    TStmt* MakeAssign(TExpr* l, TExpr* r, TPos pos);
    TStmt* ParseExit(TPos pos);
    TStmt* ParseInlineVar();
    TStmt* ParseWith();
    int FWithCount = 0;

    // expressions
    TExpr* ParseExpr();
    TExpr* ParseSimple();
    TExpr* ParseTerm();
    TExpr* ParseFactor();
    TExpr* ParseDesignator();
    TExpr* ParseIdentifier(const TToken& id);
    TExpr* ParsePostfix(TExpr* e);
    TExpr* ParseMember(TExpr* object, TClassInfo* cls, bool isClassRef, const TToken& name, bool inherited = false);
    TExpr* ParseRecordMember(TExpr* object, TClassInfo* cls, bool isTypeName, const TToken& name);
    TExpr* ParseArrayConstructor(TPos pos);
    TExpr* MakeBinary(TTok op, TExpr* l, TExpr* r, TPos pos);
    TExpr* MakeSetBinary(TTok op, TExpr* l, TExpr* r, TPos pos);
    TExpr* MakeSet(const std::vector<std::pair<TExpr*, TExpr*>>& ranges, TType* to, TPos pos);
    TExpr* CallRoutine(TFunction* f, std::vector<TExpr*> args, TPos pos, TExpr* object, bool virtualCall, bool inherited);
    void BindArgs(TFunction* f, std::vector<TExpr*>& args, std::vector<TArg>& out, TPos pos);
    TExpr* MakeCall(TFunction* f, TPos pos);
    TExpr* SelfExpr(TPos pos);
    TExpr* FieldAccess(TExpr* object, const TFieldInfo* f, TPos pos);
    TExpr* PropertyRead(TExpr* object, TPropertyInfo* prop, std::vector<TExpr*> indexes, TPos pos);
    TExpr* Cast(TType* to, TExpr* e, TPos pos);
    TExpr* TypeExpr(TType* t, TPos pos);
    TType* ParseTypeRefOrNull();

    TProgramData& P;
    TPascalEngine* FEngine;
    std::vector<TToken> T;
    int FPos = 0;
    TScope* FScope = nullptr;
    std::deque<TScope> FScopes;
    std::deque<TSymbol> FSymbols;
    TRoutine* FRoutine = nullptr;
    TRoutine FMain;
    int FLoopDepth = 0;
    // control variables of the for-loops being compiled: (routine, slot; a null routine for globals)
    std::vector<std::pair<TRoutine*, int>> FLoopVars;
    int FExceptDepth = 0;
    bool FNonConst = false;
    bool FAddressOf = false;
    bool FClassVarSection = false;                            // fields after "class var" belong to the class
    QHash<TClassInfo*, QHash<QString, TSymbol*>> FClassVars;  // lower-case name -> hidden global
    TSymbol* FindClassVar(TClassInfo* cls, const QString& lowerName) const
    {
        for (TClassInfo* c = cls; c; c = c->Parent)
            if (TSymbol* s = FClassVars.value(c).value(lowerName))
                return s;
        return nullptr;
    }                         // after '@': a routine name is the routine, not a call
    QSet<TExpr*> FBareCalls;  // calls written without parentheses: routines where a procedural value is due
    int FNesting = 0;
    bool FDeclaringUnits = false;
    qint64 FGlobalCells = 0;  // expressions and statements inside each other
    QHash<QString, TType*> FTypeCache;
    TSymbolTable* FTable = nullptr;
    friend class TSymbolCollector;

public:
    TScope* GlobalScope = nullptr;
    TSymbolTable* ProgramTable = nullptr;
};

// A typed constant or a place inside one (not writable).
bool InsideConstant(TExpr* e);
TExpr* MakeArrayConcat(TCompiler& c, TExpr* l, TExpr* r, TPos pos);
TExpr* SpecializedBinary(TCompiler& c, TTok op, TExpr* l, TExpr* r, TPos pos, bool isFloat);
TExpr* SpecializedGlobalItem(TCompiler& c, int global, TExpr* index, qint64 low, TType* elem, TPos pos);

// A type-name node: what an identifier naming a type evaluates to inside expressions
// (casts, TClass.Create, Low(TEnum)).
struct TTypeRefExpr : TExpr {
    static constexpr TExprTag KTag = TExprTag::TypeRefExpr;
    TTypeRefExpr() { Tag = KTag; }
    TType* Named = nullptr;
};
// A property with a getter or with index parameters, kept so an assignment can call the setter.
struct TPropertyExpr : TCallExprBase {
    static constexpr TExprTag KTag = TExprTag::PropertyExpr;
    TPropertyExpr() { Tag = KTag; }
    TExpr* Object = nullptr;  // nullptr: Self
    TPropertyInfo* Prop = nullptr;
    std::vector<TExpr*> Indexes;
    TExpr* Getter = nullptr;  // the read call, built at compile time
    void Call(TContext& c, TValue& result) override { Getter->EvalValue(c, result); }
    qint64 EvalInt(TContext& c) override { return Getter->EvalInt(c); }
    double EvalFloat(TContext& c) override { return Getter->EvalFloat(c); }
    QString EvalStr(TContext& c) override { return Getter->EvalStr(c); }
};
// [a, b, c]: an open array or a dynamic array.
struct TArrayConstructor : TExpr {
    static constexpr TExprTag KTag = TExprTag::ArrayConstructor;
    TArrayConstructor() { Tag = KTag; }
    std::vector<TExpr*> Items;
    std::vector<TExpr*> Highs;  // [a..b] in a set: the upper bound of Items[i], nullptr for one value
    TType* Elem = nullptr;
    void EvalValue(TContext& c, TValue& out) override
    {
        auto* a = new TCompound();
        out.H = a;
        a->Items.resize(Items.size());
        for (size_t i = 0; i < Items.size(); ++i) {
            TValue v;
            Items[i]->EvalValue(c, v);
            CopyValue(a->Items[i], v, Elem);
        }
    }
};

// A host variable: read and written through its handlers.
struct THostVarExpr : TExpr {
    static constexpr TExprTag KTag = TExprTag::HostVarExpr;
    THostVarExpr() { Tag = KTag; }
    THostVarInfo* Var = nullptr;
    void EvalValue(TContext& c, TValue& out) override;
};
struct THostVarWrite : TStmt {
    THostVarInfo* Var = nullptr;
    TExpr* Value = nullptr;
    TFlow Exec(TContext& c) override;
};

}  // namespace Pascal
