/*
 * Turns the rows of a vertical grid into a header block followed by fixed-size records, and
 * applies such bytes back to a grid. Saving first names the unnamed rows, because names link a
 * record to its row and to its parent. Loading parses the records into plain structs, then creates
 * missing category rows, then moves and sets up the rows one by one. A failed check throws during
 * the parse, before the later steps begin.
 */
#include "widgets/VerticalGridLayout.h"

#include "widgets/VerticalGrid.h"
#include "widgets/VerticalGridLayoutFormat.h"

#include "util/Cp1251.h"
#include "layoutfile/LayoutFile.h"
#include "layoutfile/LayoutHeader.h"

#include <QBuffer>
#include <QFile>
#include <QSet>
#include <QtEndian>

#include <algorithm>

namespace Format = VerticalGridLayoutFormat;

namespace {

// The record must already be zero-filled, as bytes beyond the text are left alone. The cut comes
// after conversion to cp1251, where a character is one byte: 130 characters are stored as length
// 128 and 128 bytes.
void PutName(QByteArray& record, int offset, const QString& text)
{
    const QByteArray bytes = ToCp1251(text).left(Format::MaxNameLength);
    record[offset] = char(bytes.size());
    std::copy(bytes.begin(), bytes.end(), record.begin() + offset + 1);
}

void PutInt32(QByteArray& record, int offset, qint32 value) { qToLittleEndian<qint32>(value, record.data() + offset); }

struct TRowRecord {
    QString Name;
    QString Parent;
    QString Caption;
    qint32 Index = 0;
    bool Visible = true;
    bool Expanded = true;
    bool Category = false;
    qint32 Height = 0;
};

// Bounds-checked cursor over the file bytes. It keeps a reference, so the array passed in must
// outlive the reader and the pointers Take returns.
class TReader {
public:
    explicit TReader(const QByteArray& bytes) : FBytes(bytes) {}

    [[noreturn]] static void Fail(const QString& message) { throw ELayoutStreamError(message); }

    const char* Take(qint64 size, const char* error)
    {
        if (size < 0 || size > FBytes.size() - FPos)
            Fail(QString::fromLatin1(error));
        const char* at = FBytes.constData() + FPos;
        FPos += size;
        return at;
    }
    qint64 Remaining() const { return FBytes.size() - FPos; }

    QString Name(const char* record, int offset, int recordNumber)
    {
        // Read through quint8, since a plain char may be signed: a stored 200 would become -56 and
        // slip under the upper limit.
        const int length = quint8(record[offset]);
        if (length > Format::MaxNameLength)
            Fail(
                QStringLiteral("STREAM row %1: name length %2 over %3").arg(recordNumber).arg(length).arg(Format::MaxNameLength));
        return FromCp1251(QByteArray(record + offset + 1, length));
    }

private:
    const QByteArray& FBytes;
    qint64 FPos = 0;
};

}  // namespace

QByteArray SaveVerticalGridLayout(TVerticalGrid& grid, const QString& gridName)
{
    const QVector<TVerticalGridRow*> rows = grid.FlatRows();
    QSet<QString> taken;
    for (TVerticalGridRow* row : rows)
        if (!row->Name().isEmpty())
            taken.insert(row->Name().left(Format::MaxNameLength).toUpper());
    // The counter runs on across rows and names are compared in upper case: with gridName "g" and
    // a row "GROW1" present, the unnamed rows become "grow2", "grow3" and so on.
    int n = 1;
    for (TVerticalGridRow* row : rows) {
        if (!row->Name().isEmpty())
            continue;
        QString name;
        do {
            name = (gridName + QStringLiteral("row") + QString::number(n++)).left(Format::MaxNameLength);
        } while (taken.contains(name.toUpper()));
        taken.insert(name.toUpper());
        // The name goes into the grid itself before any record is built, so a child's parent field
        // can refer to a category that had no name.
        row->SetName(name);
    }

    QBuffer stream;
    stream.open(QIODevice::WriteOnly);
    THeader header;
    header.Description = gridName;
    header.WriteHeader(stream, Format::BlockRecordEditorLayout, qint32(rows.size()));
    QByteArray bytes = stream.data();
    for (TVerticalGridRow* row : rows) {
        QByteArray record(Format::RecordSize, '\0');
        PutName(record, Format::NameOffset, row->Name());
        if (row->IsCategory()) {
            PutName(record, Format::CaptionOffset, row->Caption());
            record[Format::CategoryOffset] = 1;
        }
        if (row->Parent())
            PutName(record, Format::ParentOffset, row->Parent()->Name());
        PutInt32(record, Format::IndexOffset, row->Index());
        record[Format::VisibleOffset] = row->Visible() ? 1 : 0;
        record[Format::ExpandedOffset] = row->Expanded() ? 1 : 0;
        PutInt32(record, Format::HeightOffset, row->Height());
        bytes += record;
    }
    return bytes;
}

void LoadVerticalGridLayout(TVerticalGrid& grid, const QByteArray& bytes)
{
    // Everything is read and checked before the grid is touched.
    QBuffer stream;
    stream.setData(bytes);
    stream.open(QIODevice::ReadOnly);
    THeader header;
    header.ReadHeader(stream, Format::BlockRecordEditorLayout);
    if (header.Description.size() > Format::MaxDescription)
        TReader::Fail(QString::fromLatin1(LayoutFileFormat::DescriptionError));
    const qint32 count = header.Count;
    TReader reader(bytes);
    // Skips as many bytes as ReadHeader consumed, so the records start right after the header
    // whatever the description's length.
    reader.Take(stream.pos(), LayoutFileFormat::ReadCountError);
    if (count < 0 || count > Format::MaxRows)
        TReader::Fail(QStringLiteral("STREAM row count %1 out of range").arg(count));
    // Three rows need 3 * 398 = 1194 bytes here; fewer is an error, while bytes after the last
    // record are ignored.
    if (qint64(count) * Format::RecordSize > reader.Remaining())
        TReader::Fail(
            QStringLiteral("STREAM %1 rows announced, %2 present").arg(count).arg(reader.Remaining() / Format::RecordSize));
    QVector<TRowRecord> records;
    records.reserve(count);
    for (int i = 0; i < count; ++i) {
        const char* record = reader.Take(Format::RecordSize, LayoutFileFormat::ReadCountError);
        TRowRecord row;
        row.Name = reader.Name(record, Format::NameOffset, i + 1);
        row.Parent = reader.Name(record, Format::ParentOffset, i + 1);
        row.Caption = reader.Name(record, Format::CaptionOffset, i + 1);
        row.Index = qFromLittleEndian<qint32>(record + Format::IndexOffset);
        row.Visible = record[Format::VisibleOffset] != 0;
        row.Expanded = record[Format::ExpandedOffset] != 0;
        row.Category = record[Format::CategoryOffset] != 0;
        row.Height = qFromLittleEndian<qint32>(record + Format::HeightOffset);
        records.append(row);
    }

    // A separate pass, so that a category exists before the next loop looks it up as a parent,
    // whatever the record order.
    for (const TRowRecord& record : records)
        if (record.Category && !record.Name.isEmpty() && !grid.FindRow(record.Name))
            grid.AddCategoryRow(record.Name, record.Caption);
    for (const TRowRecord& record : records) {
        TVerticalGridRow* row = grid.FindRow(record.Name);
        if (!row)
            continue;
        // An empty parent name moves the row to the top level; a name that is not found or is no
        // category leaves the row under its present parent.
        TVerticalGridRow* parent = row->Parent();
        if (!record.Parent.isEmpty()) {
            if (TVerticalGridRow* named = grid.FindRow(record.Parent); named && named->IsCategory())
                parent = named;
        } else {
            parent = nullptr;
        }
        // Counts the row's future siblings without the row itself. If it already sits among 4
        // children, 3 remain and indexes 0 to 3 are valid.
        const int siblings = int((parent ? parent->Children() : grid.TopRows()).size()) - (row->Parent() == parent ? 1 : 0);
        int index = record.Index;
        // An index out of range keeps the present place under the same parent, or appends under a
        // new one.
        if (index < 0 || index > siblings)
            index = row->Parent() == parent ? row->Index() : siblings;
        grid.MoveRow(row, parent, index);
        row->SetVisible(record.Visible);
        row->SetExpanded(record.Expanded);
        // A height the grid cannot show keeps the generated one.
        if (record.Height >= 0 && record.Height <= 1000)
            row->SetHeight(record.Height);
    }
}

void SaveVerticalGridLayoutFile(TVerticalGrid& grid, const QString& gridName, const QString& path)
{
    WriteLayoutFile(path, SaveVerticalGridLayout(grid, gridName));
}

bool LoadVerticalGridLayoutFile(TVerticalGrid& grid, const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return false;
    // A layout file of this size would describe more rows than the reader takes.
    constexpr qint64 MaxFileSize = Format::HeaderSize + 4 + Format::MaxDescription + qint64(Format::MaxRows) * Format::RecordSize;
    try {
        if (!file.open(QIODevice::ReadOnly))
            throw ELayoutStreamError(file.errorString());
        if (file.size() > MaxFileSize)
            throw ELayoutStreamError(QStringLiteral("STREAM file too large"));
        const QByteArray bytes = file.readAll();
        file.close();
        LoadVerticalGridLayout(grid, bytes);
        return true;
    } catch (const Exception&) {
        // Closed before the removal because Windows does not delete a file that is still open, and
        // the size check throws with it open.
        file.close();
        QFile::remove(path);
        return false;
    }
}
