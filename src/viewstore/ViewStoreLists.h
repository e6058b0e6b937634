#pragma once
// The lists of the grid view store: the named layouts of one grid view (TViewStoreList, each
// layout a TMemViewStore) and the lists of every grid view by name (TStoreList), with the
// reading and writing of the store file (LayoutFileFormat.h). Names are compared without regard
// to case and kept in name order; a list frees what it holds.

#include "util/Exceptions.h"

#include <QByteArray>
#include <QIODevice>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <map>
#include <memory>

// The built-in layout of every grid view (with its leading blank): the generated layout, never
// stored under its name.
inline const QString PlainListName = QStringLiteral(" Простой список");
bool IsPlainList(const QString& name);

// A broken invariant of the store, written to the error log under this class name.
GMD_DECLARE_EXCEPTION(EAssertionFailed, Exception)

struct TLayoutNameLess {
    bool operator()(const QString& a, const QString& b) const { return QString::compare(a, b, Qt::CaseInsensitive) < 0; }
};

// One named layout: flags, column count and the view's own layout stream.
class TMemViewStore {
public:
    QByteArray Bytes;
};

// Names are taken by value: a caller may pass the list's own current name, which the call changes.
class TViewStoreList {
public:
    TViewStoreList() = default;
    TViewStoreList(const TViewStoreList&) = delete;
    TViewStoreList& operator=(const TViewStoreList&) = delete;

    // The named layouts.
    int Count() const { return int(FLayouts.size()); }
    QStringList Names() const;
    TMemViewStore* Find(const QString& name) const;
    // Puts an empty layout under the name, replacing one of the same name (the new spelling stays).
    TMemViewStore& Add(const QString& name);
    // Deletes a named layout; when it is the current one, " Простой список" becomes current first
    // (and is shown when a view is attached).
    void Delete(QString name);
    // Forgets every named layout at once (a list found damaged in the file).
    void Clear() { FLayouts.clear(); }

    // The grid view (a table or card view) the list belongs to; none for a list read from the
    // file and not yet shown, or whose view has gone. Attaching takes the view's present layout
    // as its generated layout; a current named layout is then applied again at the next switch.
    QWidget* View() const { return FView; }
    void AttachView(QWidget* view);
    const QByteArray& GeneratedLayout() const { return FGeneratedLayout; }

    // The layout shown. Setting another name captures the shown layout under its own name, then
    // shows the new one: the generated layout for " Простой список", the stored one for a known
    // name, and for a new name the present layout is captured under it.
    const QString& CurrentView() const { return FCurrentView; }
    void SetCurrentView(QString name);
    // The current name read from the file, made current when the list is first shown.
    const QString& PendingView() const { return FPendingView; }
    void SetPendingView(const QString& name) { FPendingView = name; }

    // Captures the view's layout under the name (the current one when empty); nothing for
    // " Простой список" or without a view. When the layout cannot be captured the answer is
    // false and nothing changes: a layout stored before keeps its last state. (A new name whose
    // layout cannot be captured is not made; " Простой список" is shown instead.)
    bool StoreCurrentLayout(QString name = {});
    // Shows a stored layout: columns the layout does not know are hidden, columns whose field
    // the data set lost are dropped (an active view filter is then switched off with a warning),
    // and a layout that changed so is captured again. A damaged layout is deleted and
    // " Простой список" shown.
    void ApplyLayout(QString name);

private:
    void ShowGeneratedLayout();
    void DropLayout(QString name);

    std::map<QString, std::unique_ptr<TMemViewStore>, TLayoutNameLess> FLayouts;
    QPointer<QWidget> FView;
    QByteArray FGeneratedLayout;
    QString FCurrentView;
    QString FPendingView;
};

class TStoreList {
public:
    int Count() const { return int(FLists.size()); }
    QStringList Names() const;
    TViewStoreList* Find(const QString& gridViewName) const;
    // Puts a list under the name, replacing (and freeing) one of the same name.
    TViewStoreList& Put(const QString& gridViewName, std::unique_ptr<TViewStoreList> list);
    void Clear() { FLists.clear(); }

private:
    std::map<QString, std::unique_ptr<TViewStoreList>, TLayoutNameLess> FLists;
};

// Reads a store file's bytes into the list (after what it holds). An empty stream is an empty
// store. An error inside one grid view's layout list empties that list and reading goes on;
// other errors raise ELayoutStreamError with the header reader's messages, the lists read until
// then kept.
void ReadStoreList(QIODevice& stream, TStoreList& list);
// Writes the grid views that have named layouts; nothing at all when none has.
void WriteStoreList(QIODevice& stream, const TStoreList& list);
