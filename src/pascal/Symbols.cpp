/*
 * Looks symbols up by name, ignoring case: a table's own symbols come first, then its parents
 * depth first in the order they were added.
 */
#include "pascal/Symbols.h"

namespace Pascal {

const TSymbolInfo* TSymbolTable::Find(const QString& name) const
{
    for (const TSymbolInfo& s : FSymbols)
        if (s.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    for (const auto& p : FParents)
        if (const TSymbolInfo* s = p->Find(name))
            return s;
    return nullptr;
}

TSymbolTable& TSymbolTable::AddParent(const QString& name)
{
    // Each parent is a separate heap object, so the returned reference stays valid when later
    // parents make the vector grow.
    FParents.push_back(std::make_unique<TSymbolTable>(name));
    return *FParents.back();
}

}  // namespace Pascal
