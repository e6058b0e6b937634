/*
 * Sets up and copies value cells by their static type, so that each record or static array
 * variable holds a compound of its own. Clone and CopyValue call each other down through nested
 * types, and InitValue supplies a fresh compound where the source has none.
 */
#include "pascal/Types.h"

namespace Pascal {

const TFieldInfo* TType::FindField(const QString& name) const
{
    for (const TFieldInfo& f : Fields)
        if (f.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

void InitValue(TValue& v, const TType* type)
{
    v.Clear();
    if (!type)
        return;
    if (type->Kind == TKind::StaticArray) {
        auto* a = new TCompound();
        v.H = a;
        a->Items.resize(size_t(type->Count()));
        // Only nested records and arrays need building; other items stay as resize made them. For
        // Low = 1 and High = 3 there are three items, the first at index 0.
        if (type->Elem->IsValueCompound())
            for (TValue& item : a->Items)
                InitValue(item, type->Elem);
    } else if (type->Kind == TKind::Record) {
        auto* r = new TCompound();
        v.H = r;
        r->Items.resize(type->Fields.size());
        for (const TFieldInfo& f : type->Fields)
            if (f.Type->IsValueCompound())
                InitValue(r->Items[f.Index], f.Type);
    }
}

namespace {

TCompound* Clone(const TCompound* source, const TType* type)
{
    auto* c = new TCompound();
    c->Items.resize(source->Items.size());
    for (size_t i = 0; i < source->Items.size(); ++i) {
        // Item i is taken to belong to Fields[i], while InitValue places items by Index, so both
        // orders must agree.
        const TType* item = type->Kind == TKind::StaticArray ? type->Elem : type->Fields[i].Type;
        CopyValue(c->Items[i], source->Items[i], item);
    }
    return c;
}

}  // namespace

void CopyValue(TValue& target, const TValue& source, const TType* type)
{
    if (type && type->IsValueCompound()) {
        if (&target == &source)
            return;
        if (source.H)
            target.H = Clone(static_cast<const TCompound*>(source.H.Get()), type);
        else
            InitValue(target, type);
        return;
    }
    // Any other type copies the whole cell, and both cells then refer to the same heap object in
    // H.
    target.I = source.I;
    target.S = source.S;
    target.H = source.H;
    target.Tag = source.Tag;
}

}  // namespace Pascal
