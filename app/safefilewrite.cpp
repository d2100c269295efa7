#include "app/safefilewrite.h"

#include "support/errors.h"
#include "support/file_replace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

namespace {

// Written bytes after which the disk is asked to start writing them out.
constexpr int64_t kWritebackStep = 4 << 20;

// A second handle of the fresh file, for its stream: the file is written
// through the handle it was made with, never opened again by its name.
int SecondHandle(const vok::FileReplacement& replacement, const QString& shownName) {
  const int handle = ::fcntl(replacement.Handle(), F_DUPFD_CLOEXEC, 0);
  if (handle < 0) throw vok::EFCreateError(vok::CannotCreateFileMessage(shownName, errno));
  return handle;
}

// The fresh file's stream. It lets the disk write the data out while more
// is coming, so the final flush has little left to wait for. A failing write
// raises EWriteError naming `shownName`, the file being replaced.
class TWritebackStream : public vs::TStream {
 public:
  TWritebackStream(vok::FileReplacement& replacement, const QString& shownName)
      : fFile(SecondHandle(replacement, shownName), replacement.FreshPath()),
        fReplacement(replacement),
        fShownName(shownName) {}

  int64_t Read(void* buffer, int64_t count) override { return fFile.Read(buffer, count); }
  int64_t Write(const void* buffer, int64_t count) override {
    const int64_t written = fFile.Write(buffer, count);
    if (written < count) throw vok::EWriteError(vok::CannotWriteFileMessage(fShownName, errno));
    fUnflushed += written;
    if (fUnflushed >= kWritebackStep) {
      // Only a hint: the flush at the end makes the data safe.
      static_cast<void>(::sync_file_range(fReplacement.Handle(), 0, 0, SYNC_FILE_RANGE_WRITE));
      fUnflushed = 0;
    }
    return written;
  }
  int64_t Seek(int64_t offset, vs::SeekOrigin origin) override {
    return fFile.Seek(offset, origin);
  }
  int64_t Size() override { return fFile.Size(); }
  void SetSize(int64_t size) override { fFile.SetSize(size); }

  // Gives the file the old file's permission bits, flushes the data to the
  // disk and closes the file; throws EWriteError.
  void Commit() {
    static_cast<void>(fReplacement.TakeOldPermissions());
    try {
      fFile.Flush();
      fFile.Close();
    } catch (const vok::EWriteError&) {
      throw vok::EWriteError(vok::CannotWriteFileMessage(fShownName, errno));
    }
    // The data is on the disk through the stream's own handle.
    static_cast<void>(fReplacement.Close(vok::FlushToDisk::No));
  }

 private:
  vs::TFileStream fFile;
  vok::FileReplacement& fReplacement;
  QString fShownName;
  int64_t fUnflushed = 0;
};

// True when the files hold the same bytes.
bool SameContent(const QString& first, const QString& second) {
  QFile a(first);
  QFile b(second);
  if (a.size() != b.size() || !a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly))
    return false;
  constexpr qint64 kBlock = 1 << 20;
  while (!a.atEnd()) {
    const QByteArray block = a.read(kBlock);
    if (block.isEmpty() || block != b.read(kBlock)) return false;
  }
  return b.atEnd();
}

// True when a copy kept beside `target` ("<name>.bak", "<name>.bak1", ...)
// holds the same bytes as `target`.
bool KeptAlready(const QString& target) {
  const QFileInfo info(target);
  const QString prefix = info.fileName() + QStringLiteral(".bak");
  const QDir folder = info.absoluteDir();
  for (const QString& name :
       folder.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System)) {
    const QStringView number = QStringView(name).mid(prefix.size());
    if (!std::all_of(number.begin(), number.end(), [](QChar c) { return c.isDigit(); })) continue;
    const QFileInfo kept(folder.filePath(name));
    if (!kept.isSymLink() && kept.isFile() && SameContent(target, kept.filePath())) return true;
  }
  return false;
}

// Copies the regular file `from` to the new file `to`, flushed to the disk.
// False, errno set, on failure; nothing is left under `to` then.
bool CopyWhole(const QByteArray& from, const QByteArray& to) {
  const int source = ::open(from.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (source < 0) return false;
  struct stat old {};
  if (::fstat(source, &old) != 0 || !S_ISREG(old.st_mode)) {
    ::close(source);
    errno = EINVAL;
    return false;
  }
  const int copy = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (copy < 0) {
    const int error = errno;
    ::close(source);
    errno = error;
    return false;
  }
  bool done = true;
  std::vector<char> block(1 << 20);
  while (done) {
    const ssize_t got = ::read(source, block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      done = got == 0;
      break;
    }
    for (ssize_t put = 0; done && put < got;) {
      const ssize_t written = ::write(copy, block.data() + put, static_cast<size_t>(got - put));
      if (written < 0 && errno == EINTR) continue;
      done = written > 0;
      put += written;
    }
  }
  done = done && ::fchmod(copy, old.st_mode & 07777) == 0 && ::fdatasync(copy) == 0;
  const int error = errno;
  ::close(source);
  done = ::close(copy) == 0 && done;
  if (!done) {
    ::unlink(to.constData());
    errno = error;
  }
  return done;
}

// Keeps the file `target` also under `backup`: a second name of the same
// file, or a copy where the file system refuses one. The file stays under
// its own name throughout. False, errno set, on failure (EEXIST: another
// write took the name first).
bool KeepAlsoAs(const QByteArray& target, const QByteArray& backup) {
  return ::link(target.constData(), backup.constData()) == 0 ||
         (errno != EEXIST && CopyWhole(target, backup));
}

// Keeps the regular file `target` aside under a free backup name, unless a
// copy already kept holds its bytes; the name taken, empty when none was
// needed. Another write keeping the same file at the same time may take a
// name first: the next free one is tried, and its copy may be found enough.
// Throws EFCreateError naming `shownName`.
QByteArray KeepAside(const QString& target, const QString& shownName) {
  constexpr int kAttempts = 100;
  const QByteArray nativeTarget = QFile::encodeName(target);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (!QFileInfo(target).isFile() || KeptAlready(target)) return {};
    const QByteArray backup = QFile::encodeName(FreeBackupName(target));
    if (KeepAlsoAs(nativeTarget, backup)) return backup;
    if (errno != EEXIST) break;
  }
  throw vok::EFCreateError(vok::CannotCreateFileMessage(shownName, errno));
}

}  // namespace

QString FreeBackupName(const QString& fileName) {
  QString name = fileName + QStringLiteral(".bak");
  for (int number = 1; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++number)
    name = fileName + QStringLiteral(".bak") + QString::number(number);
  return name;
}

void WriteFileSafely(const QString& fileName, TOldFile oldFile,
                     const std::function<void(vs::TStream&)>& write) {
  const QString target = vok::ReplacedFile(fileName);
  // Nothing is touched beside a name that no chart may replace.
  vok::RefuseAllButRegularFile(target, fileName);
  // A file its owner made read-only is not replaced behind their back.
  if (vok::PermissionsOf(target) &&
      ::faccessat(AT_FDCWD, QFile::encodeName(target).constData(), W_OK, AT_EACCESS) != 0)
    throw vok::EFCreateError(vok::CannotCreateFileMessage(fileName, errno));
  vok::RemoveLeftFreshFiles(target);
  vok::FileReplacement replacement(target, fileName);
  {
    TWritebackStream stream(replacement, fileName);
    write(stream);
    stream.Commit();
  }

  // The old file gets its second name before the new one takes its own, so
  // that the name always holds a whole file. A copy already kept is enough.
  const QByteArray backup =
      oldFile == TOldFile::KeepAside ? KeepAside(target, fileName) : QByteArray();
  try {
    replacement.PutInPlace(vok::FlushToDisk::Yes);
  } catch (const vok::EFCreateError&) {
    if (!backup.isEmpty()) ::unlink(backup.constData());
    throw;
  }
}

}  // namespace app
