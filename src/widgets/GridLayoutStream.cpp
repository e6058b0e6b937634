/*
 * Turns a grid layout into a byte stream and back, numbers low byte first. The header holds
 * signature, version, flags and five counts; the columns, sorting, grouping, filters and summaries
 * follow without any marks between them, so writer and reader must keep exactly the same order.
 * The writer clamps positions and widths and raises EWriteError for what is too long or too many.
 * The reader raises EReadError at the first check that fails, so a partly read layout is never
 * returned.
 */
#include "widgets/GridLayoutStream.h"

#include "util/Exceptions.h"

using namespace GridLayoutFormat;

namespace {

// The wider numbers are built from U8, which keeps the low 8 bits only: U16(0x1234) appends 34 12.
// Callers keep their values in range.
class TWriter {
public:
    void U8(int v) { FBytes.append(char(quint8(v))); }
    void U16(int v)
    {
        U8(v & 0xFF);
        U8((v >> 8) & 0xFF);
    }
    void U32(quint32 v)
    {
        U16(int(v & 0xFFFF));
        U16(int(v >> 16));
    }
    // The limit and the stored length count UTF-8 bytes, not characters: three Cyrillic letters
    // are written as length 6 and six bytes. The length has two bytes, so kMaxText must not exceed
    // 65535.
    void Text(const QString& text, const char* what)
    {
        QByteArray utf8 = text.toUtf8();
        if (utf8.size() > kMaxText)
            throw EWriteError(QStringLiteral("Grid layout: %1 longer than %2 bytes").arg(QLatin1String(what)).arg(kMaxText));
        U16(int(utf8.size()));
        FBytes.append(utf8);
    }
    QByteArray FBytes;
};

// A cursor over the bytes; the number and text reads call Need before they touch them. It keeps a
// reference, so the array must outlive the reader.
class TReader {
public:
    explicit TReader(const QByteArray& bytes) : FBytes(bytes) {}

    // The position is where the cursor stands, which is past a value that was read and then
    // refused: a bad signature is reported at byte 4.
    [[noreturn]] void Fail(const QString& check) const
    {
        throw EReadError(QStringLiteral("Grid layout: %1 (at byte %2)").arg(check).arg(FAt));
    }
    void Need(qsizetype count, const char* what) const
    {
        // Compares with what is left instead of adding count to FAt, so a large count cannot
        // overflow the sum.
        if (count < 0 || FBytes.size() - FAt < count)
            Fail(QStringLiteral("stream ends inside %1").arg(QLatin1String(what)));
    }
    int U8(const char* what)
    {
        Need(1, what);
        return quint8(FBytes[FAt++]);
    }
    int U16(const char* what)
    {
        Need(2, what);
        int v = quint8(FBytes[FAt]) | (quint8(FBytes[FAt + 1]) << 8);
        FAt += 2;
        return v;
    }
    quint32 U32(const char* what)
    {
        Need(4, what);
        quint32 v = 0;
        // Starts from the highest byte: 78 56 34 12 gives 0x12345678.
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | quint8(FBytes[FAt + i]);
        FAt += 4;
        return v;
    }
    QString Text(const char* what)
    {
        const int size = U16(what);
        if (size > kMaxText)
            Fail(QStringLiteral("%1 longer than %2 bytes").arg(QLatin1String(what)).arg(kMaxText));
        // QByteArray::mid would quietly return fewer bytes at the end of the stream.
        Need(size, what);
        QByteArray utf8 = FBytes.mid(FAt, size);
        FAt += size;
        QString text = QString::fromUtf8(utf8);
        // fromUtf8 puts replacement characters in place of malformed bytes, so encoding the text
        // again shows whether anything was changed.
        if (text.toUtf8() != utf8)
            Fail(QStringLiteral("%1 is not UTF-8").arg(QLatin1String(what)));
        return text;
    }
    // For column names, which must not be empty; patterns, filter values and formats are read with
    // Text and may be.
    QString Name(const char* what)
    {
        QString name = Text(what);
        if (name.isEmpty())
            Fail(QStringLiteral("empty %1").arg(QLatin1String(what)));
        return name;
    }
    bool AtEnd() const { return FAt == FBytes.size(); }

private:
    const QByteArray& FBytes;
    qsizetype FAt = 0;
};

// Applied to column names on writing. They come back in upper case, so whoever matches them to
// fields has to ignore case.
QString Upper(const QString& name) { return name.toUpper(); }

}  // namespace

QByteArray WriteGridLayout(const TGridLayout& layout)
{
    // Checked before the first byte, since the counts are stored in 16 bits.
    if (layout.Columns.size() > kMaxColumns || layout.Summaries.size() > kMaxSummaries || layout.Sorting.size() > kMaxColumns
        || layout.Grouping.size() > kMaxColumns || layout.Filters.size() > kMaxColumns)
        throw EWriteError(QStringLiteral("Grid layout: too many items"));
    TWriter w;
    w.U32(kSignature);
    w.U16(kVersion);
    w.U16((layout.FooterVisible ? kFlagFooter : 0) | (layout.FilterActive ? kFlagFilterActive : 0));
    w.U16(int(layout.Columns.size()));
    w.U16(int(layout.Sorting.size()));
    w.U16(int(layout.Grouping.size()));
    w.U16(int(layout.Filters.size()));
    w.U16(int(layout.Summaries.size()));
    for (const TGridLayoutColumn& c : layout.Columns) {
        w.Text(Upper(c.FieldName), "column name");
        // Out-of-range numbers are pulled to the nearest limit instead of failing: position -5 is
        // written as 0.
        w.U16(std::clamp(c.Position, 0, kMaxColumns - 1));
        w.U32(quint32(std::clamp(c.Width, 0, kMaxWidth)));
        w.U8(c.Visible ? 1 : 0);
    }
    for (const TGridLayoutSort& s : layout.Sorting) {
        w.Text(Upper(s.FieldName), "sort column name");
        w.U8(s.Order == TGridSortOrder::Descending ? 2 : 1);
    }
    for (const QString& g : layout.Grouping)
        w.Text(Upper(g), "grouping column name");
    for (const TGridLayoutFilter& f : layout.Filters) {
        // The count has two bytes; 65536 values would be written as 0 and the reader would take
        // the texts for the next items.
        if (f.Values.size() > 0xFFFF)
            throw EWriteError(QStringLiteral("Grid layout: too many filter values"));
        w.Text(Upper(f.FieldName), "filter column name");
        w.Text(f.Pattern, "filter pattern");
        w.U16(int(f.Values.size()));
        for (const QString& v : f.Values)
            w.Text(v, "filter value");
    }
    for (const TGridLayoutSummary& s : layout.Summaries) {
        w.Text(Upper(s.FieldName), "summary column name");
        // The enum numbers themselves are stored, so renumbering either enum changes the meaning
        // of saved layouts.
        w.U8(int(s.Kind));
        w.U8(int(s.Position));
        w.Text(s.Format, "summary format");
    }
    return w.FBytes;
}

TGridLayout ReadGridLayout(const QByteArray& bytes)
{
    TReader r(bytes);
    TGridLayout layout;
    // Covers the whole fixed header, so a short stream gets this message instead of one about a
    // single field.
    if (bytes.size() < kHeaderSize)
        r.Fail(QStringLiteral("shorter than its header"));
    if (r.U32("signature") != kSignature)
        r.Fail(QStringLiteral("bad signature"));
    const int version = r.U16("version");
    if (version != kVersion)
        r.Fail(QStringLiteral("unknown version %1").arg(version));
    const int flags = r.U16("flags");
    // A flag added later is refused here until it joins this mask.
    if (flags & ~(kFlagFooter | kFlagFilterActive))
        r.Fail(QStringLiteral("unknown flags %1").arg(flags));
    layout.FooterVisible = flags & kFlagFooter;
    layout.FilterActive = flags & kFlagFilterActive;
    const int columns = r.U16("column count");
    const int sorts = r.U16("sort count");
    const int groups = r.U16("group count");
    const int filters = r.U16("filter count");
    const int summaries = r.U16("summary count");
    if (columns > kMaxColumns)
        r.Fail(QStringLiteral("column count %1 over %2").arg(columns).arg(kMaxColumns));
    // Columns are already limited, so this bounds the three loops below as well.
    if (sorts > columns || groups > columns || filters > columns)
        r.Fail(QStringLiteral("more sort, group or filter columns than columns"));
    if (summaries > kMaxSummaries)
        r.Fail(QStringLiteral("summary count %1 over %2").arg(summaries).arg(kMaxSummaries));
    for (int i = 0; i < columns; ++i) {
        TGridLayoutColumn c;
        c.FieldName = r.Name("column name");
        c.Position = r.U16("column position");
        // Positions count from 0: with 3 columns, 2 is the last one accepted.
        if (c.Position >= columns)
            r.Fail(QStringLiteral("column position %1 out of range").arg(c.Position));
        const quint32 width = r.U32("column width");
        // Compared while still unsigned; 0xFFFFFFFF turned into an int first would be -1 and pass
        // an upper limit.
        if (width > quint32(kMaxWidth))
            r.Fail(QStringLiteral("column width %1 out of range").arg(width));
        c.Width = int(width);
        const int visible = r.U8("column visibility");
        if (visible > 1)
            r.Fail(QStringLiteral("column visibility %1 is not 0 or 1").arg(visible));
        c.Visible = visible == 1;
        layout.Columns << c;
    }
    for (int i = 0; i < sorts; ++i) {
        TGridLayoutSort s;
        s.FieldName = r.Name("sort column name");
        const int order = r.U8("sort order");
        if (order != 1 && order != 2)
            r.Fail(QStringLiteral("sort order %1 is not 1 or 2").arg(order));
        // The number is cast directly, so TGridSortOrder must keep 1 and 2, with 2 as Descending,
        // to match what the writer stores.
        s.Order = TGridSortOrder(order);
        layout.Sorting << s;
    }
    for (int i = 0; i < groups; ++i)
        layout.Grouping << r.Name("grouping column name");
    for (int i = 0; i < filters; ++i) {
        TGridLayoutFilter f;
        f.FieldName = r.Name("filter column name");
        f.Pattern = r.Text("filter pattern");
        const int values = r.U16("filter value count");
        // Each value takes at least its two length bytes: a count the rest cannot hold is wrong.
        r.Need(qsizetype(values) * 2, "filter values");
        for (int v = 0; v < values; ++v)
            f.Values << r.Text("filter value");
        layout.Filters << f;
    }
    for (int i = 0; i < summaries; ++i) {
        TGridLayoutSummary s;
        s.FieldName = r.Name("summary column name");
        const int kind = r.U8("summary kind");
        // Must be widened together with TGridSummaryKind; the writer stores the kind without
        // checking it.
        if (kind < 1 || kind > 5)
            r.Fail(QStringLiteral("summary kind %1 out of range").arg(kind));
        s.Kind = TGridSummaryKind(kind);
        const int position = r.U8("summary position");
        if (position != 1 && position != 2)
            r.Fail(QStringLiteral("summary position %1 is not 1 or 2").arg(position));
        s.Position = TGridSummaryPosition(position);
        s.Format = r.Text("summary format");
        layout.Summaries << s;
    }
    // Leftover bytes mean the counts and the content disagree, so the whole layout is refused.
    if (!r.AtEnd())
        r.Fail(QStringLiteral("bytes after the end of the layout"));
    return layout;
}
