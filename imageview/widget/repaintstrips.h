#pragma once
// A large repaint handed to the window in horizontal strips, painted one
// after another from the top. Each strip goes to the display server as soon
// as it is drawn, and the server copies it to the screen while the next one
// is drawn: painted in one piece, the copy of a 4K frame, as long as its
// drawing, would only begin once the whole frame was drawn.

#include "viewscene.h"

#include <QRegion>
#include <QSize>

#include <vector>

namespace iv {

class RepaintStrips {
 public:
  // Takes a change the screen needs, in logical pixels of a client area of
  // `client` size with dpr device pixels to a logical one. A large change
  // is kept to be painted in strips and nothing is returned; what is
  // returned is left to the window's own repaint: its scroll first, then
  // its region. While a change is kept, a scroll would move pixels still to
  // be drawn: the whole client area is kept instead. With `striping` false
  // (the window cannot show strips now), the change is returned whole,
  // together with what was kept.
  SceneChange Take(const SceneChange& change, QSize client, double dpr, bool striping);
  bool Pending() const { return !fKept.isEmpty(); }
  // What was kept, in strips from top to bottom; nothing is kept after it.
  std::vector<QRegion> TakeStrips();

 private:
  QRegion fKept;
};

}  // namespace iv
