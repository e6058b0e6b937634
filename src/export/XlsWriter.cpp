/*
 * Builds an XLS workbook as BIFF8 records in memory, then stores it with libgsf as the Workbook
 * stream of a compound file. WorkbookStream writes each worksheet into its own TBiffStream, while
 * the sheets share one TSharedStrings whose indexes the text cells carry. The globals, with the
 * formats, sheet list and string table, are built afterwards but placed first, so the sheet
 * offsets are patched once the sizes are known. WriteXlsFile writes the result through
 * TReplacingFile and commits it only when the libgsf calls have succeeded.
 */
#include "export/BiffFormat.h"
#include "export/ExportWriters.h"
#include "export/ReplacingFile.h"

#include "util/Exceptions.h"

#include <QFile>
#include <QHash>

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// XF indexes of the cells, after the style XFs and the default cell XF.
enum CellXf : uint16_t { XfDefault = 15, XfDate = 16, XfDateTime = 17, XfBold = 18 };
enum FormatIndex : uint16_t { FormatDate = Biff::FirstUserFormat, FormatDateTime = Biff::FirstUserFormat + 1 };

// A growing byte string of little-endian values and records. Begin writes a four-byte header, the
// type and a zero length, and returns its position; End needs that same position to fill in the
// length. With a header at 100 and two data bytes the size is 106, so End stores 106 - 100 - 4 = 2
// at 102 and 103.
class TBiffStream {
public:
    std::string Bytes;

    size_t Size() const { return Bytes.size(); }
    void U8(uint8_t v) { Bytes.push_back(char(v)); }
    void U16(uint16_t v)
    {
        const char b[2] = {char(v & 0xFF), char(v >> 8)};
        Bytes.append(b, 2);
    }
    void U32(uint32_t v)
    {
        const char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
        Bytes.append(b, 4);
    }
    void F64(double v)
    {
        // The bits go out low half first: 1.0 is 0x3FF0000000000000, so U32 gets 0 and then
        // 0x3FF00000.
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        U32(uint32_t(bits));
        U32(uint32_t(bits >> 32));
    }
    // Overwrites bytes already written, so at + 3 must lie below Size().
    void Patch32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            Bytes[at + i] = char((v >> (8 * i)) & 0xFF);
    }
    // A record whose length is patched by End.
    size_t Begin(uint16_t type)
    {
        const size_t header = Size();
        U16(type);
        U16(0);
        return header;
    }
    void End(size_t header)
    {
        const size_t length = Size() - header - 4;
        // Nothing is split here: a caller with more data must start a Continue record itself, as
        // WriteSharedStrings does.
        Q_ASSERT(length <= size_t(Biff::MaxRecordData));
        Bytes[header + 2] = char(length & 0xFF);
        Bytes[header + 3] = char(length >> 8);
    }
    size_t RecordData(size_t header) const { return Size() - header - 4; }

    // Characters one or two bytes each: one byte when every character is below 0x100.
    static bool NeedsWideCharacters(const QString& text)
    {
        for (QChar c : text)
            if (c.unicode() > 0xFF)
                return true;
        return false;
    }
    void Characters(const QChar* chars, qsizetype count, bool wide)
    {
        if (wide) {
            for (qsizetype i = 0; i < count; ++i)
                U16(chars[i].unicode());
        } else {
            // The high byte is dropped, so wide may be false only when NeedsWideCharacters is
            // false for these characters.
            for (qsizetype i = 0; i < count; ++i)
                U8(uint8_t(chars[i].unicode()));
        }
    }
    // A string with a one-byte length (sheet and font names).
    void ShortString(const QString& text)
    {
        // Cut before the width is chosen, so that the length fits its byte and the flag describes
        // only the characters written.
        const QString s = text.left(255);
        const bool wide = NeedsWideCharacters(s);
        U8(uint8_t(s.size()));
        U8(wide ? 1 : 0);
        Characters(s.constData(), s.size(), wide);
    }
    // The length has 16 bits and the text is not cut, so the caller must pass one that fits both
    // the field and the record.
    void LongString(const QString& text)
    {
        const bool wide = NeedsWideCharacters(text);
        U16(uint16_t(text.size()));
        U8(wide ? 1 : 0);
        Characters(text.constData(), text.size(), wide);
    }
};

void WriteBof(TBiffStream& out, uint16_t substream)
{
    const size_t r = out.Begin(Biff::Bof);
    out.U16(Biff::Biff8Version);
    out.U16(substream);
    out.U16(0x0DBB);
    out.U16(0x07CC);
    out.U32(0);
    out.U32(0x06);
    out.End(r);
}

void WriteEof(TBiffStream& out) { out.End(out.Begin(Biff::Eof)); }

void WriteFont(TBiffStream& out, bool bold)
{
    const size_t r = out.Begin(Biff::Font);
    out.U16(200);  // 10 points
    out.U16(0);
    out.U16(0x7FFF);  // the window text colour
    out.U16(bold ? 700 : 400);
    out.U16(0);
    out.U8(0);
    out.U8(0);
    out.U8(204);  // Cyrillic character set
    out.U8(0);
    out.ShortString(QStringLiteral("Arial"));
    out.End(r);
}

void WriteFormat(TBiffStream& out, uint16_t index, const QString& code)
{
    const size_t r = out.Begin(Biff::Format);
    out.U16(index);
    out.LongString(code);
    out.End(r);
}

// font is the position of a Font record in the globals; format is an index given to WriteFormat,
// or 0 for the general format.
void WriteXf(TBiffStream& out, uint16_t font, uint16_t format, bool style)
{
    const size_t r = out.Begin(Biff::Xf);
    out.U16(font);
    out.U16(format);
    out.U16(style ? 0xFFF5 : 0x0001);  // locked; a style XF has no parent, a cell XF has style 0
    out.U8(0x20);                      // general horizontal alignment, bottom
    out.U8(0);
    out.U8(0);
    out.U8(style ? 0x00 : 0xFC);  // a cell XF gives all of its attributes itself
    out.U32(0);
    out.U32(0);
    out.U16(0x20C0);  // pattern colours: the system's foreground and background
    out.End(r);
}

// The shared strings in first-use order.
class TSharedStrings {
public:
    // Returns the place of the text in the table, adding it at first use. Repeats still raise the
    // total: a, b, a gives 0, 1, 0 with Total() 3 and two strings.
    uint32_t Index(const QString& text)
    {
        ++FTotal;
        const auto it = FIndex.constFind(text);
        if (it != FIndex.constEnd())
            return it.value();
        const uint32_t index = uint32_t(FStrings.size());
        FIndex.insert(text, index);
        FStrings.push_back(text);
        return index;
    }
    uint32_t Total() const { return FTotal; }
    const std::vector<QString>& Strings() const { return FStrings; }

private:
    QHash<QString, uint32_t> FIndex;
    std::vector<QString> FStrings;
    uint32_t FTotal = 0;
};

// SST with its CONTINUE records, then EXTSST with the place of every dsst-th string.
void WriteSharedStrings(TBiffStream& out, const TSharedStrings& strings)
{
    const std::vector<QString>& all = strings.Strings();
    // The bucket size grows with the table to hold the index to 128 entries: up to 1024 strings
    // use 8, and 2000 strings give (2000 + 127) / 128 = 16, so 125 entries.
    const uint16_t perBucket = uint16_t(qMax<size_t>(8, (all.size() + 127) / 128));
    std::vector<std::pair<uint32_t, uint16_t>> buckets;

    size_t record = out.Begin(Biff::Sst);
    out.U32(strings.Total());
    out.U32(uint32_t(all.size()));
    for (size_t i = 0; i < all.size(); ++i) {
        const QString& text = all[i];
        const bool wide = TBiffStream::NeedsWideCharacters(text);
        const size_t charBytes = wide ? 2 : 1;
        // The length and flags never part from the first character.
        if (out.RecordData(record) + 3 + (text.isEmpty() ? 0 : charBytes) > size_t(Biff::MaxRecordData)) {
            out.End(record);
            record = out.Begin(Biff::Continue);
        }
        // Taken after a possible switch to a new record, so both values point at this string's own
        // length field. The position counts from the start of the globals, which is also the start
        // of the Workbook stream; the offset includes the four-byte record header.
        if (i % perBucket == 0)
            buckets.emplace_back(uint32_t(out.Size()), uint16_t(out.Size() - record));
        out.U16(uint16_t(text.size()));
        out.U8(wide ? 1 : 0);
        qsizetype done = 0;
        while (done < text.size()) {
            // Whole characters that still fit: with 5 bytes left a wide string gets 5 / 2 = 2
            // characters and the last byte stays unused, so no character is split between records.
            size_t room = (size_t(Biff::MaxRecordData) - out.RecordData(record)) / charBytes;
            if (room == 0) {
                out.End(record);
                record = out.Begin(Biff::Continue);
                // A record that continues the characters of a string starts with the width flag
                // again, which takes the one byte subtracted below. A record begun between two
                // strings has no such flag.
                out.U8(wide ? 1 : 0);
                room = (size_t(Biff::MaxRecordData) - 1) / charBytes;
            }
            const qsizetype count = qMin<qsizetype>(qsizetype(room), text.size() - done);
            out.Characters(text.constData() + done, count, wide);
            done += count;
        }
    }
    out.End(record);

    const size_t ext = out.Begin(Biff::ExtSst);
    out.U16(perBucket);
    for (const auto& [position, offset] : buckets) {
        out.U32(position);
        out.U16(offset);
        out.U16(0);
    }
    out.End(ext);
}

// Cell records have a fixed size, so the length is given at once instead of patched. It counts the
// six bytes of row, column and xf plus the value the caller adds: 6 + 4 = 10 for a string index, 6
// + 8 = 14 for a double.
void WriteCellHeader(TBiffStream& out, uint16_t type, uint16_t length, uint16_t row, uint16_t column, uint16_t xf)
{
    out.U16(type);
    out.U16(length);
    out.U16(row);
    out.U16(column);
    out.U16(xf);
}

void WriteText(TBiffStream& out, TSharedStrings& strings, uint16_t row, uint16_t column, uint16_t xf, const QString& text)
{
    WriteCellHeader(out, Biff::LabelSst, 10, row, column, xf);
    // Cut before the lookup, so long texts that agree up to the limit share one entry.
    out.U32(strings.Index(text.size() > Biff::MaxStringLength ? text.left(Biff::MaxStringLength) : text));
}

void WriteNumber(TBiffStream& out, uint16_t row, uint16_t column, uint16_t xf, double value)
{
    WriteCellHeader(out, Biff::Number, 14, row, column, xf);
    out.F64(value);
}

// One worksheet: the header row and the table's rows [first, end).
void WriteSheet(TBiffStream& out, TSharedStrings& strings, const TExportTable& table, int first, int end, bool selected,
                const TExportProgress& progress)
{
    WriteBof(out, Biff::WorksheetSubstream);
    const uint16_t columns = uint16_t(table.Columns.size());
    size_t r = out.Begin(Biff::Dimensions);
    out.U32(0);
    // The bound is one past the last row, and the caption row adds one: first 0 and end 10 give
    // 11, an empty table gives 1.
    out.U32(uint32_t(end - first + 1));
    out.U16(0);
    out.U16(columns);
    out.U16(0);
    out.End(r);
    for (uint16_t column = 0; column < columns; ++column) {
        r = out.Begin(Biff::ColInfo);
        out.U16(column);
        out.U16(column);
        // Pixels become 1/256ths of a character at 7 pixels each: 140 gives 20 * 256 = 5120. The
        // upper bound of 100 keeps the product within 16 bits, at 25600 or less.
        out.U16(uint16_t(qBound(4, table.Columns[column].Width / 7, 100) * 256));
        out.U16(XfDefault);
        out.U16(0);
        out.U16(0);
        out.End(r);
    }
    for (uint16_t column = 0; column < columns; ++column)
        WriteText(out, strings, 0, column, XfBold, table.Columns[column].Caption);

    const int total = int(table.Rows.size());
    for (int i = first; i < end; ++i) {
        const TExportRow& row = table.Rows[i];
        // Row 0 holds the captions, so the first table row of each sheet lands on row 1.
        const uint16_t sheetRow = uint16_t(i - first + 1);
        if (row.IsGroup()) {
            WriteText(out, strings, sheetRow, 0, XfBold, row.GroupText);
        } else {
            // Cells beyond the last column are left out, which keeps the sheet inside the
            // dimensions declared above.
            for (int c = 0; c < row.Cells.size() && c < columns; ++c) {
                const TExportCell& cell = row.Cells[c];
                const uint16_t column = uint16_t(c);
                switch (cell.Type) {
                case TExportCellType::Empty: break;
                case TExportCellType::Text:
                    if (!cell.Text.isEmpty())
                        WriteText(out, strings, sheetRow, column, XfDefault, cell.Text);
                    break;
                case TExportCellType::Number: WriteNumber(out, sheetRow, column, XfDefault, cell.Number); break;
                case TExportCellType::Date:
                case TExportCellType::DateTime: {
                    double serial = 0;
                    // A date that cannot be turned into a serial keeps its text, in the default
                    // format.
                    if (SpreadsheetDateSerial(cell.Number, serial))
                        WriteNumber(out, sheetRow, column, cell.Type == TExportCellType::Date ? XfDate : XfDateTime, serial);
                    else
                        WriteText(out, strings, sheetRow, column, XfDefault, cell.Text);
                    break;
                }
                }
            }
        }
        // i runs over the whole table, so the count goes on from sheet to sheet.
        if (progress && (i + 1) % ExportProgressStep == 0)
            progress(i + 1, total);
    }

    r = out.Begin(Biff::Window2);
    // The values differ in the bits 0x0600, which the caller asks for on the first sheet only, so
    // that one tab is selected.
    out.U16(selected ? 0x06B6 : 0x00B6);
    out.U16(0);
    out.U16(0);
    out.U16(0x40);
    out.U16(0);
    out.U16(0);
    out.U16(0);
    out.U32(0);
    out.End(r);
    WriteEof(out);
}

QString SheetName(int index)
{
    // The first sheet has the plain name; index 1 gets the suffix (2).
    return index == 0 ? ExportSheetName() : QStringLiteral("%1 (%2)").arg(ExportSheetName()).arg(index + 1);
}

// The whole Workbook stream.
std::string WorkbookStream(const TExportTable& table, const TExportProgress& progress)
{
    // Sheets first: their cells fill the shared strings the globals carry.
    const int rowsPerSheet = Biff::MaxRows - 1;
    const int total = int(table.Rows.size());
    // Rounded up: one row more than rowsPerSheet gives two sheets. An empty table still gets one
    // sheet with its captions.
    const int sheetCount = qMax(1, (total + rowsPerSheet - 1) / rowsPerSheet);
    TSharedStrings strings;
    std::vector<TBiffStream> sheets;
    sheets.resize(size_t(sheetCount));
    for (int s = 0; s < sheetCount; ++s) {
        const int first = s * rowsPerSheet;
        // An estimate of 16 bytes per cell to save reallocations; the string still grows if it is
        // too small.
        sheets[size_t(s)].Bytes.reserve(size_t(qMin(total - first, rowsPerSheet)) * size_t(table.Columns.size()) * 16 + 1024);
        WriteSheet(sheets[size_t(s)], strings, table, first, qMin(total, first + rowsPerSheet), s == 0, progress);
    }

    TBiffStream globals;
    WriteBof(globals, Biff::GlobalsSubstream);
    size_t r = globals.Begin(Biff::CodePage);
    globals.U16(Biff::CodePageUtf16);
    globals.End(r);
    r = globals.Begin(Biff::Window1);
    for (uint16_t v : {uint16_t(0), uint16_t(0), uint16_t(0x4000), uint16_t(0x2000), uint16_t(0x0038), uint16_t(0), uint16_t(0),
                       uint16_t(1), uint16_t(0x0258)})
        globals.U16(v);
    globals.End(r);
    r = globals.Begin(Biff::DateMode);
    globals.U16(0);
    globals.End(r);
    // Fonts are referred to by position: 0 is the regular one and 1 the bold one of XfBold, so the
    // first two must keep their order.
    WriteFont(globals, false);
    WriteFont(globals, true);
    WriteFont(globals, false);
    WriteFont(globals, false);
    WriteFormat(globals, FormatDate, QStringLiteral("DD.MM.YYYY"));
    WriteFormat(globals, FormatDateTime, QStringLiteral("DD.MM.YYYY HH:MM:SS"));
    // XFs are numbered in the order written, so StyleXfCount must equal XfDefault and the cell XFs
    // must follow in the order of CellXf.
    for (int i = 0; i < Biff::StyleXfCount; ++i)
        WriteXf(globals, 0, 0, true);
    WriteXf(globals, 0, 0, false);               // XfDefault
    WriteXf(globals, 0, FormatDate, false);      // XfDate
    WriteXf(globals, 0, FormatDateTime, false);  // XfDateTime
    WriteXf(globals, 1, 0, false);               // XfBold
    r = globals.Begin(Biff::Style);
    globals.U16(0x8000);  // the built-in style Normal on XF 0
    globals.U8(0);
    globals.U8(0xFF);
    globals.End(r);
    std::vector<size_t> sheetOffsets;
    for (int s = 0; s < sheetCount; ++s) {
        r = globals.Begin(Biff::BoundSheet);
        // Remembers where the sheet's offset belongs; it stays zero until the globals are
        // complete.
        sheetOffsets.push_back(globals.Size());
        globals.U32(0);
        globals.U16(0);
        globals.ShortString(SheetName(s));
        globals.End(r);
    }
    WriteSharedStrings(globals, strings);
    WriteEof(globals);

    // The sheets follow the globals in order: with 3000 bytes of globals and a first sheet of
    // 5000, the offsets are 3000 and 8000.
    size_t offset = globals.Size();
    for (int s = 0; s < sheetCount; ++s) {
        globals.Patch32(sheetOffsets[size_t(s)], uint32_t(offset));
        offset += sheets[size_t(s)].Size();
    }
    std::string stream = std::move(globals.Bytes);
    stream.reserve(offset);
    for (TBiffStream& sheet : sheets) {
        stream += sheet.Bytes;
        // The swap frees the sheet's memory right after its copy, which clear need not do.
        std::string().swap(sheet.Bytes);
    }
    // The zeros come after the last Eof record, so the offsets already patched stay right.
    if (stream.size() < size_t(Biff::MinStreamSize))
        stream.resize(size_t(Biff::MinStreamSize), '\0');
    return stream;
}

QString GsfReason(GsfOutput* output)
{
    // Must run before the output is released, since the message belongs to it. A null output or
    // one without a message gives the general text.
    const GError* error = output ? gsf_output_error(output) : nullptr;
    return error && error->message ? QString::fromUtf8(error->message)
                                   : QStringLiteral("The compound file could not be written.");
}

}  // namespace

void WriteXlsFile(const TExportTable& table, const QString& path, const TExportProgress& progress)
{
    // Checked before any work, since column numbers are narrowed to 16 bits later. Rows need no
    // such check because they run on to further sheets.
    if (table.Columns.size() > Biff::MaxColumns)
        throw EWriteError(QStringLiteral("Cannot write file \"%1\". An XLS worksheet holds at most %2 columns; "
                                         "the table has %3.")
                              .arg(path)
                              .arg(Biff::MaxColumns)
                              .arg(table.Columns.size()));
    // Built before the temporary file exists, so an exception from the progress call leaves
    // nothing on the disk.
    const std::string stream = WorkbookStream(table, progress);

    TReplacingFile file(path);
    // TRUE keeps the FILE open when libgsf closes the sink, because Commit still has to flush,
    // sync and close it.
    GsfOutput* sink = gsf_output_stdio_new_FILE(QFile::encodeName(file.TemporaryPath()).constData(), file.Stream(), TRUE);
    if (!sink)
        file.Fail(QStringLiteral("The compound file could not be started."));
    GsfOutfile* compound = gsf_outfile_msole_new(sink);
    GsfOutput* workbook = compound ? gsf_outfile_new_child(compound, "Workbook", FALSE) : nullptr;
    // Without a child stream ok is false and reason stays empty, so the general text is reported
    // below.
    bool ok = workbook != nullptr;
    QString reason;
    if (ok && !gsf_output_write(workbook, stream.size(), reinterpret_cast<const guint8*>(stream.data()))) {
        ok = false;
        reason = GsfReason(workbook);
    }
    if (workbook) {
        // The close is called even after a failed write, and ok is tested last so that the first
        // reason is kept. The child closes before the compound file, which writes its directory
        // through the sink and so closes before it.
        if (!gsf_output_close(workbook) && ok) {
            ok = false;
            reason = GsfReason(workbook);
        }
        g_object_unref(workbook);
    }
    if (compound) {
        if (!gsf_output_close(GSF_OUTPUT(compound)) && ok) {
            ok = false;
            reason = GsfReason(GSF_OUTPUT(compound));
        }
        g_object_unref(compound);
    }
    if (!gsf_output_is_closed(sink) && !gsf_output_close(sink) && ok) {
        ok = false;
        reason = GsfReason(sink);
    }
    g_object_unref(sink);
    // Thrown only after the libgsf objects are released, as no destructor here would release them.
    if (!ok)
        file.Fail(reason.isEmpty() ? QStringLiteral("The compound file could not be written.") : reason);
    file.Commit();
    // Reports the full count, which the loop misses when the number of rows is not a multiple of
    // ExportProgressStep.
    if (progress)
        progress(int(table.Rows.size()), int(table.Rows.size()));
}
