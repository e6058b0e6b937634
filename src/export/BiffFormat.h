#pragma once
// The records of the BIFF8 workbook stream the XLS writer emits, all little-endian. Every record
// is a 2-byte type, a 2-byte data length (at most MaxRecordData) and the data; longer data goes
// on in CONTINUE records. The stream "Workbook" of an OLE2 compound file holds the workbook
// globals, then one substream per worksheet; each substream runs from BOF to EOF.
//
//   Globals: BOF(dt 0x0005) CODEPAGE WINDOW1 DATEMODE FONT... FORMAT... XF... STYLE
//            BOUNDSHEET... SST CONTINUE... EXTSST EOF
//   Sheet:   BOF(dt 0x0010) DIMENSIONS COLINFO... cells (LABELSST, NUMBER) WINDOW2 EOF
//
// Record data (offsets within the data, sizes in bytes):
//   BOF        0 vers 2 (0x0600)  2 dt 2  4 rupBuild 2  6 rupYear 2  8 bfh 4  12 sfo 4
//   CODEPAGE   0 cv 2 (1200: UTF-16)
//   WINDOW1    0 xWn 2  2 yWn 2  4 dxWn 2  6 dyWn 2  8 grbit 2  10 itabCur 2  12 itabFirst 2
//              14 ctabSel 2  16 wTabRatio 2
//   DATEMODE   0 f1904 2 (0: day 1 is 1900-01-01, the same serials as TDateTime from 1900-03-01)
//   FONT       0 dyHeight 2 (twips)  2 grbit 2  4 icv 2  6 bls 2 (400/700)  8 sss 2  10 uls 1
//              11 bFamily 1  12 bCharSet 1  13 reserved 1  14 name: cch 1, flags 1, characters
//              (font index 4 is never used: the fifth FONT record is font 5)
//   FORMAT     0 ifmt 2  2 code: cch 2, flags 1, characters
//   XF         0 ifnt 2  2 ifmt 2  4 type and parent 2  6 alignment 1  7 rotation 1  8 indent 1
//              9 used attributes 1  10 border styles 4  14 border colours and pattern 4
//              18 pattern colours 2
//   STYLE      0 ixfe | 0x8000 2  2 built-in style 1  3 level 1
//   BOUNDSHEET 0 stream offset of the sheet's BOF 4  4 grbit 2  6 name: cch 1, flags 1, characters
//   SST        0 cstTotal 4  4 cstUnique 4  8 strings: cch 2, flags 1 (bit 0: two bytes per
//              character), characters; a string cut by CONTINUE resumes with a new flags byte
//   EXTSST     0 dsst 2  2 per bucket: stream offset 4, offset within its record 2, reserved 2
//   DIMENSIONS 0 rwMic 4  4 rwMac 4  8 colMic 2  10 colMac 2  12 reserved 2
//   COLINFO    0 colFirst 2  2 colLast 2  4 coldx 2 (1/256 character)  6 ixfe 2  8 grbit 2  10 reserved 2
//   LABELSST   0 rw 2  2 col 2  4 ixfe 2  6 isst 4
//   NUMBER     0 rw 2  2 col 2  4 ixfe 2  6 num 8 (IEEE double)
//   WINDOW2    0 grbit 2  2 rwTop 2  4 colLeft 2  6 icvHdr 4  10 wScaleSLV 2  12 wScaleNormal 2  14 reserved 4

#include <cstdint>

namespace Biff {

enum RecordType : uint16_t {
    Bof = 0x0809,
    Eof = 0x000A,
    CodePage = 0x0042,
    Window1 = 0x003D,
    DateMode = 0x0022,
    Font = 0x0031,
    Format = 0x041E,
    Xf = 0x00E0,
    Style = 0x0293,
    BoundSheet = 0x0085,
    Sst = 0x00FC,
    Continue = 0x003C,
    ExtSst = 0x00FF,
    Dimensions = 0x0200,
    ColInfo = 0x007D,
    LabelSst = 0x00FD,
    Number = 0x0203,
    Window2 = 0x023E,
};

inline constexpr uint16_t Biff8Version = 0x0600;
inline constexpr uint16_t GlobalsSubstream = 0x0005;
inline constexpr uint16_t WorksheetSubstream = 0x0010;
inline constexpr uint16_t CodePageUtf16 = 1200;
inline constexpr int MaxRecordData = 8224;
inline constexpr int MaxRows = 65536;  // rows of one worksheet
inline constexpr int MaxColumns = 256;
inline constexpr int MaxStringLength = 32767;
inline constexpr int MinStreamSize = 4096;  // smaller Workbook streams are padded up to this
inline constexpr int StyleXfCount = 15;     // XF 0..14 are style XFs, XF 15 the default cell XF
inline constexpr uint16_t FirstUserFormat = 164;

}  // namespace Biff
