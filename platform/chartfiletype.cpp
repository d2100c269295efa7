#include "platform/chartfiletype.h"

#include "support/errors.h"
#include "support/file_read_open.h"
#include "support/vok_tools.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QList>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

const QString kProductName = QStringLiteral("Quenlivar");
const QString kRussianProductName = QStringLiteral("Квенливар");
// The description of the file type, and the one shown where the language is Russian.
const QString kChartDescription = QStringLiteral("Quenlivar (квенливар)");
const QString kRussianChartDescription = QStringLiteral("Схема Квенливара");
// The program's icon, looked up in the icon theme; also the files' icon.
const QString kProgramIconName = QStringLiteral("quenlivar");
const QString kMimePackageFile = QStringLiteral("quenlivar.xml");
const QByteArray kDefaultApplicationsGroup = QByteArrayLiteral("[Default Applications]");

// An XDG base folder: the variable when it holds an absolute path, else the
// fallback below the home folder.
QString BaseFolder(const char* variable, const QString& homeRelative) {
  const QString value = qEnvironmentVariable(variable);
  if (!value.isEmpty() && QDir::isAbsolutePath(value)) return QDir::cleanPath(value);
  return QDir::cleanPath(QDir::homePath() + QLatin1Char('/') + homeRelative);
}

QString MimePackage() {
  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
             "  <mime-type type=\"%1\">\n"
             "    <comment>%2</comment>\n"
             "    <comment xml:lang=\"ru\">%3</comment>\n"
             "    <icon name=\"%4\"/>\n"
             "    <glob pattern=\"*.chart\"/>\n"
             "  </mime-type>\n"
             "</mime-info>\n")
      .arg(QLatin1String(kChartMimeType), kChartDescription, kRussianChartDescription,
           kProgramIconName);
}

QString DesktopEntry(const QString& programPath) {
  return QStringLiteral(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=%1\n"
             "Name[ru]=%2\n"
             "Icon=%3\n"
             "Exec=%4 %f\n"
             "MimeType=%5;\n"
             "NoDisplay=true\n"
             "Terminal=false\n")
      .arg(kProductName, kRussianProductName, kProgramIconName,
           DesktopEntryExecArgument(programPath), QLatin1String(kChartMimeType));
}

// Replaces the file in one step: a failed write leaves the old file as it was.
void WriteWhole(const QString& path, const QByteArray& content) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() ||
      !file.commit()) {
    const int error = errno != 0 ? errno : EIO;
    throw vok::EFCreateError(vok::CannotCreateFileMessage(path, error));
  }
}

// Writes `fileName` in `folder` unless the folder cannot be had.
template <typename MakeContent>
void WriteInFolder(const QString& folder, const QString& fileName, MakeContent makeContent) {
  if (!QDir().mkpath(folder)) return;
  WriteWhole(folder + QLatin1Char('/') + fileName, makeContent(folder + QLatin1Char('/') + fileName));
}

// The file's bytes; empty when it does not exist. A file that exists but
// cannot be read throws: rewriting it would lose its other lines.
QByteArray ReadExisting(const QString& path) {
  if (!QFile::exists(path)) return QByteArray();
  // Opened without waiting: a FIFO in its place is refused, not waited on.
  const int handle = vok::OpenForReadingOrThrow(path);
  QFile file;
  if (!file.open(handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(handle);
    throw vok::EFOpenError(vok::CannotOpenFileMessage(path, EIO));
  }
  return file.readAll();
}

bool IsGroupHeader(const QByteArray& line) {
  const QByteArray trimmed = line.trimmed();
  return trimmed.startsWith('[') && trimmed.endsWith(']');
}

// Starts `tool folder` with its output dropped, detached from this process.
// posix_spawn shares this process's memory until the new program runs,
// where a fork would first copy the page tables of a process that may hold
// a large picture (and stall its other threads meanwhile). A shell started
// that way puts the tool in the background and ends at once, so the tool
// is nobody's child here and nothing waits for it.
void StartDetached(const QString& tool, const QString& folder) {
  const QByteArray program = QFile::encodeName(QStandardPaths::findExecutable(tool));
  if (program.isEmpty()) return;
  const QByteArray argument = QFile::encodeName(folder);
  const char* const argv[] = {"sh", "-c", "\"$0\" \"$1\" </dev/null >/dev/null 2>&1 &",
                              program.constData(), argument.constData(), nullptr};
  pid_t shell = 0;
  if (::posix_spawn(&shell, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv),
                    environ) != 0)
    return;
  while (::waitpid(shell, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

TChartFileTypePlaces CurrentUserPlaces() {
  return {BaseFolder("XDG_DATA_HOME", QStringLiteral(".local/share")),
          BaseFolder("XDG_CONFIG_HOME", QStringLiteral(".config"))};
}

QString DesktopEntryExecArgument(const QString& programPath) {
  // Quoting of the argument itself, and "%%" for a literal percent sign.
  QString quoted = QStringLiteral("\"");
  for (const QChar c : programPath) {
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
    if (c == u'%') quoted += u'%';
    quoted += c;
  }
  quoted += u'"';
  // The entry's string escapes, which readers undo before the quoting.
  QString escaped;
  for (const QChar c : quoted) {
    switch (c.unicode()) {
      case u'\\': escaped += QStringLiteral("\\\\"); break;
      case u'\n': escaped += QStringLiteral("\\n"); break;
      case u'\t': escaped += QStringLiteral("\\t"); break;
      case u'\r': escaped += QStringLiteral("\\r"); break;
      default: escaped += c;
    }
  }
  return escaped;
}

QByteArray WithDefaultApplication(const QByteArray& mimeappsList, const QString& mimeType,
                                  const QString& desktopId) {
  const QByteArray key = mimeType.toUtf8();
  const QByteArray entry = key + '=' + desktopId.toUtf8() + ';';
  QList<QByteArray> lines = mimeappsList.split('\n');
  if (lines.size() > 1 && lines.back().isEmpty()) lines.removeLast();
  if (mimeappsList.isEmpty()) lines.clear();

  qsizetype header = -1;
  for (qsizetype i = 0; i < lines.size() && header < 0; ++i) {
    if (lines[i].trimmed() == kDefaultApplicationsGroup) header = i;
  }
  if (header < 0) {
    if (!lines.isEmpty() && !lines.back().trimmed().isEmpty()) lines.append(QByteArray());
    lines.append(kDefaultApplicationsGroup);
    lines.append(entry);
  } else {
    qsizetype insertAt = header + 1;
    bool replaced = false;
    for (qsizetype i = header + 1; i < lines.size() && !IsGroupHeader(lines[i]);) {
      const QByteArray& line = lines[i];
      const qsizetype equals = line.indexOf('=');
      if (equals >= 0 && line.left(equals).trimmed() == key) {
        if (replaced) {
          lines.removeAt(i);  // a later duplicate would override the entry
          continue;
        }
        lines[i] = entry;
        replaced = true;
      }
      if (!line.trimmed().isEmpty()) insertAt = i + 1;
      ++i;
    }
    if (!replaced) lines.insert(insertAt, entry);
  }
  return lines.join('\n') + '\n';
}

void WriteChartFileType(const TChartFileTypePlaces& places, const QString& programPath,
                        const QByteArray& programIconPng) {
  if (!programIconPng.isEmpty()) {
    WriteInFolder(places.dataHome + QStringLiteral("/icons/hicolor/64x64/apps"),
                  kProgramIconName + QStringLiteral(".png"),
                  [&programIconPng](const QString&) { return programIconPng; });
  }
  WriteInFolder(places.dataHome + QStringLiteral("/mime/packages"), kMimePackageFile,
                [](const QString&) { return MimePackage().toUtf8(); });
  WriteInFolder(places.dataHome + QStringLiteral("/applications"), QLatin1String(kChartDesktopId),
                [&programPath](const QString&) { return DesktopEntry(programPath).toUtf8(); });
  WriteInFolder(places.configHome, QStringLiteral("mimeapps.list"), [](const QString& path) {
    return WithDefaultApplication(ReadExisting(path), QLatin1String(kChartMimeType),
                                  QLatin1String(kChartDesktopId));
  });
}

void RefreshDesktopDatabases(const TChartFileTypePlaces& places) {
  StartDetached(QStringLiteral("update-mime-database"), places.dataHome + QStringLiteral("/mime"));
  StartDetached(QStringLiteral("update-desktop-database"),
                places.dataHome + QStringLiteral("/applications"));
}

TChartFileTypeRegistration::TChartFileTypeRegistration(QImage programIcon) {
  const TChartFileTypePlaces places = CurrentUserPlaces();
  const QString programPath = vok::ProgramFilePath();
  fThread = std::thread([places, programPath, icon = std::move(programIcon)] {
    try {
      QByteArray png;
      QBuffer buffer(&png);
      buffer.open(QIODevice::WriteOnly);
      icon.save(&buffer, "PNG");
      WriteChartFileType(places, programPath, png);
      RefreshDesktopDatabases(places);
    } catch (...) {
      // A failed registration never disturbs the program.
    }
  });
}

TChartFileTypeRegistration::~TChartFileTypeRegistration() { Wait(); }

void TChartFileTypeRegistration::Wait() {
  if (fThread.joinable()) fThread.join();
}

}  // namespace platform
