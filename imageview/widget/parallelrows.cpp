#include "parallelrows.h"

#include <QThreadPool>

#include <algorithm>
#include <latch>

namespace iv {

void ParallelRows(int rows, int minRowsPerPart, const std::function<void(int, int)>& work) {
  if (rows <= 0) return;
  QThreadPool* pool = QThreadPool::globalInstance();
  const int threads = std::max(1, pool->maxThreadCount());
  const int parts = std::clamp(rows / std::max(1, minRowsPerPart), 1, threads);
  if (parts == 1) {
    work(0, rows);
    return;
  }
  std::latch done(parts - 1);
  auto partBegin = [rows, parts](int part) {
    return static_cast<int>(static_cast<int64_t>(rows) * part / parts);
  };
  for (int part = 1; part < parts; ++part) {
    const int begin = partBegin(part);
    const int end = partBegin(part + 1);
    auto task = [&work, &done, begin, end] {
      work(begin, end);
      done.count_down();
    };
    if (!pool->tryStart(task)) task();
  }
  work(0, partBegin(1));
  done.wait();
}

}  // namespace iv
