/*
 * Times a key against the frame it leads to on an X server. LearnKeyFrames starts the program and
 * learns, for two keys in turn, the screen patches each key changes. The second key is learnt from
 * the screen the first left. TimeKeyToFrame later presses a key and waits until its learnt patches
 * show.
 */
#include "bench/common/keytoframe.h"

#include <thread>

namespace bench {

namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kKeyHeld = 20ms;

}  // namespace

std::optional<TScreenPatches> LearnKeyFrame(const TXServer& server, unsigned long keysym) {
  // Requires 300 ms of stillness within 10 s before the key. The longer 500 ms after it lets any
  // later drawing finish before the frame is taken.
  if (!server.WaitUntilStill(300ms, 10s)) return std::nullopt;
  const std::vector<uint32_t> before = server.Grab(server.ScreenRect());
  server.PressAndRelease(keysym, kKeyHeld);
  if (!server.WaitUntilStill(500ms, 10s)) return std::nullopt;
  TScreenPatches frame(server, before, server.Grab(server.ScreenRect()));
  if (frame.Count() == 0) return std::nullopt;
  return frame;
}

std::optional<TKeyFrames> LearnKeyFrames(const TScreenProgram& program, unsigned long first,
                                         unsigned long second) {
  const auto run = program.Start();
  std::this_thread::sleep_for(300ms);
  std::optional<TScreenPatches> one = LearnKeyFrame(program.server, first);
  if (!one) return std::nullopt;
  std::optional<TScreenPatches> two = LearnKeyFrame(program.server, second);
  if (!two) return std::nullopt;
  return TKeyFrames{std::move(*one), std::move(*two)};
}

std::optional<double> TimeKeyToFrame(const TXServer& server, unsigned long keysym,
                                     const TScreenPatches& frame) {
  server.WaitUntilStill(150ms, 5s);
  server.ForgetChanges();
  const Clock::time_point released = server.PressAndRelease(keysym, kKeyHeld);
  const std::optional<Clock::time_point> shown = frame.WaitForMatch(5s);
  if (!shown) return std::nullopt;
  server.CountFrame();
  return Milliseconds(released, *shown);
}

}  // namespace bench
