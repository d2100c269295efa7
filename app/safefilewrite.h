#pragma once
// Replacing a file without ever losing the one that was there: the new
// content goes to a fresh file beside it, is flushed to the disk and only
// then renamed over the old name. A failure on the way removes the fresh
// file and leaves the old one as it was. Fresh files that an earlier write
// of the same file left behind (the program was ended half-way) are
// removed by the next write; those of a write still going on, in this
// program or another copy of it, are left to it.

#include "viewstate/stream.h"

#include <QString>

#include <functional>

namespace app {

enum class TOldFile {
  Replace,    // the old file is replaced
  KeepAside,  // the old file is kept under a free "<name>.bak", "<name>.bak1", ... name,
              // unless one of these already holds the same bytes
};

// Writes `fileName` through `write`, which gets a stream positioned at 0.
// Throws EFCreateError ("Cannot create file "%s". %s", naming `fileName`)
// when the file cannot be created or put in place, also when the old file
// may not be written (read-only), and EWriteError ("Cannot write file "%s".
// %s", naming `fileName`) when the data cannot be written out (a full
// disk); passes on what else `write` throws. A symbolic link is followed:
// its target is replaced. Only a regular file is replaced: a name that is
// or leads to a folder, a device, a FIFO or a socket, when the write begins
// or when the new file is put in place, gives EFCreateError and nothing is
// written. The new file takes the old one's permissions.
void WriteFileSafely(const QString& fileName, TOldFile oldFile,
                     const std::function<void(vs::TStream&)>& write);

// The first name of "<fileName>.bak", "<fileName>.bak1", "<fileName>.bak2",
// ... that names no file.
QString FreeBackupName(const QString& fileName);

}  // namespace app
