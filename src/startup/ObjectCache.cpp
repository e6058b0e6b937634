/*
 * Keeps business objects in a map where storing and finding both go through Key, so a name matches
 * in any case.
 */
#include "startup/ObjectCache.h"

TCustomBizObject* TObjectCache::Find(const QString& name) const
{
    const auto it = FObjects.constFind(Key(name));
    return it == FObjects.constEnd() ? nullptr : it.value().get();
}

void TObjectCache::Add(const QString& name, std::shared_ptr<TCustomBizObject> object)
{
    // Replacing drops the cache's share of the old object; pointers from Find may then dangle.
    FObjects.insert(Key(name), std::move(object));
}

QList<TCustomBizObject*> TObjectCache::Objects() const
{
    QList<TCustomBizObject*> objects;
    objects.reserve(FObjects.size());
    for (const auto& object : FObjects)
        objects.append(object.get());
    return objects;
}
