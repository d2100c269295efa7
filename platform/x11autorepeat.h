#pragma once
// Detectable auto-repeat on X11: a held key is reported as repeated presses
// and a single release, instead of release and press pairs.

namespace platform {

// Asks the X server for detectable auto-repeat on this program's connection
// (XKB per-client flag). True when the server granted it; false on other
// window systems, where a held key never sends releases before it comes up,
// and on an X server without XKB.
bool EnableDetectableAutoRepeat();

// Whether key releases may be auto-repeats that the platform does not mark
// as such: X11 without detectable auto-repeat.
bool KeyReleasesMayRepeat(bool detectableAutoRepeat);

}  // namespace platform
