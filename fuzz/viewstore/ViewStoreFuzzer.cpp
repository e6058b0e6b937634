// Feeds arbitrary bytes to the grid view store's file reader. Every input must either read or
// raise ELayoutStreamError; anything else (a crash, a sanitizer report, another exception) is a
// finding. A store that reads must write and read back to the same bytes. The layouts of its
// grid view "gv_orders" are then shown one after the other on a table view bound to a real
// SQLite data set (the view knows a column the data set lacks, so the checks against the fields
// run), and " Простой список" must bring the generated layout back exactly.
//
// With GMD_WRITE_SEEDS=<folder> in the environment the fuzzer writes its seeds there (store
// files made by the writer from layouts taken of the view) and stops.

#include "db/Connection.h"
#include "db/DataSet.h"
#include "widgets/TableView.h"
#include "layoutfile/LayoutHeader.h"
#include "viewstore/ViewStoreLists.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

struct TFixture {
    QTemporaryDir Dir;
    TConnection Conn;
    std::unique_ptr<TDataSet> Orders;
    TGridTableView* View = nullptr;
    QByteArray Generated;
};

TFixture& Fixture()
{
    static TFixture* fixture = [] {
        auto* f = new TFixture;
        f->Conn.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + f->Dir.filePath(QStringLiteral("f.db")));
        f->Conn.Open();
        f->Conn.Execute("create table orders (id integer primary key, client text(20), amount float)");
        f->Conn.Execute("insert into orders values (1,'a',1),(2,'b',2),(3,'a',3)");
        f->Orders = std::make_unique<TDataSet>(&f->Conn);
        f->Orders->SetCommandText(QStringLiteral("select * from orders"));
        f->Orders->Open();
        f->View = new TGridTableView;
        f->View->setObjectName(QStringLiteral("gv_orders"));
        f->View->SetDataSet(f->Orders.get());
        for (const char* field : {"id", "client", "amount", "gone"})
            f->View->AddColumn(QString::fromLatin1(field));
        f->Generated = f->View->StoreLayout();
        return f;
    }();
    return *fixture;
}

QByteArray Written(const TStoreList& store)
{
    QBuffer stream;
    stream.open(QIODevice::WriteOnly);
    WriteStoreList(stream, store);
    return stream.data();
}

void Read(const QByteArray& bytes, TStoreList& store)
{
    QBuffer stream;
    stream.setData(bytes);
    stream.open(QIODevice::ReadOnly);
    ReadStoreList(stream, store);
}

void WriteSeeds(const QString& folder)
{
    QDir().mkpath(folder);
    TFixture& f = Fixture();
    TStoreList store;
    auto list = std::make_unique<TViewStoreList>();
    list->AttachView(f.View);
    list->SetCurrentView(PlainListName);
    f.View->SetGrouping({1});
    f.View->SetFilters({{1, {QStringLiteral("a")}, {}}});
    list->SetCurrentView(QStringLiteral("По клиентам"));
    f.View->SetSorting({{2, TGridSortOrder::Descending}});
    f.View->SetFooterVisible(true);
    list->SetCurrentView(QStringLiteral("Суммы"));
    list->SetCurrentView(PlainListName);
    list->SetCurrentView(QStringLiteral("Суммы"));
    store.Put(QStringLiteral("gv_orders"), std::move(list));
    auto other = std::make_unique<TViewStoreList>();
    other->Add(QStringLiteral("x")).Bytes = QByteArray(8, '\0') + f.Generated;
    other->SetPendingView(QStringLiteral("x"));
    store.Put(QStringLiteral("gv_clients"), std::move(other));
    const std::pair<const char*, QByteArray> seeds[] = {{"two-views.gvstore", Written(store)}, {"empty.gvstore", {}}};
    for (const auto& [name, bytes] : seeds) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write(bytes);
    }
    store.Find(QStringLiteral("gv_orders"))->SetCurrentView(PlainListName);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    const QByteArray seeds = qgetenv("GMD_WRITE_SEEDS");
    if (!seeds.isEmpty()) {
        WriteSeeds(QString::fromLocal8Bit(seeds));
        std::exit(0);
    }
    // The fonts are loaded here, outside the inputs the leak check looks at.
    TFixture& f = Fixture();
    f.View->ApplyLayout(ReadGridLayout(f.Generated));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(bytes), qsizetype(size));
    TStoreList store;
    try {
        Read(input, store);
    } catch (const ELayoutStreamError&) {
        return 0;
    }
    const QByteArray written = Written(store);
    TStoreList again;
    Read(written, again);
    if (Written(again) != written)
        std::abort();

    TViewStoreList* list = store.Find(QStringLiteral("gv_orders"));
    if (!list)
        return 0;
    TFixture& f = Fixture();
    list->AttachView(f.View);
    for (const QString& name : list->Names())
        list->SetCurrentView(name);
    list->SetCurrentView(PlainListName);
    if (f.View->StoreLayout() != f.Generated)
        std::abort();
    // No event loop runs here: what the view handed to deleteLater goes now, not at the end.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
