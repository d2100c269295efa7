// How the items of a bar share a width too small for all of them.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "skin/barfit.h"

namespace {

using skin::FitBar;
using skin::TBarEntry;

// A title (cut to 60 at least, gives way fourth), two spaces (first), a
// menu (second), a button (third) and a button that never gives way.
const std::vector<TBarEntry> kBar = {
    {170, 60, 4}, {20, 20, 1}, {60, 60, 2}, {16, 16, 1}, {30, 30, 3}, {20, 20, 0},
};

struct FitCase {
  int room;
  std::vector<int> widths;
};

TEST(BarFit, ItemsGiveWayInTheirOrderAndNeverNeedMoreThanTheRoom) {
  const FitCase cases[] = {
      {400, {170, 20, 60, 16, 30, 20}},  // room to spare
      {316, {170, 20, 60, 16, 30, 20}},  // just enough
      {300, {154, 20, 60, 16, 30, 20}},  // the title is cut first
      {206, {60, 20, 60, 16, 30, 20}},   // down to its least width
      {205, {95, 0, 60, 0, 30, 20}},     // the spaces go, the title grows back
      {169, {119, 0, 0, 0, 30, 20}},     // then the menu
      {110, {60, 0, 0, 0, 30, 20}},     {109, {89, 0, 0, 0, 0, 20}},  // then the button
      {79, {0, 0, 0, 0, 0, 20}},                                      // then the title
      {10, {0, 0, 0, 0, 0, 20}},                                      // what never gives way stays
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.room);
    const std::vector<int> widths = FitBar(kBar, c.room);
    EXPECT_EQ(widths, c.widths);
    if (c.room >= 20) {
      EXPECT_LE(std::accumulate(widths.begin(), widths.end(), 0), c.room);
    }
  }
}

TEST(BarFit, NoEntriesNeedNoRoom) { EXPECT_TRUE(FitBar({}, 0).empty()); }

}  // namespace
