#pragma once
// TObjectCache: the business objects loaded in this run, by upper-cased name, sorted. The cache
// owns them; everything else (views, scripts, editors) borrows them until the cache is cleared.
// The business object class is only named here, so the cache holds what its module defines.

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

class TCustomBizObject;

class TObjectCache {
public:
    // The object of that name (compared without regard to case); nullptr when not loaded.
    TCustomBizObject* Find(const QString& name) const;
    bool Contains(const QString& name) const { return Find(name) != nullptr; }
    // Takes ownership; replaces an object of the same name. The pointer must be made where the
    // object's class is complete (std::shared_ptr keeps the right deleter).
    void Add(const QString& name, std::shared_ptr<TCustomBizObject> object);
    // Frees every object.
    void Clear() { FObjects.clear(); }
    int Count() const { return int(FObjects.size()); }
    QStringList Names() const { return FObjects.keys(); }
    QList<TCustomBizObject*> Objects() const;

    static QString Key(const QString& name) { return name.toUpper(); }

private:
    QMap<QString, std::shared_ptr<TCustomBizObject>> FObjects;
};
