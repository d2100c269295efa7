#pragma once
// An open picture file for a reader: opened for reading once, without ever
// waiting on it, closed when the object goes.

#include <QString>
#include <cstdint>
#include <cstdio>

#include "pictureload.h"

namespace iv {

class PictureFile {
 public:
  // Opens the file; see Failure() for whether it could be.
  explicit PictureFile(const QString& path);
  ~PictureFile();
  PictureFile(const PictureFile&) = delete;
  PictureFile& operator=(const PictureFile&) = delete;

  // Null when the file could not be opened.
  FILE* Handle() const { return fFile; }
  // Why the file could not be opened (CannotOpen with the system's error,
  // a folder as EISDIR, or NotRegularFile); nothing when it is open.
  const TPictureLoad& Failure() const { return fFailure; }
  // Size in bytes when the file was opened.
  int64_t Size() const { return fSize; }

 private:
  FILE* fFile = nullptr;
  int64_t fSize = 0;
  TPictureLoad fFailure;
};

}  // namespace iv
