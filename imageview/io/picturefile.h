#pragma once
// An open picture file for a reader: opened for reading once, closed when
// the object goes.

#include <QString>
#include <cstdint>
#include <cstdio>

namespace iv {

class PictureFile {
 public:
  // Throws vok::EFOpenError ("Cannot open file "%s". %s") when the file
  // cannot be opened for reading, a folder included.
  explicit PictureFile(const QString& path);
  ~PictureFile();
  PictureFile(const PictureFile&) = delete;
  PictureFile& operator=(const PictureFile&) = delete;

  FILE* Handle() const { return fFile; }
  // Size in bytes when the file was opened.
  int64_t Size() const { return fSize; }

 private:
  FILE* fFile = nullptr;
  int64_t fSize = 0;
};

}  // namespace iv
