/*
 * Opens a path read-only and non-blocking, so a FIFO cannot stall the open itself. It then uses
 * fstat to refuse folders and non-regular files, and switches the handle back to blocking reads
 * before handing it over. A failed or refused open closes the handle and reports errno or the
 * non-regular flag, which the throwing wrapper turns into EFOpenError.
 */
#include "support/file_read_open.h"

#include "support/errors.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vok {

TReadOpen OpenForReading(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  TReadOpen opened;
  const int handle = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat info {};
  if (handle < 0) {
    opened.error = errno;
    // A socket cannot be opened at all; it is told as what it is.
    opened.notRegular = IsNonRegularFile(path);
    return opened;
  }
  if (::fstat(handle, &info) != 0) {
    opened.error = errno;
  } else if (S_ISDIR(info.st_mode)) {
    opened.error = EISDIR;
  } else if (!S_ISREG(info.st_mode)) {
    opened.notRegular = true;
  } else if (::fcntl(handle, F_SETFL, ::fcntl(handle, F_GETFL) & ~O_NONBLOCK) != 0) {
    opened.error = errno;
  } else {
    opened.handle = handle;
    return opened;
  }
  ::close(handle);
  return opened;
}

bool IsNonRegularFile(const QString& path) {
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISREG(info.st_mode) &&
         !S_ISDIR(info.st_mode);
}

int OpenForReadingOrThrow(const QString& path) {
  const TReadOpen opened = OpenForReading(path);
  if (opened.notRegular) throw EFOpenError(NotRegularFileMessage(path));
  if (opened.handle < 0) throw EFOpenError(CannotOpenFileMessage(path, opened.error));
  return opened.handle;
}

}  // namespace vok
