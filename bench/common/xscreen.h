#pragma once
// What the benchmarks that time a real program on a real screen share: an X
// server of their own (Xvfb), programs started from their binaries on it,
// pixels read back from the screen (XGetImage) and the changes of the
// screen as the server reports them (DAMAGE), so that a time ends when the
// user would see the change.

#include <QRect>
#include <QRegion>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

struct _XDisplay;

namespace bench {

using Clock = std::chrono::steady_clock;

// The X key symbol of the Up arrow key.
constexpr unsigned long kKeyUp = 0xFF52;

// Milliseconds from `start` to `end`.
double Milliseconds(Clock::time_point start, Clock::time_point end);

// An Xvfb server with one screen of the given size, on a display number it
// picks itself. Ready() is false when Xvfb is not installed or fails.
class TXServer {
 public:
  TXServer(int width, int height);
  ~TXServer();
  TXServer(const TXServer&) = delete;
  TXServer& operator=(const TXServer&) = delete;

  bool Ready() const { return fDisplay != nullptr; }
  // ":N"
  const QString& Name() const { return fName; }
  _XDisplay* Display() const { return fDisplay; }
  QRect ScreenRect() const { return fScreen; }

  // The screen's pixels in `area` (0x00RRGGBB), row by row.
  std::vector<uint32_t> Grab(const QRect& area) const;
  // Forgets the changes of the screen reported so far.
  void ForgetChanges() const;
  // The moment the last change of the screen reported since ForgetChanges
  // reached the benchmark (read with every Grab); nothing without one.
  std::optional<Clock::time_point> LastChange() const;
  // Counts a frame that a key led to, its changes being those reported
  // since ForgetChanges, each batch of them what came with one reply of
  // the server (a Grab); see CameInPieces.
  void CountFrame() const;
  // Frames counted, and those of them that came in more than one piece.
  int Frames() const { return fFrames; }
  int FramesInPieces() const { return fFramesInPieces; }
  // Waits until the whole screen stays the same for `quiet`, at most
  // `limit`; true when it did.
  bool WaitUntilStill(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) const;
  // Polls `area` until it differs from `before`; the moment it did, or
  // nothing after `limit`.
  std::optional<Clock::time_point> WaitForChange(const QRect& area,
                                                 const std::vector<uint32_t>& before,
                                                 std::chrono::milliseconds limit) const;
  // The floor of a measurement by polling: milliseconds from a rectangle
  // drawn by a client of the server's own (a 64 x 64 window at the top
  // left, alternately black and white) until the screen shows it, `rounds`
  // times.
  std::vector<double> DrawingFloor(int rounds) const;
  // Sends a press and a release of the key with this X key symbol through
  // the XTEST extension, with the `modifier` key (a key symbol; 0: none)
  // held around them; returns the moment the release was sent.
  Clock::time_point PressAndRelease(unsigned long keysym, std::chrono::milliseconds held,
                                    unsigned long modifier = 0) const;

 private:
  int fPid = -1;
  QString fName;
  _XDisplay* fDisplay = nullptr;
  QRect fScreen;
  int fDamageEvent = 0;  // the first event number of the DAMAGE extension
  mutable std::optional<Clock::time_point> fLastChange;
  mutable std::vector<QRegion> fChangeBatches;  // reported since ForgetChanges, one per reply
  mutable int fFrames = 0;
  mutable int fFramesInPieces = 0;

  void TakeChanges() const;
};

// A program started from its binary on the server, ended (SIGKILL) when
// this goes.
class TProgramRun {
 public:
  // `environment` entries "NAME=value" are added to (or replace) the
  // benchmark's own; DISPLAY is set to the server.
  TProgramRun(const TXServer& server, const QString& program, const QStringList& arguments,
              const QStringList& environment = {}, const QString& folder = {});
  ~TProgramRun();
  TProgramRun(const TProgramRun&) = delete;
  TProgramRun& operator=(const TProgramRun&) = delete;

  bool Started() const { return fPid > 0; }
  Clock::time_point StartTime() const { return fStart; }
  // Waits for the program to end on its own; the moment it was seen to, or
  // nothing when it failed or did not end within `limit`.
  std::optional<Clock::time_point> WaitForExit(std::chrono::milliseconds limit);
  // Asks the program to end (SIGTERM), as the desktop does at its close.
  void Terminate() const;

 private:
  int fPid = -1;
  Clock::time_point fStart;
};

// Patches of the screen where a settled screen differs from the empty one:
// the screen shows "the same frame" when every patch matches again.
// The screen may show a frame a part at a time: the frame showed with the
// last change the server reported until every patch matched, not when a
// patch did.
class TScreenPatches {
 public:
  // Patches of `size` pixels on a grid over the screen, kept where
  // `settled` differs from `empty` (both grabs of the whole screen).
  TScreenPatches(const TXServer& server, const std::vector<uint32_t>& empty,
                 const std::vector<uint32_t>& settled, int size = 8);

  int Count() const { return static_cast<int>(fPatches.size()); }
  // Polls until every patch shows the settled pixels; the moment of the
  // last change before they did (see TXServer::LastChange), or nothing
  // after `limit`.
  std::optional<Clock::time_point> WaitForMatch(std::chrono::milliseconds limit) const;

 private:
  struct Patch {
    QRect area;
    std::vector<uint32_t> pixels;
  };
  const TXServer& fServer;
  std::vector<Patch> fPatches;
};

// A program's launch: its binary, arguments, added environment, folder.
struct TLaunch {
  QString program;
  QStringList arguments;
  QStringList environment;
  QString folder;
};

// Times a program from its exec until the screen shows its settled first
// frame. The frame is learnt from one launch first: the screen once it has
// stayed still, compared with the empty screen before it.
class TSettledScreenTimer {
 public:
  TSettledScreenTimer(const TXServer& server, TLaunch launch);
  // False when the program showed nothing.
  bool Ready() const { return fPatches && fPatches->Count() > 0; }
  // Milliseconds from the exec to the settled frame on screen; nothing
  // when it did not come within 20 s.
  std::optional<double> TimeOnce() const;

 private:
  const TXServer& fServer;
  TLaunch fLaunch;
  std::optional<TScreenPatches> fPatches;
};

// Smallest and middle value.
double Min(std::vector<double> values);
double Median(std::vector<double> values);

}  // namespace bench
