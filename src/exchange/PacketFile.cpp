/*
 * Writes packet files and takes them back from an inbox in steps. ListInbox reads just the header
 * bytes of each candidate and orders the items, CheckedPacketHeader validates that copy and its
 * addressee, and ReadCheckedBody reopens the file and compares the body with the CRC of the header
 * passed to it. The header check therefore has to come before the body is read.
 */
#include "exchange/PacketFile.h"

#include "exchange/ExchangeMessages.h"
#include "exchange/PacketHeaderFormat.h"
#include "datapacket/FreshFileWrite.h"
#include "util/Crc32.h"
#include "util/FileErrors.h"
#include "util/FreshFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

bool IsSafeFileNamePart(const QString& text)
{
    if (text.isEmpty() || text == QLatin1String(".") || text == QLatin1String(".."))
        return false;
    // Both separators are refused whatever the platform, so "a/b" or "a\b" cannot turn part of the
    // name into a folder.
    for (const QChar c : text)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    return true;
}

[[noreturn]] void RaiseDamaged(const TPacketItem& item)
{
    throw EPacketError(ExchangeText::DamagedPacket().arg(item.FileName()));
}

}  // namespace

QString PacketFileName(const QString& outboxFolder, const QString& recipient, qint32 packetNumber)
{
    if (!IsSafeFileNamePart(recipient))
        throw EFCreateError(QStringLiteral("Cannot create a packet file for the recipient \"%1\": "
                                           "the name is not a plain file name")
                                .arg(recipient));
    // Recipient "ABC" with number 7 gives "ABC.7.txp", appended directly to the folder text;
    // without its closing separator the folder's name would run into the file's.
    return outboxFolder + recipient + QLatin1Char('.') + QString::number(packetNumber) + QStringLiteral(".txp");
}

void WritePacketFile(const QString& fileName, qint32 packetNumber, const QString& sender, const QString& recipient,
                     const QByteArray& body)
{
    TPacketHeader header;
    header.PacketNumber = packetNumber;
    header.Version = PacketHeaderFormat::kVersionWritten;
    header.Reserved = PacketHeaderFormat::kReservedWritten;
    header.BodyCrc = ExchangeCrc32(body);
    header.Sender = HeaderText(sender);
    header.Recipient = HeaderText(recipient);

    // A kill during an earlier write of this packet left its new file behind: it goes first.
    const QFileInfo target(fileName);
    // Reduced to the bare name because the folder listing below matches its filter against names,
    // not paths.
    const QString leftoverPrefix = QFileInfo(TFreshFile::TemporaryPrefix(fileName)).fileName();
    for (const QFileInfo& leftover :
         QDir(target.absolutePath())
             .entryInfoList({leftoverPrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(leftover.absoluteFilePath());

    // Written beside the destination, owner-only, every write checked, synced and renamed into
    // place only when whole: a full disk or a kill never leaves a short packet under its name.
    TFreshFile file(fileName);
    // The header goes first and has a fixed size, since ReadCheckedBody takes everything from byte
    // 95 on as the body.
    const QByteArray headerBytes = WritePacketHeader(header);
    WriteToFreshFile(file, headerBytes);
    WriteToFreshFile(file, body);
    file.Commit();
}

QString TPacketItem::FileName() const { return QFileInfo(Path).fileName(); }

TPacketItem ReadPacketItem(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    TPacketItem item;
    item.Path = path;
    // A shorter file gives a shorter array and no error here; CheckedPacketHeader refuses it later
    // as damaged.
    item.HeaderBytes = file.read(PacketHeaderFormat::kHeaderSize);
    return item;
}

QVector<TPacketItem> ListInbox(const QString& inboxFolder)
{
    const QFileInfoList entries =
        QDir(inboxFolder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    QVector<TPacketItem> items;
    // Files too small for a header and one body byte are skipped silently. A larger file that is
    // no packet is still listed and is refused only by the header check.
    for (const QFileInfo& entry : entries)
        if (entry.size() >= PacketHeaderFormat::kMinimumFileSize)
            items.append(ReadPacketItem(entry.absoluteFilePath()));
    // By name, "A.10.txp" comes before "A.2.txp"; sorting by number puts 2 before 10. The sort is
    // stable, so packets with equal numbers, as from different senders, keep their name order.
    std::stable_sort(items.begin(), items.end(),
                     [](const TPacketItem& a, const TPacketItem& b) { return a.PacketNumber() < b.PacketNumber(); });
    return items;
}

TPacketHeader CheckedPacketHeader(const TPacketItem& item, const QString& systemGuid)
{
    TPacketHeader header;
    // Soundness is tested before the recipient because a defect leaves the header at its defaults:
    // the empty recipient would then be reported as foreign instead of damaged.
    if (ReadPacketHeader(item.HeaderBytes, header) != THeaderDefect::None)
        RaiseDamaged(item);
    const QString recipient = header.RecipientText();
    if (recipient != systemGuid)
        throw EPacketError(ExchangeText::ForeignPacket().arg(item.Path, systemGuid, recipient));
    return header;
}

QByteArray ReadCheckedBody(const TPacketItem& item, const TPacketHeader& header)
{
    QFile file(item.Path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(item.Path, file.errorString()));
    if (!file.seek(PacketHeaderFormat::kHeaderSize))
        RaiseDamaged(item);
    const QByteArray body = file.readAll();
    // readAll has no error result and may return an empty array after a failed read, so that case
    // ends as damaged too; a short read is left to the CRC comparison.
    if (body.isEmpty() || ExchangeCrc32(body) != header.BodyCrc)
        RaiseDamaged(item);
    return body;
}

// Works on the cp1251 bytes as given, with no re-encoding. A CRC above 0x7FFFFFFF becomes
// negative: 0xFFFFFFFF gives -1.
qint32 SourceSystemIdOf(const QByteArray& headerSender) { return qint32(ExchangeCrc32(headerSender)); }
