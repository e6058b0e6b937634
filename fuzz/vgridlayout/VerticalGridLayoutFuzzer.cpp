// Feeds arbitrary bytes to the record editor's layout reader, applied to a grid of three editor
// rows and one category made afresh for each input. Every input must either load or raise
// ELayoutStreamError and leave the grid as it was; a layout that loads must survive its own save:
// saving, loading that and saving again gives the same bytes. Anything else (a crash, a sanitizer
// report, another exception) is a finding.
//
// With GMD_WRITE_SEEDS=<folder> in the environment the fuzzer writes its seeds there (layouts
// saved from the grid as made and after moving and hiding rows) and stops.

#include "widgets/VerticalGrid.h"
#include "widgets/VerticalGridLayout.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<TVerticalGrid> MakeGrid()
{
    auto grid = std::make_unique<TVerticalGrid>();
    TVerticalGridRow* details = grid->AddCategoryRow(QStringLiteral("Details"), QStringLiteral("Подробно"));
    grid->AddEditorRow(QStringLiteral("rowID"), QStringLiteral("Код"), QStringLiteral("ID"), TEditProperties{});
    grid->AddEditorRow(QStringLiteral("rowNAME"), QStringLiteral("Имя"), QStringLiteral("NAME"), TEditProperties{});
    TVerticalGridRow* memo =
        grid->AddEditorRow(QStringLiteral("rowNOTE"), QStringLiteral("Заметка"), QStringLiteral("NOTE"), TEditProperties{});
    grid->MoveRow(memo, details, 0);
    return grid;
}

void Save(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    file.write(bytes);
}

void WriteSeeds(const QString& folder)
{
    QDir().mkpath(folder);
    {
        auto grid = MakeGrid();
        Save(folder + QStringLiteral("/asmade.vgvstore"), SaveVerticalGridLayout(*grid, QStringLiteral("Fclients")));
    }
    auto grid = MakeGrid();
    TVerticalGridRow* extra = grid->AddCategoryRow(QString(), QStringLiteral("Моя группа"));
    grid->MoveRow(grid->FindRow(QStringLiteral("rowNAME")), extra, 0);
    grid->FindRow(QStringLiteral("rowID"))->SetVisible(false);
    grid->FindRow(QStringLiteral("Details"))->SetExpanded(false);
    grid->FindRow(QStringLiteral("rowNOTE"))->SetHeight(80);
    Save(folder + QStringLiteral("/changed.vgvstore"), SaveVerticalGridLayout(*grid, QStringLiteral("Fclients")));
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
    (void)MakeGrid();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(bytes), qsizetype(size));
    auto grid = MakeGrid();
    const QByteArray before = SaveVerticalGridLayout(*grid, QStringLiteral("F"));
    try {
        LoadVerticalGridLayout(*grid, input);
    } catch (const ELayoutStreamError&) {
        if (SaveVerticalGridLayout(*grid, QStringLiteral("F")) != before)
            std::abort();
        return 0;
    }
    const QByteArray saved = SaveVerticalGridLayout(*grid, QStringLiteral("F"));
    LoadVerticalGridLayout(*grid, saved);
    if (SaveVerticalGridLayout(*grid, QStringLiteral("F")) != saved)
        std::abort();
    return 0;
}
