// Host units: their declaration API, how the compiler turns them into classes and routines,
// and how a call reaches a host handler.

#include "pascal/HostUnit.h"

#include "pascal/Compiler.h"
#include "pascal/PascalEngine.h"
#include "pascal/StdUnits.h"

#include <algorithm>
#include <memory>

namespace Pascal {

// Builder calls append plain records to a unit or class, with type names kept as text and nothing
// checked yet. At compile time DeclareUnits walks the standard units and then the host's, resolves
// those names and turns the records into symbols, class infos and functions. At run time a call,
// property access or variable access evaluates its operands into cells, lists them by name in a
// TCallInfo and runs the handler through RunHandler, which maps host exceptions to script errors.
// StoreResult then converts what the handler left in the TCallInfo to the declared type. Names
// resolve against what is declared so far, so the order of units matters.
THostParam Param(const QString& name, const QString& typeName)
{
    return THostParam{name, typeName, THostParam::TMode::Value, false, {}};
}
THostParam ParamDefault(const QString& name, const QString& typeName, const TVariant& value)
{
    return THostParam{name, typeName, THostParam::TMode::Value, true, value};
}
THostParam VarParam(const QString& name, const QString& typeName)
{
    return THostParam{name, typeName, THostParam::TMode::Var, false, {}};
}

THostClass& THostClass::AddConstructor(const QString& name, std::vector<THostParam> params, THostHandler handler)
{
    // The empty third member is the result type: a constructor call yields the new object itself,
    // whatever result the handler sets.
    Constructors.push_back({name, std::move(params), {}, std::move(handler), {}});
    return *this;
}
THostClass& THostClass::AddMethod(const QString& name, std::vector<THostParam> params, const QString& resultType,
                                  THostHandler handler)
{
    Methods.push_back({name, std::move(params), resultType, std::move(handler), {}});
    return *this;
}
// The indexes describe only the bracketed parameters. The assigned value is not among them;
// THostCall appends it under the name "Value" when the setter runs.
THostClass& THostClass::AddProperty(const QString& name, const QString& typeName, THostHandler getter, THostHandler setter,
                                    std::vector<THostParam> indexes, bool isDefault)
{
    Properties.push_back({name, typeName, std::move(indexes), std::move(getter), std::move(setter), isDefault, {}});
    return *this;
}
THostClass& THostClass::AddField(const QString& name, const QString& typeName)
{
    Fields.push_back({name, typeName});
    return *this;
}

// The returned reference stays valid while more classes are added, because the vector holds
// pointers and each class has its own heap block.
THostClass& TPascalUnit::AddClass(const QString& name, const QString& parent)
{
    auto c = std::make_unique<THostClass>();
    c->Name = name;
    c->Parent = parent;
    Classes.push_back(std::move(c));
    return *Classes.back();
}
// An empty result type makes the routine a procedure; AddProcedure relies on this.
void TPascalUnit::AddFunction(const QString& name, std::vector<THostParam> params, const QString& resultType,
                              THostHandler handler, const QString& description)
{
    Functions.push_back({name, std::move(params), resultType, std::move(handler), description});
}
void TPascalUnit::AddConstant(const QString& name, const QString& typeName, const TVariant& value, const QString& description)
{
    Constants.push_back({name, typeName, value, description});
}
// Element values are explicit and may have gaps or come in any order; DeclareUnits works out the
// range.
void TPascalUnit::AddEnumeration(const QString& name, std::vector<std::pair<QString, qint64>> elements)
{
    Enumerations.push_back({name, std::move(elements)});
}
void TPascalUnit::AddVariable(const QString& name, const QString& typeName, THostHandler reader, THostHandler writer,
                              const QString& description)
{
    Variables.push_back({name, typeName, std::move(reader), std::move(writer), description});
}

// ---- TCallInfo ------------------------------------------------------------------------------

namespace {

// The pointer leads into the argument list, so it must not be kept across anything that adds to or
// clears that list.
const TCallInfo::TArgument* FindArg(const std::vector<TCallInfo::TArgument>& args, const QString& name)
{
    // Handlers name their parameters as they were declared: an exact match needs no case folding.
    for (const auto& a : args)
        if (a.Name == name)
            return &a;
    // The second pass runs only after no exact match was found, so with parameters "value" and
    // "Value" a request for "Value" gets the second one.
    for (const auto& a : args)
        if (a.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &a;
    return nullptr;
}

}  // namespace

// Reads the cell at the moment of the call, so a handler that has used SetValue sees its own new
// value. Arguments of a class type come back as Unassigned; ExternalOf is the way to their host
// object.
TVariant TCallInfo::Value(const QString& paramName) const
{
    const TArgument* a = FindArg(Arguments, paramName);
    if (!a)
        throw Exception(QStringLiteral("No parameter \"%1\" in \"%2\"").arg(paramName, FName));
    return TypedToVariant(*a->Cell, a->Type);
}

// Tells whether the parameter exists in this call, not whether it holds something: an Unassigned
// argument still gives true.
bool TCallInfo::HasValue(const QString& paramName) const { return FindArg(Arguments, paramName) != nullptr; }

void TCallInfo::SetValue(const QString& paramName, const TVariant& value)
{
    const TArgument* a = FindArg(Arguments, paramName);
    if (!a)
        throw Exception(QStringLiteral("No parameter \"%1\" in \"%2\"").arg(paramName, FName));
    // For an argument passed by reference the cell is the script's own variable, so the caller
    // sees the change. For one passed by value it is the call's temporary cell, and the change
    // ends with the call.
    VariantToTyped(value, *a->Cell, a->Type, {});
}

// The returned share keeps the host object alive even if the script object is freed while the
// handler is still running.
std::shared_ptr<void> TCallInfo::External() const
{
    if (!Self || !Self->H)
        return nullptr;
    return static_cast<TObjectData*>(Self->H.Get())->External;
}

// The pointer is good only while some share exists. A handler that may free its own script object
// should hold External() instead, since FreeObject drops the binding.
void* TCallInfo::ExternalPointer() const
{
    if (!Self || !Self->H)
        return nullptr;
    return static_cast<TObjectData*>(Self->H.Get())->External.get();
}

void TCallInfo::SetExternal(void* object, bool own, std::function<void(void*)> deleter)
{
    // A pointer that is not owned gets a deleter that does nothing, so the host must keep the
    // object alive for as long as the script object can reach it.
    if (!own)
        SetExternal(std::shared_ptr<void>(object, [](void*) {}));
    else if (deleter)
        SetExternal(std::shared_ptr<void>(object, std::move(deleter)));
    else
        throw Exception(QStringLiteral("An owned host object needs its deleter"));
}

void TCallInfo::SetExternal(std::shared_ptr<void> object)
{
    if (!Self || !Self->H)
        throw Exception(QStringLiteral("No script object to bind"));
    // Replacing an earlier binding gives up its share, which destroys the old host object if no
    // one else holds it.
    static_cast<TObjectData*>(Self->H.Get())->External = std::move(object);
}

std::shared_ptr<void> TCallInfo::ExternalOf(const QString& paramName) const
{
    const TArgument* a = FindArg(Arguments, paramName);
    if (!a || !a->Cell->H)
        return nullptr;
    // H can also hold records or arrays, so the cast below is valid only for a class-typed cell or
    // a Variant tagged as an object. Unlike Value, an unknown name gives nullptr here and not an
    // exception.
    if (a->Type->Kind != TKind::Class && !(a->Type->Kind == TKind::Variant && a->Cell->Tag == TVarTag::Object))
        return nullptr;
    return static_cast<TObjectData*>(a->Cell->H.Get())->External;
}

// Only remembers the host object; the script object around it is made in StoreResult, where the
// declared result class is known. A later SetResult cancels it.
void TCallInfo::SetResultObject(std::shared_ptr<void> external)
{
    FHasResultObject = true;
    FResultObject = std::move(external);
}

TVariant TCallInfo::Field(const QString& name) const
{
    if (!Self || !Self->H)
        return TVariant();
    auto* o = static_cast<TObjectData*>(Self->H.Get());
    // The name is lowered before the lookup, so its case in the handler does not matter.
    const TFieldInfo* f = o->Class->FindField(name.toLower());
    if (!f)
        throw Exception(QStringLiteral("No field \"%1\"").arg(name));
    return TypedToVariant(o->Items[f->Index], f->Type);
}

void TCallInfo::SetField(const QString& name, const TVariant& value)
{
    // Without a script object the write is dropped silently, while an unknown field name on an
    // existing object throws.
    if (!Self || !Self->H)
        return;
    auto* o = static_cast<TObjectData*>(Self->H.Get());
    const TFieldInfo* f = o->Class->FindField(name.toLower());
    if (!f)
        throw Exception(QStringLiteral("No field \"%1\"").arg(name));
    VariantToTyped(value, o->Items[f->Index], f->Type, {});
}

// ---- calls of host handlers -------------------------------------------------------------------

namespace {

// Gives host exceptions a script position and class name so that script code can catch them. The
// order of the catch blocks matters: the first match wins, so the special types come before the
// general Exception.
void RunHandler(const THostHandler& handler, TCallInfo& info, TPos pos)
{
    try {
        handler(info);
    } catch (const EScriptRuntime&) {
        // These already carry their own position and class from deeper script code, which wrapping
        // them again would overwrite.
        throw;
    } catch (const TScriptRaise&) {
        throw;
    } catch (const EAbort& e) {
        throw EScriptRuntime(e.Message().isEmpty() ? QStringLiteral("Operation aborted") : e.Message(), pos,
                             QStringLiteral("EAbort"));
    } catch (const Exception& e) {
        throw EScriptRuntime(e.Message(), pos, QString::fromLatin1(e.ClassName()));
    } catch (const std::bad_alloc&) {
        throw EScriptRuntime(QStringLiteral("Out of memory"), pos, QStringLiteral("EOutOfMemory"));
    }
}

void StoreResult(TCallInfo& info, TValue& result, const TType* type, TPos pos)
{
    // A procedure has no result type, so the result cell stays as it was.
    if (!type || type->Kind == TKind::Void)
        return;
    if (type->Kind == TKind::Class) {
        // An existing script object takes precedence over a host object set through
        // SetResultObject.
        if (info.ResultScriptObject) {
            result.H = TRef<THeap>(info.ResultScriptObject);
        } else if (info.FHasResultObject && info.FResultObject) {
            // Each call makes a fresh script object without running a constructor. Returning the
            // same host object twice therefore gives two script objects that differ by identity
            // but share one External.
            TObjectData* o = NewObject(type->Class);
            o->External = info.FResultObject;
            result.H = o;
        } else {
            // The cell may still hold an object from an earlier use, so a missing result has to be
            // written as nil explicitly.
            result.H.Reset();
        }
        return;
    }
    VariantToTyped(info.Result(), result, type, pos);
}

}  // namespace

namespace {

// Lends a call node's argument list to one call and takes it back afterwards, so a node called
// in a loop allocates it once. A call reentering the same node (recursion through a handler)
// finds the spare list taken and simply uses a fresh one.
struct TArgumentsLoan {
    std::vector<TCallInfo::TArgument>& Spare;
    TCallInfo& Info;
    TArgumentsLoan(std::vector<TCallInfo::TArgument>& spare, TCallInfo& info) : Spare(spare), Info(info)
    {
        // Info's list is empty at this point, so the swap leaves an empty spare for a reentering
        // call to find.
        Info.Arguments.swap(Spare);
    }
    ~TArgumentsLoan()
    {
        // The entries point to cells that are about to die, so they are removed first; clear()
        // keeps the capacity that the next call reuses. This also runs when the handler throws.
        // After recursion the swap passes the inner call's list to Info, which frees it.
        Info.Arguments.clear();
        Spare.swap(Info.Arguments);
    }
};

// Argument cells of one call: on the stack for the usual few arguments, only as many made as
// the call has.
class TCells {
public:
    explicit TCells(size_t count) : FCount(count)
    {
        if (count > InlineCells) {
            // The vector is sized once and does not grow afterwards, so the pointer taken from it
            // stays valid.
            FHeap.resize(count);
            Cells = FHeap.data();
        } else {
            // The algorithm returns the end of the constructed range, so stepping back by the
            // count gives the first cell.
            Cells = std::uninitialized_value_construct_n(reinterpret_cast<TValue*>(FInline), count) - count;
        }
    }
    ~TCells()
    {
        // An empty heap vector means the cells were built in the raw buffer, where no destructor
        // would run by itself.
        if (FHeap.empty())
            std::destroy_n(Cells, FCount);
    }
    // Cells may point into this very object, so a copy would refer to the storage of the original.
    TCells(const TCells&) = delete;
    TCells& operator=(const TCells&) = delete;

    TValue* Cells;

private:
    // The count includes the extra cell that THostCall reserves: three arguments make 4 cells and
    // stay inline, four make 5 and go to the heap.
    static constexpr size_t InlineCells = 4;
    size_t FCount;
    alignas(TValue) unsigned char FInline[InlineCells * sizeof(TValue)];
    std::vector<TValue> FHeap;
};

}  // namespace

// Evaluates the object first, then the arguments from left to right, then a value to be assigned,
// and only then runs the handler.
void THostCall::Call(TContext& c, TValue& result)
{
    TCallInfo info(c, Property ? Property->Name : F->Name);
    // Declared after info so that it is destroyed before it and can still take the list back.
    TArgumentsLoan loan(SpareArguments, info);
    TValue self;
    if (Constructor) {
        // The object exists before the handler runs, so the handler can bind a host object to it.
        // If the handler throws, self releases the object.
        self.H = NewObject(Class);
        info.Self = &self;
    } else if (Object) {
        Object->EvalValue(c, self);
        // A nil or destroyed object is reported before any argument is evaluated.
        CheckedObject(self.H.Get(), Pos);
        info.Self = &self;
    }
    // One cell more than there are arguments, for the value of a property write.
    const size_t count = Args.size() + 1;
    TCells cellStore(count);
    TValue* cells = cellStore.Cells;
    TValue& last = cells[count - 1];
    const std::vector<TParamInfo>& params = Property ? Property->Indexes : F->Params;
    for (size_t i = 0; i < Args.size(); ++i) {
        const TArg& a = Args[i];
        TValue* cell = &cells[i];
        // The argument is the address of the caller's variable. The call's own cell serves only to
        // hold a reference that keeps the variable's container alive.
        if (a.Kind == TArgKind::Ref)
            cell = a.Expr->RefKeep(c, cells[i].H);
        else
            a.Expr->EvalValue(c, *cell);
        info.Arguments.push_back({params[i].Name, cell, a.Type});
    }
    if (Property && Write) {
        Value->EvalValue(c, last);
        info.Arguments.push_back({QStringLiteral("Value"), &last, Property->Type});
        RunHandler(Property->HostWrite, info, Pos);
        return;
    }
    if (Property) {
        RunHandler(Property->HostRead, info, Pos);
        StoreResult(info, result, Property->Type, Pos);
        return;
    }
    RunHandler(F->Host, info, Pos);
    // The handler's own result is ignored: the value of a constructor call is the object it worked
    // on.
    if (Constructor) {
        result.H = self.H;
        return;
    }
    StoreResult(info, result, F->ResultType, Pos);
}

void THostVarExpr::EvalValue(TContext& c, TValue& out)
{
    TCallInfo info(c, Var->Name);
    RunHandler(Var->Reader, info, Pos);
    StoreResult(info, out, Var->Type, Pos);
}

TFlow THostVarWrite::Exec(TContext& c)
{
    TCallInfo info(c, Var->Name);
    TValue v;
    // Evaluated outside RunHandler, so an error in the expression is not treated as one from the
    // writer.
    Value->EvalValue(c, v);
    info.Arguments.push_back({QStringLiteral("Value"), &v, Var->Type});
    RunHandler(Var->Writer, info, Pos);
    return TFlow::Normal;
}

// ---- declaring units --------------------------------------------------------------------------

namespace {

// An example result is "(var S: String; N: Integer = 5)". String defaults are put in quotes, and
// no parameters give an empty text without parentheses.
QString ParamsCaption(const std::vector<THostParam>& params)
{
    QStringList parts;
    for (const THostParam& p : params) {
        QString s = (p.Mode == THostParam::TMode::Var     ? "var "
                     : p.Mode == THostParam::TMode::Const ? "const "
                                                          : "")
                    + p.Name + ": " + p.TypeName;
        if (p.HasDefault)
            s += " = " + (p.Default.IsString() ? "'" + p.Default.AsString() + "'" : p.Default.AsString());
        parts.append(s);
    }
    return parts.isEmpty() ? QString() : "(" + parts.join("; ") + ")";
}

}  // namespace

// The table receives descriptions of the symbols and may be null; the declarations for the
// compiler are made either way.
void TCompiler::DeclareUnits(TSymbolTable* table)
{
    if (table) {
        // The system unit: types, constants and classes declared so far, and the built-in routines.
        TSymbolTable& sys = table->AddParent(QStringLiteral("System"));
        // This must happen before the units are declared below, or their symbols would show up
        // under System as well.
        QList<TSymbol*> symbols = GlobalScope->Map.values();
        std::sort(symbols.begin(), symbols.end(),
                  [](TSymbol* a, TSymbol* b) { return a->Name.compare(b->Name, Qt::CaseInsensitive) < 0; });
        for (TSymbol* s : symbols) {
            if (s->Kind == TSymbol::TKind::Type) {
                bool isClass = s->Type->Kind == TKind::Class;
                // A class without a parent gets the plain caption, because there is no parent name
                // to read.
                QString caption = isClass && s->Type->Class->Parent
                                      ? QStringLiteral("type %1 = class(%2)").arg(s->Name, s->Type->Class->Parent->Name)
                                      : QStringLiteral("type %1").arg(s->Name);
                sys.Add({isClass ? TSymbolInfo::TKind::Class : TSymbolInfo::TKind::Type, s->Name, caption, {}});
            } else if (s->Kind == TSymbol::TKind::Const) {
                sys.Add(
                    {TSymbolInfo::TKind::Constant, s->Name, QStringLiteral("const %1: %2").arg(s->Name, TypeName(s->Type)), {}});
            }
        }
        QStringList names = BuiltinDisplayNames();
        names.sort(Qt::CaseInsensitive);
        for (const QString& n : names)
            sys.Add({TSymbolInfo::TKind::Function, n, QStringLiteral("built-in routine %1").arg(n), {}});
    }
    // The assignment sets the flag and yields a reference to it, which B binds to. The destructor
    // clears the flag even when a bad declaration throws.
    struct TFlag {
        bool& B;
        ~TFlag() { B = false; }
    } flag{FDeclaringUnits = true};
    // Standard units come first so that host units can name their types.
    std::vector<std::shared_ptr<TPascalUnit>> units = StandardUnits(FEngine);
    for (const auto& u : FEngine->Units())
        units.push_back(u);
    auto typeOf = [&](const QString& name, const QString& where) -> TType* {
        // An empty name gives no type, which is how a procedure is told from a function.
        if (name.isEmpty())
            return nullptr;
        TSymbol* s = Lookup(name);
        if (!s || s->Kind != TSymbol::TKind::Type)
            throw Exception(QStringLiteral("Unknown type \"%1\" in \"%2\"").arg(name, where));
        return s->Type;
    };
    auto makeParams = [&](const std::vector<THostParam>& ps, const QString& where) {
        std::vector<TParamInfo> out;
        for (const THostParam& p : ps) {
            TParamInfo pi;
            pi.Name = p.Name;
            // A parameter without a type name accepts a Variant.
            pi.Type = p.TypeName.isEmpty() ? TVariantT : typeOf(p.TypeName, where);
            pi.Mode = p.Mode == THostParam::TMode::Var     ? TParamInfo::TMode::Var
                      : p.Mode == THostParam::TMode::Out   ? TParamInfo::TMode::Out
                      : p.Mode == THostParam::TMode::Const ? TParamInfo::TMode::Const
                                                           : TParamInfo::TMode::Value;
            // The default is converted once at compile time, so an unsuitable one fails while the
            // unit is declared and not at the first call.
            if (p.HasDefault) {
                pi.HasDefault = true;
                VariantToTyped(p.Default, pi.Default, pi.Type, {});
            }
            out.push_back(pi);
        }
        return out;
    };
    auto newFunction = [&](const THostFunction& hf, TClassInfo* cls, TFunction::TMethodKind kind) {
        auto f = std::make_unique<TFunction>();
        f->Name = hf.Name;
        f->Class = cls;
        f->MethodKind = kind;
        f->Params = makeParams(hf.Params, hf.Name);
        f->ResultType = typeOf(hf.ResultType, hf.Name);
        // Calling an empty std::function throws std::bad_function_call, which RunHandler does not
        // catch, so a missing handler becomes one that does nothing.
        f->Host = hf.Handler ? hf.Handler : THostHandler([](TCallInfo&) {});
        f->Defined = true;
        TFunction* r = f.get();
        // The program data owns the function; the raw pointer stays valid because moving a
        // unique_ptr does not move its object.
        P.Functions.push_back(std::move(f));
        return r;
    };
    for (const auto& unit : units) {
        Declare(unit->Name(), TSymbol::TKind::Unit, {});
        TSymbolTable* ut = table ? &table->AddParent(unit->Name()) : nullptr;
        auto addSymbol = [&](TSymbolInfo::TKind kind, const QString& name, const QString& caption, const QString& description) {
            if (ut)
                ut->Add({kind, name, caption, description});
        };
        // Enumerations come first in a unit, so its constants, classes and routines can use them.
        for (const THostEnumeration& e : unit->Enumerations) {
            TType* t = NewType(TKind::Enum, e.Name);
            qint64 lo = 0, hi = -1;
            for (const auto& [n, v] : e.Elements) {
                // The first element seeds both bounds. With values 5, 2 and 9 the range becomes
                // 2..9; starting from 0 would give 0..9. No elements leave the empty range 0..-1.
                if (t->EnumNames.isEmpty())
                    lo = hi = v;
                else {
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                }
                t->EnumNames.append(n);
                t->EnumValues.push_back(v);
                // Elements are declared as constants of their own, so scripts write them without
                // the name of the enumeration.
                TSymbol* s = Declare(n, TSymbol::TKind::Const, {});
                s->Type = t;
                s->Value.I = v;
            }
            t->Low = lo;
            t->High = hi;
            Declare(e.Name, TSymbol::TKind::Type, {})->Type = t;
            addSymbol(TSymbolInfo::TKind::Type, e.Name, QStringLiteral("type %1 = (%2)").arg(e.Name, t->EnumNames.join(", ")),
                      {});
        }
        for (const THostConstant& k : unit->Constants) {
            TSymbol* s = Declare(k.Name, TSymbol::TKind::Const, {});
            s->Type = k.TypeName.isEmpty() ? TVariantT : typeOf(k.TypeName, k.Name);
            VariantToTyped(k.Value, s->Value, s->Type, {});
            addSymbol(TSymbolInfo::TKind::Constant, k.Name,
                      QStringLiteral("const %1: %2 = %3").arg(k.Name, TypeName(s->Type), k.Value.AsString()), k.Description);
        }
        // classes: all names first, so members can name any class of the unit
        std::vector<TClassInfo*> classes;
        for (const auto& hc : unit->Classes) {
            auto c = std::make_unique<TClassInfo>();
            TClassInfo* cls = c.get();
            cls->Name = hc->Name;
            cls->IsExternal = true;
            cls->Type = NewType(TKind::Class, hc->Name);
            cls->Type->Class = cls;
            cls->RefType = NewType(TKind::ClassRef, "");
            cls->RefType->Class = cls;
            P.Classes.push_back(std::move(c));
            Declare(hc->Name, TSymbol::TKind::Type, {})->Type = cls->Type;
            P.ClassesByName.insert(hc->Name.toLower(), cls);
            classes.push_back(cls);
        }
        // Fields and virtual methods are copied from the parent as it stands now, so a parent in
        // the same unit has to be added before its descendants.
        for (size_t i = 0; i < classes.size(); ++i) {
            const THostClass& hc = *unit->Classes[i];
            TClassInfo* cls = classes[i];
            TType* parent = typeOf(hc.Parent.isEmpty() ? QStringLiteral("TObject") : hc.Parent, hc.Name);
            if (parent->Kind != TKind::Class)
                throw Exception(QStringLiteral("Class type expected for the parent of \"%1\"").arg(hc.Name));
            cls->Parent = parent->Class;
            cls->Fields = cls->Parent->Fields;
            // The copied table brings the destructor at slot 0, which FreeObject calls.
            cls->VMT = cls->Parent->VMT;
            // Inherited fields keep their places and own fields follow: below a parent with two
            // fields, the first own field gets index 2.
            for (const THostField& f : hc.Fields)
                cls->Fields.push_back({f.Name, typeOf(f.TypeName, hc.Name), int(cls->Fields.size())});
            for (const THostFunction& m : hc.Constructors)
                cls->Methods.insert(m.Name.toLower(), newFunction(m, cls, TFunction::TMethodKind::Constructor));
            for (const THostFunction& m : hc.Methods)
                cls->Methods.insert(m.Name.toLower(), newFunction(m, cls, TFunction::TMethodKind::Normal));
            for (const THostProperty& hp : hc.Properties) {
                auto prop = std::make_unique<TPropertyInfo>();
                prop->Name = hp.Name;
                prop->Type = typeOf(hp.TypeName, hp.Name);
                prop->Indexes = makeParams(hp.Indexes, hp.Name);
                prop->HostRead = hp.Getter;
                prop->HostWrite = hp.Setter;
                prop->IsDefault = hp.IsDefault;
                if (hp.IsDefault)
                    cls->DefaultProperty = prop.get();
                cls->Properties.insert(hp.Name.toLower(), prop.get());
                P.Properties.push_back(std::move(prop));
            }
            addSymbol(TSymbolInfo::TKind::Class, hc.Name, QStringLiteral("type %1 = class(%2)").arg(hc.Name, cls->Parent->Name),
                      hc.Description);
        }
        // Routines come after the classes, so their signatures can name any class of the unit.
        for (const THostFunction& hf : unit->Functions) {
            TFunction* f = newFunction(hf, nullptr, TFunction::TMethodKind::None);
            TSymbol* s = Declare(hf.Name, TSymbol::TKind::Func, {});
            s->Func = f;
            bool isFunction = !hf.ResultType.isEmpty();
            addSymbol(isFunction ? TSymbolInfo::TKind::Function : TSymbolInfo::TKind::Procedure, hf.Name,
                      (isFunction ? "function " : "procedure ") + hf.Name + ParamsCaption(hf.Params)
                          + (isFunction ? ": " + hf.ResultType : QString()),
                      hf.Description);
        }
        for (const THostVariable& hv : unit->Variables) {
            auto v = std::make_unique<THostVarInfo>();
            v->Name = hv.Name;
            v->Type = typeOf(hv.TypeName, hv.Name);
            v->Reader = hv.Reader;
            v->Writer = hv.Writer;
            TSymbol* s = Declare(hv.Name, TSymbol::TKind::HostVar, {});
            // The symbol takes the plain pointer before ownership moves to the program data below.
            s->HostVar = v.get();
            s->Type = v->Type;
            P.HostVars.push_back(std::move(v));
            addSymbol(TSymbolInfo::TKind::Variable, hv.Name, QStringLiteral("var %1: %2").arg(hv.Name, hv.TypeName),
                      hv.Description);
        }
    }
}

}  // namespace Pascal
