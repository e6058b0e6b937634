#pragma once
// The data file: one encrypted, compressed database file.
//
// The whole file is the ciphertext of the plain container below, exactly as long as the
// container: no header outside the cipher, no padding, no trailer.
//
// Plain container, integers little-endian:
//
// | Offset | Size | Content                                                              |
// |--------|------|----------------------------------------------------------------------|
// | 0      | 2    | the signature "ZL" (0x5A 0x4C)                                        |
// | 2      | 4    | signed 32-bit: length of the uncompressed content in bytes, > 0       |
// | 6      | rest | a zlib stream (RFC 1950: 2-byte header, deflate data, Adler-32)       |
// |        |      | whose inflation yields exactly that many bytes: the database file     |
//
// A decrypted content that does not begin with "ZL", or whose length field is 0 or negative, is
// content stored without compression and is passed through as it stands, as long as it is a
// database file (it begins with kPlainDatabaseHeader); other bytes are what a wrong pass phrase
// decrypts to. Two to five bytes beginning with "ZL" cannot hold the length field and are
// damaged. The zlib stream ends the container: its inflation must yield exactly the length and
// end with a correct Adler-32.
//
// Cipher (Blowfish as published: 64-bit blocks read as two big-endian 32-bit halves):
//
// | Item              | Value                                                               |
// |-------------------|---------------------------------------------------------------------|
// | key               | the 32-byte RIPEMD-256 digest of the pass phrase bytes, all of it    |
// | initial vector IV | E(FF FF FF FF FF FF FF FF) under that key                           |
// | feedback F        | starts at IV at the start of every encode and every decode           |
// | full block        | C = E(P xor F), then F = C xor F; decrypting P = D(C) xor F, same F   |
// | 1 to 7 last bytes | S = E(F); C = P xor S (first bytes); when encrypting F = S xor F     |
//
// Data passes the cipher in pieces of kCipherPiece bytes; F carries over, so the result equals
// one pass over the whole container.

#include <cstdint>

namespace DataFileFormat {
constexpr char kSignature[2] = {'Z', 'L'};
constexpr int kSignatureOffset = 0;
constexpr int kLengthOffset = 2;
constexpr int kStreamOffset = 6;
constexpr int kHeaderSize = 6;

// The first bytes of a database file, which alone may be stored without compression.
constexpr char kPlainDatabaseHeader[] = "SQLite format 3";  // with its terminating zero: 16 bytes
constexpr int kPlainDatabaseHeaderSize = 16;

constexpr int kBlockSize = 8;
constexpr int kKeySize = 32;
constexpr int kCipherPiece = 4096;
// The inflated content is written in pieces of at most this many bytes.
constexpr int kInflatePiece = 4096;

constexpr int kCompressionLevel = 9;
constexpr int kWindowBits = 15;
constexpr int kMemoryLevel = 8;
}  // namespace DataFileFormat
