#pragma once
// A key as the user sees it act on a real screen: the frame a key leads to
// is learnt once (the screen after it has settled), then the key is timed
// from its release until every patch of the screen that the key changes
// shows that frame, so that a quick preview drawn before it does not end
// the time.

#include <optional>

#include "bench/common/screenprogram.h"
#include "bench/common/xscreen.h"

namespace bench {

// The X key symbols of the keys the view's benchmarks send.
constexpr unsigned long kKeyHome = 0xFF50;
constexpr unsigned long kKeyEnd = 0xFF57;
constexpr unsigned long kKeyKeypadAdd = 0xFFAB;
constexpr unsigned long kKeyKeypadSubtract = 0xFFAD;

// Sends the key on a settled screen and waits until the screen settles
// again: the patches where the new frame differs from the old one, or
// nothing when the key changed nothing or the screen did not settle.
std::optional<TScreenPatches> LearnKeyFrame(const TXServer& server, unsigned long keysym);

// The frames two keys lead to, the second key sent after the first, in a
// run of the program started for them (and ended after); nothing when
// either did not show.
struct TKeyFrames {
  TScreenPatches first;
  TScreenPatches second;
};
std::optional<TKeyFrames> LearnKeyFrames(const TScreenProgram& program, unsigned long first,
                                         unsigned long second);

// Waits until the screen is still, sends the key and times from its
// release until `frame` shows; nothing when it did not within 5 s. The
// frame is counted on the server (TXServer::CountFrame).
std::optional<double> TimeKeyToFrame(const TXServer& server, unsigned long keysym,
                                     const TScreenPatches& frame);

}  // namespace bench
