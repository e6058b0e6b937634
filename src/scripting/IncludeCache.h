#pragma once
// TIncludeCache: the texts of the include table tavro_inc, read once when the session opens.
// Names are found without regard to case; each text is kept as its lines.

#include <QMap>
#include <QString>
#include <QStringList>

class TDM;

class TIncludeCache {
public:
    // Reads "select aname, atext from tavro_inc" in the order the rows come; of two rows with the
    // same name (in any case) the first is kept, as a sorted list that ignores duplicates keeps it.
    static TIncludeCache Load(TDM& dm);

    void Add(const QString& name, const QString& text);
    bool Contains(const QString& name) const { return FItems.contains(Key(name)); }
    // The include's lines each followed by CR LF; empty for an unknown name.
    QString Text(const QString& name) const;
    QStringList Names() const;
    int Count() const { return int(FItems.size()); }

private:
    struct TItem {
        QString Name;
        QStringList Lines;
    };
    static QString Key(const QString& name) { return name.toUpper(); }
    QMap<QString, TItem> FItems;  // upper-cased name -> item, sorted
};
