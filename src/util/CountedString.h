#pragma once
// Length-prefixed strings in streams.
//
// | Offset | Size | Content                                                   |
// |--------|------|-----------------------------------------------------------|
// | 0      | 4    | signed 32-bit little-endian: n, the byte length, n >= 0   |
// | 4      | n    | the text in UTF-8 (nothing for an empty text)             |

#include <QIODevice>
#include <QString>

// Writes the counted form of the text at the device's position; EWriteError when it fails.
void WriteCountedString(const QString& text, QIODevice& stream);
// Reads a counted string and leaves the device right behind it. A length that is negative or runs
// past the end of the stream, or a stream ending inside the length, raises EReadError; nothing is
// allocated beyond what the stream really holds.
QString ReadCountedString(QIODevice& stream);
