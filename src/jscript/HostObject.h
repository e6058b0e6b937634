#pragma once
// What the host gives scripts of the script control: functions and objects implemented in C++.
// A bound function receives its arguments as values (TVariant) and may return a value or a host
// object. An exception it raises becomes a script error with its message; EAbort ends the whole
// run as a silent abort that the script cannot catch.

#include "util/Variant.h"

#include <QString>
#include <QVector>
#include <functional>
#include <memory>
#include <type_traits>

class THostObject;
using THostObjectPtr = std::shared_ptr<THostObject>;

// A value crossing from the host into a script: a plain value or a host object.
class TScriptValue {
public:
    TScriptValue() = default;
    TScriptValue(const TVariant& value) : FValue(value) {}
    TScriptValue(THostObjectPtr object) : FObject(std::move(object)) {}
    template <typename T, typename = std::enable_if_t<std::is_base_of_v<THostObject, T>>>
    TScriptValue(std::shared_ptr<T> object) : FObject(std::move(object))
    {}
    template <typename T, typename = std::enable_if_t<std::is_constructible_v<TVariant, T>>>
    TScriptValue(T value) : FValue(TVariant(value))
    {}

    bool IsObject() const { return FObject != nullptr; }
    const TVariant& Value() const { return FValue; }
    const THostObjectPtr& Object() const { return FObject; }

private:
    TVariant FValue;
    THostObjectPtr FObject;
};

// The arguments of one call of a bound function as the script passed them.
class TScriptArgs {
public:
    int Count() const { return FValues.size(); }
    // The value of argument index; a missing argument reads as unassigned (undefined).
    TVariant operator[](int index) const { return index >= 0 && index < FValues.size() ? FValues[index] : TVariant(); }
    // The host object passed as argument index, or nullptr when it is none.
    THostObjectPtr Object(int index) const { return index >= 0 && index < FObjects.size() ? FObjects[index] : nullptr; }
    const TVariantArray& Values() const { return FValues; }

    void Append(const TVariant& value, THostObjectPtr object = nullptr)
    {
        FValues.append(value);
        FObjects.append(std::move(object));
    }

private:
    TVariantArray FValues;
    QVector<THostObjectPtr> FObjects;
};

using THostFunction = std::function<TScriptValue(const TScriptArgs& args)>;
using THostGetter = std::function<TScriptValue()>;
using THostSetter = std::function<void(const TVariant& value)>;

// An object of the host as a script sees it: named methods and properties. Names are case
// sensitive, as everything in JavaScript. The script keeps the object alive while it holds it.
class THostObject {
public:
    explicit THostObject(QString className = QStringLiteral("Object")) : FClassName(std::move(className)) {}
    virtual ~THostObject() = default;

    const QString& ClassName() const { return FClassName; }

    void AddMethod(const QString& name, THostFunction method);
    // A property without a setter is read-only: assigning it is a script error.
    void AddProperty(const QString& name, THostGetter getter, THostSetter setter = {});

    struct TMethod {
        QString Name;
        THostFunction Call;
    };
    struct TProperty {
        QString Name;
        THostGetter Get;
        THostSetter Set;
    };
    const QVector<TMethod>& Methods() const { return FMethods; }
    const QVector<TProperty>& Properties() const { return FProperties; }

private:
    QString FClassName;
    QVector<TMethod> FMethods;
    QVector<TProperty> FProperties;
};
