#pragma once
// TKeyRepeatFilter: tells a key's first press and its real release from the
// presses and releases that a held key's auto-repeat adds, whatever the
// platform marks as repeated. Keys are Windows virtual-key codes; time stamps
// are the window system's (0: unknown, never paired with another event).
//
// A held key repeats in one of two ways:
// - presses alone (Windows, X11 with detectable auto-repeat): a press of a
//   key that is already down is a repeat, unless it has no time stamp (a
//   keystroke the program made itself);
// - release and press pairs with one time stamp (X11 without detectable
//   auto-repeat), not always marked as repeated. With `releasesMayRepeat`
//   an unmarked release is held back; a press of the same key at the same
//   time stamp shows it to be a repeat and drops it, anything else (another
//   key, the settle time running out) shows it to be real.
//
// A real release reports the modifiers that were held when its key went
// down, so that a modifier let go just before the key does not change what
// the key means.

#include <Qt>

#include <cstdint>
#include <optional>
#include <map>

namespace platform {

struct TKeyRelease {
  uint16_t key = 0;
  // Held at the release; once through the filter, held when the key went
  // down (as long as that press was seen).
  Qt::KeyboardModifiers modifiers;
  quint64 timestamp = 0;
};

class TKeyRepeatFilter {
 public:
  explicit TKeyRepeatFilter(bool releasesMayRepeat) : fReleasesMayRepeat(releasesMayRepeat) {}

  // A key went down with `modifiers` held: whether this press is the key's
  // first (not a repeat). The first press's modifiers are kept for its
  // release.
  bool Press(uint16_t key, Qt::KeyboardModifiers modifiers, quint64 timestamp, bool markedRepeat);

  enum class TVerdict { Real, Repeat, HeldBack };
  // A key came up: Real (act on it now), Repeat (ignore it) or HeldBack
  // (wait: TakeHeldBack gives it once it is known to be real). Unless it is
  // a repeat, `release` gets the modifiers held when its key went down.
  TVerdict Release(TKeyRelease& release, bool markedRepeat);

  // The release held back, now known to be real because the settle time ran
  // out (TakeHeldBack) or because the next key event is not its repeat
  // (TakeHeldBackBefore: anything but a press of the same key at the same
  // time stamp). Act on it before the next event goes to Press or Release.
  std::optional<TKeyRelease> TakeHeldBack();
  std::optional<TKeyRelease> TakeHeldBackBefore(uint16_t key, quint64 timestamp);

  // Forgets the keys that are down: their releases may go to another window.
  void Forget();

 private:
  bool fReleasesMayRepeat;
  // The keys that are down, with the modifiers held at their first press.
  std::map<uint16_t, Qt::KeyboardModifiers> fDown;
  std::optional<TKeyRelease> fHeldBack;
};

}  // namespace platform
