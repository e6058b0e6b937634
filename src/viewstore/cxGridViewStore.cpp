#include "viewstore/cxGridViewStore.h"

TGridViewStore::TGridViewStore(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("GridViewStore"));
}

TGridViewStore::~TGridViewStore() = default;

void TGridViewStore::Save()
{
    // No layout is kept yet: the grid views that put layouts into the store come later, so
    // there is nothing to write and no file is touched.
    ++FSaveCount;
}
