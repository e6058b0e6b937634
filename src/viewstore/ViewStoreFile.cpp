// The store file: the lists of named layouts of every grid view (LayoutFileFormat.h).

#include "layoutfile/LayoutFileFormat.h"
#include "layoutfile/LayoutHeader.h"
#include "viewstore/ViewStoreLists.h"

namespace Format = LayoutFileFormat;

namespace {

// One grid view's layouts. Whatever goes wrong inside them costs this list only: it is emptied
// and the caller goes on from where the stream stands.
void ReadLayoutList(QIODevice& stream, TViewStoreList& list)
{
    try {
        THeader header;
        header.ReadHeader(stream, Format::BlockLayoutList);
        list.SetPendingView(header.Description);
        for (qint32 i = 0; i < header.Count; ++i) {
            THeader layout;
            layout.ReadHeader(stream, Format::BlockLayout);
            QByteArray bytes = ReadBlockBytes(stream, layout.Count);
            if (!layout.Description.isEmpty())
                list.Add(layout.Description).Bytes = std::move(bytes);
        }
    } catch (const ELayoutStreamError&) {
        list.Clear();
    }
}

}  // namespace

void ReadStoreList(QIODevice& stream, TStoreList& list)
{
    if (stream.atEnd())
        return;
    THeader header;
    header.ReadHeader(stream, Format::BlockStoreList);
    for (qint32 i = 0; i < header.Count; ++i) {
        THeader entry;
        entry.ReadHeader(stream, Format::BlockGridView);
        auto views = std::make_unique<TViewStoreList>();
        ReadLayoutList(stream, *views);
        list.Put(entry.Description, std::move(views));
    }
}

void WriteStoreList(QIODevice& stream, const TStoreList& list)
{
    QStringList written;
    for (const QString& name : list.Names())
        if (list.Find(name)->Count() > 0)
            written << name;
    if (written.isEmpty())
        return;
    THeader header;
    header.WriteHeader(stream, Format::BlockStoreList, qint32(written.size()));
    for (const QString& name : written) {
        const TViewStoreList& views = *list.Find(name);
        THeader entry;
        entry.Description = name;
        entry.WriteHeader(stream, Format::BlockGridView, 0);
        THeader layouts;
        // A list not shown in this run keeps the current name it was read with.
        layouts.Description = views.CurrentView().isEmpty() ? views.PendingView() : views.CurrentView();
        layouts.WriteHeader(stream, Format::BlockLayoutList, qint32(views.Count()));
        for (const QString& layoutName : views.Names()) {
            const QByteArray& bytes = views.Find(layoutName)->Bytes;
            THeader layout;
            layout.Description = layoutName;
            layout.WriteHeader(stream, Format::BlockLayout, qint32(bytes.size()));
            if (stream.write(bytes) != bytes.size())
                throw EWriteError(QStringLiteral("STREAM WRITE ERROR: %1").arg(stream.errorString()));
        }
    }
}
