#pragma once
// The writer and the reader of the data packet, behind TClientDataSet's Save and Load.

#include "datapacket/PacketField.h"
#include "util/Variant.h"

#include <QByteArray>
#include <QVector>

// The kind a value of a Variant field is tagged with, by the value's type; Variant for a type
// that such a field does not keep (TClientDataSet converts those first).
TPacketFieldKind VariantValueKind(TVarType type);

// Rows hold values already in their field kind's variant type (TClientDataSet keeps them so).
// Raises EDatabaseError for a Null in a required field, EWriteError for a value too long for
// the format.
QByteArray WriteDataPacket(const QVector<TPacketField>& fields, const QVector<TVariantArray>& rows);

// Reads a whole packet; raises EDataPacketError naming the failed check. Fills the outputs only
// on success.
void ReadDataPacket(const QByteArray& packet, QVector<TPacketField>& fields, QVector<TVariantArray>& rows);
