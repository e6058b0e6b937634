#pragma once
// Data sets shared by the tests of the data packet.

#include "datapacket/ClientDataSet.h"

#include <QByteArray>

// One field of every kind, rows with extremes, nulls, empty and Cyrillic text and a blob.
TClientDataSet EveryKindDataSet();

// The packet with its trailing checksum recomputed, so that damage reaches the structure checks.
QByteArray WithFixedChecksum(QByteArray packet);
