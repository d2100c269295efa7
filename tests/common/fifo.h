#pragma once
// FIFOs and sockets made in a test's own folder, and a guard that keeps a
// reader that waits on a FIFO from hanging the test.

#include <QString>

#include <functional>

namespace qvtest {

// Makes a FIFO at `path`; false when it cannot be made.
bool MakeFifo(const QString& path);

// A local socket bound at `path` while the object lives.
class BoundSocket {
 public:
  explicit BoundSocket(const QString& path);
  ~BoundSocket();
  BoundSocket(const BoundSocket&) = delete;
  BoundSocket& operator=(const BoundSocket&) = delete;
  bool Exists() const { return fBound; }

 private:
  int fHandle;
  bool fBound = false;
};

// Runs `run` on this thread. Should it still run after `seconds`, a writer
// opens the FIFO at `fifo` and closes it again, which ends a reader's wait
// for good (it then reads the end of the data). True when `run` ended
// without that help: nothing waited on the FIFO.
bool EndsWithoutAWriter(const QString& fifo, const std::function<void()>& run, int seconds = 5);

}  // namespace qvtest
