#pragma once
// The 95-byte header of an exchange packet (PacketHeaderFormat.h) as values, its writer and its
// reader. The reader takes the bytes as untrusted and reports what is wrong with them; the
// packet file layer turns that into the refusal the user sees.

#include <QByteArray>
#include <QString>

struct TPacketHeader {
    qint32 PacketNumber = 0;
    quint16 Version = 1;   // informational
    quint16 Reserved = 0;  // informational
    quint32 BodyCrc = 0;
    // The texts as they stand in the header: cp1251 bytes, at most 38 of them.
    QByteArray Sender;
    QByteArray Recipient;

    QString SenderText() const;
    QString RecipientText() const;

    bool operator==(const TPacketHeader&) const = default;
};

// A header text: the cp1251 bytes of the text, cut to its first 38 characters.
QByteArray HeaderText(const QString& text);

// The 95 header bytes. Sender and Recipient longer than 38 bytes are cut.
QByteArray WritePacketHeader(const TPacketHeader& header);

enum class THeaderDefect {
    None,
    TooShort,            // fewer than 95 bytes
    BadSignature,        // not the length byte 4 followed by "TEXP"
    BadSenderLength,     // sender length byte above 38
    BadRecipientLength,  // recipient length byte above 38
};

// Reads a header from the first 95 of size bytes. On THeaderDefect::None, header holds every
// field; otherwise header is left as it was.
THeaderDefect ReadPacketHeader(const char* data, qsizetype size, TPacketHeader& header);
inline THeaderDefect ReadPacketHeader(const QByteArray& bytes, TPacketHeader& header)
{
    return ReadPacketHeader(bytes.constData(), bytes.size(), header);
}

// The packet number from the header bytes, whatever the state of the rest of the header: it
// orders the packets of the inbox. 0 when fewer than 11 bytes are given.
qint32 PacketNumberOf(const QByteArray& headerBytes);

// "signature", "sender length"...: what a defect names in messages and logs.
QString HeaderDefectName(THeaderDefect defect);
