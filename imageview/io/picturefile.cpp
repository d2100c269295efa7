#include "picturefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

#include "support/errors.h"

namespace iv {

PictureFile::PictureFile(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw vok::EFOpenError(vok::CannotOpenFileMessage(path, errno));
  struct stat info {};
  int error = 0;
  if (::fstat(fd, &info) != 0)
    error = errno;
  else if (S_ISDIR(info.st_mode))
    error = EISDIR;
  else if ((fFile = ::fdopen(fd, "rb")) == nullptr)
    error = errno;
  if (error != 0) {
    ::close(fd);
    throw vok::EFOpenError(vok::CannotOpenFileMessage(path, error));
  }
  fSize = static_cast<int64_t>(info.st_size);
}

PictureFile::~PictureFile() { std::fclose(fFile); }

}  // namespace iv
