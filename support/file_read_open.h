#pragma once
// Opening a file for reading without ever waiting on it. A FIFO opened for
// reading waits for a writer, and a read from it, a socket or a device may
// wait for good: anything but a regular file is refused before a byte is
// read, and the open itself never blocks.

#include <QString>

namespace vok {

struct TReadOpen {
  int handle = -1;          // the open file (close-on-exec), or -1
  int error = 0;            // errno of a failed open (EISDIR for a folder)
  bool notRegular = false;  // a FIFO, socket or device: refused
};

// Opens `path` for reading. The handle, when there is one, reads as a
// regular file always does: without waiting on anyone. The caller closes it.
TReadOpen OpenForReading(const QString& path);

// True for a FIFO, socket or device at `path` (a folder is not one): looked
// at without opening it.
bool IsNonRegularFile(const QString& path);

// Opens `path` for reading as above; throws EFOpenError naming the file
// and why it cannot be read. The caller closes the handle.
int OpenForReadingOrThrow(const QString& path);

}  // namespace vok
