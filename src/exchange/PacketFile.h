#pragma once
// Packet files: their names in the outbox, writing one (header and body), and on the receiving
// side the inbox list and the checks a packet passes before its body is used: addressed to
// this installation, header sound, body intact.

#include "exchange/PacketHeader.h"
#include "util/Exceptions.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// A packet refused as foreign or damaged; the message is the one the user sees.
GMD_DECLARE_EXCEPTION(EPacketError, Exception)

// outboxFolder (ending with a separator), the recipient's fld_sn, ".", the number, ".txp".
// The recipient text becomes part of a path, so one that is empty, holds a path separator or a
// control character, or is "." or "..", is refused with EFCreateError.
QString PacketFileName(const QString& outboxFolder, const QString& recipient, qint32 packetNumber);

// Writes the header (with the CRC of body) and the body to a new owner-only file beside fileName
// and renames it onto fileName once every write and the sync to disk have succeeded. On failure
// (EFCreateError, EWriteError naming the file and the system's reason) a file of that name keeps
// what it held and no part of the new one is left.
void WritePacketFile(const QString& fileName, qint32 packetNumber, const QString& sender, const QString& recipient,
                     const QByteArray& body);

// One inbox file taken for a packet: its full path and a copy of its first 95 bytes.
struct TPacketItem {
    QString Path;
    QByteArray HeaderBytes;

    qint32 PacketNumber() const { return PacketNumberOf(HeaderBytes); }
    QString FileName() const;  // without the folder
};

// Reads the header bytes of one file; EFOpenError when it cannot be opened.
TPacketItem ReadPacketItem(const QString& path);

// Every file of the folder (hidden ones included, folders left out) of at least 96 bytes, the
// lowest packet number first: packets of one sender are applied in the order they were written,
// so the newest values win. EFOpenError for a file that cannot be opened: nothing is
// imported then.
QVector<TPacketItem> ListInbox(const QString& inboxFolder);

// The header of a packet meant for systemGuid (compared exactly). Raises EPacketError: foreign
// when the recipient differs, damaged when the header itself is not sound.
TPacketHeader CheckedPacketHeader(const TPacketItem& item, const QString& systemGuid);

// The body of the packet (every byte after the header), once its CRC matches the header's.
// Raises EPacketError (damaged) when it does not or when no body is left, EFOpenError when the
// file cannot be read.
QByteArray ReadCheckedBody(const TPacketItem& item, const TPacketHeader& header);

// The sender's number inside business tables: the exchange CRC-32 of the sender text as it
// stands in the header, taken as a signed 32-bit integer.
qint32 SourceSystemIdOf(const QByteArray& headerSender);
