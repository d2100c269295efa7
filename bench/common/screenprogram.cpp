/*
 * Runs the real program on an X server of the given size. The constructor prepares the folder with
 * a 6000x4000 chart and a window covering the screen. Start launches the binary under xcb in that
 * folder, and StartSettled also waits for the screen to settle. The helpers gather per-round times
 * and report minimum, median and frame counts.
 */
#include "bench/common/screenprogram.h"

#include "bench/common/chartpicture.h"
#include "bench/common/programfolder.h"

#include <thread>

namespace bench {

TScreenProgram::TScreenProgram(const char* name, const QString& programFile, int width, int height)
    : server(width, height), program(name) {
  if (!server.Ready()) return;
  PrepareProgramFolder(program, programFile, ChartPicture(6000, 4000, false), server.ScreenRect());
}

std::unique_ptr<TProgramRun> TScreenProgram::Start() const {
  return std::make_unique<TProgramRun>(
      server, program.FilePath(QStringLiteral("quenlivar")), QStringList{},
      QStringList{QStringLiteral("QT_QPA_PLATFORM=xcb")}, program.FilePath(QString()));
}

std::unique_ptr<TProgramRun> TScreenProgram::StartSettled() const {
  using namespace std::chrono_literals;
  std::unique_ptr<TProgramRun> run = Start();
  std::this_thread::sleep_for(300ms);
  // Null when the screen does not stay still for 700 ms within 20 s.
  if (!server.WaitUntilStill(700ms, 20s)) return nullptr;
  return run;
}

bool AddTime(benchmark::State& state, std::vector<double>& times, const std::optional<double>& ms,
             const char* failure) {
  // A missing time skips the benchmark with the failure text, and the false return lets the caller
  // stop.
  if (!ms) {
    state.SkipWithError(failure);
    return false;
  }
  times.push_back(*ms);
  return true;
}

void SetMinMedian(benchmark::State& state, const std::string& name, const std::vector<double>& ms) {
  state.counters[name + "_min_ms"] = Min(ms);
  state.counters[name + "_median_ms"] = Median(ms);
}

void SetPieces(benchmark::State& state, const TXServer& server) {
  state.counters["frames"] = server.Frames();
  state.counters["pieces"] = server.FramesInPieces();
}

}  // namespace bench
