#pragma once
// Writing packet bytes into a TFreshFile through its descriptor: a short write is continued, and
// a failed one raises EWriteError naming the destination with the system's own reason ("No space
// left on device"), which the device's own error text does not always give.

#include <QByteArrayView>

class TFreshFile;

void WriteToFreshFile(TFreshFile& file, QByteArrayView bytes);
