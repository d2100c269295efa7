/*
 * Runs a private Xvfb server and measures what reaches its screen. TXServer starts Xvfb, learns
 * its display name through a pipe, connects and subscribes to DAMAGE reports for the root window.
 * Grab reads pixels and also drains the damage events queued so far into one batch, so LastChange
 * and CountFrame only see what grabs or syncs have pulled in. TProgramRun spawns a program with
 * DISPLAY pointed at the server. TScreenPatches samples where a settled frame differs from the
 * empty screen, and TSettledScreenTimer learns that frame from one launch, then times later
 * launches until every patch matches again.
 */
#include "bench/common/xscreen.h"

#include "bench/common/framepieces.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// The benchmark's own environment, passed unchanged to Xvfb and filtered for launched programs.
extern char** environ;

namespace bench {

namespace {

// argv / envp arrays that own their strings.
class CStrings {
 public:
  void Add(const QByteArray& text) { fTexts.push_back(text); }
  // Rebuilds the null-terminated pointer list from the current texts on each call, so it reflects
  // every Add made before it.
  char** Array() {
    fPointers.clear();
    for (QByteArray& text : fTexts) fPointers.push_back(text.data());
    fPointers.push_back(nullptr);
    return fPointers.data();
  }

 private:
  std::vector<QByteArray> fTexts;
  std::vector<char*> fPointers;
};

// Reads the display number Xvfb writes on its -displayfd pipe.
QString ReadDisplayNumber(int fd) {
  QByteArray number;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
  // Collects characters until the newline Xvfb writes once it is ready, so "1\n" gives ":1". Each
  // poll waits at most 100 ms so the 10 s deadline is rechecked; end of file or a read error gives
  // an empty name.
  while (Clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char c = 0;
    if (::read(fd, &c, 1) != 1) break;
    if (c == '\n') return QStringLiteral(":") + QString::fromLatin1(number);
    number += c;
  }
  return {};
}

}  // namespace

double Milliseconds(Clock::time_point start, Clock::time_point end) {
  return std::chrono::duration<double, std::milli>(end - start).count();
}

TXServer::TXServer(int width, int height) {
  int pipe[2];
  if (::pipe(pipe) != 0) return;
  CStrings argv;
  // -displayfd makes Xvfb pick a free display and write its number to pipe[1]; the screen is e.g.
  // 1920x1080x24, and TCP listening is off.
  for (const QByteArray& a :
       {QByteArray("Xvfb"), QByteArray("-displayfd"), QByteArray::number(pipe[1]),
        QByteArray("-screen"), QByteArray("0"),
        QByteArray::number(width) + 'x' + QByteArray::number(height) + "x24", QByteArray("-nolisten"),
        QByteArray("tcp")})
    argv.Add(a);
  pid_t pid = -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, pipe[0]);
  // Xvfb's messages go to /dev/null so they do not mix with the benchmark output.
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // posix_spawnp searches PATH for Xvfb, so PATH must still be set here.
  const int failed = ::posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.Array(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe[1]);
  // The parent's write end is closed first, so if Xvfb dies before writing, the read sees end of
  // file and stops early.
  if (failed == 0) {
    fPid = pid;
    fName = ReadDisplayNumber(pipe[0]);
  }
  ::close(pipe[0]);
  // Each later failure leaves fDisplay null, so Ready() is false, while fPid stays set so the
  // destructor still stops the server.
  if (fName.isEmpty()) return;
  fDisplay = XOpenDisplay(fName.toLatin1().constData());
  if (!fDisplay) return;
  fScreen = QRect(0, 0, DisplayWidth(fDisplay, 0), DisplayHeight(fDisplay, 0));
  int damageError = 0;
  if (!XDamageQueryExtension(fDisplay, &fDamageEvent, &damageError)) {
    XCloseDisplay(fDisplay);
    fDisplay = nullptr;
    return;
  }
  // Every drawing on the screen, reported as it is done.
  XDamageCreate(fDisplay, DefaultRootWindow(fDisplay), XDamageReportRawRectangles);
  // Makes sure the damage object exists on the server before any measurement begins.
  XSync(fDisplay, False);
}

TXServer::~TXServer() {
  if (fDisplay) XCloseDisplay(fDisplay);
  // The connection is closed before the server is stopped, and the wait reaps Xvfb so no zombie
  // remains.
  if (fPid > 0) {
    ::kill(fPid, SIGTERM);
    ::waitpid(fPid, nullptr, 0);
  }
}

std::vector<uint32_t> TXServer::Grab(const QRect& area) const {
  std::vector<uint32_t> pixels(static_cast<size_t>(area.width()) * area.height());
  XImage* image = XGetImage(fDisplay, DefaultRootWindow(fDisplay), area.x(), area.y(),
                            static_cast<unsigned>(area.width()), static_cast<unsigned>(area.height()),
                            AllPlanes, ZPixmap);
  // The grab's reply has arrived, so the damage events sent before it are queued; taking them here
  // ties each batch to one grab, even a failed one.
  TakeChanges();
  // A failed grab returns zeros of the area's size, e.g. 4096 for 64 x 64.
  if (!image) return pixels;
  size_t i = 0;
  for (int y = 0; y < area.height(); ++y) {
    // Rows are bytes_per_line apart, which may exceed width * 4; masking keeps only 0x00RRGGBB.
    if (image->bits_per_pixel == 32) {
      const auto* row = reinterpret_cast<const uint32_t*>(image->data + y * image->bytes_per_line);
      for (int x = 0; x < area.width(); ++x) pixels[i++] = row[x] & 0xFFFFFF;
    } else {
      for (int x = 0; x < area.width(); ++x) pixels[i++] = XGetPixel(image, x, y) & 0xFFFFFF;
    }
  }
  XDestroyImage(image);
  return pixels;
}

// Grabs the whole screen every 20 ms; any difference restarts the quiet period, so with quiet 200
// ms it needs at least 200 ms of equal grabs after the last change.
bool TXServer::WaitUntilStill(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) const {
  const Clock::time_point deadline = Clock::now() + limit;
  std::vector<uint32_t> last = Grab(fScreen);
  Clock::time_point since = Clock::now();
  while (Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::vector<uint32_t> now = Grab(fScreen);
    if (now != last) {
      last = std::move(now);
      since = Clock::now();
    } else if (Clock::now() - since >= quiet) {
      return true;
    }
  }
  return false;
}

std::optional<Clock::time_point> TXServer::WaitForChange(const QRect& area,
                                                        const std::vector<uint32_t>& before,
                                                        std::chrono::milliseconds limit) const {
  const Clock::time_point deadline = Clock::now() + limit;
  // Polls with no sleep so the moment is as close as grabbing allows.
  while (Clock::now() < deadline) {
    if (Grab(area) != before) return Clock::now();
  }
  return std::nullopt;
}

void TXServer::TakeChanges() const {
  // The events that came before the last reply are queued by now; the
  // moment they are taken is when the benchmark learns of them. Only those:
  // what came after the reply is taken with the next one, so that the
  // changes of one request of the server are never split between two
  // batches.
  QRegion batch;
  // QueuedAlready counts only events already read, doing no I/O, so events after the last reply
  // wait for a later batch.
  while (XEventsQueued(fDisplay, QueuedAlready) > 0) {
    XEvent event;
    XNextEvent(fDisplay, &event);
    if (event.type != fDamageEvent + XDamageNotify) continue;
    fLastChange = Clock::now();
    const XRectangle& area = reinterpret_cast<const XDamageNotifyEvent&>(event).area;
    batch += QRect(area.x, area.y, area.width, area.height);
  }
  // An empty batch is not recorded, so batches count only grabs that saw damage.
  if (!batch.isEmpty()) fChangeBatches.push_back(batch);
}

void TXServer::ForgetChanges() const {
  // XSync waits until the server has handled every request sent, so earlier damage is queued and
  // then dropped here.
  XSync(fDisplay, False);
  TakeChanges();
  fLastChange.reset();
  fChangeBatches.clear();
}

void TXServer::CountFrame() const {
  ++fFrames;
  // The batches are not cleared here; ForgetChanges must come before the next frame or its batches
  // would mix with this one's.
  if (CameInPieces(fChangeBatches)) ++fFramesInPieces;
}


std::optional<Clock::time_point> TXServer::LastChange() const {
  // Events already queued are taken first, so a change that came with the latest reply is
  // included.
  TakeChanges();
  return fLastChange;
}

std::vector<double> TXServer::DrawingFloor(int rounds) const {
  using namespace std::chrono_literals;
  const Window window = XCreateSimpleWindow(fDisplay, DefaultRootWindow(fDisplay), 0, 0, 64, 64, 0,
                                            0, WhitePixel(fDisplay, 0));
  XMapWindow(fDisplay, window);
  XSync(fDisplay, False);
  // The test window's own appearance is left to settle so it is not measured.
  WaitUntilStill(100ms, 5s);
  const GC gc = XCreateGC(fDisplay, window, 0, nullptr);
  const QRect area(0, 0, 64, 64);
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    const std::vector<uint32_t> before = Grab(area);
    // Colours alternate from black on the white window, so each fill changes the pixels: round 0
    // black, round 1 white.
    XSetForeground(fDisplay, gc, i % 2 ? WhitePixel(fDisplay, 0) : BlackPixel(fDisplay, 0));
    XFillRectangle(fDisplay, window, gc, 0, 0, 64, 64);
    // XFlush sends the fill without waiting for a reply, and the clock starts after it.
    XFlush(fDisplay);
    const Clock::time_point start = Clock::now();
    const std::optional<Clock::time_point> shown = WaitForChange(area, before, 5s);
    // A round not seen within 5 s adds no time, so fewer than `rounds` values may come back.
    if (shown) times.push_back(Milliseconds(start, *shown));
  }
  XFreeGC(fDisplay, gc);
  XDestroyWindow(fDisplay, window);
  XSync(fDisplay, False);
  return times;
}

Clock::time_point TXServer::PressAndRelease(unsigned long keysym, std::chrono::milliseconds held,
                                            unsigned long modifier) const {
  const KeyCode code = XKeysymToKeycode(fDisplay, keysym);
  const KeyCode modifierCode = modifier != 0 ? XKeysymToKeycode(fDisplay, modifier) : 0;
  if (modifierCode != 0) XTestFakeKeyEvent(fDisplay, modifierCode, True, CurrentTime);
  XTestFakeKeyEvent(fDisplay, code, True, CurrentTime);
  // Each XSync makes the server handle the fake event before the next step, so `held` is real time
  // between press and release, inside the modifier's press.
  XSync(fDisplay, False);
  std::this_thread::sleep_for(held);
  XTestFakeKeyEvent(fDisplay, code, False, CurrentTime);
  XSync(fDisplay, False);
  // Taken after the release is synced and before the modifier goes up.
  const Clock::time_point released = Clock::now();
  if (modifierCode != 0) XTestFakeKeyEvent(fDisplay, modifierCode, False, CurrentTime);
  XSync(fDisplay, False);
  return released;
}

TProgramRun::TProgramRun(const TXServer& server, const QString& program,
                         const QStringList& arguments, const QStringList& environment,
                         const QString& folder) {
  CStrings argv;
  argv.Add(program.toLocal8Bit());
  for (const QString& argument : arguments) argv.Add(argument.toLocal8Bit());
  CStrings envp;
  // Names the launch sets, plus DISPLAY, are dropped from the inherited environment so each
  // appears once; e.g. given QT_QPA_PLATFORM=xcb, an inherited QT_QPA_PLATFORM is skipped.
  QStringList names = {QStringLiteral("DISPLAY")};
  for (const QString& entry : environment) names << entry.section(u'=', 0, 0);
  for (char** e = environ; *e; ++e) {
    const QString entry = QString::fromLocal8Bit(*e);
    if (!names.contains(entry.section(u'=', 0, 0))) envp.Add(QByteArray(*e));
  }
  envp.Add("DISPLAY=" + server.Name().toLatin1());
  for (const QString& entry : environment) envp.Add(entry.toLocal8Bit());
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!folder.isEmpty()) posix_spawn_file_actions_addchdir_np(&actions, folder.toLocal8Bit().constData());
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  // Taken just before the spawn, so a run's times include the exec.
  fStart = Clock::now();
  // posix_spawn does not search PATH, so `program` must be a path; on failure fPid stays -1 and
  // Started() is false.
  if (::posix_spawn(&pid, argv.Array()[0], &actions, nullptr, argv.Array(), envp.Array()) == 0)
    fPid = pid;
  posix_spawn_file_actions_destroy(&actions);
}

TProgramRun::~TProgramRun() {
  // A run already reaped by WaitForExit has fPid -1 and is skipped; otherwise SIGKILL cannot be
  // caught and the wait reaps the child.
  if (fPid <= 0) return;
  ::kill(fPid, SIGKILL);
  ::waitpid(fPid, nullptr, 0);
}

std::optional<Clock::time_point> TProgramRun::WaitForExit(std::chrono::milliseconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  while (fPid > 0 && Clock::now() < deadline) {
    int status = 0;
    const pid_t ended = ::waitpid(fPid, &status, WNOHANG);
    if (ended == fPid) {
      const Clock::time_point at = Clock::now();
      // The pid is cleared whatever the status, so the destructor never signals it again.
      fPid = -1;
      // Only a normal exit with status 0 gives a moment; a signal or nonzero status gives nothing.
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return at;
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return std::nullopt;
}

void TProgramRun::Terminate() const {
  // Only asks; the destructor's SIGKILL ends a program that ignores it.
  if (fPid > 0) ::kill(fPid, SIGTERM);
}

TScreenPatches::TScreenPatches(const TXServer& server, const std::vector<uint32_t>& empty,
                               const std::vector<uint32_t>& settled, int size)
    : fServer(server) {
  const QRect screen = server.ScreenRect();
  // A 24 x 16 grid starting half a step in: on 1920 x 1080 with size 8 the steps are 80 and 67, so
  // patches start at x 40, 120, … and y 33, 100, …; one that would pass the edge is dropped.
  const int stepX = screen.width() / 24, stepY = screen.height() / 16;
  for (int y = stepY / 2; y + size <= screen.height(); y += stepY) {
    for (int x = stepX / 2; x + size <= screen.width(); x += stepX) {
      Patch patch{QRect(x, y, size, size), {}};
      bool differs = false;
      for (int py = y; py < y + size; ++py) {
        for (int px = x; px < x + size; ++px) {
          // Both grabs are whole-screen, row by row, so pixel (px, py) sits at py * width + px.
          const size_t i = static_cast<size_t>(py) * screen.width() + px;
          patch.pixels.push_back(settled[i]);
          differs = differs || settled[i] != empty[i];
        }
      }
      // A patch equal to the empty screen would match before the program drew anything, so only
      // differing ones are kept.
      if (differs) fPatches.push_back(std::move(patch));
    }
  }
}

std::optional<Clock::time_point> TScreenPatches::WaitForMatch(std::chrono::milliseconds limit) const {
  const Clock::time_point deadline = Clock::now() + limit;
  size_t next = 0;  // patches before this one matched already
  while (Clock::now() < deadline) {
    // Waits on the first unmatched patch in order, not rechecking earlier ones; with no patches
    // the final pass succeeds at once.
    if (next < fPatches.size()) {
      if (fServer.Grab(fPatches[next].area) == fPatches[next].pixels) ++next;
      continue;
    }
    // Every patch matched once; a last pass confirms they match together.
    bool all = true;
    for (const Patch& patch : fPatches) all = all && fServer.Grab(patch.area) == patch.pixels;
    // Returns the last damage taken, not this moment, so polling's delay is not counted; it is
    // nothing if no damage came since ForgetChanges.
    if (all) return fServer.LastChange();
    // Some patch changed away again, so every patch is checked anew.
    next = 0;
  }
  return std::nullopt;
}

TSettledScreenTimer::TSettledScreenTimer(const TXServer& server, TLaunch launch)
    : fServer(server), fLaunch(std::move(launch)) {
  using namespace std::chrono_literals;
  // Settles first so the empty grab shows no leftovers of an earlier program.
  fServer.WaitUntilStill(200ms, 5s);
  const std::vector<uint32_t> empty = fServer.Grab(fServer.ScreenRect());
  TProgramRun run(fServer, fLaunch.program, fLaunch.arguments, fLaunch.environment, fLaunch.folder);
  if (!run.Started()) return;
  // The pause lets the program start drawing, so the still screen right after the spawn is not
  // taken as settled.
  std::this_thread::sleep_for(300ms);
  // Without 700 ms of stillness within 20 s, fPatches stays empty and Ready() is false.
  if (!fServer.WaitUntilStill(700ms, 20s)) return;
  fPatches.emplace(fServer, empty, fServer.Grab(fServer.ScreenRect()));
}

std::optional<double> TSettledScreenTimer::TimeOnce() const {
  using namespace std::chrono_literals;
  fServer.WaitUntilStill(100ms, 5s);
  // Earlier damage is dropped so LastChange can only report this run's drawing.
  fServer.ForgetChanges();
  TProgramRun run(fServer, fLaunch.program, fLaunch.arguments, fLaunch.environment, fLaunch.folder);
  if (!run.Started() || !fPatches) return std::nullopt;
  const std::optional<Clock::time_point> shown = fPatches->WaitForMatch(20s);
  if (!shown) return std::nullopt;
  // From just before the spawn to the last damage seen when the frame matched.
  return Milliseconds(run.StartTime(), *shown);
}

double Min(std::vector<double> values) {
  // An empty list gives 0.
  return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

// Sorts its own copy: {5, 1, 3, 2} becomes {1, 2, 3, 5}, giving (2 + 3) / 2 = 2.5; an empty list
// gives 0.
double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace bench
