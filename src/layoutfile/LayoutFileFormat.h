#pragma once
// The layout files of the grids: the grid view store file (the grid's name + ".gvstore") and the
// record editor layout files (".vgvstore", whose row records are in
// widgets/VerticalGridLayoutFormat.h). Both are sequences of header blocks, each followed by
// what its type announces. Little-endian throughout, fields packed without gaps.
//
// Header block:
//
//   OFFSET  SIZE  CONTENT
//   0       4     signature 0x01102002
//   4       2     block type (below)
//   6       4     count, signed; what it counts depends on the type
//   10      4     description length n, signed; 0 or less: no description
//   14      n     description, cp1251, no terminator
//
// Block types:
//
//   TYPE  BLOCK              COUNT                                 DESCRIPTION
//   1     store list         grid views that follow                -
//   2     record editor      row records that follow               the record editor's name
//   15    grid view entry    0                                     grid view name (gv_...)
//   16    layout list        named layouts that follow             name of the layout shown
//   17    named layout       layout bytes that follow the block    layout name
//
// Store file: block 1, then for each grid view with at least one named layout, in name order,
// block 15, block 16 and, for each of its named layouts in name order, block 17 followed by
// exactly count layout bytes. A store without any named layout is no file at all; an empty file
// reads as an empty store.
//
// Layout bytes of one named layout:
//
//   OFFSET  SIZE  CONTENT
//   0       4     flags: 1 footer shown, 2 group footers shown when a group is expanded
//                 (table views; 0 for other views)
//   4       4     number of columns of the table view when the layout was taken (0 for others)
//   8       rest  the view's own layout stream (widgets/GridLayoutStream.h)
//
// Readers check before they use: the header's 10 bytes present, the signature, the expected
// type, the description present in full, and (for layouts) the announced bytes present.

#include <QtGlobal>

namespace LayoutFileFormat {

inline constexpr quint32 Signature = 0x01102002;
inline constexpr int HeaderSize = 10;  // signature, type, count
inline constexpr int DescriptionLengthSize = 4;

inline constexpr quint16 BlockStoreList = 1;
inline constexpr quint16 BlockRecordEditorLayout = 2;
inline constexpr quint16 BlockGridView = 15;
inline constexpr quint16 BlockLayoutList = 16;
inline constexpr quint16 BlockLayout = 17;

inline constexpr int LayoutPrefixSize = 8;  // flags, column count
inline constexpr quint32 LayoutFlagFooter = 1;
inline constexpr quint32 LayoutFlagGroupFooters = 2;

// A layout file is read whole; one larger than this is refused before it is read.
inline constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

// The messages of the header block reader.
inline constexpr const char* ReadCountError = "STREAM READCOUNT ERROR";
inline constexpr const char* SignatureError = "STREAM SIGNATURE ERROR";
inline constexpr const char* BlockTypeError = "STREAM BLOCK TYPE ERROR";
inline constexpr const char* DescriptionError = "STREAM Description read error";

}  // namespace LayoutFileFormat
