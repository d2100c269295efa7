#pragma once
// Files of the kinds that are not regular files, made in a test's own
// folder, and a guard that keeps a reader that waits on a FIFO from hanging
// the test. A device is only ever made on a file system mounted in a mount
// namespace of a child process's own, which ends with the child.

#include <QString>

#include <functional>

#include <sys/types.h>

namespace qvtest {

// A FIFO at `path`; false when it cannot be made.
bool MakeFifo(const QString& path);
// The node of a UNIX socket at `path`, bound and closed again (the node
// stays, and opening it fails); false when it cannot be made.
bool MakeSocketNode(const QString& path);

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

// The file type bits (S_IFMT) of `path` itself, links not followed; 0 when
// there is nothing.
mode_t FileType(const QString& path);

enum class ChildOutcome { Passed, Failed, Unavailable };

// Runs `body` in a child process that has a mount namespace of its own,
// with a small tmpfs mounted on the new folder `folder` and the character
// device "zero" (1, 5) made on it (`folder`/zero). Passed when `body`
// returned true, Failed when it returned false or the child ended
// otherwise, Unavailable when the namespace, the tmpfs or the device could
// not be made (not root, or a system that forbids it).
ChildOutcome WithPrivateDevice(const QString& folder, const std::function<bool()>& body);

}  // namespace qvtest
