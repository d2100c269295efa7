#pragma once
// Replacing a file's whole content in one step: the new bytes go to a
// hidden fresh file ".<name>.<8 lower-case hex digits>.tmp" beside it,
// which is then renamed over it, so the file is always either the old or
// the new content, also after a crash. The settings file and the charts are
// both written this way. Only a regular file is ever replaced: a name that
// is (or, through a link, leads to) a folder, a device, a FIFO or a socket
// is refused. A write holds an advisory lock (flock) on its fresh file
// until the file is renamed or removed, so that another write of the same
// file, in this program or in another copy of it, never takes that file
// for one left behind.

#include <QByteArray>
#include <QString>

#include <optional>

#include <sys/types.h>

namespace vok {

enum class FlushToDisk {
  No,   // the rename alone: the file stays whole, a crash may lose the newest content
  Yes,  // the new content, and then its name, reach the disk
};

// The file that a write to `path` really replaces: through a symbolic link,
// the link's target.
QString ReplacedFile(const QString& path);

// The permission bits of the regular file `path`, when there is one.
std::optional<mode_t> PermissionsOf(const QString& path);

// Removes the fresh files that earlier replacements of `target` left behind
// when the program was ended half-way: those whose lock no write holds.
// Nothing else in the folder is touched. Called before this process makes
// a fresh file of its own for `target`: where the file system stands in
// for these locks with locks of the whole process (NFS), the process's own
// fresh file would not count as held.
void RemoveLeftFreshFiles(const QString& target);

// Throws EFCreateError naming `shownName` when `target` is there and is not
// a regular file (a folder gives the system's "Is a directory").
void RefuseAllButRegularFile(const QString& target, const QString& shownName);

// One replacement of `target` (a path ReplacedFile gave) in progress: the
// fresh file, created empty, locked and open for reading and writing.
// Unless PutInPlace succeeds, the fresh file is removed again and `target`
// stays as it was.
class FileReplacement {
 public:
  // Throws EFCreateError naming `shownName` when `target` is not a regular
  // file (RefuseAllButRegularFile) or no fresh file can be made.
  FileReplacement(const QString& target, const QString& shownName);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  const QString& FreshPath() const { return fFresh; }
  // The fresh file's handle until Close; -1 after it.
  int Handle() const { return fHandle; }

  // Gives the fresh file the permission bits the target had (a new file
  // keeps those it was created with under the umask). False on failure.
  bool TakeOldPermissions();
  // Flushes the fresh file to the disk when asked, then closes its handle;
  // the lock stays until the replacement ends. False, errno set, on failure.
  bool Close(FlushToDisk flush);
  // Renames the fresh file over the target, which is looked at once more
  // right before: only a regular file or no file is replaced. With
  // FlushToDisk::Yes the new name then reaches the disk too (best effort).
  // Throws EFCreateError naming the shown name on failure.
  void PutInPlace(FlushToDisk flush);

 private:
  QString fTarget;
  QString fShownName;
  QString fFresh;
  std::optional<mode_t> fOldPermissions;
  int fHandle = -1;
  int fLockHandle = -1;  // the fresh file's own handle, holding its lock
  bool fPlaced = false;
};

// Writes `bytes` as the new content of `path` (through a symbolic link, the
// link's target). An existing file keeps its permissions; a new one gets
// the usual permissions under the process's umask. False when any step
// fails (also when `path` is not a regular file); the old content is then
// untouched and no fresh file is left.
bool ReplaceFileContent(const QString& path, const QByteArray& bytes, FlushToDisk flush);

}  // namespace vok
