#pragma once
// Inside the data access layer: the rows of an opened statement, shared by a data set and its
// clones, with the description of the columns and of the table they are written back to.
// Each row is one compact byte string (see RecordCodec) in a block arena, so that a million
// rows stay affordable.

#include "db/FieldKind.h"
#include "db/Params.h"
#include "util/Variant.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TDbStatement;
class TConnection;
class TDataSet;

struct TColumnInfo {
    QString Name;
    QString DeclaredType;
    TFieldKind Kind = TFieldKind::Variant;
    int Size = 0;
    QString BaseTable;  // origin of the value, empty for computed columns
    QString BaseColumn;
    bool Hidden = false;    // the row key added by the data set itself
    bool Writable = false;  // belongs to the table the rows are written back to
    bool Required = false;  // NOT NULL without default and not generated
    bool AutoIncrement = false;
};

// A row's bytes, kept in the arena of its row set.
struct TRowBytes {
    const char* Bytes = nullptr;
    quint32 Size = 0;
};

struct TRecord {
    TRowBytes Data;
    quint64 Serial = 0;  // stable identity of the row: its bookmark
};

// Row storage in large blocks: one allocation per block instead of one per row. A changed row is
// stored anew; the old bytes stay until the row set goes.
class TRowArena {
public:
    TRowBytes Store(const char* data, size_t size);
    void Adopt(TRowArena& other);

private:
    static constexpr size_t kBlockSize = 256 * 1024;
    std::vector<std::unique_ptr<char[]>> FBlocks;
    char* FFree = nullptr;
    size_t FLeft = 0;
};

// A row's bytes: per column one tag byte, then 8 bytes for numbers and dates, or a 32-bit length
// and the UTF-8 or binary bytes for texts and blobs. Native byte order; rows never leave memory.
// Rows kept in a row set are stored compacted (see Compact): integers in as few bytes as hold
// them, and texts of one byte a character (ASCII, Latin-1, or ASCII with the Cyrillic letters)
// with a short length. Decode reads both forms.
namespace RecordCodec {
enum TTag : char {
    Null = 0,
    Integer = 1,
    Float = 2,
    Text = 3,
    Blob = 4,
    DateTime = 5,
    Int8 = 6,
    Int16 = 7,
    Int32 = 8,       // integers that fit 1, 2 or 4 bytes
    Latin1 = 9,      // variable-length count, then one byte per character
    Cyrillic8 = 10,  // the same; bytes 0x80-0xDF stand for U+0400-U+045F
};
void FromStatement(TDbStatement& statement, const QVector<TColumnInfo>& columns, std::string& row);
void FromValues(const TVariantArray& values, std::string& row);
void Decode(TRowBytes row, const QVector<TColumnInfo>& columns, TVariantArray& values);
inline void Decode(const std::string& row, const QVector<TColumnInfo>& columns, TVariantArray& values)
{
    Decode(TRowBytes{row.data(), quint32(row.size())}, columns, values);
}
// The value of one column, the columns before it passed over without being decoded.
TVariant DecodeColumn(TRowBytes row, const QVector<TColumnInfo>& columns, int column);
// The same row in its compact form (out is replaced).
void Compact(TRowBytes row, std::string& out);
TVariant ValueForKind(TFieldKind kind, const TVariant& stored);
}  // namespace RecordCodec

// Parses "yyyy-MM-dd[ HH:mm[:ss[.zzz]]]" or "HH:mm[:ss[.zzz]]" without allocating.
bool ParseIsoDateTime(const char* text, int length, double& value);

class TRowSet {
public:
    TRowSet();
    ~TRowSet();

    QVector<TColumnInfo> Columns;
    std::vector<TRecord> Rows;
    quint64 NextSerial = 1;
    quint64 Generation = 0;  // changes with every change of the rows, to invalidate caches

    // Where the rows come from and go to; a loaded file has no connection.
    TConnection* Connection = nullptr;
    QString Sql;     // the text actually prepared (dialect rewritten, key column added)
    TParams Params;  // values the rows were read with
    int CommandTimeout = -1;
    QString BaseTable;
    int KeyColumn = -1;  // column holding the row key, -1: the rows cannot be written back
    bool KeyIsRowid = false;
    // Hidden column with the row's version as read (see TSqlDialect::RowVersionColumn); -1: none.
    int VersionColumn = -1;

    // Server cursor: the statement still stepping, rows fetched on demand.
    std::unique_ptr<TDbStatement> Pending;
    bool Complete = true;
    int FetchSize = 100;
    qint64 KnownCount = -1;
    // Keys of rows a cursor inserted while the statement was still stepping: the statement may
    // come upon them later and must not show them twice.
    QSet<QString> InsertedKeys;
    // Bookmarks of rows read again by a refresh of a server cursor, by key, for the rows still to come.
    QHash<QString, quint64> CarriedSerials;  // rows of a server cursor as counted by the engine, -1: not yet

    std::vector<TDataSet*> Cursors;

    TRowArena Arena;
    TRowBytes Store(const std::string& row)
    {
        RecordCodec::Compact(TRowBytes{row.data(), quint32(row.size())}, FCompact);
        return Arena.Store(FCompact.data(), FCompact.size());
    }
    TRowBytes Store(const TVariantArray& values)
    {
        RecordCodec::FromValues(values, FScratch);
        return Store(FScratch);
    }
    void AppendRow(const std::string& row);
    // The key of a row as text ("" without a key column): what a refresh finds a row again by.
    QString KeyText(const TRecord& record) const;
    // Gives re-read rows the bookmarks their keys had before; rows new to the set get new ones.
    void CarrySerials(QHash<QString, quint64> serialsByKey);
    // Fetches up to count more rows of a pending statement; false when none came.
    bool FetchMore(int count);
    void FetchAll();
    // True when the row at index exists, fetching as far as needed.
    bool EnsureRow(int index);
    void FinishFetch();
    int FindSerial(quint64 serial, int hint = 0) const;
    // The same, fetching on when the row is one a refresh has still to bring back.
    int FindSerialFetching(quint64 serial, int hint = 0);
    // The write-back statements, prepared once per text while the rows live.
    // The signature names the statement (operation and columns) so that its text is built only once.
    TDbStatement& WriteStatement(const QByteArray& signature, const std::function<QString()>& sql);
    void FinishWriteStatements();

private:
    std::string FScratch;
    std::string FCompact;
    QHash<QByteArray, std::shared_ptr<TDbStatement>> FWriteStatements;
};
