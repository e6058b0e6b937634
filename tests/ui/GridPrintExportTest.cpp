// Printing and exporting the object grid from the main window: the save dialog (a real one,
// answered the way a user does), the file each format writes read back by an independent
// reader, every record with the view's groups expanded and the names the grid shows, the
// title rule of the print preview, and the help file beside the executable.

#include "ObjectViewTestSupport.h"

#include "../export/ExportReaders.h"

#include "export/ExportWriters.h"
#include "ui/GridExport.h"
#include "ui/GridPrintExport.h"
#include "ui/ReportLink.h"
#include "widgets/CardView.h"
#include "widgets/GridRowsModel.h"
#include "widgets/StatusPanels.h"
#include "widgets/EditorDelegate.h"
#include "widgets/EditorDisplay.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>
#include <QTreeView>

namespace {

using namespace ObjectViewTest;
using ExportTest::ReadExport;
using ExportTest::TReadCell;
using ExportTest::TReadSheet;

// Calls answer with the first modal dialog of type T once it is shown; gives up after a while,
// so a dialog that never comes cannot answer one of a later test.
template <typename T>
void WhenModal(std::function<void(T&)> answer)
{
    auto* timer = new QTimer;
    auto ticks = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer, ticks] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        const bool shown = dialog && dialog->isVisible();
        if (shown || ++*ticks > 1000) {
            timer->stop();
            timer->deleteLater();
        }
        if (shown)
            answer(*dialog);
    });
    timer->start();
}

class GridPrintExportTest : public TObjectViewFixture {
protected:
    // The orders grid grouped by state, its groups collapsed as a user leaves them.
    TGridTableView& GroupedOrders()
    {
        StartWindow(
            {"insert into clients values (2, 'Лютик')",
             "insert into orders (id, title, amount, status, client_id, qty) values (3, 'Шкаф «Ольха»', 1234.5, 1, 2, 1)"});
        TGridTableView& view = Open(QStringLiteral("orders"));
        view.SetGrouping({Column(view, QStringLiteral("status"))});
        view.TreeView()->collapseAll();
        return view;
    }

    // Triggers the action and answers the save dialog with the path and filter (empty: cancel).
    void ExportThroughDialog(const QString& action, const QString& path, const QString& filter)
    {
        WhenModal<QFileDialog>([path, filter](QFileDialog& dialog) {
            if (path.isEmpty()) {
                dialog.reject();
                return;
            }
            if (!filter.isEmpty())
                dialog.selectNameFilter(filter);
            // The folder, then the name typed into the name box, as a user does.
            dialog.setDirectory(QFileInfo(path).absolutePath());
            auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(QFileInfo(path).fileName());
            static_cast<QDialog&>(dialog).accept();  // the dialog's own accept, as its Save button
            if (dialog.isVisible()) {
                ADD_FAILURE() << "the save dialog did not take " << path.toStdString();
                dialog.reject();
            }
        });
        Window().Action(action)->trigger();
    }

    QStringList ExportFolderEntries() const
    {
        return QDir(Dir.filePath(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

// Text of a read cell whatever its type, for comparing rows at a glance.
QString CellText(const TReadCell& cell)
{
    switch (cell.Type) {
    case 'n': return FloatToStr(cell.Number);
    case 'e': return {};
    default: return cell.Text;
    }
}

TEST_F(GridPrintExportTest, ExportWritesEveryRecordOfTheGroupedViewInTheChosenFormat)
{
    TGridTableView& view = GroupedOrders();
    ASSERT_TRUE(QDir().mkpath(Dir.filePath(QStringLiteral("out"))));
    const TExportTable table = ExportTableOfTableView(view);
    // The group rows' texts as the grid shows them.
    const QStringList groups{view.RowsModel()->index(0, 0).data().toString(), view.RowsModel()->index(1, 0).data().toString()};
    ASSERT_TRUE(groups[0].endsWith(QStringLiteral("(2)"))) << groups[0].toStdString();
    QStringList captions;
    for (const TExportColumn& column : table.Columns)
        captions << column.Caption;
    const int client = int(captions.indexOf(QStringLiteral("Клиент")));
    const int amount = int(captions.indexOf(QStringLiteral("Сумма")));
    const int status = int(captions.indexOf(QStringLiteral("Состояние")));
    const int due = int(captions.indexOf(QStringLiteral("Срок")));
    ASSERT_GE(client, 0);
    ASSERT_GE(amount, 0);
    ASSERT_GE(status, 0);
    ASSERT_GE(due, 0);

    struct TCase {
        const char* Action;
        const char* Typed;  // the name typed in the dialog
        TExportFormat Filter;
        const char* Written;  // the file that appears
    };
    const TCase cases[] = {
        {"ActionExportToExcel", "заказы", TExportFormat::Xls, "заказы.xls"},
        {"ActionExportToExcel", "заказы-2007.XLSX", TExportFormat::Xlsx, "заказы-2007.xlsx"},
        {"ActionExportToExcel", "заказы.txt", TExportFormat::Csv, "заказы.csv"},
        {"ActionExportToHTML", "заказы", TExportFormat::Html, "заказы.html"},
    };
    for (const TCase& c : cases) {
        const QString format = QString::fromLatin1(ExportFormatInfo(c.Filter).Extension);
        const std::string what = format.toStdString();
        ExportThroughDialog(QString::fromLatin1(c.Action), Dir.filePath(QStringLiteral("out/") + QString::fromUtf8(c.Typed)),
                            ExportDialogFilter(c.Filter));
        const QString written = Dir.filePath(QStringLiteral("out/") + QString::fromUtf8(c.Written));
        ASSERT_TRUE(QFileInfo::exists(written)) << c.Written << " in " << ExportFolderEntries().join(u',').toStdString();
        const QVector<TReadSheet> sheets = ReadExport(format, written);
        ASSERT_EQ(sheets.size(), 1) << what;
        const QVector<QVector<TReadCell>>& rows = sheets[0].Rows;
        // Captions, then the group of state 1 with its two orders and the group of state 2 with
        // one, although every group is collapsed in the view.
        ASSERT_EQ(rows.size(), 6) << what;
        for (int c2 = 0; c2 < captions.size(); ++c2)
            EXPECT_EQ(CellText(rows[0].value(c2)), captions[c2]) << what;
        EXPECT_EQ(CellText(rows[1].value(0)), groups[0]) << what;
        EXPECT_EQ(CellText(rows[4].value(0)), groups[1]) << what;
        QStringList titles;
        for (int r : {2, 3, 5})
            titles << CellText(rows[r].value(0));
        titles.sort();
        EXPECT_EQ(titles, (QStringList{QStringLiteral("Стол"), QStringLiteral("Стул"), QStringLiteral("Шкаф «Ольха»")})) << what;
        const bool spreadsheet = c.Filter == TExportFormat::Xls || c.Filter == TExportFormat::Xlsx;
        for (int r : {2, 3, 5}) {
            const QVector<TReadCell>& row = rows[r];
            const QString name = CellText(row.value(0));
            // Lookups and lists as the names the grid shows.
            EXPECT_EQ(CellText(row.value(client)),
                      name == QStringLiteral("Шкаф «Ольха»") ? QStringLiteral("Лютик") : QStringLiteral("Ромашка"))
                << what;
            EXPECT_EQ(CellText(row.value(status)),
                      name == QStringLiteral("Стул") ? QStringLiteral("Готов") : QStringLiteral("Новый"))
                << what;
            if (spreadsheet) {
                EXPECT_EQ(row.value(amount).Type, 'n') << what;
                const double expected = name == QStringLiteral("Стол") ? -5 : name == QStringLiteral("Стул") ? 7 : 1234.5;
                EXPECT_DOUBLE_EQ(row.value(amount).Number, expected) << what;
                if (name != QStringLiteral("Шкаф «Ольха»")) {
                    EXPECT_EQ(row.value(due).Type, 'd') << what;
                    const QDate day = QDate::currentDate().addDays(name == QStringLiteral("Стол") ? 0 : -1);
                    EXPECT_EQ(row.value(due).Text, day.toString(Qt::ISODate) + QStringLiteral("T00:00:00")) << what;
                }
            }
        }
    }
    EXPECT_EQ(ExportFolderEntries().size(), 4) << "no temporary file stays behind";
    EXPECT_FALSE(Window().SBar()->ErrorIndicatorVisible());
}

// A large table in operator mode shows windows of records fetched as the user scrolls; the
// export takes every record, not only the rows fetched so far.
TEST_F(GridPrintExportTest, LargeTableExportsEveryRecordNotOnlyTheFetchedWindow)
{
    StartWindow({"insert into journal (id, text) with recursive n(i) as (select 3 union all select i + 1 from n where i < 2502) "
                 "select i, 'запись ' || i from n"});
    TGridTableView& view = Open(QStringLiteral("journal"));
    ASSERT_TRUE(view.GridMode());
    const int fetched = view.RowsModel()->rowCount();
    EXPECT_LT(fetched, 2502) << "the view has not fetched every record yet";
    const TExportTable table = ExportTableOfTableView(view);
    ASSERT_EQ(table.RecordCount(), 2502) << "fetched before: " << fetched;
    ASSERT_EQ(table.Columns.size(), 1);
    EXPECT_EQ(table.Columns[0].Caption, QStringLiteral("Текст"));
    QSet<QString> texts;
    for (const TExportRow& row : table.Rows)
        texts.insert(row.Cells.value(0).Text);
    EXPECT_EQ(texts.size(), 2502);
    EXPECT_TRUE(texts.contains(QStringLiteral("вход")));
    EXPECT_TRUE(texts.contains(QStringLiteral("запись 2502")));
}

// A card view exports its visible card rows as columns and its records as rows.
TEST_F(GridPrintExportTest, CardViewExportsItsRecordsWithTheRowCaptions)
{
    StartWindow({"insert into payments values (3, 1, 25.5)"});
    TGridTableView& view = Open(QStringLiteral("orders"));
    view.ExpandRecord(1);  // the first order, with the payments 100 and 25.5
    QWidget* details = view.DetailWidget(1);
    ASSERT_NE(details, nullptr);
    auto* cards = details->findChild<TGridCardView*>();
    ASSERT_NE(cards, nullptr);
    const TExportTable table = ExportTableOfView(cards);
    QStringList captions;
    for (const TExportColumn& column : table.Columns)
        captions << column.Caption;
    const int paid = int(captions.indexOf(QStringLiteral("Оплачено")));
    ASSERT_GE(paid, 0) << captions.join(u',').toStdString();
    ASSERT_EQ(table.RecordCount(), 2);
    QVector<double> amounts;
    for (const TExportRow& row : table.Rows) {
        ASSERT_EQ(row.Cells.value(paid).Type, TExportCellType::Number);
        amounts << row.Cells[paid].Number;
    }
    std::sort(amounts.begin(), amounts.end());
    EXPECT_EQ(amounts, (QVector<double>{25.5, 100}));
}

TEST_F(GridPrintExportTest, CancelledSaveDialogWritesNothing)
{
    GroupedOrders();
    ASSERT_TRUE(QDir().mkpath(Dir.filePath(QStringLiteral("out"))));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(Dir.filePath(QStringLiteral("out")));
    for (const char* action : {"ActionExportToExcel", "ActionExportToHTML"})
        ExportThroughDialog(QString::fromLatin1(action), QString(), QString());
    QDir::setCurrent(previous);
    EXPECT_TRUE(ExportFolderEntries().isEmpty()) << ExportFolderEntries().join(u',').toStdString();
    EXPECT_FALSE(QFileInfo::exists(ErrorLog));
}

// The dialog asks before it replaces the file it names; the file the format's extension then
// names is not replaced without asking either.
TEST_F(GridPrintExportTest, AFileNamedByTheChangedExtensionIsReplacedOnlyWhenTheUserSaysSo)
{
    GroupedOrders();
    ASSERT_TRUE(QDir().mkpath(Dir.filePath(QStringLiteral("out"))));
    const QString existing = Dir.filePath(QStringLiteral("out/заказы.csv"));
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    for (TMsgResult answer : {TMsgResult::No, TMsgResult::Yes}) {
        Dialogs->Clear();
        Dialogs->QueueAnswer(answer);
        ExportThroughDialog(QStringLiteral("ActionExportToExcel"), Dir.filePath(QStringLiteral("out/заказы.txt")),
                            ExportDialogFilter(TExportFormat::Csv));
        ASSERT_EQ(Dialogs->Records().size(), 1);
        EXPECT_TRUE(Dialogs->Records()[0].text.contains(QStringLiteral("заказы.csv")))
            << Dialogs->Records()[0].text.toStdString();
        EXPECT_EQ(Dialogs->Records()[0].buttons, TMsgButtons::YesNo);
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray contents = file.readAll();
        if (answer == TMsgResult::No) {
            EXPECT_EQ(contents, QByteArray("keep me"));
        } else {
            EXPECT_TRUE(contents.startsWith("\xEF\xBB\xBF")) << "replaced by the export";
        }
    }
}

TEST_F(GridPrintExportTest, AnExportThatCannotBeWrittenSaysWhy)
{
    GroupedOrders();
    // A folder stands where the file would go (root writes anywhere, so no permission stops it).
    ASSERT_TRUE(QDir().mkpath(Dir.filePath(QStringLiteral("out/заказы.xls"))));
    ExportThroughDialog(QStringLiteral("ActionExportToExcel"), Dir.filePath(QStringLiteral("out/заказы")), QString());
    ASSERT_EQ(Dialogs->Records().size(), 1);
    EXPECT_TRUE(Dialogs->Records().first().text.contains(QStringLiteral("out/заказы.xls")))
        << Dialogs->Records().first().text.toStdString();
    EXPECT_TRUE(Window().SBar()->ErrorIndicatorVisible());
}

TEST_F(GridPrintExportTest, PrintTitleFollowsTheViewNameBoxExceptForThePlainList)
{
    GroupedOrders();
    TReportLink& link = ReportLinkOf(Window());
    struct TCase {
        const char* Box;
        const char* Title;
    };
    const TCase cases[] = {
        {"Заказы по состоянию", "Заказы по состоянию"},
        {" Простой список", ""},  // the link's own title, not the one of the printout before
    };
    for (const TCase& c : cases) {
        Window().ViewNameBox()->setEditText(QString::fromUtf8(c.Box));
        int pages = -1;
        WhenModal<QPrintPreviewDialog>([&pages](QPrintPreviewDialog& preview) {
            if (auto* widget = preview.findChild<QPrintPreviewWidget*>())
                pages = widget->pageCount();
            preview.reject();
        });
        Window().Action(QStringLiteral("ActionPrint"))->trigger();
        EXPECT_EQ(link.ReportTitle(), QString::fromUtf8(c.Title)) << c.Box;
        EXPECT_EQ(pages, 1) << c.Box;
    }
}

// The page set-up made in the preview is the printing engine's setting for the next run.
TEST_F(GridPrintExportTest, PageSetUpIsKeptForTheNextRun)
{
    GroupedOrders();
    ReportLinkOf(Window()).SetPageLayout(
        QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(20, 15, 20, 15), QPageLayout::Millimeter));
    QPageLayout::Orientation shown = QPageLayout::Portrait;
    WhenModal<QPrintPreviewDialog>([&shown](QPrintPreviewDialog& preview) {
        shown = preview.printer()->pageLayout().orientation();
        // The style sheet chosen in the preview's tool bar.
        auto* sheets = preview.findChild<QComboBox*>(QStringLiteral("StyleSheetBox"));
        ASSERT_NE(sheets, nullptr);
        EXPECT_EQ(sheets->currentText(), QStringLiteral("Green"));
        sheets->setCurrentText(QStringLiteral("Professional"));
        preview.reject();
    });
    Window().Action(QStringLiteral("ActionPrint"))->trigger();
    EXPECT_EQ(shown, QPageLayout::Landscape) << "the preview prints with the link's page set-up";
    EXPECT_TRUE(QFileInfo::exists(PerUserFile(QStringLiteral("printing.ini"))));
    Stop();

    GroupedOrders();
    const TReportLink& link = ReportLinkOf(Window());
    EXPECT_EQ(link.PageLayout().pageSize().id(), QPageSize::A5);
    EXPECT_EQ(link.PageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_NEAR(link.PageLayout().margins(QPageLayout::Millimeter).left(), 20, 0.01);
    EXPECT_NEAR(link.PageLayout().margins(QPageLayout::Millimeter).top(), 15, 0.01);
    EXPECT_EQ(link.StyleSheet().Name, QStringLiteral("Professional"));
}

TEST_F(GridPrintExportTest, PagesHoldEveryRowOnceWithTheFooterOfTheirNumber)
{
    TExportTable table;
    table.Title = QStringLiteral("Отчет о заказах");
    table.Columns = {{QStringLiteral("Номер"), 60, TExportAlignment::Right},
                     {QStringLiteral("Текст"), 2000, TExportAlignment::Left}};
    for (int i = 0; i < 500; ++i) {
        TExportRow row;
        if (i % 50 == 0) {
            row.GroupLevel = 0;
            row.GroupText = QStringLiteral("Группа %1").arg(i / 50);
        } else {
            row.Cells = {TExportCell::OfNumber(i, QString::number(i)), TExportCell::OfText(QStringLiteral("строка %1").arg(i))};
        }
        table.Rows.append(row);
    }
    TReportLink link;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Dir.filePath(QStringLiteral("report.pdf")));
    link.SetUpPrinter(printer);
    // The link measures from the paper's edge: the printer paints the full page.
    EXPECT_EQ(printer.pageLayout().mode(), QPageLayout::FullPageMode);
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);
    EXPECT_NEAR(printer.pageLayout().margins(QPageLayout::Millimeter).left(), 12.7, 0.01);
    const QVector<QPair<int, int>> pages = link.Paginate(table, printer);
    ASSERT_GT(pages.size(), 1);
    int next = 0;
    for (const auto& [first, end] : pages) {
        EXPECT_EQ(first, next);
        EXPECT_GT(end, first);
        next = end;
    }
    EXPECT_EQ(next, 500);
    EXPECT_EQ(TReportLink::FooterRight(2, int(pages.size())), QStringLiteral("Страница 2 из %1").arg(pages.size()));
    int reported = 0;
    // A page set-up (as the preview's) gives the printer a layout that paints inside the margins.
    printer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(12.7, 12.7, 12.7, 12.7), QPageLayout::Millimeter));
    ASSERT_EQ(printer.pageLayout().mode(), QPageLayout::StandardMode);
    link.Print(table, printer, [&reported](int done, int) { reported = done; });
    EXPECT_EQ(printer.pageLayout().mode(), QPageLayout::FullPageMode);
    EXPECT_EQ(reported, pages.size());
    EXPECT_GT(QFileInfo(Dir.filePath(QStringLiteral("report.pdf"))).size(), 1000);
}

// gmd-run --export: the object's grid as the window builds it, written in the format the file's
// extension names; an unknown object or extension ends the run with a message and no file.
TEST_F(GridPrintExportTest, RunnerExportsTheGridOfAnObject)
{
    MakeDatabase({"insert into clients values (2, 'Лютик')"});
    struct TCase {
        const char* Object;
        const char* File;
        int ExitCode;
        const char* Message;  // part of standard error; "" for none
    };
    const TCase cases[] = {
        {"orders", "заказы.xlsx", 0, ""},
        {"ORDERS", "заказы.csv", 0, ""},
        {"nosuch", "nosuch.xls", 2, "NOSUCH"},
        {"orders", "заказы.pdf", 1, "unknown export format"},
    };
    for (const TCase& c : cases) {
        const QString file = Dir.filePath(QString::fromUtf8(c.File));
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TEMP"), TempFolder);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), UserData);
        run.setProcessEnvironment(environment);
        run.start(QStringLiteral(GMD_BINARY_DIR "/bin/gmd-run"),
                  {QStringLiteral("--database"), Database, QStringLiteral("--export"), QString::fromUtf8(c.Object), file});
        ASSERT_TRUE(run.waitForFinished(60000)) << c.File;
        const QString errors = QString::fromUtf8(run.readAllStandardError());
        EXPECT_EQ(run.exitCode(), c.ExitCode) << c.File << ": " << errors.toStdString();
        EXPECT_TRUE(errors.contains(QString::fromUtf8(c.Message))) << errors.toStdString();
        EXPECT_EQ(QFileInfo::exists(file), c.ExitCode == 0) << c.File;
        if (c.ExitCode != 0)
            continue;
        const QString format = QFileInfo(file).suffix();
        const QVector<TReadSheet> sheets = ReadExport(format, file);
        ASSERT_EQ(sheets.size(), 1);
        const QVector<QVector<TReadCell>>& rows = sheets[0].Rows;
        ASSERT_EQ(rows.size(), 3) << c.File;
        const qsizetype client = std::find_if(rows[0].begin(), rows[0].end(),
                                              [](const TReadCell& cell) { return cell.Text == QStringLiteral("Клиент"); })
                                 - rows[0].begin();
        ASSERT_LT(client, rows[0].size());
        EXPECT_EQ(CellText(rows[1].value(client)), QStringLiteral("Ромашка"));
        EXPECT_EQ(CellText(rows[1].value(0)), QStringLiteral("Стол"));
        EXPECT_EQ(CellText(rows[2].value(0)), QStringLiteral("Стул"));
    }
    EXPECT_FALSE(QFileInfo::exists(PerUserFile(QStringLiteral("bar.ini")))) << "the user's layout files are not touched";
    EXPECT_FALSE(QFileInfo::exists(PerUserFile(QStringLiteral("props.ini"))));
}

TEST(HelpFileTest, HelpIsLookedUpInTheCurrentFolderThenBesideTheExecutable)
{
    struct TCase {
        QStringList InCurrent;
        QStringList BesideProgram;
        const char* Found;  // "current/..." or "program/...", "" for none
    };
    const TCase cases[] = {
        {{}, {}, ""},
        {{}, {QStringLiteral("help.mht")}, "program/help.mht"},
        {{QStringLiteral("help.mht")}, {QStringLiteral("help.chm")}, "program/help.chm"},
        {{QStringLiteral("help.chm")}, {QStringLiteral("help.chm")}, "current/help.chm"},
        {{QStringLiteral("help.mht")}, {}, "current/help.mht"},
    };
    for (const TCase& c : cases) {
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(QStringLiteral("current"));
        QDir(dir.path()).mkdir(QStringLiteral("program"));
        for (const QString& name : c.InCurrent)
            QFile(dir.filePath(QStringLiteral("current/") + name)).open(QIODevice::WriteOnly);
        for (const QString& name : c.BesideProgram)
            QFile(dir.filePath(QStringLiteral("program/") + name)).open(QIODevice::WriteOnly);
        const QString found = FindHelpFile({dir.filePath(QStringLiteral("current")), dir.filePath(QStringLiteral("program"))});
        EXPECT_EQ(found, *c.Found ? dir.filePath(QString::fromLatin1(c.Found)) : QString()) << c.Found;
    }
}

}  // namespace
