#include "file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>

namespace vok {

namespace {

// The file that is really replaced: the target of a symbolic link.
QString FinalPath(const QString& path) {
  const QFileInfo info(path);
  if (!info.isSymLink()) return path;
  const QString target = info.canonicalFilePath();
  return target.isEmpty() ? info.symLinkTarget() : target;
}

bool WriteAll(int fd, const QByteArray& bytes) {
  const char* data = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    left -= written;
  }
  return true;
}

}  // namespace

bool ReplaceFileContent(const QString& path, const QByteArray& bytes, FlushToDisk flush) {
  const QString finalPath = FinalPath(path);
  const QFileInfo finalInfo(finalPath);
  const QByteArray target = QFile::encodeName(finalPath);
  const QByteArray temporary = QFile::encodeName(
      finalInfo.path() + QLatin1String("/.") + finalInfo.fileName() + u'.' +
      QString::number(QRandomGenerator::global()->generate(), 16) + QLatin1String(".tmp"));

  struct stat existing {};
  const bool exists = ::stat(target.constData(), &existing) == 0;
  const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                        exists ? S_IRUSR | S_IWUSR : 0666);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes);
  if (ok && exists) ok = ::fchmod(fd, existing.st_mode & 07777) == 0;
  if (ok && flush == FlushToDisk::Yes) ok = ::fdatasync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(temporary.constData(), target.constData()) == 0;
  if (!ok) ::unlink(temporary.constData());
  return ok;
}

}  // namespace vok
