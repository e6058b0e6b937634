#pragma once
// The data file codec: the installation's database travels as one encrypted, compressed file
// (layout in DataFileFormat.h) that is decoded into a plain working copy at every session open.
// Encoding compresses, then encrypts; decoding decrypts, then inflates.
//
// Memory: decoding holds the decrypted, still compressed image whole and writes the inflated
// content in pieces of at most 4096 bytes, so the database itself is never held in memory;
// encoding streams the source through the compressor and holds only the compressed image.

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include "util/Exceptions.h"

#include "util/FreshFile.h"

// A data file whose content is damaged.
GMD_DECLARE_EXCEPTION(EDataFileError, EStreamError)
// A data file that the pass phrase does not open, or a file that is no data file at all.
GMD_DECLARE_EXCEPTION(EDataFilePassPhraseError, EDataFileError)

namespace DataFileMessages {
inline QString FileNotFound() { return QStringLiteral("File \"%1\" not found"); }
inline QString PassPhraseDoesNotOpen() { return QStringLiteral("Парольная фраза не подходит к файлу данных"); }
inline QString PassPhraseDoesNotOpenFile() { return QStringLiteral("Парольная фраза не подходит к файлу данных \"%1\""); }
}  // namespace DataFileMessages

// The pass phrase as the byte string the key is made from: its cp1251 characters, no
// terminator. Raises EConvertError for characters outside the code page, which would otherwise
// make different pass phrases give the same key.
QByteArray PassPhraseBytes(const QString& passPhrase);

// Decodes the file at sourcePath into destinationPath. A missing source raises EFOpenError
// "File \"<path>\" not found". The content is written to a new owner-only file beside the
// destination and renamed onto it only when it is complete (see TFreshFile): on any failure (a
// damaged file, a wrong pass phrase, a full disk) the destination is left as it was and nothing
// else is left behind. A file the pass phrase does not open raises EDataFilePassPhraseError
// naming the source. Source and destination must be different files.
void DecodeDataFile(const QString& sourcePath, const QString& destinationPath, const QByteArray& passPhrase,
                    TFileSync sync = TFileSync::Durable);
// The inverse of DecodeDataFile, for making data files; the same rules for both paths.
void EncodeDataFile(const QString& sourcePath, const QString& destinationPath, const QByteArray& passPhrase,
                    TFileSync sync = TFileSync::Durable);

// Decodes the source from its position to its end into the destination at its position; the
// destination ends at the last byte written when it is a file or a buffer. The zlib stream is
// read to its end and its Adler-32 checked: damage anywhere, a stream shorter or longer than the
// announced length, raises EDataFileError "Invalid compressed Data detected.". Content without
// the compressed container is passed through only when it is a database file; anything else is
// what a wrong pass phrase gives and raises EDataFilePassPhraseError. An empty source gives an
// empty destination. After an error the destination holds what was written before it.
void DecodeDataStream(QIODevice& source, QIODevice& destination, const QByteArray& passPhrase);
// Encodes the source from its position to its end. An empty source gives an empty data file
// (which decodes to an empty content); a source of more than 2^31 - 1 bytes raises EDataFileError.
void EncodeDataStream(QIODevice& source, QIODevice& destination, const QByteArray& passPhrase);
