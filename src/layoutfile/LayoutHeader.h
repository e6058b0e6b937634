#pragma once
// THeader: one header block of the layout files (LayoutFileFormat.h), read from and written to
// a stream at its present position. Shared by the grid view store and the record editor layouts.

#include "util/Exceptions.h"

#include <QIODevice>
#include <QString>

// A layout file that cannot be read: its message names the check that failed.
GMD_DECLARE_EXCEPTION(ELayoutStreamError, EReadError)

class THeader {
public:
    quint32 Signature = 0;
    quint16 BlockType = 0;
    qint32 Count = 0;
    QString Description;

    // Reads one block; expectedType 0 takes any type. Raises ELayoutStreamError with
    // "STREAM READCOUNT ERROR" (fewer than 10 bytes), "STREAM SIGNATURE ERROR", "STREAM BLOCK TYPE
    // ERROR" or "STREAM Description read error" (its length or its bytes missing). The description
    // is cleared first; on an error the stream stands somewhere inside the block.
    void ReadHeader(QIODevice& stream, quint16 expectedType = 0);

    // Writes the block: the signature always, the type when not 0, the count when positive
    // (otherwise the block keeps the count it has, 0 for a new one), then the description.
    // Raises EWriteError when the stream takes fewer bytes.
    void WriteHeader(QIODevice& stream, quint16 type, qint32 count);
};

// The size bytes that follow a block (a named layout's bytes); raises ELayoutStreamError
// "STREAM READCOUNT ERROR" when the size is negative or the stream has fewer.
QByteArray ReadBlockBytes(QIODevice& stream, qint64 size);
