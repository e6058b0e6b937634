#pragma once
// The data file decoded on a thread of its own while the windows are built: the program begins
// it as soon as it runs, with the settings the session will read, and the session takes the
// decoded working copy over when it opens the same file with the same pass phrase. When the
// session opens anything else the decode is thrown away, its copy with it.

#include <QByteArray>
#include <QString>

#include <exception>
#include <memory>

class TWorkingCopy;

namespace DecodeAhead {

// Begins decoding the data file at dataFilePath into a fresh working copy when the installation's
// settings would have the session do that (no server, no database used in place, a pass phrase,
// a data file that is there). Does nothing otherwise, or when the working copy cannot be made:
// the session then meets the same condition itself and reports it.
void Begin(const QString& dataFilePath);

struct TTaken {
    std::unique_ptr<TWorkingCopy> Copy;  // null: nothing was decoded ahead for this file and key
    std::exception_ptr Failure;          // what the decode raised, to be raised by the taker
};
// The decode begun for that file and key, once it has ended; a decode begun for another file or
// key is thrown away and nothing is returned.
TTaken Take(const QString& dataFilePath, const QByteArray& key);
// Waits for a decode still running and removes its copy; nothing when none was begun.
void Discard();

}  // namespace DecodeAhead
