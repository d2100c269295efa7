#pragma once
// Pictures and helpers shared by the image view widget's tests.

#include "imageview/widget/imageviewwidget.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>

namespace widgettest {

// The selection options of the program's chart view.
constexpr iv::TIVSelectionOptions kChartOptions =
    iv::ivsoSizeable | iv::ivsoMoveable | iv::ivsoMarkOuter | iv::ivsoCanScroll |
    iv::ivsoDisableOneClickDeselect | iv::ivsoDisableNewSelection;

// A view of `size` with the chart's options, shown and exposed.
std::unique_ptr<iv::TImageViewWidget> NewWidget(QSize size);
void Load(iv::TImageViewWidget& widget, const QImage& picture);
// The view drawn afresh, in device pixels.
QImage Drawn(iv::TImageViewWidget& widget);
// What the window shows of the view as painted (nothing drawn again), in
// device pixels.
QImage OnScreen(iv::TImageViewWidget& widget);
// What the window shows of the view when it is painted whole while painting
// is locked: the pixels drawn before, as far as they were moved by scrolls.
QImage OnScreenWhileLocked(iv::TImageViewWidget& widget);

// A picture of pseudo-random colours (fixed by `seed`). No channel ever
// takes the value 97, so no picture pixel looks like the outer mark.
QImage NoisePicture(int width, int height, uint32_t seed, QImage::Format format);

// A 32-bit picture whose pixel (x, y) is colourAt(x, y).
QImage PictureOf(int width, int height, const std::function<QRgb(int, int)>& colourAt);

// A picture whose colours change slowly from pixel to pixel.
QImage SmoothPicture(int width, int height, QImage::Format format);

// Largest difference of one channel between two images of equal size (b,
// g, r and a of 32-bit pixels); -1 for images of different sizes.
int MaxChannelDifference(const QImage& a, const QImage& b);

}  // namespace widgettest
