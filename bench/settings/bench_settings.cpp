// The settings file part of a row step: the main window's save of its 14
// keys (placement, panel, band, first row, files), timed alone, against
// writing the same bytes with one plain write and rename. Both the one
// commit that a save makes and the former one write per key are measured.
// The files live in a folder under the working directory (a real disk, not
// a memory file system, so that flushing costs what it costs).

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "support/vok_ini.h"
#include "support/vok_tools.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

struct Value {
  const char* section;
  const char* key;
  QString text;
};

// One save of the main window, in its order; `step` moves the band.
std::vector<Value> SaveValues(int step) {
  const int top = 300 + step % 50 * 33;
  return {{"common", "maximized", "No"},
          {"common", "width", "1904"},
          {"common", "height", "1001"},
          {"common", "left", "8"},
          {"common", "top", "31"},
          {"common", "monitor", "0"},
          {"common", "panel", "Yes"},
          {"selection", "x1", "0"},
          {"selection", "y1", QString::number(top)},
          {"selection", "x2", "5999"},
          {"selection", "y2", QString::number(top + 32)},
          {"selection", "fy", "120"},
          {"selection", "file", "/home/knitter/charts/owl.png"},
          {"selection", "chart", "/home/knitter/charts/owl.chart"}};
}

const QByteArray kHandEdited =
    "; settings of the chart follower\n[common]\nShowUpdate=No\nlupd=20261201 101500\n";

struct Folder {
  // The settings file follows the program's path: it is pointed into the folder.
  Folder() : dir(QDir::currentPath() + QStringLiteral("/bench-settings-XXXXXX")) {
    vok::OverrideProgramFilePath(dir.filePath(QStringLiteral("quenlivar")));
    QFile file(Ini());
    file.open(QIODevice::WriteOnly);
    file.write(kHandEdited);
  }
  ~Folder() { vok::OverrideProgramFilePath(QString()); }
  QString Ini() const { return vok::IniFileName(); }
  QTemporaryDir dir;
};

// The baseline: the same bytes, one plain write of a new file and a rename.
double PlainWriteAndRename(const QString& path, const QByteArray& bytes) {
  const QString temporary = path + QStringLiteral(".new");
  const auto start = Clock::now();
  QFile file(temporary);
  file.open(QIODevice::WriteOnly);
  file.write(bytes);
  file.close();
  std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData());
  return Seconds(start);
}

QByteArray Content(const QString& path) {
  QFile file(path);
  file.open(QIODevice::ReadOnly);
  return file.readAll();
}

template <typename Save>
void TimeAgainstPlainWrite(benchmark::State& state, Save save) {
  Folder folder;
  const QString baselinePath = folder.dir.filePath(QStringLiteral("baseline.ini"));
  double ours = 0, baseline = 0;
  int step = 0;
  for (auto _ : state) {
    const std::vector<Value> values = SaveValues(step++);
    const auto start = Clock::now();
    save(values);
    const double t = Seconds(start);
    ours += t;
    state.SetIterationTime(t);
    baseline += PlainWriteAndRename(baselinePath, Content(folder.Ini()));
  }
  state.counters["time_vs_plain_write_rename"] = ours / baseline;
}

void BM_SettingsSaveOnly_OneCommit(benchmark::State& state) {
  TimeAgainstPlainWrite(state, [](const std::vector<Value>& values) {
    vok::IniDocument settings;
    for (const Value& v : values) settings.WriteString(v.section, v.key, v.text);
    settings.Commit();
  });
}

// The save as it was before: every key a write of its own, each flushed.
void BM_SettingsSaveOnly_OneWritePerKey(benchmark::State& state) {
  TimeAgainstPlainWrite(state, [](const std::vector<Value>& values) {
    for (const Value& v : values) vok::IniWriteString(QString(), v.section, v.key, v.text);
  });
}

double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// Seven repetitions, each reported, with their minimum beside mean and median.
void Measured(benchmark::internal::Benchmark* b) {
  b->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(7)->ComputeStatistics("min", Min);
}

}  // namespace

BENCHMARK(BM_SettingsSaveOnly_OneCommit)->Apply(Measured)->Iterations(200);
BENCHMARK(BM_SettingsSaveOnly_OneWritePerKey)->Apply(Measured)->Iterations(20);

BENCHMARK_MAIN();
