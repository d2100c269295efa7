// Arbitrary bytes as the update server's version file, read as the update
// check reads it: never a crash, and the values found are whole lines' ends.

#include "fuzz_require.h"
#include "app/versionfile.h"
#include "support/http_body.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace {

constexpr fuzz::Checks Require("inconsistent version file values");

bool HasLineBreak(const QString& value) {
  return value.contains(u'\r') || value.contains(u'\n');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString text = vok::ResponseText(body, true);
  const app::VersionFile file = app::ParseVersionFile(text);
  Require(!HasLineBreak(file.ver) && !HasLineBreak(file.url), "value crosses a line");
  if (file.bin != app::VersionFile::kNoBuild) {
    Require(text.contains(QLatin1String("bin="), Qt::CaseInsensitive), "build without a bin line");
  }
  // The same bytes taken as UTF-16 without any repair: lone surrogates and
  // all reach the parser directly.
  const QString raw(reinterpret_cast<const QChar*>(data), static_cast<qsizetype>(size / 2));
  app::ParseVersionFile(raw);
  return 0;
}
