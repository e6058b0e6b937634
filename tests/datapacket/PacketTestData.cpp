/*
 * Builds the sample data set and repairs the checksum of altered packets for the data packet
 * tests. The sample's four rows hold, in order, upper extremes, lower extremes with empty values,
 * nulls, and awkward text. Tests address its rows and fields by position as well as by name, so a
 * new field or row belongs at the end unless they are changed too. The checksum helper treats the
 * last four bytes of whatever it is given as the trailer and computes CRC-32 over the rest.
 */
#include "PacketTestData.h"

#include <QtEndian>
#include <limits>
#include <zlib.h>

TClientDataSet EveryKindDataSet()
{
    TClientDataSet data;
    data.AddField(QStringLiteral("id"), TPacketFieldKind::AutoInc, 0, TFieldRequirement::Required);
    data.AddField(QStringLiteral("n_int"), TPacketFieldKind::Integer);
    data.AddField(QStringLiteral("n_small"), TPacketFieldKind::Smallint);
    data.AddField(QStringLiteral("n_word"), TPacketFieldKind::Word);
    data.AddField(QStringLiteral("n_large"), TPacketFieldKind::LargeInt);
    data.AddField(QStringLiteral("n_float"), TPacketFieldKind::Float);
    data.AddField(QStringLiteral("n_money"), TPacketFieldKind::Currency);
    data.AddField(QStringLiteral("Название"), TPacketFieldKind::String, 40);
    data.AddField(QStringLiteral("note"), TPacketFieldKind::Memo);
    data.AddField(QStringLiteral("picture"), TPacketFieldKind::Blob);
    data.AddField(QStringLiteral("d_date"), TPacketFieldKind::Date);
    data.AddField(QStringLiteral("d_time"), TPacketFieldKind::Time);
    data.AddField(QStringLiteral("d_stamp"), TPacketFieldKind::DateTime);
    data.AddField(QStringLiteral("flag"), TPacketFieldKind::Boolean);

    // All 256 byte values, so a blob that was treated as text or cut at a NUL would come back
    // different.
    QByteArray everyByte;
    for (int i = 0; i < 256; ++i)
        everyByte.append(char(i));

    data.Append({1, std::numeric_limits<qint32>::max(), TVariant::FromInteger(32767, TVarType::Smallint),
                 TVariant::FromInteger(65535, TVarType::Word), std::numeric_limits<qint64>::max(), 3.14159265358979,
                 TVariant::FromCurrencyScaled(std::numeric_limits<qint64>::max()), QStringLiteral("Привет, мир"),
                 QStringLiteral("строка 1\r\nстрока 2\tи 'кавычки'"), everyByte,
                 TVariant::FromDateTime(EncodeDate(QDate(2026, 12, 30))),
                 TVariant::FromDateTime(EncodeTime(QTime(23, 59, 58, 999))),
                 TVariant::FromDateTime(EncodeDateTime(QDateTime(QDate(1899, 12, 30), QTime(0, 0)))), true});
    // The dates are the edges of the accepted range: -693593 is the first day of year 1, and
    // 2958465.99999 is just before the end of year 9999. The empty strings and byte array are
    // values, not nulls.
    data.Append({2, std::numeric_limits<qint32>::min(), TVariant::FromInteger(-32768, TVarType::Smallint),
                 TVariant::FromInteger(0, TVarType::Word), std::numeric_limits<qint64>::min(), -0.0,
                 TVariant::FromCurrencyScaled(std::numeric_limits<qint64>::min()), QString(), QString(), QByteArray(),
                 TVariant::FromDateTime(-693593.0), TVariant::FromDateTime(0.0), TVariant::FromDateTime(2958465.99999), false});
    // A row of nulls but the required key.
    data.Append({3});
    // Text with a byte-order mark in front, a NUL inside and characters outside the basic plane.
    data.Append({4, 0, 0, 0, 0, 1e-300, TVariant::FromCurrency(-0.0001),
                 QString(QChar(0xFEFF)) + QStringLiteral("Ёжик") + QChar(0) + QStringLiteral("!"),
                 QString::fromUtf8("\xF0\x9F\x98\x80 emoji"), QByteArray(1, '\0')});
    return data;
}

QByteArray WithFixedChecksum(QByteArray packet)
{
    // Without room for a trailer the body length would be negative and turn into a huge size_t in
    // the call below.
    if (packet.size() < 4)
        return packet;
    qsizetype body = packet.size() - 4;
    quint32 crc = quint32(crc32_z(0L, reinterpret_cast<const Bytef*>(packet.constData()), size_t(body)));
    // The packet came in by value, so writing here leaves the caller's bytes as they were.
    qToLittleEndian(crc, packet.data() + body);
    return packet;
}
