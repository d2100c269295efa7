#include "file_replace.h"

#include "errors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>

namespace vok {

namespace {

constexpr int kNameAttempts = 100;
constexpr int kFreshNameDigits = 8;
const QString kFreshNameSuffix = QStringLiteral(".tmp");

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

// True for a name a replacement gives a fresh file beside `targetName`.
bool IsFreshFileName(const QString& name, const QString& targetName) {
  const QString prefix = QLatin1Char('.') + targetName + QLatin1Char('.');
  if (name.size() != prefix.size() + kFreshNameDigits + kFreshNameSuffix.size() ||
      !name.startsWith(prefix) || !name.endsWith(kFreshNameSuffix))
    return false;
  for (qsizetype i = prefix.size(); i < prefix.size() + kFreshNameDigits; ++i) {
    const char16_t c = name.at(i).unicode();
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
  }
  return true;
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

// Makes the renames in `folder` survive a power cut (best effort).
void SyncFolder(const QString& folder) {
  const int handle = ::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) return;
  static_cast<void>(::fsync(handle));
  ::close(handle);
}

}  // namespace

QString ReplacedFile(const QString& path) {
  const QFileInfo info(path);
  if (!info.isSymLink()) return info.absoluteFilePath();
  const QString canonical = info.canonicalFilePath();
  return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

std::optional<mode_t> PermissionsOf(const QString& path) {
  struct stat old {};
  if (::stat(Native(path).constData(), &old) != 0 || !S_ISREG(old.st_mode)) return std::nullopt;
  return old.st_mode & 07777;
}

void RemoveLeftFreshFiles(const QString& target) {
  const QFileInfo info(target);
  const QDir folder = info.absoluteDir();
  const QStringList names =
      folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
  for (const QString& name : names) {
    if (!IsFreshFileName(name, info.fileName())) continue;
    const QByteArray path = Native(folder.filePath(name));
    struct stat entry {};
    if (::lstat(path.constData(), &entry) == 0 && S_ISREG(entry.st_mode))
      static_cast<void>(::unlink(path.constData()));
  }
}

FileReplacement::FileReplacement(const QString& target, const QString& shownName)
    : fTarget(target), fOldPermissions(PermissionsOf(target)) {
  const QFileInfo info(target);
  // Until it has the old file's permissions, the fresh file is the owner's alone.
  const mode_t createMode = fOldPermissions ? S_IRUSR | S_IWUSR : 0666;
  int error = 0;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const QString candidate =
        QStringLiteral("%1/.%2.%3%4")
            .arg(info.absolutePath(), info.fileName())
            .arg(QRandomGenerator::global()->generate(), kFreshNameDigits, 16, QLatin1Char('0'))
            .arg(kFreshNameSuffix);
    fHandle = ::open(Native(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                     createMode);
    if (fHandle >= 0) {
      fFresh = candidate;
      return;
    }
    error = errno;
    if (error != EEXIST) break;
  }
  throw EFCreateError(CannotCreateFileMessage(shownName, error));
}

FileReplacement::~FileReplacement() {
  if (fHandle >= 0) ::close(fHandle);
  if (!fPlaced) ::unlink(Native(fFresh).constData());
}

bool FileReplacement::TakeOldPermissions() {
  return !fOldPermissions || ::fchmod(fHandle, *fOldPermissions) == 0;
}

bool FileReplacement::Close(FlushToDisk flush) {
  const bool flushed = flush == FlushToDisk::No || ::fdatasync(fHandle) == 0;
  const int error = errno;
  const bool closed = ::close(fHandle) == 0;
  fHandle = -1;
  if (!flushed) errno = error;
  return flushed && closed;
}

bool FileReplacement::PutInPlace(FlushToDisk flush) {
  if (::rename(Native(fFresh).constData(), Native(fTarget).constData()) != 0) return false;
  fPlaced = true;
  if (flush == FlushToDisk::Yes) SyncFolder(QFileInfo(fTarget).absolutePath());
  return true;
}

bool ReplaceFileContent(const QString& path, const QByteArray& bytes, FlushToDisk flush) {
  try {
    FileReplacement replacement(ReplacedFile(path), path);
    return WriteAll(replacement.Handle(), bytes) && replacement.TakeOldPermissions() &&
           replacement.Close(flush) && replacement.PutInPlace(flush);
  } catch (const EFCreateError&) {
    return false;
  }
}

}  // namespace vok
