/*
 * Checks what part of a 400 x 300 client the view redraws when its scene changes. ChangeBetween
 * compares the scene drawn before with the new one and returns a scroll offset and a region to
 * redraw. In each case the result is either the whole client, or the strip a scroll uncovers plus
 * the band's surroundings at its old place (carried by the scroll) and at its new place. A second
 * test checks that a scroll redraws the room beside the picture only when the background is
 * patterned.
 */
#include "imageview/widget/viewscene.h"

#include <gtest/gtest.h>

#include <functional>

namespace iv {
namespace {

// A 400 x 300 client filled by the picture, a band across its width.
ViewScene ChartScene() {
  ViewScene scene;
  scene.valid = true;
  scene.client = QSize(400, 300);
  scene.picture = 7;
  scene.zoomX = scene.zoomY = 100;
  scene.view = QPoint(0, 500);
  scene.picturePlace = QRect(0, 0, 400, 300);
  scene.selected = true;
  scene.band = QRect(0, 100, 400, 33);
  scene.markOuter = true;
  scene.bandVisible = true;
  return scene;
}

// One scene change, the scroll it should produce, and whether it should redraw the whole client
// rather than the computed region.
struct ChangeCase {
  const char* name;
  std::function<void(ViewScene&)> change;
  QPoint scroll;
  bool whole;  // else: the band's surroundings and the uncovered strip only
};

TEST(ViewScene, AChangeRedrawsWhatItAlters) {
  const QRect client(0, 0, 400, 300);
  const ChangeCase cases[] = {
      {"band step in view", [](ViewScene& s) { s.band.translate(0, 33); }, {}, false},
      {"band step, view follows",
       [](ViewScene& s) {
         // The view moves 20 rows down the picture while the band moves only 13 in the client, so
         // the kept pixels scroll up by 20.
         s.view.ry() += 20;
         s.band.translate(0, 13);
       },
       {0, -20}, false},
      {"scroll alone", [](ViewScene& s) { s.view.ry() -= 5; }, {0, 5}, false},
      {"scroll keeping half the view", [](ViewScene& s) { s.view.ry() -= 150; }, {0, 150}, false},
      {"jump keeping less than half",
       [](ViewScene& s) {
         // The band moves back by as much as the view moves, so it stays on the same picture rows.
         // 151 rows is one more than half the 300-row client, and unlike 150 in the case before,
         // it expects the whole client and no scroll.
         s.view.ry() += 151;
         s.band.translate(0, -151);
       },
       {}, true},
      {"sideways jump keeping less than half", [](ViewScene& s) { s.view.rx() += 201; }, {}, true},
      {"zoom", [](ViewScene& s) { s.zoomX = s.zoomY = 50; }, {}, true},
      {"other picture", [](ViewScene& s) { s.picture = 8; }, {}, true},
      {"darkening off", [](ViewScene& s) { s.markOuter = false; }, {}, true},
      {"hint while scrolling",
       [](ViewScene& s) {
         s.hint = "1, 2";
         s.view.ry() += 3;
       },
       {}, true},
      {"nothing drawn yet", [](ViewScene& s) { s.valid = false; }, {}, true},
  };
  for (const ChangeCase& c : cases) {
    ViewScene before = ChartScene();
    ViewScene after = before;
    c.change(after);
    // The invalid scene is put first, as the scene drawn before, so this case checks a change from
    // nothing drawn.
    if (!after.valid) std::swap(before, after);
    const SceneChange change = ChangeBetween(before, after);
    EXPECT_EQ(change.scroll, c.scroll) << c.name;
    if (c.whole) {
      EXPECT_EQ(change.region, QRegion(client)) << c.name;
      continue;
    }
    // For a scroll of (0, 5) the uncovered part is rows 0 to 4; with no scroll it is empty and
    // only the two band surroundings are left.
    const QRegion uncovered = QRegion(client) - client.translated(c.scroll);
    const QRegion expected =
        (uncovered + BandSurroundings(before.band.translated(c.scroll)) +
         BandSurroundings(after.band)) &
        client;
    EXPECT_EQ(change.region, expected) << c.name;
  }
}

// Scrolling moves a patterned background with the picture, so where the
// picture leaves room around it, that room is drawn again; a plain colour
// stays as it is.
TEST(ViewScene, ScrollRedrawsAPatternedBackground) {
  ViewScene before = ChartScene();
  // The picture covers only the middle 200 columns, leaving a 100-column margin on each side;
  // there is no selection and no band.
  before.picturePlace = QRect(100, 0, 200, 300);
  before.selected = false;
  before.band = QRect();
  for (const auto style : {TIVBackgroundStyle::ivbsSolid, TIVBackgroundStyle::ivbsHorizontal}) {
    before.backgroundStyle = style;
    ViewScene after = before;
    after.view.ry() += 10;
    const SceneChange change = ChangeBetween(before, after);
    const bool patterned = style != TIVBackgroundStyle::ivbsSolid;
    // The left margin above the bottom strip is redrawn only for a patterned background, while the
    // 10 rows uncovered at the bottom are redrawn in both styles.
    EXPECT_EQ(change.region.contains(QRect(0, 0, 100, 280)), patterned);
    EXPECT_TRUE(change.region.contains(QRect(0, 290, 400, 10)));
  }
}

}  // namespace
}  // namespace iv
