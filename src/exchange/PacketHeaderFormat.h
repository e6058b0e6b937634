#pragma once
// The exchange packet file: a fixed 95-byte header followed by the body. The header writer and
// reader (PacketHeader.cpp) share this one description.
//
// All integers are little-endian; the header has no padding.
//
// Packet header
//   OFFSET  SIZE  CONTENT
//   0       5     signature: the length byte 4, then "TEXP" (04 54 45 58 50)
//   5       2     unsigned 16 bits, written as 1; not checked on reading
//   7       4     signed 32 bits: the packet number, 1 for the first packet to a recipient
//   11      2     unsigned 16 bits, written as 0; not checked on reading
//   13      4     unsigned 32 bits: the exchange CRC-32 (util/Crc32.h) of the body
//   17      39    sender: a length byte n (0 to 38), then n text bytes: the sender's system
//                 GUID; the 38 - n bytes after the text are 0
//   56      39    recipient: the same form, holding the recipient's fld_sn
//   95      ...   the body, to the end of the file
//
// Header texts are single-byte cp1251 (a system GUID is plain ASCII). A text of more than 38
// characters is cut to its first 38 in the header; the file name keeps the whole text.
//
// Body
//   The packet data set (PacketDataSet.h) saved as a data packet (datapacket/DataPacketFormat.h):
//   one row per exported object with its GUID, the highest version it carries and its rows,
//   which are themselves one data packet. The header CRC covers exactly the body bytes.
//
// A file is taken for a packet only when it holds at least one body byte after the header.
// The reader refuses a header whose signature is not the one above or whose text length bytes
// exceed 38; the bytes after a text are not inspected.

#include <QtGlobal>

namespace PacketHeaderFormat {

constexpr int kHeaderSize = 95;
constexpr int kMinimumFileSize = kHeaderSize + 1;

constexpr int kSignatureOffset = 0;
constexpr int kSignatureSize = 5;
constexpr char kSignature[kSignatureSize] = {4, 'T', 'E', 'X', 'P'};

constexpr int kVersionOffset = 5;
constexpr quint16 kVersionWritten = 1;

constexpr int kPacketNumberOffset = 7;

constexpr int kReservedOffset = 11;
constexpr quint16 kReservedWritten = 0;

constexpr int kBodyCrcOffset = 13;

constexpr int kTextFieldSize = 39;  // the length byte and up to kMaxTextLength bytes
constexpr int kMaxTextLength = 38;
constexpr int kSenderOffset = 17;
constexpr int kRecipientOffset = 56;

static_assert(kRecipientOffset + kTextFieldSize == kHeaderSize);
static_assert(kSenderOffset + kTextFieldSize == kRecipientOffset);
static_assert(kBodyCrcOffset + 4 == kSenderOffset);

}  // namespace PacketHeaderFormat
