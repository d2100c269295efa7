#include "file_replace.h"

#include "errors.h"

#include <fcntl.h>
#include <sys/file.h>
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

// True when `path` names the file open under `handle`.
bool StillNamed(int handle, const QByteArray& path) {
  struct stat opened {};
  struct stat named {};
  return ::fstat(handle, &opened) == 0 && ::lstat(path.constData(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Takes the lock of the fresh file just made under `path`. False when
// another write's clean-up was quicker and holds the file to remove it (or
// has removed it already): the write then takes another name. A file
// system without locks leaves the file unlocked.
bool LockFresh(int handle, const QByteArray& path) {
  if (::flock(handle, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return false;
  return StillNamed(handle, path);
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
    const int handle = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0) continue;
    // A write in progress holds its fresh file's lock; the file is removed
    // only while this lock is held, and only under the name it was found.
    struct stat entry {};
    if (::fstat(handle, &entry) == 0 && S_ISREG(entry.st_mode) &&
        ::flock(handle, LOCK_EX | LOCK_NB) == 0 && StillNamed(handle, path))
      static_cast<void>(::unlink(path.constData()));
    ::close(handle);
  }
}

void RefuseAllButRegularFile(const QString& target, const QString& shownName) {
  struct stat entry {};
  if (::lstat(Native(target).constData(), &entry) != 0 || S_ISREG(entry.st_mode)) return;
  throw EFCreateError(
      S_ISDIR(entry.st_mode)
          ? CannotCreateFileMessage(shownName, EISDIR)
          : CannotCreateFileMessage(shownName, SpecialFileReason(target, entry.st_mode)));
}

FileReplacement::FileReplacement(const QString& target, const QString& shownName)
    : fTarget(target), fShownName(shownName), fOldPermissions(PermissionsOf(target)) {
  RefuseAllButRegularFile(target, shownName);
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
    const QByteArray path = Native(candidate);
    const int handle = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
    if (handle < 0) {
      error = errno;
      if (error != EEXIST) break;
      continue;
    }
    if (!LockFresh(handle, path)) {
      error = EEXIST;
      ::close(handle);
      continue;
    }
    // The lock lives on the handle made here; the one written through is a
    // second handle of the same open file, closed by Close.
    fHandle = ::fcntl(handle, F_DUPFD_CLOEXEC, 0);
    if (fHandle < 0) {
      error = errno;
      ::unlink(path.constData());
      ::close(handle);
      break;
    }
    fLockHandle = handle;
    fFresh = candidate;
    return;
  }
  throw EFCreateError(CannotCreateFileMessage(shownName, error));
}

FileReplacement::~FileReplacement() {
  if (fHandle >= 0) ::close(fHandle);
  // Removed while still locked, so that no clean-up sees it unlocked first.
  if (!fPlaced) ::unlink(Native(fFresh).constData());
  ::close(fLockHandle);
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

void FileReplacement::PutInPlace(FlushToDisk flush) {
  // What the name holds now counts, not what it held when the write began.
  RefuseAllButRegularFile(fTarget, fShownName);
  if (::rename(Native(fFresh).constData(), Native(fTarget).constData()) != 0)
    throw EFCreateError(CannotCreateFileMessage(fShownName, errno));
  fPlaced = true;
  if (flush == FlushToDisk::Yes) SyncFolder(QFileInfo(fTarget).absolutePath());
}

bool ReplaceFileContent(const QString& path, const QByteArray& bytes, FlushToDisk flush) {
  try {
    FileReplacement replacement(ReplacedFile(path), path);
    if (!WriteAll(replacement.Handle(), bytes) || !replacement.TakeOldPermissions() ||
        !replacement.Close(flush))
      return false;
    replacement.PutInPlace(flush);
    return true;
  } catch (const EFCreateError&) {
    return false;
  }
}

}  // namespace vok
