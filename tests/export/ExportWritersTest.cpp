// The writers of exported tables, checked by reading their files back with independent readers:
// every row in order, group rows in place, Cyrillic intact, numbers as numbers and dates as
// dates in the spreadsheets, every value escaped in HTML; and a failed or stopped export that
// leaves the destination as it was.

#include "ExportReaders.h"

#include "export/ExportWriters.h"
#include "util/DateTime.h"
#include "util/Exceptions.h"
#include "util/Variant.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace {

using ExportTest::ReadExport;
using ExportTest::TReadCell;
using ExportTest::TReadSheet;

// The displayed text is made from the encoded value itself, so the number and the text of a cell
// describe the same day. Expected compares one or the other depending on the format.
TExportCell Date(int y, int m, int d)
{
    const TDateTime at = EncodeDate(QDate(y, m, d));
    return TExportCell::OfDate(at, DateToStr(at));
}

TExportCell DateTime(int y, int m, int d, int h, int mi, int s)
{
    const TDateTime at = EncodeDateTime(QDateTime(QDate(y, m, d), QTime(h, mi, s)));
    return TExportCell::OfDateTime(at, DateTimeToStr(at));
}

// Sets no group level, unlike Group, so ExpectRows takes the row as a record and compares it cell
// by cell.
TExportRow Record(QVector<TExportCell> cells)
{
    TExportRow row;
    row.Cells = std::move(cells);
    return row;
}

// A group row carries its text apart and has no cells. The text already includes the count in
// brackets, as it should appear in the file, so nothing is counted here.
TExportRow Group(int level, const QString& text)
{
    TExportRow row;
    row.GroupLevel = level;
    row.GroupText = text;
    return row;
}

// Columns: text, number, date, date and time, a lookup's name.
TExportTable OrdersTable()
{
    // The captions and the title are chosen to hurt the text formats: a semicolon and double
    // quotes in captions for CSV, angle brackets in the title for HTML.
    TExportTable table;
    table.Title = QStringLiteral("Заказы <«Ромашка»>");
    table.Columns = {{QStringLiteral("Товар"), 120, TExportAlignment::Left},
                     {QStringLiteral("Сумма; руб."), 80, TExportAlignment::Right},
                     {QStringLiteral("Срок"), 90, TExportAlignment::Left},
                     {QStringLiteral("Создан"), 120, TExportAlignment::Left},
                     {QStringLiteral("Клиент \"А\""), 100, TExportAlignment::Left}};
    // The values sit on edges: a negative amount, a leap day, and a date in January 1900, before
    // the 29 February 1900 that the spreadsheet 1900 date system counts though it never was. 1
    // June 1899 lies before the first day that system can show. Two groups follow each other
    // without a record between them, so their order and place are checked as well.
    table.Rows = {
        Group(0, QStringLiteral("Состояние : Новый (2)")),
        Record({TExportCell::OfText(QStringLiteral("Стол дубовый")), TExportCell::OfNumber(-5, QStringLiteral("-5,00")),
                Date(2024, 2, 29), DateTime(2024, 3, 1, 13, 45, 30), TExportCell::OfText(QStringLiteral("Ромашка"))}),
        Record({TExportCell::OfText(QStringLiteral("<script>alert('x')</script> & \"кавычки\"")),
                TExportCell::OfNumber(1234.5, QStringLiteral("1 234,50")), Date(1900, 1, 15), TExportCell{}, TExportCell{}}),
        Group(0, QStringLiteral("Состояние : Готов (1)")),
        Group(1, QStringLiteral("Клиент : Лютик (1)")),
        Record({TExportCell::OfText(QStringLiteral("строка; с точкой с запятой\nи переводом")),
                TExportCell::OfNumber(0.1, QStringLiteral("0,10")), Date(1899, 6, 1), DateTime(2023, 12, 31, 23, 59, 59),
                TExportCell::OfText(QStringLiteral("Лютик"))}),
    };
    return table;
}

// Seconds are always written, so a plain date comes out with T00:00:00 and can be compared with
// the reader's text in the same way as a date with time.
QString Iso(const TExportCell& cell) { return DecodeDateTime(cell.Number).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")); }

// What a reader should find in a cell of a record, by format.
TReadCell Expected(const QString& format, const TExportCell& cell)
{
    // A fresh cell is already of type 'e' without text, which is why the Empty case below has
    // nothing to set.
    TReadCell read;
    const bool spreadsheet = format == QLatin1StringView("xls") || format == QLatin1StringView("xlsx");
    switch (cell.Type) {
    case TExportCellType::Empty: break;
    case TExportCellType::Text: read = {'s', cell.Text}; break;
    case TExportCellType::Number:
        // The amount 1234.5 shows the three outcomes: a number cell of 1234.5 in the spreadsheets,
        // the text of FloatToStr in CSV, and the displayed "1 234,50" with its grouping in HTML.
        if (spreadsheet)
            read = {'n', {}, cell.Number};
        else
            read = {'s', format == QLatin1StringView("csv") ? FloatToStr(cell.Number) : cell.Text};
        break;
    case TExportCellType::Date:
    case TExportCellType::DateTime:
        // Spreadsheets get a real date from day 2 of the TDateTime count on. An earlier one, such
        // as 1 June 1899 with its negative number, is expected as the displayed text, just as CSV
        // and HTML show dates.
        if (spreadsheet && cell.Number >= 2)
            read = {'d', Iso(cell)};
        else
            read = {'s', cell.Text};
        break;
    }
    return read;
}

// Uses EXPECT checks, so one wrong cell does not hide the others. The Group flag is not compared
// here: ExpectRows looks at it for HTML.
void ExpectCell(const TReadCell& read, const TReadCell& expected, const std::string& where)
{
    EXPECT_EQ(read.Type, expected.Type) << where;
    if (expected.Type == 'n') {
        // Compared within a few units in the last place, since the number has gone through a file
        // and a JSON text on its way back.
        EXPECT_DOUBLE_EQ(read.Number, expected.Number) << where;
    } else {
        // Covers empty cells too: both texts must then be empty, so a stray value in an empty cell
        // is noticed.
        EXPECT_EQ(read.Text, expected.Text) << where;
    }
}

// The rows a reader finds: the captions, then each row of the table in order.
void ExpectRows(const QString& format, const TExportTable& table, const QVector<QVector<TReadCell>>& rows, int first, int end,
                const std::string& what)
{
    // The range from first up to but not including end, plus one row of captions. For the rows
    // 65535 to 70000 that makes 4466. The assertion comes first because rows[0] and the index
    // below rely on it; it leaves this function, not the calling test.
    ASSERT_EQ(rows.size(), end - first + 1) << what;
    for (int c = 0; c < table.Columns.size(); ++c)
        ExpectCell(rows[0].value(c), {'s', table.Columns[c].Caption}, what + " caption " + std::to_string(c));
    for (int i = first; i < end; ++i) {
        const TExportRow& row = table.Rows[i];
        // Row 0 of the sheet holds the captions, so the table's row first is found at index 1,
        // also on a later sheet where first is 65535.
        const QVector<TReadCell>& read = rows[i - first + 1];
        const std::string where = what + " row " + std::to_string(i);
        if (row.IsGroup()) {
            // value(0) gives a default empty cell when the row was read without cells, which fails
            // the comparison instead of reading past the end.
            ExpectCell(read.value(0), {'s', row.GroupText}, where);
            if (format == QLatin1StringView("html")) {
                EXPECT_EQ(read.size(), 1) << where;
                EXPECT_TRUE(read.value(0).Group) << where;
            }
            // A spreadsheet reader may pad the group row to the width of the sheet. Such cells are
            // allowed as long as they are empty.
            for (int c = 1; c < read.size(); ++c)
                EXPECT_EQ(read[c].Type, 'e') << where << " column " << c;
            continue;
        }
        // Driven by the cells of the table, so a row read too short fails on the missing columns.
        // Cells beyond the table's own are not looked at.
        for (int c = 0; c < row.Cells.size(); ++c)
            ExpectCell(read.value(c), Expected(format, row.Cells[c]), where + " column " + std::to_string(c));
    }
}

// Each test of each format gets its own fixture object and with it a fresh temporary folder, so
// files of one format can't be taken for leftovers of another.
class ExportWritersTest : public ::testing::TestWithParam<TExportFormat> {
protected:
    // The extension does three jobs: it ends the file name, selects the reader in ReadExport and
    // is the name that Expected and ExpectRows compare with.
    QString Format() const { return QString::fromLatin1(ExportFormatInfo(GetParam()).Extension); }
    QString PathFor(const QString& base) const { return Dir.filePath(base + u'.' + Format()); }
    // Hidden files are listed too, so a temporary file that a writer forgot next to the
    // destination shows up whatever its name.
    QStringList Leftovers() const { return QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); }
    QTemporaryDir Dir;
};

TEST_P(ExportWritersTest, ReadersFindEveryRowWithItsTypes)
{
    const TExportTable table = OrdersTable();
    const QString path = PathFor(QStringLiteral("заказы"));
    WriteExportFile(table, path, GetParam());
    const QVector<TReadSheet> sheets = ReadExport(Format(), path);
    // Also stops the test when ReadExport came back empty after a failed reader, before sheets[0]
    // is touched.
    ASSERT_EQ(sheets.size(), 1);
    ExpectRows(Format(), table, sheets[0].Rows, 0, int(table.Rows.size()), Format().toStdString());
    // The name of a sheet has a different origin by format: a fixed name in the spreadsheets, the
    // table's title in HTML. Nothing is asked of the name for CSV.
    if (GetParam() == TExportFormat::Xls || GetParam() == TExportFormat::Xlsx) {
        EXPECT_EQ(sheets[0].Name, ExportSheetName());
    }
    if (GetParam() == TExportFormat::Html) {
        EXPECT_EQ(sheets[0].Name, table.Title);
    }
    EXPECT_EQ(Leftovers(), QStringList{QFileInfo(path).fileName()});
}

TEST_P(ExportWritersTest, StoppedOrFailedExportLeavesTheDestinationAsItWas)
{
    // The table must be long enough for the progress to reach ExportProgressStep. A step above its
    // length would let the export finish, and the expected EAbort would not come.
    TExportTable table;
    table.Columns = {{QStringLiteral("Номер"), 60, TExportAlignment::Right}};
    for (int i = 0; i < 5000; ++i)
        table.Rows.append(Record({TExportCell::OfNumber(i, QString::number(i))}));
    const QString path = PathFor(QStringLiteral("прежний"));
    {
        // The inner block closes the file before the export starts, so the old contents are on
        // disk and no open handle is in the way of the writer.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    // A progress callback that stops the export, as a cancelled run does.
    EXPECT_THROW(WriteExportFile(table, path, GetParam(),
                                 [](int done, int) {
                                     if (done >= ExportProgressStep)
                                         Abort();
                                 }),
                 EAbort);
    // The old bytes must be intact and the folder must hold this one file: a partly written export
    // may end up neither in the destination nor beside it.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old contents"));
    EXPECT_EQ(Leftovers(), QStringList{QFileInfo(path).fileName()});

    const QString nowhere = Dir.filePath(QStringLiteral("нет/такой/папки.") + Format());
    // Written out as try and catch because the message is checked too: it must name the path. An
    // exception of another class is not caught here and fails the test.
    try {
        WriteExportFile(table, nowhere, GetParam());
        ADD_FAILURE() << "a file in a missing folder was written";
    } catch (const EFCreateError& e) {
        EXPECT_TRUE(e.Message().contains(nowhere)) << e.Message().toStdString();
    }
}

// The extension becomes the last part of each test's name. GoogleTest wants such names unique and
// made of letters, digits and underscores, which a new format's extension must keep to.
INSTANTIATE_TEST_SUITE_P(Formats, ExportWritersTest,
                         ::testing::Values(TExportFormat::Xls, TExportFormat::Xlsx, TExportFormat::Html, TExportFormat::Csv),
                         [](const auto& info) { return std::string(ExportFormatInfo(info.param).Extension); });

// A worksheet of the XLS format holds 65536 rows: longer tables go on in further sheets, each
// with the captions again. Many distinct and long strings make the shared string table run over
// several CONTINUE records, with strings cut across them.
TEST(XlsWriterTest, LongTablesGoOnInFurtherSheetsWithEveryRecord)
{
    TExportTable table;
    table.Columns = {{QStringLiteral("№"), 40, TExportAlignment::Right}, {QStringLiteral("Текст"), 200, TExportAlignment::Left}};
    // With one row of captions a sheet takes 65535 records, so 70000 records leave 4465 for the
    // second sheet.
    const int count = 70000;
    for (int i = 0; i < count; ++i) {
        QString text = QStringLiteral("строка %1").arg(i);
        // Hits eight rows, from 0 to 69811. Cyrillic letters need two bytes each, so 5000 of them
        // exceed the 8224 bytes a BIFF8 record can hold. The i % 7 varies the length, so the cuts
        // don't fall at the same place each time.
        if (i % 9973 == 0)
            text += QString(5000 + i % 7, QChar(u'ж'));  // longer than the room left in any record
        // The counterpart for characters that fit in one byte: 9000 of them still exceed a record.
        // It replaces the text instead of adding to it, since one Cyrillic letter would make the
        // string a two-byte one.
        if (i % 5003 == 1)
            text = QStringLiteral("latin only %1 ").arg(i) + QString(9000, u'x');
        table.Rows.append(Record({TExportCell::OfNumber(i, QString::number(i)), TExportCell::OfText(text)}));
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.xls"));
    WriteXlsFile(table, path);
    const QVector<TReadSheet> sheets = ReadExport(QStringLiteral("xls"), path);
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_EQ(sheets[0].Name, QStringLiteral("Отчет"));
    EXPECT_EQ(sheets[1].Name, QStringLiteral("Отчет (2)"));
    // The two ranges meet at 65535 without gap or overlap, so a record lost or repeated at the
    // change of sheets is found.
    ExpectRows(QStringLiteral("xls"), table, sheets[0].Rows, 0, 65535, "first sheet");
    ExpectRows(QStringLiteral("xls"), table, sheets[1].Rows, 65535, count, "second sheet");
}

// Looks at the raw bytes of the file, because a parsing reader turns entities back into characters
// and would hide whether they had been escaped.
TEST(HtmlWriterTest, NoValueBecomesMarkup)
{
    const TExportTable table = OrdersTable();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.html"));
    WriteHtmlFile(table, path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_FALSE(text.contains(QStringLiteral("<script"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("<«"))) << "the title is escaped";
    // Pins the exact entities, including &#39; for the apostrophe and &quot; for the double quote.
    // Another valid spelling of the same character would fail here.
    EXPECT_TRUE(text.contains(QStringLiteral("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;кавычки&quot;")));
}

TEST(ExportFormatTest, ExtensionsNameTheFormats)
{
    // Format counts only where Known is true; the rows of unknown extensions carry Xls just to
    // fill the field. The cases show that letter case is ignored, that the last extension decides,
    // and that "htm" is not taken for "html".
    struct TCase {
        const char* Path;
        bool Known;
        TExportFormat Format;
    };
    const TCase cases[] = {
        {"a.xls", true, TExportFormat::Xls},      {"a.XLS", true, TExportFormat::Xls},  {"a.b.xlsx", true, TExportFormat::Xlsx},
        {"/x/a.Html", true, TExportFormat::Html}, {"a.csv", true, TExportFormat::Csv},  {"a.htm", false, TExportFormat::Xls},
        {"a", false, TExportFormat::Xls},         {"a.txt", false, TExportFormat::Xls},
    };
    for (const TCase& c : cases) {
        TExportFormat format = TExportFormat::Xls;
        EXPECT_EQ(ExportFormatOfPath(QString::fromUtf8(c.Path), format), c.Known) << c.Path;
        if (c.Known) {
            EXPECT_EQ(format, c.Format) << c.Path;
        }
    }
}

}  // namespace

namespace {

// CSV numbers take a short road for the common magnitudes; it must end where FloatToStr does.
TEST(CsvWriterTest, NumbersReadAsFloatToStrWritesThem)
{
    // The list gathers places where a short road could part from FloatToStr: negative zero, sums
    // and thirds that need all their digits, small values around 0.0001 and 0.00001, and the step
    // from fifteen digits to 1e15.
    const double values[] = {0.0,
                             -0.0,
                             1,
                             -5,
                             0.1,
                             0.1 + 0.2,
                             1.0 / 3,
                             -2.0 / 3,
                             1234.5,
                             0.0001,
                             0.00012345,
                             0.00001,
                             1.5e-7,
                             999999999999999.0,
                             1e15,
                             123456789012345.6,
                             1e20,
                             -1e20,
                             4503599627370496.5,
                             12.25 * 7 - 300,
                             100000,
                             65535.99999999999};
    for (double value : values)
        EXPECT_EQ(CsvNumberText(value), FloatToStr(value)) << value;
    for (int i = 0; i < 20000; ++i) {
        // A fixed sequence, so a failure can be repeated. The first part runs from 0 to about
        // 100.3, the sign alternates and the power goes from -6 to 12: for i = 1 it is 7919 / 997
        // * 1e-5, about 0.0000794. The largest product, 19999 * 7919, still fits in an int.
        const double value = (i * 7919 % 100003) / 997.0 * (i % 2 ? 1 : -1) * std::pow(10.0, i % 19 - 6);
        // An assertion, unlike the list above: one systematic difference would otherwise report
        // thousands of failures.
        ASSERT_EQ(CsvNumberText(value), FloatToStr(value)) << value;
    }
}

}  // namespace
