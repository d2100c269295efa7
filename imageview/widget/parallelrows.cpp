#include "parallelrows.h"

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <memory>

namespace iv {
namespace {

// More parts than threads, taken in turn by whoever is free: a thread that
// starts late (the machine busy elsewhere) finds the work already shared
// out instead of holding everyone up.
constexpr int kPartsPerThread = 2;

struct SharedRun {
  const std::function<void(int, int)>* work = nullptr;
  int rows = 0;
  int parts = 0;
  std::atomic<int> next{0};
  std::atomic<int> done{0};

  int PartBegin(int part) const { return static_cast<int>(int64_t(rows) * part / parts); }

  void TakeParts() {
    for (int part = next.fetch_add(1); part < parts; part = next.fetch_add(1)) {
      (*work)(PartBegin(part), PartBegin(part + 1));
      if (done.fetch_add(1) + 1 == parts) done.notify_all();
    }
  }
};

}  // namespace

void ParallelRows(int rows, int minRowsPerPart, const std::function<void(int, int)>& work) {
  if (rows <= 0) return;
  QThreadPool* pool = QThreadPool::globalInstance();
  const int threads = std::max(1, pool->maxThreadCount());
  const int parts = std::clamp(rows / std::max(1, minRowsPerPart), 1, threads * kPartsPerThread);
  if (parts == 1) {
    work(0, rows);
    return;
  }
  // A helper that starts after every part is taken only looks at the
  // shared counters, which it keeps alive.
  auto run = std::make_shared<SharedRun>();
  run->work = &work;
  run->rows = rows;
  run->parts = parts;
  const int helpers = std::min(parts, threads) - 1;
  for (int i = 0; i < helpers; ++i) {
    if (!pool->tryStart([run] { run->TakeParts(); })) break;
  }
  run->TakeParts();
  for (int done = run->done.load(); done < parts; done = run->done.load()) run->done.wait(done);
}

}  // namespace iv
