#pragma once
// The update server's version file: "name=value" lines naming the newest
// build, its version text and the address to get it from.

#include <QString>

#include <cstdint>

namespace app {

struct VersionFile {
  static constexpr int32_t kNoBuild = -1;
  int32_t bin = kNoBuild;  // kNoBuild when missing or not a number
  QString ver;             // empty when missing
  QString url;             // empty when missing
};

// Reads the lines of `text` (split at CR LF, LF or CR). The name is the text
// before a line's first "=", compared regardless of case; the value is
// everything after it; the first line of a name counts.
VersionFile ParseVersionFile(const QString& text);

}  // namespace app
