/*
 * Packs database rows into tagged byte strings, reads them back as variants, and keeps the rows of
 * one query in memory while more are fetched. A statement's columns or an array of variants become
 * a plain row, one tag and payload per value in column order; compacting rewrites such a row with
 * shorter integers and texts, and decoding accepts both forms. The row set steps its pending
 * statement in batches, encodes and stores each kept row, and gives it a serial that can survive a
 * reload through its key. Ending the fetch, by exhaustion, error or destruction, marks the set
 * complete, and no later call reads more.
 */
#include "db/RowSet.h"
#include "db/Connection.h"
#include "util/DateTime.h"
#include "util/Exceptions.h"

#include "db/DbDriver.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

void PutTag(std::string& out, char tag) { out.push_back(tag); }

// Copies the value as it lies in memory, with no padding and no byte order conversion, so GetRaw
// must read it with the same type.
template <typename T>
void PutRaw(std::string& out, const T& value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof(T));
}

// Layout is tag, 32-bit length, then the bytes; DecodeValue and SkipValue rely on that order.
void PutBytes(std::string& out, char tag, const char* data, int size)
{
    out.push_back(tag);
    quint32 n = quint32(size);
    PutRaw(out, n);
    out.append(data, size_t(size));
}

// A payload may start at any offset in the row, so memcpy is used instead of a cast that would
// need alignment.
template <typename T>
T GetRaw(const char*& p)
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    p += sizeof(T);
    return value;
}

// Clears ok at a non-digit but never sets it, so a caller can run several calls on one flag and
// test it once at the end.
int Digits(const char* p, int n, bool& ok)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') {
            ok = false;
            return 0;
        }
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
qint64 DaysFromCivil(int y, unsigned m, unsigned d)
{
    // January and February count as months of the year before, which puts the leap day at the end
    // of the counted year.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted to round down: year -1 gives
    // era -1, not 0.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // Day of a year that starts in March: 1 March gives 0, 1 January gives (153 * 10 + 2) / 5 =
    // 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + qint64(doe) - 719468;
}

// Accepts HH:MM, HH:MM:SS and a fraction of one to three digits, and sets fraction only on
// success. The result is a part of a day: 06:00 gives 0.25.
bool ParseTime(const char* p, int n, double& fraction)
{
    if (n < 5 || p[2] != ':')
        return false;
    bool ok = true;
    int h = Digits(p, 2, ok), mi = Digits(p + 3, 2, ok), s = 0, ms = 0;
    if (n >= 8) {
        if (p[5] != ':')
            return false;
        s = Digits(p + 6, 2, ok);
        if (n > 8) {
            if (p[8] != '.' || n < 10 || n > 12)
                return false;
            int digits = n - 9;
            ms = Digits(p + 9, digits, ok);
            // Scales a short fraction to milliseconds: ".5" is read as 5 and becomes 500.
            for (int i = digits; i < 3; ++i)
                ms *= 10;
        }
    } else if (n != 5) {
        return false;
    }
    if (!ok || h > 23 || mi > 59 || s > 59)
        return false;
    fraction = double(((h * 60 + mi) * 60 + s) * 1000 + ms) / 86400000.0;
    return true;
}

}  // namespace

// The value counts days from 1899-12-30, with the time as the fraction: "1900-01-01 12:00" gives
// 2.5. A bare time such as "18:00" gives 0.75. On failure the value is left as it was.
bool ParseIsoDateTime(const char* p, int n, double& value)
{
    static const qint64 epoch = DaysFromCivil(1899, 12, 30);
    if (n >= 10 && p[4] == '-' && p[7] == '-') {
        bool ok = true;
        int y = Digits(p, 4, ok), m = Digits(p + 5, 2, ok), d = Digits(p + 8, 2, ok);
        if (!ok || y < 1900 || m < 1 || m > 12 || d < 1 || d > 31)
            return false;
        // The range checks above let 30 February through; this one needs the calendar.
        if (!QDate::isValid(y, m, d))
            return false;
        double days = double(DaysFromCivil(y, unsigned(m), unsigned(d)) - epoch);
        if (n == 10) {
            value = days;
            return true;
        }
        if (p[10] != ' ' && p[10] != 'T')
            return false;
        double fraction = 0;
        if (!ParseTime(p + 11, n - 11, fraction))
            return false;
        value = days + fraction;
        return true;
    }
    double fraction = 0;
    if (ParseTime(p, n, fraction)) {
        value = fraction;
        return true;
    }
    return false;
}

// Rows are cut one after another from the current block. When one does not fit, a new block is
// opened, at least as large as the row, and the rest of the old one stays unused. Blocks are never
// resized, so pointers handed out earlier stay valid.
TRowBytes TRowArena::Store(const char* data, size_t size)
{
    if (size > FLeft) {
        size_t blockSize = std::max(kBlockSize, size);
        FBlocks.push_back(std::make_unique<char[]>(blockSize));
        FFree = FBlocks.back().get();
        FLeft = blockSize;
    }
    char* bytes = FFree;
    // An empty row in a fresh arena has a null target, which memcpy must not be given even for
    // zero bytes.
    if (size)
        std::memcpy(bytes, data, size);
    FFree += size;
    FLeft -= size;
    return TRowBytes{bytes, quint32(size)};
}

// Moves ownership of the blocks without moving their bytes, so rows stored in the other arena stay
// valid under this one. This arena goes on filling its own current block, which need not be the
// last in the list now.
void TRowArena::Adopt(TRowArena& other)
{
    for (auto& block : other.FBlocks)
        FBlocks.push_back(std::move(block));
    other.FBlocks.clear();
    // With nothing left, the next non-empty Store of the other arena opens a block of its own
    // instead of writing into one it gave away.
    other.FFree = nullptr;
    other.FLeft = 0;
}

// Values carry no column number: their order is the only link to the columns, so a null still
// takes a tag. The statement must have at least as many columns as the list.
void RecordCodec::FromStatement(TDbStatement& s, const QVector<TColumnInfo>& columns, std::string& out)
{
    out.clear();
    const int count = int(columns.size());
    for (int i = 0; i < count; ++i) {
        switch (s.ColumnStorage(i)) {
        case TStorage::Null: PutTag(out, Null); break;
        case TStorage::Integer:
            PutTag(out, Integer);
            PutRaw(out, qint64(s.ColumnInteger(i)));
            break;
        case TStorage::Float:
            PutTag(out, Float);
            PutRaw(out, s.ColumnFloat(i));
            break;
        case TStorage::Text: {
            const std::string_view text = s.ColumnBytes(i);
            const int size = int(text.size());
            if (IsDateTimeKind(columns[i].Kind)) {
                double value = 0;
                // The quick parser goes first, and the general one gets what it refuses, such as
                // years before 1900. A text neither can read falls through and is stored as text,
                // so nothing is lost.
                if (ParseIsoDateTime(text.data(), size, value) || IsoToDateTime(QString::fromUtf8(text.data(), size), value)) {
                    PutTag(out, DateTime);
                    PutRaw(out, value);
                    break;
                }
            }
            PutBytes(out, Text, text.data(), size);
            break;
        }
        case TStorage::Blob: {
            const std::string_view data = s.ColumnBytes(i);
            PutBytes(out, Blob, data.data(), int(data.size()));
            break;
        }
        }
    }
}

// Tags follow the variant's own type, as no columns are given here; the column's kind is applied
// on decoding. Currency is stored as a double and becomes currency again in ValueForKind.
void RecordCodec::FromValues(const TVariantArray& values, std::string& out)
{
    out.clear();
    for (const TVariant& v : values) {
        switch (v.Type()) {
        case TVarType::Unassigned:
        case TVarType::Null: PutTag(out, Null); break;
        case TVarType::Single:
        case TVarType::Double:
        case TVarType::Currency:
            PutTag(out, Float);
            PutRaw(out, v.AsFloat());
            break;
        case TVarType::Date:
            PutTag(out, DateTime);
            PutRaw(out, v.AsDateTime());
            break;
        case TVarType::String: {
            QByteArray text = v.AsString().toUtf8();
            PutBytes(out, Text, text.constData(), int(text.size()));
            break;
        }
        case TVarType::Bytes: {
            QByteArray bytes = v.AsBytes();
            PutBytes(out, Blob, bytes.constData(), int(bytes.size()));
            break;
        }
        // Types not named above are stored through their integer value.
        default:
            PutTag(out, Integer);
            PutRaw(out, qint64(v.AsInteger()));
            break;
        }
    }
}

// Converts a stored value to the type its column's kind calls for. Unassigned and null both give
// null, before any conversion is tried.
TVariant RecordCodec::ValueForKind(TFieldKind kind, const TVariant& stored)
{
    if (stored.IsEmptyOrNull())
        return TVariant::Null();
    try {
        switch (kind) {
        case TFieldKind::String:
        case TFieldKind::Memo:
            return stored.IsString()
                       ? stored
                       : TVariant(stored.Type() == TVarType::Bytes ? QString::fromUtf8(stored.AsBytes()) : stored.AsString());
        case TFieldKind::Integer:
        case TFieldKind::AutoInc: {
            qint64 v = stored.AsInteger();
            // A number beyond the range of int stays 64-bit rather than being cut.
            if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
                return TVariant(int(v));
            return TVariant(v);
        }
        case TFieldKind::Smallint: return TVariant::FromInteger(stored.AsInteger(), TVarType::Smallint);
        case TFieldKind::Word: return TVariant::FromInteger(stored.AsInteger(), TVarType::Word);
        case TFieldKind::LargeInt: return TVariant(stored.AsInteger());
        case TFieldKind::Boolean: return TVariant(stored.AsBoolean());
        case TFieldKind::Float: return TVariant(stored.AsFloat());
        case TFieldKind::Currency: return stored.Type() == TVarType::Currency ? stored : TVariant::FromCurrency(stored.AsFloat());
        case TFieldKind::Date:
        case TFieldKind::Time:
        case TFieldKind::DateTime: return TVariant::FromDateTime(stored.AsDateTime());
        case TFieldKind::Blob: return TVariant(stored.AsBytes());
        default: return stored;
        }
    } catch (const Exception&) {
        return stored;  // a value the column's type does not fit is shown as stored
    }
}

namespace {

using namespace RecordCodec;

// Reads seven bits a byte, lowest first, while the high bit is set: 0xAC 0x02 gives 44 + (2 << 7)
// = 300. It has no end check, so p must stand at a count written by PutCountAt.
quint32 GetCount(const char*& p)
{
    quint32 n = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = quint8(*p++);
        n |= quint32(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            return n;
    }
}

// The stored integer of an integer tag, p past it.
qint64 GetInteger(char tag, const char*& p)
{
    // The narrow types are signed, so widening keeps the sign: an Int8 byte of 0xFF gives -1.
    switch (tag) {
    case Int8: return GetRaw<qint8>(p);
    case Int16: return GetRaw<qint16>(p);
    case Int32: return GetRaw<qint32>(p);
    default: return GetRaw<qint64>(p);
    }
}

// Each byte becomes one UTF-16 unit. For Cyrillic8 the upper half maps from U+0400: 0x96 gives
// U+0416.
QString OneByteText(char tag, const char* p, quint32 n)
{
    if (tag == Latin1)
        return QString::fromLatin1(p, qsizetype(n));
    QString text(qsizetype(n), Qt::Uninitialized);
    QChar* out = text.data();
    for (quint32 i = 0; i < n; ++i) {
        const auto byte = quint8(p[i]);
        out[i] = QChar(byte < 0x80 ? char16_t(byte) : char16_t(0x400 + (byte - 0x80)));
    }
    return text;
}

char* PutCountAt(char* w, quint32 n)
{
    while (n >= 0x80) {
        *w++ = char(0x80 | (n & 0x7f));
        n >>= 7;
    }
    *w++ = char(n);
    return w;
}

// Must use the same thresholds as PutCountAt, since PutOneByteText reserves room by it: 127 takes
// one byte, 128 takes two.
int CountBytes(quint32 n)
{
    int bytes = 1;
    while (n >= 0x80) {
        n >>= 7;
        ++bytes;
    }
    return bytes;
}

// Texts of one byte a character: ASCII and Latin-1 as they are, or ASCII with U+0400-U+045F,
// written at w (room for 6 + size bytes); the end of what was written, or nullptr when the text
// stays UTF-8 (other letters, three- or four-byte sequences, bytes that are not UTF-8).
char* PutOneByteText(char* w, const char* text, quint32 size)
{
    // The first letter beyond ASCII settles the script; a later letter of the other one makes the
    // text stay UTF-8, as a single tag covers the whole text.
    enum { Ascii, Latin, Cyrillic } script = Ascii;
    const auto* q = reinterpret_cast<const quint8*>(text);
    const quint8* end = q + size;
    // The characters go after the longest count they may need, and move up when it is shorter.
    const int room = CountBytes(size);
    char* const chars = w + 1 + room;
    char* o = chars;
    while (q < end) {
        const quint8 lead = *q;
        if (lead < 0x80) {
            *o++ = char(lead);
            ++q;
            continue;
        }
        // Guards against a sequence cut off by the end of the text and against a second byte that
        // is no continuation byte.
        if (q + 1 >= end || (q[1] & 0xc0) != 0x80)
            return nullptr;
        const quint8 low = q[1] & 0x3f;
        // U+044F arrives as D1 8F: low is 0x0F, the stored byte is 0xCF, and OneByteText restores
        // 0x400 + 0x4F.
        if (lead == 0xd0 || (lead == 0xd1 && low < 0x20)) {  // U+0400-U+043F, U+0440-U+045F
            if (script == Latin)
                return nullptr;
            script = Cyrillic;
            *o++ = char((lead == 0xd0 ? 0x80 : 0xc0) + low);
        } else if (lead == 0xc2 || lead == 0xc3) {  // U+0080-U+00FF
            if (script == Cyrillic)
                return nullptr;
            script = Latin;
            *o++ = char((lead == 0xc2 ? 0x80 : 0xc0) + low);
        } else {
            return nullptr;
        }
        q += 2;
    }
    // Characters, not source bytes, are counted. Plain ASCII takes the Latin1 tag, though both
    // tags would decode it alike.
    const auto count = quint32(o - chars);
    *w++ = script == Cyrillic ? Cyrillic8 : Latin1;
    w = PutCountAt(w, count);
    // 100 two-byte letters reserve two count bytes for size 200 but need one for 100, so the
    // characters move down by one. The ranges overlap, hence memmove.
    if (w != chars)
        std::memmove(w, chars, count);
    return w + count;
}

template <typename T>
char* PutRawAt(char* w, char tag, T value)
{
    *w++ = tag;
    std::memcpy(w, &value, sizeof(T));
    return w + sizeof(T);
}

// One stored value read as its column's kind; p moves past it.
TVariant DecodeValue(const char*& p, TFieldKind kind)
{
    // The tag says how many bytes to take, the kind what to make of them. Common pairs are
    // converted here directly; the others go through ValueForKind.
    const char tag = *p++;
    switch (tag) {
    case Integer:
    case Int8:
    case Int16:
    case Int32: {
        const qint64 v = GetInteger(tag, p);
        switch (kind) {
        case TFieldKind::Integer:
        case TFieldKind::AutoInc:
            return (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) ? TVariant(int(v))
                                                                                                  : TVariant(v);
        case TFieldKind::Variant:
        case TFieldKind::LargeInt: return TVariant(v);
        case TFieldKind::Float: return TVariant(double(v));
        case TFieldKind::Boolean: return TVariant(v != 0);
        default: return RecordCodec::ValueForKind(kind, TVariant(v));
        }
    }
    case Float: {
        const double v = GetRaw<double>(p);
        return kind == TFieldKind::Float || kind == TFieldKind::Variant ? TVariant(v)
                                                                        : RecordCodec::ValueForKind(kind, TVariant(v));
    }
    case DateTime: {
        const double v = GetRaw<double>(p);
        return IsDateTimeKind(kind) ? TVariant::FromDateTime(v) : RecordCodec::ValueForKind(kind, TVariant::FromDateTime(v));
    }
    case Text:
    case Latin1:
    case Cyrillic8: {
        // Plain text has a fixed 32-bit length, the one-byte forms a variable one. Either read
        // leaves p at the first character.
        const quint32 n = tag == Text ? GetRaw<quint32>(p) : GetCount(p);
        TVariant text(tag == Text ? QString::fromUtf8(p, qsizetype(n)) : OneByteText(tag, p, n));
        p += n;
        if (IsTextKind(kind) || kind == TFieldKind::Variant)
            return text;
        return RecordCodec::ValueForKind(kind, text);
    }
    case Blob: {
        const quint32 n = GetRaw<quint32>(p);
        TVariant bytes(QByteArray(p, qsizetype(n)));
        p += n;
        if (kind == TFieldKind::Blob || kind == TFieldKind::Variant)
            return bytes;
        return RecordCodec::ValueForKind(kind, bytes);
    }
    // A null has no payload, so p is already at the next value.
    default: return TVariant::Null();
    }
}

// Must move p exactly as DecodeValue does for the same tag; a difference would make every later
// value of the row be read from the wrong place.
void SkipValue(const char*& p)
{
    const char tag = *p++;
    switch (tag) {
    case Integer:
    case Float:
    case DateTime: p += 8; break;
    case Int8: p += 1; break;
    case Int16: p += 2; break;
    case Int32: p += 4; break;
    case Text:
    // The right side is evaluated first and moves p past the length; the length is then added to
    // that new position.
    case Blob: p += GetRaw<quint32>(p); break;
    case Latin1:
    case Cyrillic8: p += GetCount(p); break;
    default: break;
    }
}

}  // namespace

// A row that ends before the last column gives nulls for the rest, so an empty row decodes to all
// nulls.
void RecordCodec::Decode(TRowBytes row, const QVector<TColumnInfo>& columns, TVariantArray& values)
{
    const int count = int(columns.size());
    values.resize(count);
    const char* p = row.Bytes;
    const char* end = p + row.Size;
    for (int i = 0; i < count; ++i)
        values[i] = p < end ? DecodeValue(p, columns[i].Kind) : TVariant::Null();
}

// Steps over the earlier values without building variants for them. A column out of range, or past
// the end of the row, gives null.
TVariant RecordCodec::DecodeColumn(TRowBytes row, const QVector<TColumnInfo>& columns, int column)
{
    if (column < 0 || column >= columns.size())
        return TVariant::Null();
    const char* p = row.Bytes;
    const char* end = p + row.Size;
    for (int i = 0; i < column && p < end; ++i)
        SkipValue(p);
    return p < end ? DecodeValue(p, columns[column].Kind) : TVariant::Null();
}

// Shortens integers and texts and copies other values unchanged, so compacting a compact row gives
// the same bytes. The row must not lie in out, which is resized and overwritten while the row is
// read.
void RecordCodec::Compact(TRowBytes row, std::string& out)
{
    // No value grows but a text's count, by at most two bytes over its 32-bit length.
    out.resize(size_t(row.Size) + 2 * (size_t(row.Size) / 5 + 1));
    char* const begin = out.data();
    char* w = begin;
    const char* p = row.Bytes;
    const char* end = p + row.Size;
    while (p < end) {
        const char* value = p;
        const char tag = *p;
        SkipValue(p);
        if (tag == Integer) {
            const char* q = value + 1;
            const qint64 v = GetRaw<qint64>(q);
            // The narrowest type that holds the value wins: 200 does not fit Int8 and goes to
            // Int16, three bytes instead of nine.
            if (v >= std::numeric_limits<qint8>::min() && v <= std::numeric_limits<qint8>::max())
                w = PutRawAt(w, Int8, qint8(v));
            else if (v >= std::numeric_limits<qint16>::min() && v <= std::numeric_limits<qint16>::max())
                w = PutRawAt(w, Int16, qint16(v));
            else if (v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max())
                w = PutRawAt(w, Int32, qint32(v));
            else
                w = PutRawAt(w, Integer, v);
            continue;
        }
        if (tag == Text) {
            const char* q = value + 1;
            const quint32 n = GetRaw<quint32>(q);
            // On nullptr w has not moved, so the plain copy below overwrites whatever the attempt
            // left there.
            if (char* after = PutOneByteText(w, q, n)) {
                w = after;
                continue;
            }
        }
        std::memcpy(w, value, size_t(p - value));
        w += p - value;
    }
    out.resize(size_t(w - begin));
}

TRowSet::TRowSet() = default;

TRowSet::~TRowSet()
{
    FinishFetch();
    FinishWriteStatements();
}

// The signature must determine the SQL: on a hit the sql callback is not called and the cached
// statement is returned. Callers must not keep the reference past FinishWriteStatements, which
// releases the cache's share. An empty statement throws and is not cached.
TDbStatement& TRowSet::WriteStatement(const QByteArray& signature, const std::function<QString()>& sql)
{
    if (const std::shared_ptr<TDbStatement> cached = FWriteStatements.value(signature))
        return *cached;
    std::shared_ptr<TDbStatement> statement = Connection->Prepare(sql(), TPrepareUse::Kept);
    if (!statement)
        throw EDatabaseError(QStringLiteral("The statement is empty"));
    FWriteStatements.insert(signature, statement);
    return *statement;
}

void TRowSet::FinishWriteStatements() { FWriteStatements.clear(); }

void TRowSet::AppendRow(const std::string& row)
{
    TRecord record{Store(row), 0};
    // KeyText decodes the row, so that cost is paid only while serials are waiting to be matched.
    if (!CarriedSerials.isEmpty()) {
        auto it = CarriedSerials.find(KeyText(record));
        if (it != CarriedSerials.end()) {
            record.Serial = *it;
            // A carried serial is given out once; a second row with the same key gets a new one,
            // which keeps serials distinct.
            CarriedSerials.erase(it);
        }
    }
    if (!record.Serial)
        record.Serial = NextSerial++;
    Rows.push_back(record);
}

// Without a key column, or with a null key, the text is empty.
QString TRowSet::KeyText(const TRecord& record) const
{
    if (KeyColumn < 0)
        return QString();
    TVariantArray values;
    RecordCodec::Decode(record.Data, Columns, values);
    const TVariant& key = values[KeyColumn];
    return key.IsEmptyOrNull() ? QString() : key.AsString();
}

// Gives loaded rows the serials their keys had before and new serials to the rest. With {7: 3, 9:
// 4} and loaded keys 9 and 12, key 9 gets 4, key 12 a new serial, and {7: 3} waits for AppendRow.
void TRowSet::CarrySerials(QHash<QString, quint64> serialsByKey)
{
    for (TRecord& record : Rows) {
        auto it = KeyColumn >= 0 ? serialsByKey.find(KeyText(record)) : serialsByKey.end();
        if (it != serialsByKey.end()) {
            record.Serial = *it;
            serialsByKey.erase(it);
        } else {
            record.Serial = NextSerial++;
        }
    }
    // Once the set is complete no row can come to claim what is left, so it is dropped.
    CarriedSerials = Complete ? QHash<QString, quint64>() : std::move(serialsByKey);
}

// Adds up to count rows and tells whether it added any. With 40 rows left and a count of 100 it
// returns true and also completes the set; the next call returns false.
bool TRowSet::FetchMore(int count)
{
    if (Complete || !Pending)
        return false;
    // A negative CommandTimeout means the connection's own applies.
    TConnection::TTimeoutGuard guard(*Connection, CommandTimeout < 0 ? Connection->CommandTimeout() : CommandTimeout);
    int fetched = 0;
    while (fetched < count) {
        bool row = false;
        try {
            row = Pending->Step();
        } catch (...) {
            // After an error the rows already read stay, but the set counts as complete, so the
            // failed statement is not stepped again.
            FinishFetch();
            throw;
        }
        if (row) {
            if (!InsertedKeys.isEmpty() && KeyColumn >= 0 && Pending->ColumnStorage(KeyColumn) != TStorage::Null) {
                const std::string_view key = Pending->ColumnBytes(KeyColumn);
                // A row whose key is listed in InsertedKeys is left out and does not count toward
                // the batch. The key is removed with it, so each entry drops one row.
                if (InsertedKeys.remove(QString::fromUtf8(key.data(), qsizetype(key.size()))))
                    continue;
            }
            RecordCodec::FromStatement(*Pending, Columns, FScratch);
            AppendRow(FScratch);
            ++fetched;
            continue;
        }
        // This releases Pending, so the loop must end here rather than step again.
        FinishFetch();
        break;
    }
    if (fetched)
        ++Generation;
    return fetched > 0;
}

void TRowSet::FetchAll()
{
    // Batches hold at least 1000 rows whatever the FetchSize: 50 gives 1000, 5000 stays 5000.
    while (!Complete)
        FetchMore(std::max(FetchSize, 1000));
}

bool TRowSet::EnsureRow(int index)
{
    // The minimum of one matters: a batch of zero rows would never complete the set, and the loop
    // would not end. A negative index fetches nothing and fails below.
    while (index >= int(Rows.size()) && !Complete)
        FetchMore(std::max(FetchSize, 1));
    return index >= 0 && index < int(Rows.size());
}

// Can be called repeatedly. The key lists serve only rows still to come, so they go with the
// statement.
void TRowSet::FinishFetch()
{
    Pending.reset();
    InsertedKeys.clear();
    CarriedSerials.clear();
    Complete = true;
}

// The hint is checked before it is used, so an outdated one costs a scan of the rows but never
// gives a wrong answer.
int TRowSet::FindSerial(quint64 serial, int hint) const
{
    const int n = int(Rows.size());
    if (hint >= 0 && hint < n && Rows[size_t(hint)].Serial == serial)
        return hint;
    for (int i = 0; i < n; ++i)
        if (Rows[size_t(i)].Serial == serial)
            return i;
    return -1;
}

int TRowSet::FindSerialFetching(quint64 serial, int hint)
{
    int row = FindSerial(serial, hint);
    if (row >= 0 || Complete)
        return row;
    // Only a serial still waiting in CarriedSerials can turn up in rows not yet fetched, because
    // the others to come will be new. Without this check, looking for a vanished row would read
    // the whole query.
    bool carried = false;
    for (auto it = CarriedSerials.cbegin(); it != CarriedSerials.cend() && !carried; ++it)
        carried = *it == serial;
    if (!carried)
        return -1;
    while (!Complete) {
        // Earlier rows were searched already, so just the new batch is scanned.
        const int before = int(Rows.size());
        FetchMore(std::max(FetchSize, 1));
        for (int i = before; i < int(Rows.size()); ++i)
            if (Rows[size_t(i)].Serial == serial)
                return i;
    }
    // The query ended without the row's key, so the carried serial has no row any more.
    return -1;
}
