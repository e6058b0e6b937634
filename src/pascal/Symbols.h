#pragma once
// The symbol table a program sees, for symbol lists: every symbol with its name, a caption (its
// declaration as a script would write it) and a description; units are parent tables.

#include <QString>
#include <memory>
#include <vector>

namespace Pascal {

struct TSymbolInfo {
    enum class TKind { Constant, Type, Class, Variable, Function, Procedure, Unit } Kind = TKind::Variable;
    QString Name;
    QString Caption;
    QString Description;
};

class TSymbolTable {
public:
    explicit TSymbolTable(QString name = {}) : FName(std::move(name)) {}
    const QString& Name() const { return FName; }
    const std::vector<TSymbolInfo>& Symbols() const { return FSymbols; }
    const std::vector<std::unique_ptr<TSymbolTable>>& Parents() const { return FParents; }
    const TSymbolInfo* Find(const QString& name) const;  // here, then in the parents

    void Add(TSymbolInfo symbol) { FSymbols.push_back(std::move(symbol)); }
    TSymbolTable& AddParent(const QString& name);

private:
    QString FName;
    std::vector<TSymbolInfo> FSymbols;
    std::vector<std::unique_ptr<TSymbolTable>> FParents;
};

}  // namespace Pascal
