/*
 * Keeps the keys that are down with their first press's modifiers, and holds back at most one
 * release until a press decides whether it was a repeat.
 */
#include "platform/keyrepeat.h"

namespace platform {

namespace {

// A zero time stamp never pairs.
bool Paired(const std::optional<TKeyRelease>& release, uint16_t key, quint64 timestamp) {
  return release && release->key == key && timestamp != 0 && release->timestamp == timestamp;
}

}  // namespace

bool TKeyRepeatFilter::Press(uint16_t key, Qt::KeyboardModifiers modifiers, quint64 timestamp,
                             bool markedRepeat) {
  if (Paired(fHeldBack, key, timestamp)) {
    fHeldBack.reset();  // the release and this press are one auto-repeat
    return false;
  }
  const auto [down, wasUp] = fDown.try_emplace(key, modifiers);
  // A press without a time stamp is the program's own: never a repeat.
  const bool first = (wasUp || timestamp == 0) && !markedRepeat;
  // A press with no time stamp of a key already down restarts it, so its release reports these
  // modifiers.
  if (first) down->second = modifiers;
  return first;
}

TKeyRepeatFilter::TVerdict TKeyRepeatFilter::Release(TKeyRelease& release, bool markedRepeat) {
  if (markedRepeat) return TVerdict::Repeat;
  if (const auto down = fDown.find(release.key); down != fDown.end())
    release.modifiers = down->second;
  if (!fReleasesMayRepeat) {
    fDown.erase(release.key);
    return TVerdict::Real;
  }
  // The key stays in fDown, so the repeat press that drops this release is not taken for a first
  // press.
  fHeldBack = release;
  return TVerdict::HeldBack;
}

std::optional<TKeyRelease> TKeyRepeatFilter::TakeHeldBack() {
  std::optional<TKeyRelease> release;
  release.swap(fHeldBack);
  // The key leaves fDown only once its release is known to be real.
  if (release) fDown.erase(release->key);
  return release;
}

std::optional<TKeyRelease> TKeyRepeatFilter::TakeHeldBackBefore(uint16_t key, quint64 timestamp) {
  if (Paired(fHeldBack, key, timestamp)) return std::nullopt;
  return TakeHeldBack();
}

void TKeyRepeatFilter::Forget() { fDown.clear(); }

}  // namespace platform
