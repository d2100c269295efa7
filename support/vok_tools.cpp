/*
 * Works out where the running program lives, with an override that tests use. Saves text as UTF-8
 * through POSIX open and write. Writes diagnostic dumps into the program's "data" folder, but only
 * when DebugDumpEnabled is set.
 */
#include "vok_tools.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <cerrno>

#include "errors.h"

namespace vok {

bool DebugDumpEnabled = false;

namespace {

// The function-local static is built on first use, so ProgramFilePath works even during static
// initialisation in other files.
QString& OverriddenProgramFilePath() {
  static QString path;
  return path;
}

}  // namespace

QString ProgramFilePath() {
  const QString& overridden = OverriddenProgramFilePath();
  return overridden.isEmpty() ? QCoreApplication::applicationFilePath() : overridden;
}

void OverrideProgramFilePath(const QString& path) { OverriddenProgramFilePath() = path; }

QString ProgramPath() {
  const QString path = ProgramFilePath();
  // With no slash, lastIndexOf gives -1 and left(0) gives an empty string.
  return path.left(path.lastIndexOf(u'/') + 1);
}

void SaveTextToFileUTF8(const QString& text, const QString& fileName) {
  const QByteArray name = QFile::encodeName(fileName);
  const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw EFCreateError(CannotCreateFileMessage(fileName, errno));
  const QByteArray bytes = text.toUtf8();
  qsizetype written = 0;
  while (written < bytes.size()) {
    const ssize_t n =
        ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
    // A write cut short by a signal is tried again with the same remaining bytes.
    if (n < 0 && errno == EINTR) continue;
    // A zero-byte write also counts as failure; otherwise the loop could spin forever.
    if (n <= 0) {
      ::close(fd);
      throw EWriteError(StreamWriteErrorMessage());
    }
    written += n;
  }
  // A failed close is reported as a write error, because data may not have reached the file.
  if (::close(fd) != 0) throw EWriteError(StreamWriteErrorMessage());
}

void DebugDump(const QString& text, const QString& prefix, const QString& fileName) {
  if (!DebugDumpEnabled) return;
  const QString folder = ProgramPath() + QStringLiteral("data");
  QDir().mkpath(folder);
  const QString name =
      fileName.isEmpty() ? QDateTime::currentDateTime().toString(QStringLiteral("MM_dd HH_mm_ss")) +
                               QStringLiteral(".txt")
                         : fileName;
  SaveTextToFileUTF8(text, folder + u'/' + prefix + name);
}

}  // namespace vok
