#pragma once
// The binary data packet: how a client data set saves itself, field definitions included, so
// that another installation loads it back with the same names, kinds and values. The writer
// (DataPacketWriter.cpp) and the reader (DataPacketReader.cpp) share this one description.
//
// All integers are little-endian, with no padding anywhere. A packet is one whole byte string:
// the reader knows where it ends from its length, and nothing may follow the trailer.
//
// Packet header
//   OFFSET  SIZE  CONTENT
//   0       4     magic "GMDP" (47 4D 44 50)
//   4       2     format version, kFormatVersion; any other is refused
//   6       2     reserved, 0
//   8       4     field count F, at most kMaxFields
//   12      4     row count R; 0 when F is 0
//   16      ...   F field definitions, then R rows, then the trailer
//
// Field definition (kFieldDefinitionFixedSize + L bytes)
//   0       1     kind code: the value of TPacketFieldKind (PacketField.h)
//   1       1     flags: kFieldFlagRequired; the other bits are 0
//   2       4     size: characters for String fields, informational for the others (< 2^31)
//   6       2     name length L in bytes, 1 to kMaxFieldNameBytes
//   8       L     name, UTF-8; unique within the packet without regard to case
//
// Row (NullMapBytes(F) bytes, then the values)
//   0       ceil(F/8)  null map: bit (i mod 8) of byte (i div 8) set when field i is Null;
//                      the bits past the last field are 0
//   ...     ...        the value of every field that is not Null, in field order
//
// Values by kind
//   Smallint                       2   signed
//   Word                           2   unsigned
//   Integer, AutoInc               4   signed
//   LargeInt                       8   signed
//   Currency                       8   signed, the amount times 10000
//   Float                          8   IEEE 754 double
//   Date, Time, DateTime           8   IEEE 754 double, days since 1899-12-30, the fraction
//                                      the time of day; within the years 1 to 9999
//   Boolean                        1   0 or 1
//   String, Memo                   4 + n   byte length n, then n bytes of UTF-8
//   Blob                           4 + n   byte length n, then n bytes
//   Variant                        1 + v   the kind code of the value's own type, then the
//                                          value as that kind writes it; the codes are those
//                                          of Smallint, Word, Integer, LargeInt, Float,
//                                          Currency, Memo (texts), Blob, DateTime, Boolean
//
// Trailer
//   0       4     CRC-32 (zlib's) of every byte before the trailer
//
// A required field never holds Null, in writing or in reading.

#include <QtGlobal>

namespace DataPacketFormat {

constexpr char kMagic[4] = {'G', 'M', 'D', 'P'};
constexpr quint16 kFormatVersion = 1;

constexpr int kHeaderSize = 16;
constexpr int kFieldDefinitionFixedSize = 8;
constexpr int kTrailerSize = 4;

constexpr quint32 kMaxFields = 32767;
constexpr quint32 kMaxFieldNameBytes = 1024;

constexpr quint8 kFieldFlagRequired = 0x01;
constexpr quint8 kKnownFieldFlags = kFieldFlagRequired;

// Dates lie strictly between these two: from 0001-01-01 00:00 to the end of 9999-12-31.
constexpr double kDateLowerBound = -693594.0;
constexpr double kDateUpperBound = 2958466.0;
inline bool IsDateInRange(double value) { return value > kDateLowerBound && value < kDateUpperBound; }

constexpr quint32 NullMapBytes(quint32 fieldCount) { return (fieldCount + 7) / 8; }

}  // namespace DataPacketFormat
