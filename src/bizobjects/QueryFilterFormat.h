#pragma once
// The stored form of a server filter: the blob "filter" of tavro_objects. Shared by the writer
// and the reader of TQueryFilter. Little-endian throughout.
//
// OFFSET        SIZE   CONTENT
// 0             4      magic, signed 32-bit 703711 (bytes DF BC 0A 00)
// 4             4      L1: signed 32-bit byte length of the condition text (0 to the end of the blob)
// 8             L1     condition text, windows-1251, no terminator (absent when L1 is 0)
// 8 + L1        4      L2: signed 32-bit byte length of the display text
// 12 + L1       L2     display text, windows-1251, no terminator
// 12 + L1 + L2  rest   criteria: the filter dialog's own bytes, opaque here (may be empty)
//
// A reader accepts a blob only when the magic matches and both lengths are non-negative and fit
// in what is left of the blob; nothing is allocated before its length has been checked.

#include <QtGlobal>

namespace QueryFilterFormat {

constexpr qint32 Magic = 703711;  // 0x000ABCDF
constexpr int MagicSize = 4;
constexpr int LengthSize = 4;
// The smallest valid blob: magic and two zero lengths.
constexpr int MinimumSize = MagicSize + 2 * LengthSize;
// Text encoding of the two texts.
constexpr const char* TextEncoding = "windows-1251";

}  // namespace QueryFilterFormat
