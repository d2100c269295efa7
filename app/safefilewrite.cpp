#include "app/safefilewrite.h"

#include "support/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

namespace {

constexpr int kNameAttempts = 100;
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

// The fresh file's stream. It lets the disk write the data out while more
// is coming, so the final flush has little left to wait for.
class TWritebackStream : public vs::TStream {
 public:
  explicit TWritebackStream(const QString& fileName)
      : fFile(fileName, vs::TFileStream::Mode::Create),
        fHandle(::open(Native(fileName).constData(), O_WRONLY | O_CLOEXEC)) {}
  ~TWritebackStream() override {
    if (fHandle >= 0) ::close(fHandle);
  }
  TWritebackStream(const TWritebackStream&) = delete;
  TWritebackStream& operator=(const TWritebackStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override { return fFile.Read(buffer, count); }
  int64_t Write(const void* buffer, int64_t count) override {
    const int64_t written = fFile.Write(buffer, count);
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

  // Flushes the data to the disk and closes the file; throws EWriteError.
  void Commit() {
    fFile.Flush();
    fFile.Close();
  }

 private:
  vs::TFileStream fFile;
  int fHandle;
  int64_t fUnflushed = 0;
};

// Creates a new, empty file beside `target` with a name no file has yet,
// with the permissions of `target` when it exists. Throws EFCreateError
// naming `shownName`.
QString CreateFileBeside(const QString& target, const QString& shownName) {
  const QFileInfo info(target);
  int error = 0;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const QString candidate =
        QStringLiteral("%1/.%2.%3.tmp")
            .arg(info.absolutePath(), info.fileName())
            .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    const int handle =
        ::open(Native(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (handle >= 0) {
      struct stat old {};
      if (::stat(Native(target).constData(), &old) == 0 && S_ISREG(old.st_mode))
        static_cast<void>(::fchmod(handle, old.st_mode & 07777));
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
  const QString fresh = CreateFileBeside(target, fileName);
  try {
    TWritebackStream stream(fresh);
    write(stream);
    stream.Commit();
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
