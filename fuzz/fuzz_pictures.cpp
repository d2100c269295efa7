// Arbitrary bytes as a picture file of each kind the loader reads (JPEG,
// PNG, JPEG 2000, and Qt's readers): loading may refuse them, but never
// crash, read outside its buffers, or leave an inconsistent picture. The
// memory cap is lowered, and any single allocation past it is a finding.

#include <unistd.h>

#include <QGuiApplication>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_require.h"
#include "imageview/io/imageio.h"
#include "imageview/io/picturelimits.h"
#include "imageview/model/ivbitmap.h"
#include "picture_fuzz_kinds.h"
#include "support/errors.h"

namespace {

constexpr int64_t kCapMiB = 24;

constexpr fuzz::Checks Require("inconsistent picture after loading");

// The file each input is written to, one per extension, in the temporary
// folder.
std::string PathFor(const char* extension) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir != nullptr ? dir : "/tmp") + "/quenlivar-fuzz-" +
         std::to_string(getpid()) + "." + extension;
}

bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

// Fontconfig keeps its caches for the life of the process: not a leak of
// the loader's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  iv::LowerPictureCap(kCapMiB << 20);
  // Appended last, so that it overrides a limit given on the command line.
  static std::string limit = "-malloc_limit_mb=" + std::to_string(kCapMiB);
  static std::vector<char*> args(*argv, *argv + *argc);
  args.push_back(limit.data());
  args.push_back(nullptr);
  *argc = static_cast<int>(args.size()) - 1;
  *argv = args.data();
  // Qt's readers draw text (SVG) with the application's fonts.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int appArgc = 1;
  static char* appArgv[] = {(*argv)[0], nullptr};
  new QGuiApplication(appArgc, appArgv);
  qInstallMessageHandler(Quiet);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string path = PathFor(fuzz::kPictureExtensions[data[0] % fuzz::kPictureKinds]);
  if (!WriteFile(path, data + 1, size - 1)) return 0;
  iv::TIVBitmap bitmap;
  try {
    iv::LoadPictureFile(QString::fromStdString(path), bitmap);
  } catch (const vok::Exception&) {
    Require(false, "the file could not be opened");
  }
  std::remove(path.c_str());
  Require(bitmap.IsEmpty() == (bitmap.Bits() == nullptr), "picture rows");
  Require(bitmap.RowLen() * 8 >= int64_t{bitmap.Width()} * iv::BitsPerPixel(bitmap.PixelFormat()),
          "row length");
  // Every byte of every row is readable.
  unsigned sum = 0;
  for (int32_t y = 0; y < bitmap.Height(); ++y)
    for (int64_t i = 0; i < bitmap.RowLen(); ++i) sum += bitmap.GetScanLine(y)[i];
  if (bitmap.HasAlphaChannel()) {
    const iv::TIVBitmap& alpha = *bitmap.AlphaChannel();
    Require(alpha.Width() == bitmap.Width() && alpha.Height() == bitmap.Height(), "alpha size");
  }
  return sum == 0x7fffffff;  // keeps the reads
}
