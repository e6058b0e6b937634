#pragma once
// Units a host hands the engine: classes whose methods are host handlers, constants,
// enumerations, functions, procedures and variables. A declaration names types by their script
// names ("String", "Integer", "Variant", a class of the same or an earlier unit); the compiler
// resolves them when a program is compiled.

#include "util/Variant.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace Pascal {

class TCallInfo;
struct TValue;
struct THeap;
struct TType;
struct TContext;

using THostHandler = std::function<void(TCallInfo&)>;

struct THostParam {
    QString Name;
    QString TypeName;
    enum class TMode { Value, Var, Const, Out } Mode = TMode::Value;
    bool HasDefault = false;
    TVariant Default;
};

THostParam Param(const QString& name, const QString& typeName);
THostParam ParamDefault(const QString& name, const QString& typeName, const TVariant& value);
THostParam VarParam(const QString& name, const QString& typeName);

struct THostFunction {
    QString Name;
    std::vector<THostParam> Params;
    QString ResultType;  // empty: procedure
    THostHandler Handler;
    QString Description;
};

struct THostProperty {
    QString Name;
    QString TypeName;
    std::vector<THostParam> Indexes;  // array properties, e.g. FieldValue[FieldName: String]
    THostHandler Getter;              // sets the result
    THostHandler Setter;              // reads the parameter "Value"
    bool IsDefault = false;
    QString Description;
};

struct THostField {
    QString Name;
    QString TypeName;
};

struct THostClass {
    QString Name;
    QString Parent = QStringLiteral("TObject");
    std::vector<THostFunction> Constructors;
    std::vector<THostFunction> Methods;
    std::vector<THostProperty> Properties;
    std::vector<THostField> Fields;  // plain script fields (kept by the script object)
    QString Description;

    THostClass& AddConstructor(const QString& name, std::vector<THostParam> params, THostHandler handler);
    THostClass& AddMethod(const QString& name, std::vector<THostParam> params, const QString& resultType, THostHandler handler);
    THostClass& AddProperty(const QString& name, const QString& typeName, THostHandler getter, THostHandler setter,
                            std::vector<THostParam> indexes = {}, bool isDefault = false);
    THostClass& AddField(const QString& name, const QString& typeName);
};

struct THostVariable {
    QString Name;
    QString TypeName;
    THostHandler Reader;  // sets the result; empty: write-only
    THostHandler Writer;  // reads the parameter "Value"; empty: read-only
    QString Description;
};

struct THostConstant {
    QString Name;
    QString TypeName;
    TVariant Value;
    QString Description;
};

struct THostEnumeration {
    QString Name;
    std::vector<std::pair<QString, qint64>> Elements;
};

class TPascalUnit {
public:
    explicit TPascalUnit(QString name) : FName(std::move(name)) {}
    const QString& Name() const { return FName; }

    THostClass& AddClass(const QString& name, const QString& parent = QStringLiteral("TObject"));
    void AddFunction(const QString& name, std::vector<THostParam> params, const QString& resultType, THostHandler handler,
                     const QString& description = {});
    void AddProcedure(const QString& name, std::vector<THostParam> params, THostHandler handler, const QString& description = {})
    {
        AddFunction(name, std::move(params), {}, std::move(handler), description);
    }
    void AddConstant(const QString& name, const QString& typeName, const TVariant& value, const QString& description = {});
    void AddEnumeration(const QString& name, std::vector<std::pair<QString, qint64>> elements);
    void AddVariable(const QString& name, const QString& typeName, THostHandler reader, THostHandler writer,
                     const QString& description = {});

    // Declarations in the order they were added; classes first when compiled.
    std::vector<std::unique_ptr<THostClass>> Classes;
    std::vector<THostFunction> Functions;
    std::vector<THostConstant> Constants;
    std::vector<THostEnumeration> Enumerations;
    std::vector<THostVariable> Variables;

private:
    QString FName;
};

// What a handler sees: its arguments by parameter name, the result, the bound host object.
class TCallInfo {
public:
    TCallInfo(TContext& c, const QString& name) : FContext(c), FName(name) {}

    const QString& Name() const { return FName; }
    // The argument of that parameter (defaults applied); "Value" in property and variable writers.
    TVariant Value(const QString& paramName) const;
    bool HasValue(const QString& paramName) const;
    // Writes back a var parameter.
    void SetValue(const QString& paramName, const TVariant& value);
    void SetResult(const TVariant& value)
    {
        FResult = value;
        FResultObject.reset();
        FHasResultObject = false;
    }
    const TVariant& Result() const { return FResult; }

    // The host object bound to the script object the method runs on (nullptr for none).
    std::shared_ptr<void> External() const;
    // The same without taking a share in it: handlers look their object up on every call.
    void* ExternalPointer() const;
    template <class T>
    T* ExternalAs() const
    {
        return static_cast<T*>(ExternalPointer());
    }
    // Binds a host object; Own = true releases it with the script object.
    void SetExternal(void* object, bool own, std::function<void(void*)> deleter = {});
    void SetExternal(std::shared_ptr<void> object);
    // The host object of an object argument.
    std::shared_ptr<void> ExternalOf(const QString& paramName) const;
    // Returns a new script object of a host class bound to this host object.
    void SetResultObject(std::shared_ptr<void> external);
    // The script object's own fields of host classes (e.g. Caption).
    TVariant Field(const QString& name) const;
    void SetField(const QString& name, const TVariant& value);

    // Engine internals fill these.
    struct TArgument {
        QString Name;
        TValue* Cell;
        const TType* Type;
    };
    std::vector<TArgument> Arguments;
    TValue* Self = nullptr;  // the script object's cell
    const TType* ResultType = nullptr;
    bool FHasResultObject = false;
    THeap* ResultScriptObject = nullptr;  // an existing script object as the result (lists)
    std::shared_ptr<void> FResultObject;
    TContext& Context() { return FContext; }

private:
    TContext& FContext;
    QString FName;
    TVariant FResult;
};

}  // namespace Pascal
