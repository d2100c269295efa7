#include "imageview/widget/imageviewwidget.h"
#include "tests/common/qtapplication.h"

#include "imageview/widget/bandinteraction.h"
#include "imageview/widget/viewcomposer.h"
#include "imageview/widget/viewmapping.h"
#include "widget_test_support.h"

#include <QApplication>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace iv {
namespace {

using widgettest::NoisePicture;

using widgettest::kChartOptions;

class ImageViewWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvtest::EnsureApplication();
    widget = NewWidget(QSize(320, 240));
  }

  static std::unique_ptr<TImageViewWidget> NewWidget(QSize size) {
    return widgettest::NewWidget(size);
  }
  static void Load(TImageViewWidget& w, const QImage& picture) { widgettest::Load(w, picture); }

  TImageView& View() { return widget->View(); }
  QImage Shown() const { return Shown(*widget); }
  static QImage Shown(TImageViewWidget& w) { return widgettest::Drawn(w); }
  QPoint PictureCorner() const {
    return {widget->View().PictureOffsetX() - widget->View().ViewX(),
            widget->View().PictureOffsetY() - widget->View().ViewY()};
  }

  void Wheel(int delta) {
    const QPointF pos(50, 50);
    QWheelEvent event(pos, widget->viewport()->mapToGlobal(pos), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget->viewport(), &event);
  }

  void Drag(QPoint from, QPoint to) {
    QTest::mousePress(widget->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(widget->viewport(), to);
    QTest::mouseRelease(widget->viewport(), Qt::LeftButton, {}, to);
  }

  std::unique_ptr<TImageViewWidget> widget;
};

// The frame and grips lie within this distance outside the band.
QRect FrameZone(const QRect& band) {
  return band.adjusted(-kGripSize - 1, -kGripSize - 1, kGripSize + 1, kGripSize + 1);
}

TEST_F(ImageViewWidgetTest, BandShowsThePictureAndTheOutsideIsMarked) {
  const QImage picture = NoisePicture(200, 150, 21, QImage::Format_RGB32);
  Load(*widget, picture);
  View().Select(20, 40, 180, 73);
  const QImage shown = Shown();
  const QPoint corner = PictureCorner();
  const QRect band(corner + QPoint(20, 40), QSize(160, 33));
  int marked = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const QPoint at = corner + QPoint(x, y);
      if (!band.contains(at) && FrameZone(band).contains(at)) continue;
      const bool mark = !band.contains(at) && (x + y) % 2 == 0;
      ASSERT_EQ(shown.pixel(at), mark ? kOuterMarkColor : picture.pixel(x, y)) << x << "," << y;
      marked += mark;
    }
  }
  EXPECT_GT(marked, 10000);
}

TEST_F(ImageViewWidgetTest, WithoutMarkingNothingIsGrey) {
  const QImage picture = NoisePicture(200, 150, 22, QImage::Format_RGB32);
  Load(*widget, picture);
  View().Select(20, 40, 180, 73);
  View().SetSelectionOptions(kChartOptions & ~ivsoMarkOuter);
  const QImage shown = Shown();
  const QPoint corner = PictureCorner();
  const QRect zone = FrameZone(QRect(corner + QPoint(20, 40), QSize(160, 33)));
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if (zone.contains(corner + QPoint(x, y)) && !QRect(20, 40, 160, 33).contains(x, y)) continue;
      ASSERT_EQ(shown.pixel(corner + QPoint(x, y)), picture.pixel(x, y)) << x << "," << y;
    }
  }
}

TEST_F(ImageViewWidgetTest, DraggingTheLowerEdgeAtDoubleSize) {
  Load(*widget, NoisePicture(200, 150, 23, QImage::Format_RGB32));
  View().SetZoom(200);
  for (const int n : {10, 24, -16}) {
    View().Select(10, 20, 110, 40);
    View().SetViewX(0);
    View().SetViewY(0);
    // The band covers client rows 40..79; its lower edge lies at 80.
    const QPoint grip(100, 81);
    Drag(grip, grip + QPoint(0, n));
    EXPECT_EQ(View().SelectedRect(), (TIVBox{10, 20, 100, 20 + n / 2})) << "by " << n;
  }
}

TEST_F(ImageViewWidgetTest, MovingTheBandFollowsThePointer) {
  Load(*widget, NoisePicture(200, 150, 24, QImage::Format_RGB32));
  View().Select(20, 40, 180, 73);
  const QPoint inside = PictureCorner() + QPoint(100, 56);
  Drag(inside, inside + QPoint(-7, 12));
  EXPECT_EQ(View().SelectedRect(), (TIVBox{13, 52, 160, 33}));
}

struct OptionCase {
  TIVSelectionOptions options;
  bool dragDrawsBand;
  bool clickRemovesBand;
};

TEST_F(ImageViewWidgetTest, NewBandAndOneClickDeselectFollowTheOptions) {
  Load(*widget, NoisePicture(200, 150, 25, QImage::Format_RGB32));
  const OptionCase cases[] = {
      {kChartOptions, false, false},
      {ivsoSizeable | ivsoMoveable, true, true},
      {ivsoSizeable | ivsoMoveable | ivsoDisableOneClickDeselect, true, false},
      {ivsoSizeable | ivsoMoveable | ivsoDisableNewSelection, false, true},
  };
  for (const OptionCase& c : cases) {
    View().SetSelectionOptions(c.options);
    const TIVBox band{20, 40, 160, 33};
    View().Select(20, 40, 180, 73);
    const QPoint outside = PictureCorner() + QPoint(30, 110);
    Drag(outside, outside + QPoint(40, 20));
    const TIVBox drawn{30, 110, 41, 21};
    EXPECT_EQ(View().SelectedRect(), c.dragDrawsBand ? drawn : band) << c.options;
    View().Select(20, 40, 180, 73);
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, outside);
    EXPECT_EQ(View().Selected(), !c.clickRemovesBand) << c.options;
  }
}

TEST_F(ImageViewWidgetTest, WheelScrollsByAPercentageOfTheClientHeight) {
  const int bar = View().ScrollBarExtent();
  widget->resize(400 + bar, 300 + bar);
  Load(*widget, NoisePicture(600, 800, 26, QImage::Format_RGB32));
  View().MouseWheelAction = TIVMouseWheelAction::ivmwVScroll;
  View().MouseWheelStep = TIVMouseWheelStep::ivmwPercentage;
  View().MouseWheelValue = 15;
  ASSERT_EQ(View().ClientHeight(), 300);
  ASSERT_EQ(View().ClientWidth(), 400);
  Wheel(-120);
  EXPECT_EQ(View().ViewY(), 45);
  Wheel(-120);
  EXPECT_EQ(View().ViewY(), 90);
  Wheel(120);
  EXPECT_EQ(View().ViewY(), 45);
  EXPECT_EQ(widget->verticalScrollBar()->value(), 45);
  EXPECT_EQ(View().ViewX(), 0);
}

TEST_F(ImageViewWidgetTest, ZoomIsAnnouncedOnlyForClickAndWheelZoom) {
  Load(*widget, NoisePicture(200, 150, 27, QImage::Format_RGB32));
  int zoomIns = 0, zoomOuts = 0;
  double announced = 0;
  View().OnZoomIn = [&](double& zoom) { ++zoomIns, announced = zoom; };
  View().OnZoomOut = [&](double& zoom) { ++zoomOuts, announced = zoom; };

  View().MouseWheelAction = TIVMouseWheelAction::ivmwVScroll;
  Wheel(-120);
  View().ZoomIn();  // a command, not the mouse
  QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(zoomIns + zoomOuts, 0);

  View().SetZoom(100);
  View().MouseWheelAction = TIVMouseWheelAction::ivmwZoom;
  Wheel(120);
  EXPECT_EQ(zoomIns, 1);
  EXPECT_EQ(announced, View().ZoomX());
  EXPECT_GT(View().ZoomX(), 100);
  Wheel(-120);
  EXPECT_EQ(zoomOuts, 1);
  EXPECT_EQ(View().ZoomX(), 100);

  View().SetMouseInteract(miZoom);
  QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, QPoint(100, 100));
  EXPECT_EQ(zoomIns, 2);
  EXPECT_EQ(announced, View().ZoomX());
  QTest::mouseClick(widget->viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(100, 100));
  EXPECT_EQ(zoomOuts, 2);
}

TEST_F(ImageViewWidgetTest, NothingIsDrawnWhilePaintingIsLocked) {
  Load(*widget, NoisePicture(200, 150, 28, QImage::Format_RGB32));
  View().Select(20, 40, 180, 73);
  const QImage before = Shown();
  View().LockPaint();
  View().LockPaint();
  View().Select(20, 80, 180, 113);
  View().SetSelectionOptions(kChartOptions & ~ivsoMarkOuter);
  EXPECT_EQ(Shown(), before);
  View().UnLockPaint();
  EXPECT_EQ(Shown(), before);
  View().UnLockPaint();
  const QImage after = Shown();
  EXPECT_NE(after, before);
  const QPoint corner = PictureCorner();
  EXPECT_EQ(after.pixel(corner + QPoint(0, 0)), NoisePicture(200, 150, 28, QImage::Format_RGB32).pixel(0, 0));
}

TEST_F(ImageViewWidgetTest, ScrollBarsAndOffsetsFollowEachOther) {
  Load(*widget, NoisePicture(600, 500, 29, QImage::Format_RGB32));
  EXPECT_EQ(View().Width(), widget->width());
  EXPECT_EQ(View().Height(), widget->height());
  EXPECT_EQ(View().ClientWidth(), widget->viewport()->width());
  EXPECT_EQ(View().ClientHeight(), widget->viewport()->height());
  ASSERT_TRUE(widget->verticalScrollBar()->isVisible());
  EXPECT_EQ(widget->verticalScrollBar()->maximum(), View().MaxViewY());
  EXPECT_EQ(widget->horizontalScrollBar()->maximum(), View().MaxViewX());

  View().VertScrollLineStep = 15;
  View().SetViewY(100);
  EXPECT_EQ(widget->verticalScrollBar()->value(), 100);
  widget->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(View().ViewY(), 115);
  widget->horizontalScrollBar()->setValue(40);
  EXPECT_EQ(View().ViewX(), 40);

  View().SetZoom(25);  // the picture fits: no scroll bars
  EXPECT_FALSE(widget->verticalScrollBar()->isVisible());
  EXPECT_EQ(View().ClientHeight(), widget->viewport()->height());
  EXPECT_EQ(View().Height(), widget->height());
}

TEST_F(ImageViewWidgetTest, ScrolledViewEqualsAFreshlyDrawnView) {
  const QImage picture = NoisePicture(1200, 900, 30, QImage::Format_RGB32);
  Load(*widget, picture);
  View().SetZoom(37);
  View().Select(100, 500, 1100, 533);
  Shown();
  for (const int y : {12, 24, 36, 30, 200}) {
    View().SetViewY(y);
    View().SetViewX(y / 3);
    auto fresh = NewWidget(widget->size());
    Load(*fresh, picture);
    fresh->View().SetZoom(37);
    fresh->View().Select(100, 500, 1100, 533);
    fresh->View().SetViewY(y);
    fresh->View().SetViewX(y / 3);
    ASSERT_EQ(Shown(), Shown(*fresh)) << "at " << y;
  }
}

// A scroll moves the pixels already drawn, and only the uncovered strip is
// drawn again. A paint while painting is locked shows those moved pixels:
// they are the scrolled view's, to the last row and column.
TEST_F(ImageViewWidgetTest, PixelsMovedByAScrollAreTheScrolledViews) {
  Load(*widget, NoisePicture(900, 1200, 31, QImage::Format_RGB32));
  View().Select(0, 300, 899, 333);
  Shown();
  const QPoint steps[] = {{0, 57}, {0, 1}, {0, -1}, {0, -40}, {13, 0}, {-1, 0}, {-7, 21}, {1, -1}};
  for (const QPoint step : steps) {
    View().SetViewX(View().ViewX() + step.x());
    View().SetViewY(View().ViewY() + step.y());
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    const QImage locked = widgettest::OnScreenWhileLocked(*widget);
    ASSERT_EQ(locked, Shown()) << "step " << step.x() << ", " << step.y();
  }
}

TEST_F(ImageViewWidgetTest, PreviewIsReplacedByTheFullQualityFrame) {
  // Two halvings away and too large to halve in passing: a preview first,
  // the full-quality frame once the events are processed, equal to a frame
  // drawn with the reduced copy at hand.
  Load(*widget, NoisePicture(1500, 1450, 8, QImage::Format_BGR888));
  View().SetZoom(20);
  const QImage preview = Shown();
  QApplication::processEvents();
  const QImage full = Shown();
  EXPECT_NE(full, preview);
  View().SetZoom(50);
  Shown();
  View().SetZoom(20);
  EXPECT_EQ(Shown(), full);
}


// How a 32-bit picture's opacity is stored: nowhere (the fourth byte is 0
// and means nothing), in the separate alpha channel, or handed over as a
// framework image with alpha.
enum class Opacity { FourthByteOnly, AlphaChannel, ImageWithAlpha };

class PictureOpacityTest : public ImageViewWidgetTest,
                           public ::testing::WithParamInterface<Opacity> {};

// Only the separate alpha channel makes pixels transparent: with it the
// left half (alpha 0) shows the background; without it the whole picture
// is opaque whatever its fourth bytes hold.
TEST_P(PictureOpacityTest, OnlyTheAlphaChannelMakesPixelsTransparent) {
  const QImage colours = NoisePicture(40, 30, 31, QImage::Format_RGB32);
  const bool leftTransparent = GetParam() != Opacity::FourthByteOnly;
  TIVBitmap& bitmap = *View().IVBitmap();
  if (GetParam() == Opacity::ImageWithAlpha) {
    QImage argb = colours.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
      for (int x = 0; x < argb.width() / 2; ++x) argb.setPixel(x, y, argb.pixel(x, y) & 0x00FFFFFF);
    bitmap.CopyFromTBitmap(argb);
  } else {
    ASSERT_TRUE(bitmap.Allocate(40, 30, TIVPixelFormat::iv32RGB));
    for (int y = 0; y < 30; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(bitmap.GetScanLine(y));
      for (int x = 0; x < 40; ++x) row[x] = colours.pixel(x, y) & 0x00FFFFFF;
    }
    if (GetParam() == Opacity::AlphaChannel) {
      TIVBitmap& alpha = *bitmap.AlphaChannel();
      for (int y = 0; y < 30; ++y) std::fill_n(alpha.GetScanLine(y), 20, uint8_t{0});
    }
  }
  ASSERT_EQ(bitmap.PixelFormat(), TIVPixelFormat::iv32RGB);
  View().SetBackground(qRgb(10, 200, 30));
  View().Update();
  const QImage shown = Shown();
  const QPoint corner = PictureCorner();
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      const QRgb expected =
          leftTransparent && x < 20 ? qRgb(10, 200, 30) : (colours.pixel(x, y) | 0xFF000000u);
      ASSERT_EQ(shown.pixel(corner + QPoint(x, y)), expected) << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Stored, PictureOpacityTest,
                         ::testing::Values(Opacity::FourthByteOnly, Opacity::AlphaChannel,
                                           Opacity::ImageWithAlpha));


struct GroundCase {
  const char* name;
  QRgb ground;
  QRgb gridLine;  // every sixth row and column
  int lineWidth;
};

class BandOutlineTest : public ImageViewWidgetTest,
                        public ::testing::WithParamInterface<GroundCase> {};

// With the darkening off, the band is still found on any ground: at every
// point along its edges (the grips aside), one of the pixels just outside
// it differs strongly from the picture beneath.
TEST_P(BandOutlineTest, TheOutlineStandsOutAllAroundTheBand) {
  const GroundCase c = GetParam();
  const QImage picture = widgettest::PictureOf(200, 150, [&](int x, int y) {
    return x % 6 < c.lineWidth || y % 6 < c.lineWidth ? c.gridLine : c.ground;
  });
  Load(*widget, picture);
  View().SetSelectionOptions(kChartOptions & ~ivsoMarkOuter);
  View().Select(20, 40, 180, 73);
  const QImage shown = Shown();
  const QPoint corner = PictureCorner();
  const QRect band(corner + QPoint(20, 40), QSize(160, 33));
  const auto grips = GripRects(band);
  auto onGrip = [&](QPoint at) {
    return std::any_of(grips.begin(), grips.end(), [&](const QRect& g) { return g.contains(at); });
  };
  auto standsOut = [&](QPoint at) {
    return std::abs(qGray(shown.pixel(at)) - qGray(picture.pixel(at - corner))) >= 100;
  };
  // Each point of the edge with the step that leads away from the band.
  std::vector<std::pair<QPoint, QPoint>> edge;
  for (int x = band.left(); x <= band.right(); ++x) {
    edge.push_back({{x, band.top()}, {0, -1}});
    edge.push_back({{x, band.bottom()}, {0, 1}});
  }
  for (int y = band.top(); y <= band.bottom(); ++y) {
    edge.push_back({{band.left(), y}, {-1, 0}});
    edge.push_back({{band.right(), y}, {1, 0}});
  }
  for (const auto& [point, outwards] : edge) {
    if (onGrip(point + outwards)) continue;
    bool found = false;
    for (int d = 1; d <= kGripSize && !found; ++d) found = standsOut(point + d * outwards);
    ASSERT_TRUE(found) << GetParam().name << " beside " << point.x() << "," << point.y();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Grounds, BandOutlineTest,
    ::testing::Values(GroundCase{"white with black grid", qRgb(255, 255, 255), qRgb(0, 0, 0), 1},
                      GroundCase{"white with thick black grid", qRgb(255, 255, 255), qRgb(0, 0, 0), 2},
                      GroundCase{"black with white grid", qRgb(0, 0, 0), qRgb(255, 255, 255), 1},
                      GroundCase{"black with thick white grid", qRgb(0, 0, 0), qRgb(255, 255, 255), 2},
                      GroundCase{"black", qRgb(0, 0, 0), qRgb(0, 0, 0), 1},
                      GroundCase{"white", qRgb(255, 255, 255), qRgb(255, 255, 255), 1},
                      GroundCase{"grey with dark grid", qRgb(128, 128, 128), qRgb(30, 30, 30), 1}),
    [](const auto& info) {
      std::string name = info.param.name;
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });


class FractionalZoomTest : public ImageViewWidgetTest,
                           public ::testing::WithParamInterface<double> {};

// At a zoom that is no whole number, the band's display pixels are exactly
// those whose nearest picture pixel (display pixel X shows picture column
// floor((X + 0.5) / scale), counted from the picture's corner) lies in the
// band: they show the picture, the dark line of the outline lies right
// beside them, and the darkening covers the rest of the picture.
TEST_P(FractionalZoomTest, BandEdgeAndDarkeningFollowTheNearestPicturePixel) {
  const QImage picture =
      widgettest::PictureOf(200, 150, [](int x, int y) { return qRgb(x, y, 200); });
  Load(*widget, picture);
  View().SetZoomFilter(TResampleFilter::rfNearest);
  View().SetZoom(GetParam());
  View().SetViewX(0);
  View().SetViewY(0);
  const double scale = GetParam() / 100.0;
  const QPoint corner = PictureCorner();
  // Held on the picture: the last display pixel may lie past its end.
  auto column = [&](int x) { return std::min(int(std::floor((x - corner.x() + 0.5) / scale)), 199); };
  auto row = [&](int y) { return std::min(int(std::floor((y - corner.y() + 0.5) / scale)), 149); };
  const TIVBox bands[] = {{20, 41, 131, 13}, {33, 25, 69, 47}, {51, 53, 90, 3}};
  for (const TIVBox& box : bands) {
    View().Select(box.x, box.y, box.x + box.width, box.y + box.height);
    const QImage shown = Shown();
    const QRect pictureRect =
        QRect(corner, QSize(View().ZoomedWidth(), View().ZoomedHeight())) & shown.rect();
    QRect span;  // display pixels whose nearest picture pixel lies in the band
    for (int y = pictureRect.top(); y <= pictureRect.bottom(); ++y)
      for (int x = pictureRect.left(); x <= pictureRect.right(); ++x)
        if (QRect(box.x, box.y, box.width, box.height).contains(column(x), row(y)))
          span |= QRect(x, y, 1, 1);
    ASSERT_FALSE(span.isEmpty());
    for (int y = pictureRect.top(); y <= pictureRect.bottom(); ++y) {
      for (int x = pictureRect.left(); x <= pictureRect.right(); ++x) {
        const QPoint at(x, y);
        const QRgb own = picture.pixel(column(x), row(y));
        const QRgb got = shown.pixel(at);
        if (span.contains(at)) {
          ASSERT_EQ(got, own) << GetParam() << "% band pixel " << x << "," << y;
        } else if (span.adjusted(-1, -1, 1, 1).contains(at)) {
          const bool besideAnEdge = (x >= span.left() && x <= span.right()) ||
                                    (y >= span.top() && y <= span.bottom());
          if (besideAnEdge) {
            ASSERT_EQ(got, qRgb(0, 0, 0)) << GetParam() << "% outline " << x << "," << y;
          }
        } else if (!FrameZone(span).contains(at)) {
          const bool marked = (x - corner.x() + y - corner.y()) % 2 == 0;
          ASSERT_EQ(got, marked ? kOuterMarkColor : own)
              << GetParam() << "% outside " << x << "," << y;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Zooms, FractionalZoomTest, ::testing::Values(75.0, 175.0));


// Once the picture is drawn, spare time builds its reduced copies: the
// first zoom-out is then drawn at full quality at once, no preview first.
// A picture that replaces it in the middle of the building is drawn as
// right as in a fresh view.
TEST_F(ImageViewWidgetTest, SpareTimeBuildsTheReducedCopiesOfAZoomOut) {
  const QImage first = NoisePicture(1500, 1450, 41, QImage::Format_BGR888);
  const QImage second = NoisePicture(1400, 1500, 42, QImage::Format_BGR888);
  Load(*widget, first);
  Shown();
  QApplication::processEvents();  // a turn of the building, not all of it
  Load(*widget, second);
  Shown();
  for (int i = 0; i < 50; ++i) QApplication::processEvents();
  View().SetZoom(30);
  const QImage firstFrame = Shown();

  auto fresh = NewWidget(widget->size());
  Load(*fresh, second);
  fresh->View().SetZoom(30);
  Shown(*fresh);
  QApplication::processEvents();  // the full-quality frame after a preview
  EXPECT_EQ(firstFrame, Shown(*fresh));
}

// Spare time at 100 % draws the frame of the next zoom-out step ahead; the
// zoom-out then shows the same frame as a view zoomed out afresh.
TEST_F(ImageViewWidgetTest, SpareTimeDrawsTheNextZoomOutAhead) {
  const QImage picture = NoisePicture(900, 700, 46, QImage::Format_BGR888);
  for (const QPoint offsets : {QPoint(150, 200), QPoint(0, 0), QPoint(580, 460)}) {
    Load(*widget, picture);
    View().SetZoom(100);
    View().SetViewX(offsets.x());
    View().SetViewY(offsets.y());
    Shown();
    for (int i = 0; i < 100; ++i) QApplication::processEvents();
    View().ZoomOut();
    const QImage zoomed = Shown();
    auto fresh = NewWidget(widget->size());
    Load(*fresh, picture);
    fresh->View().SetViewX(offsets.x());
    fresh->View().SetViewY(offsets.y());
    fresh->View().ZoomOut();
    EXPECT_EQ(zoomed, Shown(*fresh)) << offsets.x() << "," << offsets.y();
  }
}

// A walk of zoom steps in and out with spare time after each, so that
// every step finds a frame drawn ahead at its scale or at another one (the
// turns of direction): each step shows the same frame as a view zoomed
// there afresh.
TEST_F(ImageViewWidgetTest, ZoomStepsAfterSpareTimeShowFreshFrames) {
  const QImage picture = NoisePicture(900, 700, 47, QImage::Format_BGR888);
  Load(*widget, picture);
  View().SetViewX(150);
  View().SetViewY(200);
  Shown();
  const bool steps[] = {true, true, true, false, false, false, false, false, true};
  for (const bool in : steps) {
    for (int i = 0; i < 100; ++i) QApplication::processEvents();
    if (in)
      View().ZoomIn();
    else
      View().ZoomOut();
    const QImage zoomed = Shown();
    auto fresh = NewWidget(widget->size());
    Load(*fresh, picture);
    fresh->View().SetZoom(View().ZoomX());
    fresh->View().SetViewX(View().ViewX());
    fresh->View().SetViewY(View().ViewY());
    Shown(*fresh);
    QApplication::processEvents();  // the full-quality frame after a preview
    EXPECT_EQ(zoomed, Shown(*fresh)) << "at " << View().ZoomX() << " %";
  }
}

// The regions of the paint events a widget receives.
class PaintRegions : public QObject {
 public:
  explicit PaintRegions(QWidget* widget) { widget->installEventFilter(this); }
  QRegion Take() {
    QRegion taken = fRegion;
    fRegion = QRegion();
    fPaints = 0;
    return taken;
  }
  // Paint events since the last Take.
  int Paints() const { return fPaints; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    fRegion += static_cast<QPaintEvent*>(event)->region();
    ++fPaints;
    return false;
  }

 private:
  QRegion fRegion;
  int fPaints = 0;
};

struct StepCase {
  double zoom;
  int rows;         // band steps by this many picture rows
  int viewFollows;  // and the view by this many client pixels
};

class BandStepRepaintTest : public ImageViewWidgetTest,
                            public ::testing::WithParamInterface<StepCase> {
 protected:
  QImage OnScreen() { return widgettest::OnScreen(*widget); }
  static void Settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
};

// A band step repaints only the band's old and new surroundings and, when
// the view follows, the strip it uncovers; what the window shows then
// equals the view drawn afresh.
TEST_P(BandStepRepaintTest, AStepRepaintsOnlyWhatItChanges) {
  const StepCase c = GetParam();
  widget->resize(420, 320);
  Load(*widget, NoisePicture(700, 1400, 40, QImage::Format_BGR888));
  View().SetZoom(c.zoom);
  int top = 600;
  View().Select(0, top, 699, top + 32);
  View().SetViewY(int(top * c.zoom / 100) - 100);
  Settle();
  PaintRegions painted(widget->viewport());
  const QRect client = widget->viewport()->rect();
  for (int step = 0; step < 6; ++step) {
    const QRect oldBand = MappingOf(View()).ClientRect(BandOf(View()));
    top += c.rows;
    View().LockPaint();
    View().Select(0, top, 699, top + 32);
    View().SetViewY(View().ViewY() + c.viewFollows);
    View().UnLockPaint();
    Settle();
    const QRect newBand = MappingOf(View()).ClientRect(BandOf(View()));
    const QRegion region = painted.Take();
    auto strip = [&](const QRect& band) {
      return QRect(0, band.top() - kGripSize - 1, client.width(), band.height() + 2 * kGripSize + 2);
    };
    QRegion allowed = QRegion(strip(oldBand.translated(0, -c.viewFollows))) + strip(newBand);
    if (c.viewFollows > 0)
      allowed += QRect(0, client.height() - c.viewFollows, client.width(), c.viewFollows);
    EXPECT_TRUE((region - allowed).isEmpty()) << "step " << step << " repainted " << region.boundingRect().y() << "+"
        << region.boundingRect().height();
    EXPECT_TRUE((QRegion(newBand & client) - region).isEmpty()) << "step " << step;
    EXPECT_TRUE((QRegion(oldBand.translated(0, -c.viewFollows) & client) - region).isEmpty())
        << "step " << step;
    const QImage shown = OnScreen();
    ASSERT_EQ(shown, Shown()) << "step " << step;
    painted.Take();  // the look drawn afresh is no step's repaint
  }
}

// A view that lies inside its window, away from the corner: the window
// shows the view's frame in the view's place, also after a scroll.
TEST_F(ImageViewWidgetTest, AViewInsideAWindowShowsItsFrameInItsPlace) {
  QWidget window;
  window.resize(400, 320);
  auto* inner = new TImageViewWidget(&window);
  inner->setGeometry(17, 23, 320, 240);
  inner->View().SetSelectionOptions(kChartOptions);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  Load(*inner, NoisePicture(700, 900, 46, QImage::Format_BGR888));
  inner->View().Select(0, 300, 699, 333);
  for (const int viewY : {0, 250, 240}) {
    inner->View().SetViewY(viewY);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    ASSERT_EQ(widgettest::OnScreen(*inner), Shown(*inner)) << "view at " << viewY;
  }
}

struct OverlayCase {
  const char* name;
  double zoom;
  bool grid;
  TIVBackgroundStyle background;
  bool dragging;  // the hint is shown
};

void PrintTo(const OverlayCase& c, std::ostream* os) { *os << c.name; }

class OverlayOnScreenTest : public ImageViewWidgetTest,
                            public ::testing::WithParamInterface<OverlayCase> {};

// What is drawn over the picture (band frame, grid, background pattern,
// hint) reaches the window as well as the picture's pixels do.
TEST_P(OverlayOnScreenTest, TheWindowShowsTheViewAsDrawn) {
  const OverlayCase c = GetParam();
  Load(*widget, NoisePicture(200, 150, 47, QImage::Format_BGR888));
  View().EnableInteractionHints = true;
  View().SetZoom(c.zoom);
  View().SetDisplayGrid(c.grid);
  View().SetBackgroundStyle(c.background);
  View().Select(10, 20, 110, 40);
  View().SetViewX(0);
  View().SetViewY(0);
  if (c.dragging) {
    const QPoint grip = MappingOf(View()).ClientRect(BandOf(View())).bottomLeft() + QPoint(40, 1);
    QTest::mousePress(widget->viewport(), Qt::LeftButton, {}, grip);
    QTest::mouseMove(widget->viewport(), grip + QPoint(0, 12));
  }
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  EXPECT_EQ(widgettest::OnScreen(*widget), Shown());
  if (c.dragging) QTest::mouseRelease(widget->viewport(), Qt::LeftButton, {}, QPoint(50, 50));
}

INSTANTIATE_TEST_SUITE_P(
    Overlays, OverlayOnScreenTest,
    ::testing::Values(
        OverlayCase{"BandOnly", 100, false, TIVBackgroundStyle::ivbsSolid, false},
        OverlayCase{"Grid", 800, true, TIVBackgroundStyle::ivbsSolid, false},
        OverlayCase{"BackgroundPattern", 50, false, TIVBackgroundStyle::ivbsDiagCross, false},
        OverlayCase{"Hint", 100, false, TIVBackgroundStyle::ivbsSolid, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Steps that follow each other faster than the window paints: a step
// within sight, then one that scrolls, then the paint; the band's old
// places still waiting for their repaint move with the scroll.
TEST_F(ImageViewWidgetTest, StepsBeforeTheRepaintLeaveNoOldBandBehind) {
  widget->resize(420, 320);
  Load(*widget, NoisePicture(700, 1400, 44, QImage::Format_BGR888));
  View().Select(0, 600, 699, 632);
  View().SetViewY(500);
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  for (const int follow : {0, 40, -25, 0, 17}) {
    View().LockPaint();
    View().Select(0, View().SelY1() + 33, 699, View().SelY2() + 33);
    View().SetViewY(View().ViewY() + follow);
    View().UnLockPaint();
  }
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  EXPECT_EQ(widgettest::OnScreen(*widget), Shown());
}

// A large view's long jumps, and the steps and scrolls that come with them
// before the paint, are painted whole, in one paint, so that the screen
// never shows part of the old view beside part of the new one. The window
// shows the view as drawn afresh after each.
TEST_F(ImageViewWidgetTest, LargeJumpsArePaintedWholeAndShowTheViewAsDrawn) {
  widget->resize(2400, 1600);
  Load(*widget, NoisePicture(1000, 1000, 45, QImage::Format_BGR888));
  View().SetZoom(400);
  View().Select(0, 300, 999, 309);
  View().SetViewY(0);
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  PaintRegions painted(widget->viewport());
  struct Move {
    int viewY;
    int followY;  // a scroll before the paint, if not 0
  };
  for (const Move move :
       {Move{2000, 0}, Move{700, 0}, Move{650, 0}, Move{2200, -30}, Move{0, 10}}) {
    painted.Take();
    View().SetViewY(move.viewY);
    if (move.followY != 0) {
      View().Select(0, View().SelY1() + 1, 999, View().SelY2() + 1);
      View().SetViewY(View().ViewY() + move.followY);
    }
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    EXPECT_EQ(painted.Paints(), 1) << "to " << move.viewY;
    ASSERT_EQ(widgettest::OnScreen(*widget), Shown()) << "to " << move.viewY;
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, BandStepRepaintTest,
                         ::testing::Values(StepCase{100, 33, 0}, StepCase{100, 33, 33},
                                           StepCase{37, 33, 0}, StepCase{37, 33, 13},
                                           StepCase{175, 33, 57}, StepCase{175, -33, 0}));

}  // namespace
}  // namespace iv
