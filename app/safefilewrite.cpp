#include "app/safefilewrite.h"

#include "support/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

namespace {

constexpr int kNameAttempts = 100;
// The fresh file's name: ".<name>.<8 lower-case hex digits>.tmp" beside it.
constexpr int kFreshNameDigits = 8;
const QString kFreshNameSuffix = QStringLiteral(".tmp");
// Written bytes after which the disk is asked to start writing them out.
constexpr int64_t kWritebackStep = 4 << 20;

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

// The file that a write to `fileName` really replaces.
QString ReplacedFile(const QString& fileName) {
  const QFileInfo info(fileName);
  if (!info.isSymLink()) return info.absoluteFilePath();
  const QString canonical = info.canonicalFilePath();
  return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

// "Cannot write file "%s". %s": the file the user knows and the system's
// reason for errno `error`.
QString CannotWriteFileMessage(const QString& fileName, int error) {
  return QStringLiteral("Cannot write file \"%1\". %2")
      .arg(QFileInfo(fileName).absoluteFilePath(), QString::fromLocal8Bit(std::strerror(error)));
}

// The fresh file's stream. It lets the disk write the data out while more
// is coming, so the final flush has little left to wait for. A failing write
// raises EWriteError naming `shownName`, the file being replaced.
class TWritebackStream : public vs::TStream {
 public:
  TWritebackStream(const QString& fileName, const QString& shownName)
      : fFile(fileName, vs::TFileStream::Mode::Create),
        fHandle(::open(Native(fileName).constData(), O_WRONLY | O_CLOEXEC)),
        fShownName(shownName) {}
  ~TWritebackStream() override {
    if (fHandle >= 0) ::close(fHandle);
  }
  TWritebackStream(const TWritebackStream&) = delete;
  TWritebackStream& operator=(const TWritebackStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override { return fFile.Read(buffer, count); }
  int64_t Write(const void* buffer, int64_t count) override {
    const int64_t written = fFile.Write(buffer, count);
    if (written < count) throw vok::EWriteError(CannotWriteFileMessage(fShownName, errno));
    fUnflushed += written;
    if (fUnflushed >= kWritebackStep && fHandle >= 0) {
      // Only a hint: the flush at the end makes the data safe.
      static_cast<void>(::sync_file_range(fHandle, 0, 0, SYNC_FILE_RANGE_WRITE));
      fUnflushed = 0;
    }
    return written;
  }
  int64_t Seek(int64_t offset, vs::SeekOrigin origin) override {
    return fFile.Seek(offset, origin);
  }
  int64_t Size() override { return fFile.Size(); }
  void SetSize(int64_t size) override { fFile.SetSize(size); }

  // Gives the file the permission bits `mode` (none: it keeps those it was
  // created with), flushes the data to the disk and closes the file; throws
  // EWriteError.
  void Commit(std::optional<mode_t> mode) {
    if (mode && fHandle >= 0) static_cast<void>(::fchmod(fHandle, *mode));
    try {
      fFile.Flush();
      fFile.Close();
    } catch (const vok::EWriteError&) {
      throw vok::EWriteError(CannotWriteFileMessage(fShownName, errno));
    }
  }

 private:
  vs::TFileStream fFile;
  int fHandle;
  QString fShownName;
  int64_t fUnflushed = 0;
};

// The permission bits of the regular file `target`, when there is one.
std::optional<mode_t> PermissionsOf(const QString& target) {
  struct stat old {};
  if (::stat(Native(target).constData(), &old) != 0 || !S_ISREG(old.st_mode)) return std::nullopt;
  return old.st_mode & 07777;
}

// True for a name this program gives a fresh file beside `targetName`.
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

// Removes the fresh files that earlier writes of `target` left behind when
// the program was ended half-way. Nothing else in the folder is touched.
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

// Creates a new, empty file beside `target` with a name no file has yet.
// Throws EFCreateError naming `shownName`.
QString CreateFileBeside(const QString& target, const QString& shownName) {
  const QFileInfo info(target);
  int error = 0;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const QString candidate =
        QStringLiteral("%1/.%2.%3%4")
            .arg(info.absolutePath(), info.fileName())
            .arg(QRandomGenerator::global()->generate(), kFreshNameDigits, 16, QLatin1Char('0'))
            .arg(kFreshNameSuffix);
    const int handle =
        ::open(Native(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (handle >= 0) {
      ::close(handle);
      return candidate;
    }
    error = errno;
    if (error != EEXIST) break;
  }
  throw vok::EFCreateError(vok::CannotCreateFileMessage(shownName, error));
}

// Makes the renames in `folder` survive a power cut (best effort).
void SyncFolder(const QString& folder) {
  const int handle = ::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) return;
  static_cast<void>(::fsync(handle));
  ::close(handle);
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
  const QString target = ReplacedFile(fileName);
  const std::optional<mode_t> permissions = PermissionsOf(target);
  // A file its owner made read-only is not replaced behind their back.
  if (permissions && ::faccessat(AT_FDCWD, Native(target).constData(), W_OK, AT_EACCESS) != 0)
    throw vok::EFCreateError(vok::CannotCreateFileMessage(fileName, errno));
  RemoveLeftFreshFiles(target);
  const QString fresh = CreateFileBeside(target, fileName);
  try {
    TWritebackStream stream(fresh, fileName);
    write(stream);
    stream.Commit(permissions);
  } catch (...) {
    ::unlink(Native(fresh).constData());
    throw;
  }

  QString backup;
  if (oldFile == TOldFile::KeepAside && QFileInfo(target).isFile()) {
    backup = FreeBackupName(target);
    if (::rename(Native(target).constData(), Native(backup).constData()) != 0) {
      const int error = errno;
      ::unlink(Native(fresh).constData());
      throw vok::EFCreateError(vok::CannotCreateFileMessage(fileName, error));
    }
  }
  if (::rename(Native(fresh).constData(), Native(target).constData()) != 0) {
    const int error = errno;
    ::unlink(Native(fresh).constData());
    if (!backup.isEmpty()) ::rename(Native(backup).constData(), Native(target).constData());
    throw vok::EFCreateError(vok::CannotCreateFileMessage(fileName, error));
  }
  SyncFolder(QFileInfo(target).absolutePath());
}

}  // namespace app
