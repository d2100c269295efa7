/*
 * Makes the non-regular files that the loader tests need: FIFOs, socket nodes left behind by a
 * bound and closed socket, sockets bound for an object's life, and a character device that exists
 * only inside a forked child's own mount namespace. EndsWithoutAWriter lets a test make a call
 * that might block on a FIFO; past a deadline, a watcher thread opens the FIFO for writing.
 * FileType reads a path's type bits without following links. WithPrivateDevice turns the child's
 * exit status into one of three outcomes.
 */
#include "tests/common/specialfiles.h"

#include <QDir>
#include <QFile>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qvtest {

namespace {

// The child's exit status when the private device could not be made.
constexpr int kUnavailable = 77;

}  // namespace

bool MakeFifo(const QString& path) {
  return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

bool MakeSocketNode(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  sockaddr_un address{};
  // The size check keeps at least one zero byte at the end of the zero-initialised sun_path, so
  // the copied name stays terminated without copying a terminator.
  if (name.size() >= qsizetype(sizeof address.sun_path)) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
  const int handle = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (handle < 0) return false;
  const bool bound =
      ::bind(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(handle);
  return bound;
}

BoundSocket::BoundSocket(const QString& path) : fHandle(::socket(AF_UNIX, SOCK_STREAM, 0)) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray name = QFile::encodeName(path);
  // A name that does not fit with its terminator leaves fBound false, so Exists() reports that
  // nothing was bound.
  if (name.size() >= static_cast<qsizetype>(sizeof address.sun_path)) return;
  std::strncpy(address.sun_path, name.constData(), sizeof address.sun_path - 1);
  fBound = ::bind(fHandle, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

BoundSocket::~BoundSocket() { ::close(fHandle); }

bool EndsWithoutAWriter(const QString& fifo, const std::function<void()>& run, int seconds) {
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  bool released = false;
  const QByteArray name = QFile::encodeName(fifo);
  std::thread watch([&] {
    std::unique_lock<std::mutex> lock(mutex);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done) {
      // After the deadline, wait_until returns timeout at once, so the watcher tries the open
      // every 200 ms until run() returns and done is set.
      if (ended.wait_until(lock, deadline) != std::cv_status::timeout) continue;
      // A reader waiting in its open lets this open through; one waiting in
      // a read gets the end of the data when it closes.
      const int writer = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (writer >= 0) {
        released = true;
        ::close(writer);
      }
      ended.wait_for(lock, std::chrono::milliseconds(200));
    }
  });
  run();
  {
    const std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  ended.notify_all();
  watch.join();
  // The watcher writes released under the mutex, and it is read here only after join, so no lock
  // is needed.
  return !released;
}

mode_t FileType(const QString& path) {
  struct stat entry {};
  // For example a FIFO gives S_IFIFO and a dangling symbolic link gives S_IFLNK; a path that lstat
  // cannot reach gives 0.
  return ::lstat(QFile::encodeName(path).constData(), &entry) == 0 ? entry.st_mode & S_IFMT : 0;
}

ChildOutcome WithPrivateDevice(const QString& folder, const std::function<bool()>& body) {
  const QByteArray mountPoint = QFile::encodeName(folder);
  const QByteArray device = QFile::encodeName(folder + QStringLiteral("/zero"));
  // The folder is made in the parent so it exists as the mount point; inside the child the tmpfs
  // then hides whatever the folder held.
  if (!QDir().mkpath(folder)) return ChildOutcome::Unavailable;
  const pid_t child = ::fork();
  if (child < 0) return ChildOutcome::Unavailable;
  // The child makes the whole tree private before mounting so the tmpfs does not propagate to the
  // parent's namespace. It leaves through _exit so the parent's atexit handlers and static
  // destructors do not run in it, and it reports a failed setup as kUnavailable, apart from body's
  // 0 or 1.
  if (child == 0) {
    // Mounts made from here on are seen by this child alone.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", mountPoint.constData(), "tmpfs", MS_NOSUID | MS_NOEXEC,
                "size=1m,mode=0700") != 0 ||
        ::mknod(device.constData(), S_IFCHR | 0600, makedev(1, 5)) != 0)
      ::_exit(kUnavailable);
    ::_exit(body() ? 0 : 1);
  }
  int status = 0;
  // A failed wait or a child ended by a signal counts as Failed, not Unavailable.
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return ChildOutcome::Failed;
  if (WEXITSTATUS(status) == kUnavailable) return ChildOutcome::Unavailable;
  return WEXITSTATUS(status) == 0 ? ChildOutcome::Passed : ChildOutcome::Failed;
}

}  // namespace qvtest
