#pragma once
// The record editor layout file (".vgvstore"): one header block, then one record per row of the
// grid in its flat row order (parents before their children). Little-endian throughout.
//
// Header block: the header block of the layout files (viewstore/LayoutFileFormat.h) with block
// type 2, count = number of row records that follow, description = the record editor's name.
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

#include "layoutfile/LayoutFileFormat.h"

#include <QtGlobal>

namespace VerticalGridLayoutFormat {

inline constexpr quint32 Signature = LayoutFileFormat::Signature;
inline constexpr quint16 BlockRecordEditorLayout = LayoutFileFormat::BlockRecordEditorLayout;
inline constexpr int HeaderSize = LayoutFileFormat::HeaderSize;  // signature, type, count
inline constexpr int MaxDescription = 4096;
inline constexpr int MaxRows = 100000;

inline constexpr int NameSize = 129;  // length byte + 128 characters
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

}  // namespace VerticalGridLayoutFormat
