#include "scripting/IncludeCache.h"

#include "startup/UDM.h"

#include <QRegularExpression>

TIncludeCache TIncludeCache::Load(TDM& dm)
{
    TIncludeCache cache;
    std::unique_ptr<TDataSet> work = dm.CreateDataSet();
    work->SetCommandText(QStringLiteral("select aname, atext from tavro_inc"));
    work->Open();
    for (; !work->Eof(); work->Next()) {
        const TVariant name = work->Fields(0).Value();
        const TVariant text = work->Fields(1).Value();
        cache.Add(name.IsEmptyOrNull() ? QString() : name.AsString(), text.IsEmptyOrNull() ? QString() : text.AsString());
    }
    return cache;
}

void TIncludeCache::Add(const QString& name, const QString& text)
{
    // Lines as a text list reads them: CR LF, LF or CR end a line; a last line without an end
    // still counts, an empty text has none.
    if (FItems.contains(Key(name)))
        return;
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineEnd);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    FItems.insert(Key(name), TItem{name, lines});
}

QString TIncludeCache::Text(const QString& name) const
{
    auto it = FItems.constFind(Key(name));
    if (it == FItems.constEnd())
        return {};
    QString text;
    for (const QString& line : it->Lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

QStringList TIncludeCache::Names() const
{
    QStringList names;
    for (const TItem& item : FItems)
        names << item.Name;
    return names;
}
