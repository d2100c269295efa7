#pragma once
// The ".chart" file type for the current user: a MIME type for the files, a
// desktop entry that opens them in this program, and the program as their
// default application. Rewritten at every start, so the association always
// names the copy of the program that was started last.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <thread>

namespace platform {

inline constexpr char kChartMimeType[] = "application/x-quenlivar-chart";
inline constexpr char kChartDesktopId[] = "quenlivar.desktop";

// The user's own data and configuration folders (XDG_DATA_HOME and
// XDG_CONFIG_HOME, else ~/.local/share and ~/.config).
struct TChartFileTypePlaces {
  QString dataHome;
  QString configHome;
};
TChartFileTypePlaces CurrentUserPlaces();

// The program path as a quoted Exec argument of a desktop entry, with the
// entry's own string escapes applied.
QString DesktopEntryExecArgument(const QString& programPath);

// `mimeappsList` (the text of a mimeapps.list, possibly empty) with
// `mimeType` mapped to `desktopId` under [Default Applications]; every other
// line is kept as it was.
QByteArray WithDefaultApplication(const QByteArray& mimeappsList, const QString& mimeType,
                                  const QString& desktopId);

// Writes the program's icon (PNG bytes; none when empty) into the user's
// icon theme folder, then the MIME package, the desktop entry and the
// default-application line, in that order. A folder that cannot be created skips its file
// silently; a file that cannot be written throws vok::EFCreateError (an
// existing mimeapps.list that cannot be read, vok::EFOpenError) and leaves
// the files after it unwritten; an existing file stays intact.
void WriteChartFileType(const TChartFileTypePlaces& places, const QString& programPath,
                        const QByteArray& programIconPng = QByteArray());

// Asks the desktop's tools (where installed) to rebuild the MIME and
// desktop-entry caches; they run detached, nothing waits for them.
void RefreshDesktopDatabases(const TChartFileTypePlaces& places);

// Writes the association for the running program and refreshes the caches,
// on a thread of its own, so that the writes, their syncs and the tools'
// start stay off the caller's thread. The program path
// and the folders are taken on the calling thread; the icon is encoded as
// PNG on the worker. Every error is dropped. Destruction waits for the
// thread, so the program never ends in the middle of a write.
class TChartFileTypeRegistration {
 public:
  explicit TChartFileTypeRegistration(QImage programIcon);
  ~TChartFileTypeRegistration();
  TChartFileTypeRegistration(const TChartFileTypeRegistration&) = delete;
  TChartFileTypeRegistration& operator=(const TChartFileTypeRegistration&) = delete;

  // Returns once the registration is over.
  void Wait();

 private:
  std::thread fThread;
};

}  // namespace platform
