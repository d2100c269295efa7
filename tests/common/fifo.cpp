/*
 * Creates FIFOs and bound UNIX sockets for tests, and runs a call that may block on a FIFO without
 * letting it hang forever. EndsWithoutAWriter runs the call on the calling thread while a watcher
 * thread waits on a condition variable until a deadline. The two threads share a mutex, a done
 * flag and a released flag: the caller sets done and notifies, and past the deadline the watcher
 * keeps opening the FIFO for writing until it sees done.
 */
#include "tests/common/fifo.h"

#include <QFile>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace qvtest {

bool MakeFifo(const QString& path) {
  // The new node gets owner-only read and write permission; an existing path makes mkfifo fail.
  return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

BoundSocket::BoundSocket(const QString& path) : fHandle(::socket(AF_UNIX, SOCK_STREAM, 0)) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray name = QFile::encodeName(path);
  // A name that leaves no room for a terminating zero in sun_path is not bound, so Exists() stays
  // false.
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
      // A notify or spurious wakeup before the deadline only re-tests done; once the deadline has
      // passed, wait_until times out at once, so each round opens the FIFO again.
      if (ended.wait_until(lock, deadline) != std::cv_status::timeout) continue;
      // A reader waiting in its open lets this open through; one waiting in
      // a read gets the end of the data when it closes.
      const int writer = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (writer >= 0) {
        released = true;
        ::close(writer);
      }
      // Paces the retries at 200 ms while run() is still busy; notify_all ends this wait early.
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
  return !released;
}

}  // namespace qvtest
