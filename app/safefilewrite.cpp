#include "app/safefilewrite.h"

#include "support/errors.h"
#include "support/file_replace.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace app {

namespace {

// Written bytes after which the disk is asked to start writing them out.
constexpr int64_t kWritebackStep = 4 << 20;

// The fresh file's stream. It lets the disk write the data out while more
// is coming, so the final flush has little left to wait for. A failing write
// raises EWriteError naming `shownName`, the file being replaced.
class TWritebackStream : public vs::TStream {
 public:
  TWritebackStream(vok::FileReplacement& replacement, const QString& shownName)
      : fFile(replacement.FreshPath(), vs::TFileStream::Mode::Create),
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
  const QByteArray nativeTarget = QFile::encodeName(target);
  // A file its owner made read-only is not replaced behind their back.
  if (vok::PermissionsOf(target) &&
      ::faccessat(AT_FDCWD, nativeTarget.constData(), W_OK, AT_EACCESS) != 0)
    throw vok::EFCreateError(vok::CannotCreateFileMessage(fileName, errno));
  vok::RemoveLeftFreshFiles(target);
  vok::FileReplacement replacement(target, fileName);
  {
    TWritebackStream stream(replacement, fileName);
    write(stream);
    stream.Commit();
  }

  QByteArray backup;
  if (oldFile == TOldFile::KeepAside && QFileInfo(target).isFile()) {
    backup = QFile::encodeName(FreeBackupName(target));
    if (::rename(nativeTarget.constData(), backup.constData()) != 0)
      throw vok::EFCreateError(vok::CannotCreateFileMessage(fileName, errno));
  }
  if (!replacement.PutInPlace(vok::FlushToDisk::Yes)) {
    const int error = errno;
    if (!backup.isEmpty()) ::rename(backup.constData(), nativeTarget.constData());
    throw vok::EFCreateError(vok::CannotCreateFileMessage(fileName, error));
  }
}

}  // namespace app
