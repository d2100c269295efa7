#include "placement.h"

#include <algorithm>
#include <limits>

namespace vok {

namespace {

constexpr int64_t kOnDesktop = 100;

int64_t Area(const QRect& r) { return r.isEmpty() ? 0 : int64_t(r.width()) * r.height(); }

// Squared distance from the rectangle to the monitor (0 when they touch).
int64_t DistanceSquared(const QRect& a, const QRect& b) {
  const int64_t dx =
      std::max<int64_t>({0, int64_t(b.left()) - a.right(), int64_t(a.left()) - b.right()});
  const int64_t dy =
      std::max<int64_t>({0, int64_t(b.top()) - a.bottom(), int64_t(a.top()) - b.bottom()});
  return dx * dx + dy * dy;
}

// A stored client size that is not positive counts as missing.
int64_t StoredSize(PlacementStore& store, const QString& key, int current) {
  const int32_t stored = store.ReadInteger(key, current);
  return stored > 0 ? stored : current;
}

// An outer size no larger than the work area's.
int64_t FittedSize(int64_t size, int workSize) {
  return workSize > 0 ? std::min<int64_t>(size, workSize) : size;
}

// Whether at least kOnDesktop pixels each way (all of a smaller window) of
// the rectangle lie on the area.
bool ShowsEnoughOn(int64_t l, int64_t t, int64_t w, int64_t h, const QRect& area) {
  const int64_t across = std::min<int64_t>(l + w, int64_t(area.left()) + area.width()) -
                         std::max<int64_t>(l, area.left());
  const int64_t down = std::min<int64_t>(t + h, int64_t(area.top()) + area.height()) -
                       std::max<int64_t>(t, area.top());
  return across >= std::min(w, kOnDesktop) && down >= std::min(h, kOnDesktop);
}

// The position moved just far enough for the window to show enough of
// itself on the area.
int64_t BroughtOnto(int64_t position, int64_t size, int areaStart, int areaSize) {
  const int64_t shown = std::min(size, kOnDesktop);
  return std::clamp<int64_t>(position, int64_t(areaStart) + shown - size,
                             std::max<int64_t>(areaStart, int64_t(areaStart) + areaSize - shown));
}

int32_t Clamped(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

int MonitorOf(const QRect& frame, const QList<QRect>& monitors) {
  int best = 0;
  int64_t bestArea = 0;
  for (int i = 0; i < monitors.size(); ++i) {
    const int64_t area = Area(frame.intersected(monitors[i]));
    if (area > bestArea) {
      best = i;
      bestArea = area;
    }
  }
  if (bestArea > 0) return best;
  int64_t bestDistance = std::numeric_limits<int64_t>::max();
  for (int i = 0; i < monitors.size(); ++i) {
    const int64_t distance = DistanceSquared(frame, monitors[i]);
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

QSize FrameThickness(const WindowFacts& window) { return window.frame.size() - window.client; }

void SavePlacement(const WindowFacts& window, const ScreenFacts& screens, const QString& prefix,
                   PlacementStore& store) {
  store.WriteBool(prefix + QStringLiteral("maximized"), window.maximized);
  if (!window.maximized) {
    store.WriteInteger(prefix + QStringLiteral("width"), window.client.width());
    store.WriteInteger(prefix + QStringLiteral("height"), window.client.height());
    store.WriteInteger(prefix + QStringLiteral("left"), window.frame.left());
    store.WriteInteger(prefix + QStringLiteral("top"), window.frame.top());
  }
  store.WriteInteger(prefix + QStringLiteral("monitor"), MonitorOf(window.frame, screens.monitors));
}

RestoredPlacement RestorePlacement(const WindowFacts& window, const ScreenFacts& screens,
                                   const QString& prefix, PlacementStore& store) {
  const QSize frame = FrameThickness(window);
  const int current = MonitorOf(window.frame, screens.monitors);

  int n = store.ReadInteger(prefix + QStringLiteral("monitor"), current);
  if (n < 0 || n >= screens.monitors.size()) n = current;
  const QRect monitor = screens.monitors.value(n, QRect(QPoint(0, 0), screens.desktop));

  const QRect work = screens.workAreas.value(n, monitor);
  const int64_t w = FittedSize(
      StoredSize(store, prefix + QStringLiteral("width"), window.client.width()) + frame.width(),
      work.width());
  const int64_t h = FittedSize(
      StoredSize(store, prefix + QStringLiteral("height"), window.client.height()) + frame.height(),
      work.height());
  // Integer halvings truncate toward zero, as C++ division does.
  int64_t l = store.ReadInteger(prefix + QStringLiteral("left"),
                                Clamped(monitor.left() + (monitor.width() - w) / 2));
  int64_t t = store.ReadInteger(prefix + QStringLiteral("top"),
                                Clamped(monitor.top() + (monitor.height() - h) / 2));
  const bool maximized = store.ReadBool(prefix + QStringLiteral("maximized"), false);

  if (screens.desktop.width() < l + kOnDesktop) l = screens.desktop.width() - kOnDesktop;
  if (screens.desktop.height() < t + kOnDesktop) t = screens.desktop.height() - kOnDesktop;
  if (l + w < kOnDesktop) l = kOnDesktop - w;
  if (t + h < kOnDesktop) t = kOnDesktop - h;

  // The desktop's rectangle holds gaps between monitors of unequal sizes:
  // a window that shows too little on every monitor goes to the chosen one.
  bool onAMonitor = screens.monitors.isEmpty();
  for (int i = 0; i < screens.monitors.size() && !onAMonitor; ++i)
    onAMonitor = ShowsEnoughOn(l, t, w, h, screens.workAreas.value(i, screens.monitors[i]));
  if (!onAMonitor) {
    l = BroughtOnto(l, w, work.left(), work.width());
    t = BroughtOnto(t, h, work.top(), work.height());
  }

  return {Clamped(l), Clamped(t), Clamped(w), Clamped(h), maximized};
}

}  // namespace vok
