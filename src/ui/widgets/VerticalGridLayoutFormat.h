#pragma once
// The record editor layout file (".vgvstore"): one header block, then one record per row of the
// grid in its flat row order (parents before their children). Little-endian throughout.
//
// Header block (the block of the grid view store, with block type 2):
//
//   OFFSET  SIZE  CONTENT
//   0       4     signature 0x01102002
//   4       2     block type: 2 = record editor layout
//   6       4     count: number of row records that follow (signed)
//   10      4     description length n (signed; 0 or less: no description)
//   14      n     description, cp1251: the record editor's name
//
// Row record, RecordSize bytes, zero-filled:
//
//   OFFSET  SIZE  CONTENT
//   0       129   row name: length byte (0..128) + cp1251 characters, rest zero
//   129     129   parent row name, same form; empty for a top-level row
//   258     129   caption, same form; written for category rows only
//   387     4     signed 32-bit: the row's index among its parent's children
//   391     1     visible (0/1)
//   392     1     expanded (0/1)
//   393     1     category row (0/1)
//   394     4     signed 32-bit: row height
//
// A reader checks before it uses: the signature, the block type, a description length within
// MaxDescription and the bytes present, a count within MaxRows whose records are all present,
// and each name's length byte. Any failed check rejects the whole file.

#include <QtGlobal>

namespace VerticalGridLayoutFormat {

inline constexpr quint32 Signature = 0x01102002;
inline constexpr quint16 BlockRecordEditorLayout = 2;
inline constexpr int HeaderSize = 10;      // signature, type, count
inline constexpr int MaxDescription = 4096;
inline constexpr int MaxRows = 100000;

inline constexpr int NameSize = 129;       // length byte + 128 characters
inline constexpr int MaxNameLength = 128;
inline constexpr int NameOffset = 0;
inline constexpr int ParentOffset = 129;
inline constexpr int CaptionOffset = 258;
inline constexpr int IndexOffset = 387;
inline constexpr int VisibleOffset = 391;
inline constexpr int ExpandedOffset = 392;
inline constexpr int CategoryOffset = 393;
inline constexpr int HeightOffset = 394;
inline constexpr int RecordSize = 398;

// The messages of the block reader, shared with the grid view store's file.
inline constexpr const char* ReadCountError = "STREAM READCOUNT ERROR";
inline constexpr const char* SignatureError = "STREAM SIGNATURE ERROR";
inline constexpr const char* BlockTypeError = "STREAM BLOCK TYPE ERROR";
inline constexpr const char* DescriptionError = "STREAM Description read error";

}  // namespace VerticalGridLayoutFormat
