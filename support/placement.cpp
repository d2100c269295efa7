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

  const int64_t w =
      int64_t(store.ReadInteger(prefix + QStringLiteral("width"), window.client.width())) +
      frame.width();
  const int64_t h =
      int64_t(store.ReadInteger(prefix + QStringLiteral("height"), window.client.height())) +
      frame.height();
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

  return {Clamped(l), Clamped(t), Clamped(w), Clamped(h), maximized};
}

}  // namespace vok
