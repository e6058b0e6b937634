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

// A data file whose content is damaged.
GMD_DECLARE_EXCEPTION(EDataFileError, EStreamError)

// The pass phrase as the byte string the key is made from: its cp1251 characters, no
// terminator. Raises EConvertError for characters outside the code page, which would otherwise
// make different pass phrases give the same key.
QByteArray PassPhraseBytes(const QString& passPhrase);

// Decodes the file at sourcePath into destinationPath. A missing source raises EFOpenError
// "File \"<path>\" not found" and leaves the destination untouched. The destination is made
// afresh (owner-only, never through a symbolic link, see CreateFileAfresh) and holds what was
// written before a failure. Source and destination must be different files.
void DecodeDataFile(const QString& sourcePath, const QString& destinationPath, const QByteArray& passPhrase);
// The inverse of DecodeDataFile, for making data files; the same rules for both paths.
void EncodeDataFile(const QString& sourcePath, const QString& destinationPath, const QByteArray& passPhrase);

// Decodes the source from its position to its end into the destination at its position; the
// destination ends at the last byte written when it is a file or a buffer. A damaged zlib
// stream raises EDataFileError "Invalid compressed Data detected."; content that is not a
// compressed container, as a wrong pass phrase gives, is passed through unchanged.
void DecodeDataStream(QIODevice& source, QIODevice& destination, const QByteArray& passPhrase);
// Encodes the source from its position to its end. An empty source gives an empty data file
// (which decodes to an empty content); a source of more than 2^31 - 1 bytes raises EDataFileError.
void EncodeDataStream(QIODevice& source, QIODevice& destination, const QByteArray& passPhrase);
