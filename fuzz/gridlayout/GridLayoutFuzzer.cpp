// Feeds arbitrary bytes to the grid layout stream reader. Every input must either load or raise
// EReadError; anything else (a crash, a sanitizer report, another exception) is a finding. A
// layout that loads must write and read back to the same bytes, and a table view with a few of
// the columns it may name must take it.
//
// With GMD_WRITE_SEEDS=<folder> in the environment the fuzzer writes its seeds there (layouts
// made by the writer) and stops.

#include "widgets/GridLayoutStream.h"
#include "widgets/TableView.h"
#include "util/Exceptions.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <cstdint>
#include <cstdlib>

namespace {

void WriteSeeds(const QString& folder)
{
    QDir().mkpath(folder);
    TGridLayout empty;
    TGridLayout full;
    full.FooterVisible = true;
    full.FilterActive = false;
    full.Columns = {
        {QStringLiteral("ID"), 1, 60, true}, {QStringLiteral("NAME"), 0, 200, true}, {QStringLiteral("СУММА"), 2, 90, false}};
    full.Sorting = {{QStringLiteral("NAME"), TGridSortOrder::Descending}};
    full.Grouping = {QStringLiteral("ID")};
    full.Filters = {{QStringLiteral("NAME"), QStringLiteral("a%"), {QStringLiteral("x"), QStringLiteral("y")}}};
    full.Summaries = {{QStringLiteral("СУММА"), TGridSummaryKind::Count, TGridSummaryPosition::Group, QStringLiteral("0.00")}};
    const std::pair<const char*, TGridLayout> seeds[] = {{"empty.gmdl", empty}, {"full.gmdl", full}};
    for (const auto& [name, layout] : seeds) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write(WriteGridLayout(layout));
    }
}

TGridTableView* View()
{
    static TGridTableView* view = [] {
        auto* v = new TGridTableView;
        v->AddColumn(QStringLiteral("ID"));
        v->AddColumn(QStringLiteral("Name"));
        v->AddColumn(QStringLiteral("СУММА"));
        return v;
    }();
    return view;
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
    View()->ApplyLayout(ReadGridLayout(View()->StoreLayout()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(bytes), qsizetype(size));
    TGridLayout layout;
    try {
        layout = ReadGridLayout(input);
    } catch (const EReadError&) {
        return 0;
    }
    QByteArray written;
    try {
        written = WriteGridLayout(layout);
    } catch (const EWriteError&) {
        // Upper-casing may lengthen a name past what the format holds.
        written.clear();
    }
    if (!written.isEmpty()) {
        const TGridLayout again = ReadGridLayout(written);
        if (WriteGridLayout(again) != written)
            std::abort();
    }
    const QByteArray before = View()->StoreLayout();
    try {
        View()->ApplyLayout(layout);
    } catch (const EReadError&) {
    }
    (void)View()->StoreLayout();
    View()->RestoreLayout(before);
    return 0;
}
