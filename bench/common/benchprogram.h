#pragma once
// TBenchProgram: what a benchmark of the whole window needs around it: an
// offscreen application, and a program folder, desktop data folders and an
// empty PATH of its own for the run, so nothing reaches the real home.

#include <QByteArray>
#include <QTemporaryDir>

namespace bench {

class TBenchProgram {
 public:
  explicit TBenchProgram(const char* name);
  ~TBenchProgram();
  TBenchProgram(const TBenchProgram&) = delete;
  TBenchProgram& operator=(const TBenchProgram&) = delete;

  QString FilePath(const QString& name) const { return fFolder.filePath(name); }

 private:
  QTemporaryDir fFolder;
  QByteArray fSavedPath;
};

}  // namespace bench
