// A held key's auto-repeat is told from real presses and releases, whether
// the platform marks the repeats or not.
#include "platform/keyrepeat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::TKeyRelease;
using platform::TKeyRepeatFilter;

// The filter reports keys in decimal, so kUp (0x26 = 38) shows as "p38" or "r38", and kDown as
// "p40" or "r40".
constexpr uint16_t kUp = 0x26;
constexpr uint16_t kDown = 0x28;

// One key event: press or release, key, time stamp, marked as repeated.
struct Event {
  bool press;
  uint16_t key;
  quint64 timestamp;
  bool marked;
};

Event Press(uint16_t key, quint64 t, bool marked = false) { return {true, key, t, marked}; }
Event Release(uint16_t key, quint64 t, bool marked = false) { return {false, key, t, marked}; }

// Runs the events through a filter as the window does, and writes what
// acts: "p<key>" for a first press, "r<key>" for a real release. A release
// held back acts when the next event shows it real, or at the end (the
// settle time running out).
std::string Acts(bool releasesMayRepeat, const std::vector<Event>& events) {
  // A new filter for each call, so no held key or held-back release carries over from one case to
  // the next.
  TKeyRepeatFilter filter(releasesMayRepeat);
  std::string acts;
  auto act = [&acts](char what, uint16_t key) { acts += what + std::to_string(key) + ' '; };
  for (const Event& e : events) {
    // A held-back release that this event shows to be real acts first, so its "r" comes before
    // whatever this event does.
    if (const auto real = filter.TakeHeldBackBefore(e.key, e.timestamp)) act('r', real->key);
    if (e.press) {
      // Only a press the filter takes as first acts; auto-repeat presses add nothing.
      if (filter.Press(e.key, Qt::NoModifier, e.timestamp, e.marked)) act('p', e.key);
    } else if (TKeyRelease release{e.key, Qt::NoModifier, e.timestamp};
               filter.Release(release, e.marked) == TKeyRepeatFilter::TVerdict::Real) {
      // A release judged Real acts at once. Any other verdict leaves it held back or drops it as a
      // repeat.
      act('r', e.key);
    }
  }
  // The end of the events stands for the settle time running out: whatever is still held back acts
  // now.
  if (const auto real = filter.TakeHeldBack()) act('r', real->key);
  return acts;
}

// A key held from t = 10 to t = 900: repeats every 40 ms after 500 ms.
std::vector<Event> HeldUp(bool pairs, bool marked) {
  // Repeats fall at t = 510, 550, …, 870, which is ten of them. With pairs, each repeat is a
  // release and a press sharing one time stamp. The final release at 900 is never marked.
  std::vector<Event> events{Press(kUp, 10)};
  for (quint64 t = 510; t < 900; t += 40) {
    if (pairs) events.push_back(Release(kUp, t, marked));
    events.push_back(Press(kUp, t, marked));
  }
  events.push_back(Release(kUp, 900));
  return events;
}

struct Case {
  const char* name;
  std::vector<Event> events;
  bool releasesMayRepeat;
  std::string expected;
};

TEST(KeyRepeatFilter, OnePressOneReleaseWhateverTheRepeatsLookLike) {
  const Case cases[] = {
      {"single press and release", {Press(kUp, 10), Release(kUp, 90)}, false, "p38 r38 "},
      {"single press and release, releases held back",
       {Press(kUp, 10), Release(kUp, 90)},
       true,
       "p38 r38 "},
      {"repeated presses alone, unmarked", HeldUp(false, false), false, "p38 r38 "},
      {"repeated presses alone, marked", HeldUp(false, true), false, "p38 r38 "},
      {"release and press pairs, marked", HeldUp(true, true), false, "p38 r38 "},
      {"release and press pairs, marked, held back", HeldUp(true, true), true, "p38 r38 "},
      {"release and press pairs, unmarked", HeldUp(true, false), true, "p38 r38 "},
      {"two keys one after the other",
       {Press(kUp, 10), Release(kUp, 90), Press(kDown, 120), Release(kDown, 200)},
       true,
       "p38 r38 p40 r40 "},
      {"a second key pressed while the first is held back",
       {Press(kUp, 10), Release(kUp, 90), Press(kDown, 90), Release(kDown, 150)},
       true,
       "p38 r38 p40 r40 "},
      {"the same key pressed again quickly",
       {Press(kUp, 10), Release(kUp, 90), Press(kUp, 95), Release(kUp, 160)},
       true,
       "p38 r38 p38 r38 "},
      {"keystrokes without time stamps",
       {Press(kDown, 0), Release(kDown, 0), Press(kDown, 0), Release(kDown, 0)},
       true,
       "p40 r40 p40 r40 "},
      {"presses without time stamps or releases",
       {Press(kDown, 0), Press(kDown, 0)},
       false,
       "p40 p40 "},
  };
  // Every case expects exactly one "p" and one "r" per keystroke really made, whatever repeats
  // came between them.
  for (const Case& c : cases) EXPECT_EQ(Acts(c.releasesMayRepeat, c.events), c.expected) << c.name;
}

TEST(KeyRepeatFilter, KeysDownBeforeForgettingPressAgainAsFirst) {
  TKeyRepeatFilter filter(false);
  EXPECT_TRUE(filter.Press(kUp, Qt::NoModifier, 10, false));
  // After Forget, the filter no longer counts kUp as held, so a later press is first again rather
  // than a repeat.
  filter.Forget();  // its release went to another window
  EXPECT_TRUE(filter.Press(kUp, Qt::NoModifier, 500, false));
}

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;

// A press and its release, each with the modifiers then held.
struct ModifierCase {
  const char* name;
  bool releasesMayRepeat;
  // The modifiers held at the first press, at each repeat and at the final release.
  Qt::KeyboardModifiers atPress, atRepeats, atRelease;
  bool repeatPairs;
  Qt::KeyboardModifiers expected;
};

TEST(KeyRepeatFilter, ARealReleaseHasTheModifiersOfItsKeysPress) {
  const ModifierCase cases[] = {
      {"Shift let go before the key", false, kShift, kShift, kNone, false, kShift},
      {"Ctrl pressed while the key is down", false, kNone, kCtrl, kCtrl, false, kNone},
      {"held throughout", false, kCtrl, kCtrl, kCtrl, false, kCtrl},
      {"Ctrl let go, releases held back", true, kCtrl, kCtrl, kNone, false, kCtrl},
      {"Shift let go during the repeats' pairs", true, kShift, kNone, kNone, true, kShift},
  };
  for (const ModifierCase& c : cases) {
    SCOPED_TRACE(c.name);
    TKeyRepeatFilter filter(c.releasesMayRepeat);
    ASSERT_TRUE(filter.Press(kDown, c.atPress, 10, false));
    // Repeats at t = 510 to 670, five in all, then the release at 700.
    for (quint64 t = 510; t < 700; t += 40) {
      if (c.repeatPairs) {
        TKeyRelease pairRelease{kDown, c.atRepeats, t};
        filter.Release(pairRelease, false);
      }
      filter.Press(kDown, c.atRepeats, t, false);
    }
    TKeyRelease release{kDown, c.atRelease, 700};
    const TKeyRepeatFilter::TVerdict verdict = filter.Release(release, false);
    // A Real verdict makes `release` the result, as Release may have rewritten it. Otherwise the
    // held-back release is taken, as when the settle time runs out.
    const std::optional<TKeyRelease> real =
        verdict == TKeyRepeatFilter::TVerdict::Real ? release : filter.TakeHeldBack();
    ASSERT_TRUE(real.has_value());
    // E.g. "Shift let go before the key": the release comes with no modifiers but must report
    // kShift, as at the press.
    EXPECT_EQ(real->modifiers, c.expected);
  }
}

// The press was forgotten, so the release has no press to take modifiers from and keeps its own
// kCtrl.
TEST(KeyRepeatFilter, AReleaseWhosePressWasNotSeenKeepsItsOwnModifiers) {
  TKeyRepeatFilter filter(false);
  filter.Press(kUp, kShift, 10, false);
  filter.Forget();
  TKeyRelease release{kUp, kCtrl, 90};
  EXPECT_EQ(filter.Release(release, false), TKeyRepeatFilter::TVerdict::Real);
  EXPECT_EQ(release.modifiers, kCtrl);
}

}  // namespace
