/*
 * Opens a picture file as a stdio FILE and records its size, or records the TPictureLoad failure
 * that stopped it.
 */
#include "picturefile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "support/file_read_open.h"

namespace iv {

PictureFile::PictureFile(const QString& path) {
  const vok::TReadOpen opened = vok::OpenForReading(path);
  if (opened.notRegular) {
    fFailure = TPictureLoad::Failed(TPictureFailure::NotRegularFile);
    return;
  }
  if (opened.handle < 0) {
    fFailure = TPictureLoad::OpenFailed(opened.error);
    return;
  }
  struct stat info {};
  // If fstat or fdopen fails, no FILE owns the descriptor, so it is closed here; after a
  // successful fdopen, fclose in the destructor closes it.
  if (::fstat(opened.handle, &info) != 0 || (fFile = ::fdopen(opened.handle, "rb")) == nullptr) {
    fFailure = TPictureLoad::OpenFailed(errno);
    ::close(opened.handle);
    return;
  }
  fSize = static_cast<int64_t>(info.st_size);
}

PictureFile::~PictureFile() {
  if (fFile != nullptr) std::fclose(fFile);
}

}  // namespace iv
