#pragma once
// TParam, TParams: the named parameters (":name") of a command or data set, in the order of their
// first appearance in the text. Values are bound by name each time the statement runs.

#include "util/Variant.h"

#include <QString>
#include <QVector>

class TDbStatement;

class TParam {
public:
    TParam() = default;
    explicit TParam(QString name) : FName(std::move(name)) {}
    const QString& Name() const { return FName; }
    const TVariant& Value() const { return FValue; }
    void SetValue(const TVariant& value) { FValue = value; }
    void Clear() { FValue = TVariant(); }

private:
    QString FName;
    TVariant FValue;
};

class TParams {
public:
    int Count() const { return int(FItems.size()); }
    TParam& operator[](int index);  // raises EListError out of range
    const TParam& operator[](int index) const;
    TParam* FindParam(const QString& name);    // ignoring case; nullptr when absent
    TParam& ParamByName(const QString& name);  // raises EDatabaseError "Параметр '%s' не найден"

    // Rebuilds the list from statement text; parameters that keep their name keep their value.
    void ParseSql(const QString& sql);
    void Clear() { FItems.clear(); }

    // Binds the values to every ":name" slot of a prepared statement; unassigned binds null.
    void Bind(TDbStatement& statement) const;

private:
    QVector<TParam> FItems;
};

// Binds one value as the database keeps it: dates as ISO 8601 text, booleans as 0/1.
void BindValue(TDbStatement& statement, int index, const TVariant& value);
