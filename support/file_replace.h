#pragma once
// Replacing a small file's whole content in one step: the new bytes go to a
// hidden temporary file beside it, which is then renamed over it, so the
// file is always either the old or the new content, also after a crash.

#include <QByteArray>
#include <QString>

namespace vok {

enum class FlushToDisk {
  No,   // the rename alone: the file stays whole, a crash may lose the newest content
  Yes,  // the new content reaches the disk before the rename
};

// Writes `bytes` as the new content of `path` (through a symbolic link, the
// link's target). An existing file keeps its permissions; a new one gets
// the usual permissions under the process's umask. False when any step
// fails; the old content is then untouched and no temporary file is left.
bool ReplaceFileContent(const QString& path, const QByteArray& bytes, FlushToDisk flush);

}  // namespace vok
