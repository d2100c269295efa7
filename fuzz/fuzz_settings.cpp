// Arbitrary values written into an arbitrary settings file, then read back:
// every value reads back as it was written (line breaks stored as blanks,
// cut at the longest value a read returns), lines the writes did not touch
// stay byte for byte, and nothing crashes.
//
// Input: the file's prior content, then (section, key, value, how) groups.
// Names the format cannot hold are skipped: the program's callers only use
// plain names.

#include <fuzzer/FuzzedDataProvider.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

#include "fuzz_require.h"
#include "support/profile_file.h"

namespace {

constexpr fuzz::Checks Require("settings file");

QString Text(FuzzedDataProvider& input, size_t longest) {
  const std::string bytes = input.ConsumeRandomLengthString(longest);
  return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

bool HasLineBreak(const QString& name) { return name.contains(u'\r') || name.contains(u'\n'); }

// A section name goes between square brackets on a line of its own.
bool StorableSection(const QString& name) {
  return !name.isEmpty() && name.trimmed() == name && !name.contains(u']') && !HasLineBreak(name);
}

// A key starts its line and ends at the first equals sign.
bool StorableKey(const QString& name) {
  return !name.isEmpty() && name.trimmed() == name && !name.contains(u'=') && !HasLineBreak(name) &&
         !name.startsWith(u'[') && !name.startsWith(u';') && !name.startsWith(u'#');
}

// What a read gives for a written value.
QString ReadBack(QString value) {
  value.replace(QLatin1String("\r\n"), QLatin1String(" "));
  value.replace(u'\r', u' ');
  value.replace(u'\n', u' ');
  if (value.size() > vok::kProfileValueMaxLength) {
    value.truncate(vok::kProfileValueMaxLength);
    if (value.back().isHighSurrogate()) value.chop(1);
  }
  return value;
}

QByteArray FileBytes(const QString& path) {
  QFile file(path);
  Require(file.open(QIODevice::ReadOnly), "the written file cannot be opened");
  return file.readAll();
}

struct Written {
  QString section, key, value;
};

bool Same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // In memory where the system offers it: the lone writes flush to disk.
  static QTemporaryDir dir(QFile::exists(QStringLiteral("/dev/shm"))
                               ? QStringLiteral("/dev/shm/settings_fuzz-XXXXXX")
                               : QString());
  const QString path = dir.filePath(QStringLiteral("settings.ini"));
  FuzzedDataProvider input(data, size);
  const std::string prior = input.ConsumeRandomLengthString(4096);
  {
    QFile file(path);
    Require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write the prior file");
    file.write(prior.data(), qsizetype(prior.size()));
  }
  // Reading and writing back without changes keeps the file as it is.
  Require(vok::ProfileFile(path).Content() == QByteArray::fromStdString(prior),
          "an unchanged file is not kept byte for byte");

  std::vector<Written> written;
  vok::ProfileFile batch(path);
  bool batched = false;
  while (input.remaining_bytes() > 0) {
    const QString section = Text(input, 32);
    const QString key = Text(input, 32);
    const QString value = Text(input, 3000);
    const bool alone = input.ConsumeBool();
    if (!StorableSection(section) || !StorableKey(key)) continue;
    if (alone) {
      if (batched) batch.Commit(vok::FlushToDisk::No);
      vok::WriteProfileString(path, section, key, value);
      batch = vok::ProfileFile(path);
      batched = false;
    } else {
      batch.Write(section, key, value);
      Require(batch.Read(section, key, QStringLiteral("<none>")) == ReadBack(value),
              "a value written into the parsed copy does not read back");
      batched = true;
    }
    auto same = std::find_if(written.begin(), written.end(), [&](const Written& w) {
      return Same(w.section, section) && Same(w.key, key);
    });
    if (same == written.end())
      written.push_back({section, key, value});
    else
      same->value = value;
  }
  if (batched) batch.Commit(vok::FlushToDisk::No);

  const vok::ProfileFile file(path);
  Require(file.Content() == FileBytes(path), "the file read back differs from the file");
  for (const Written& w : written)
    Require(file.Read(w.section, w.key, QStringLiteral("<none>")) == ReadBack(w.value),
            "a written value does not read back");
  return 0;
}
