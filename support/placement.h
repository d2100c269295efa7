#pragma once
// The arithmetic of saving and restoring a window's placement, apart from
// any real window: the window's facts and the monitors come in as plain
// values, and the settings go through a small store interface.

#include <QList>
#include <QRect>
#include <QString>
#include <cstdint>

namespace vok {

// What the placement needs of a window. A minimized window reports its
// restored (normal) state here.
struct WindowFacts {
  QSize client;  // size of the client area
  QRect frame;   // outer rectangle, frame and title bar included
  bool maximized = false;
};

struct ScreenFacts {
  QList<QRect> monitors;  // full rectangles, in the system's order
  QSize desktop;          // size of the rectangle around all monitors
  // The same monitors without task bars and docks; a monitor missing here
  // has its full rectangle as work area.
  QList<QRect> workAreas = {};
};

// The settings the placement reads and writes, by key.
class PlacementStore {
 public:
  virtual ~PlacementStore() = default;
  virtual bool ReadBool(const QString& key, bool def) = 0;
  virtual int32_t ReadInteger(const QString& key, int32_t def) = 0;
  virtual void WriteBool(const QString& key, bool value) = 0;
  virtual void WriteInteger(const QString& key, int32_t value) = 0;
};

// The monitor holding most of the rectangle; when it lies on none, the
// nearest one; 0 without monitors.
int MonitorOf(const QRect& frame, const QList<QRect>& monitors);

// Writes `maximized`, then (when not maximized) `width`, `height`, `left`,
// `top`, then `monitor`, each key behind `prefix`. Write errors pass through.
void SavePlacement(const WindowFacts& window, const ScreenFacts& screens, const QString& prefix,
                   PlacementStore& store);

// Width and height that the frame and title bar add to the client area.
QSize FrameThickness(const WindowFacts& window);

struct RestoredPlacement {
  int left = 0;  // outer rectangle to set
  int top = 0;
  int width = 0;
  int height = 0;
  bool maximized = false;
};

// The outer rectangle from the stored client size plus the window's current
// frame, the stored or centred position, kept at least 100 pixels on the
// desktop; the stored maximized flag. Whatever the stored numbers, the
// outer size fits the chosen monitor's work area (a stored size that is not
// positive counts as missing), and at least 100 pixels of the window in
// each direction (all of a smaller window) lie on a monitor's work area.
RestoredPlacement RestorePlacement(const WindowFacts& window, const ScreenFacts& screens,
                                   const QString& prefix, PlacementStore& store);

}  // namespace vok
