#include "imageview/model/ivmask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace iv {
namespace {

using Pixels = std::set<std::pair<int, int>>;  // (x, y) of selected pixels

Pixels SelectedPixels(const TIVMask& m) {
  Pixels p;
  for (int y = 0; y < m.fHeight; ++y)
    for (int x = 0; x < m.fWidth; ++x)
      if (m.IsPixelSelected(x, y)) p.insert({x, y});
  return p;
}

Pixels RectPixels(int x1, int y1, int x2, int y2) {  // exclusive right and bottom
  Pixels p;
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x) p.insert({x, y});
  return p;
}

void ExpectBox(const TIVMask& m, int x1, int y1, int x2, int y2) {
  EXPECT_EQ(m.fX1, x1);
  EXPECT_EQ(m.fY1, y1);
  EXPECT_EQ(m.fX2, x2);
  EXPECT_EQ(m.fY2, y2);
}

class MaskDepth : public ::testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(Depths, MaskDepth, ::testing::Values(1, 8));

TEST_P(MaskDepth, AllocateBitsSizesWithoutRows) {
  TIVMask m;
  m.AllocateBits(10, 3, GetParam());
  EXPECT_EQ(m.fRowlen, GetParam() == 1 ? 4 : 12);
  EXPECT_FALSE(m.HasBits());
  EXPECT_TRUE(m.IsEmpty());
  ExpectBox(m, kNoSelection, kNoSelection, 0, 0);
  EXPECT_FALSE(m.fFull);
  const uint8_t* bits = m.Bits();
  ASSERT_NE(bits, nullptr);
  for (int64_t i = 0; i < m.BitsSize(); ++i) ASSERT_EQ(bits[i], 0);

  TIVMask none;
  none.AllocateBits(0, 5, GetParam());
  EXPECT_EQ(none.Bits(), nullptr);
}

TEST(TIVMask, RowsRunFromTheBottomLineUpAndBitsFromTheLeft) {
  TIVMask m;
  m.AllocateBits(12, 3, 1);
  m.SetPixel(0, 0, 1);
  m.SetPixel(9, 2, 1);
  const uint8_t* bits = m.Bits();
  EXPECT_EQ(m.Row(0), bits + 2 * 4);
  EXPECT_EQ(bits[2 * 4], 0x80);      // top line, pixel 0: the top bit
  EXPECT_EQ(bits[0 * 4 + 1], 0x40);  // bottom line, pixel 9
}

TEST_P(MaskDepth, FillRectSelectsAndGrowsTheBox) {
  TIVMask m;
  m.AllocateBits(20, 10, GetParam());
  m.FillRect(3, 2, 9, 5);
  EXPECT_EQ(SelectedPixels(m), RectPixels(3, 2, 9, 5));
  ExpectBox(m, 3, 2, 8, 4);
  m.FillRect(-5, 8, 2, 40);  // clipped to the mask
  ExpectBox(m, 0, 2, 8, 9);
  EXPECT_FALSE(m.fFull);
  m.FillRect(0, 0, 20, 10);
  EXPECT_TRUE(m.fFull);
  m.Clear();
  EXPECT_TRUE(SelectedPixels(m).empty());
  EXPECT_TRUE(m.IsEmpty());
  EXPECT_FALSE(m.fFull);
}

TEST_P(MaskDepth, SyncRectAndSyncFullFollowThePixels) {
  TIVMask m;
  m.AllocateBits(10, 4, GetParam());
  m.SyncRect();
  EXPECT_TRUE(m.IsEmpty());
  m.SetPixel(7, 1, 255);
  m.SetPixel(2, 3, 255);
  m.SyncRect();
  ExpectBox(m, 2, 1, 7, 3);

  m.FillRect(0, 0, 10, 4);
  m.fFull = false;
  m.SyncFull();
  EXPECT_TRUE(m.fFull);
  m.SetPixel(9, 3, 0);
  m.SyncFull();
  EXPECT_FALSE(m.fFull);
}

// Pixels on either side of every byte, word and 32-byte boundary of long
// rows, alone and in pairs, give the box a pixel-by-pixel search gives.
TEST_P(MaskDepth, SyncRectFindsPixelsAtEveryWordBoundary) {
  for (const int width : {9, 64, 301, 2050}) {
    std::vector<int> columns;
    for (int x : {0, 1, 7, 8, 31, 32, 63, 64, 255, 256, 257, 2047, 2048})
      if (x < width) columns.push_back(x);
    columns.push_back(width - 1);
    for (const int a : columns) {
      for (const int b : columns) {
        SCOPED_TRACE(testing::Message() << width << ": " << a << ", " << b);
        TIVMask m;
        m.AllocateBits(width, 3, GetParam());
        m.SetPixel(a, 1, 255);
        m.SetPixel(b, 2, 255);
        m.SyncRect();
        ExpectBox(m, std::min(a, b), 1, std::max(a, b), 2);
      }
    }
  }
}

TEST(TIVMask, EightBitFullNeedsEveryByteAt255) {
  TIVMask m;
  m.AllocateBits(3, 2, 8);
  m.FillRect(0, 0, 3, 2);
  m.SetPixel(1, 1, 254);
  m.SyncFull();
  EXPECT_FALSE(m.fFull);
  m.SyncRect();
  ExpectBox(m, 0, 0, 2, 1);  // any value but 0 counts as selected
}

TEST(TIVMask, PaddingBitsSelectNothing) {
  TIVMask m;
  m.AllocateBits(10, 1, 1);
  m.Row(0)[1] = 0x3F;  // bits of pixels 10..15: padding
  m.SyncRect();
  EXPECT_TRUE(m.IsEmpty());
  m.FillRect(0, 0, 10, 1);
  m.SyncFull();
  EXPECT_TRUE(m.fFull);
}

TEST_P(MaskDepth, ResizeKeepsTheTopLeftPart) {
  TIVMask m;
  m.AllocateBits(40, 6, GetParam());
  m.FillRect(2, 1, 30, 5);
  m.Resize(12, 3);
  EXPECT_EQ(m.fWidth, 12);
  EXPECT_EQ(m.fHeight, 3);
  EXPECT_EQ(m.fRowlen, GetParam() == 1 ? 4 : 12);
  EXPECT_EQ(SelectedPixels(m), RectPixels(2, 1, 12, 3));
  ExpectBox(m, 2, 1, 11, 2);  // clipped, as fX1 < fX2

  // Growing again brings no cut-off pixel back, not even from a row's padding.
  m.Resize(40, 8);
  EXPECT_EQ(SelectedPixels(m), RectPixels(2, 1, 12, 3));
}

TEST(TIVMask, ResizeClipsTheBoxOnlyWhenItsLeftLiesBeforeItsRight) {
  struct Case {
    int x1, x2;
    int expectX1, expectX2, expectY2;
  };
  const Case cases[] = {
      {5, 9, 5, 7, 3},  // clipped to 8 x 4
      {9, 9, 9, 9, 5},  // one column wide: kept as it was
  };
  for (const Case& c : cases) {
    TIVMask m;
    m.AllocateBits(12, 6, 1);  // never given rows
    m.fX1 = c.x1;
    m.fX2 = c.x2;
    m.fY1 = 1;
    m.fY2 = 5;
    m.Resize(8, 4);
    EXPECT_FALSE(m.HasBits());
    EXPECT_EQ(m.fRowlen, 4);
    ExpectBox(m, c.expectX1, 1, c.expectX2, c.expectY2);
  }
  TIVMask empty;
  empty.AllocateBits(12, 6, 1);
  empty.Resize(3, 3);
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty.fWidth, 3);
}

TEST(TIVMask, ResizeCopiesTheFirstBytesOfEachTopLine) {
  TIVMask m;
  m.AllocateBits(16, 2, 1);
  m.Row(0)[0] = 0xAA;
  m.Row(0)[1] = 0x55;
  m.Row(1)[0] = 0x0F;
  m.Resize(70, 3);  // rows of 12 bytes
  EXPECT_EQ(m.Row(0)[0], 0xAA);
  EXPECT_EQ(m.Row(0)[1], 0x55);
  EXPECT_EQ(m.Row(0)[2], 0);
  EXPECT_EQ(m.Row(1)[0], 0x0F);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(m.Row(2)[i], 0);
}

TEST_P(MaskDepth, TranslateBitmapMovesAndCuts) {
  struct Case {
    int ox, oy;
    bool cut;
    Pixels expected;
  };
  const Case cases[] = {
      {3, 1, true, RectPixels(5, 2, 8, 4)},
      {6, 0, true, RectPixels(8, 1, 10, 3)},     // one column leaves at the right
      {-4, -2, true, RectPixels(0, 0, 1, 1)},    // only the bottom-right pixel stays
      {6, 0, false, RectPixels(7, 1, 10, 3)},    // held inside: goes to the edge
      {-4, -2, false, RectPixels(0, 0, 3, 2)},
      {0, 0, true, RectPixels(2, 1, 5, 3)},
      {20, 0, true, {}},
  };
  for (const Case& c : cases) {
    TIVMask m;
    m.AllocateBits(10, 5, GetParam());
    m.FillRect(2, 1, 5, 3);
    m.TranslateBitmap(c.ox, c.oy, c.cut);
    EXPECT_EQ(SelectedPixels(m), c.expected) << c.ox << ", " << c.oy << " cut " << c.cut;
    TIVMask check;
    check.AllocateBits(10, 5, 1);
    for (auto [x, y] : c.expected) check.SetPixel(x, y, 1);
    check.SyncRect();
    ExpectBox(m, check.fX1, check.fY1, check.fX2, check.fY2);
  }
}

}  // namespace
}  // namespace iv

namespace iv {
namespace {

// Widths whose row length wraps around in 32 bits get short rows; nothing
// may be written past them.
TEST(TIVMask, HugeWidthsNeverReachPastTheRows) {
  struct Case {
    int32_t width;
    int64_t rowlen;
  };
  const Case cases[] = {{0x20000000, 0}, {0x20000001, 4}};
  for (const Case& c : cases) {
    TIVMask m;
    m.AllocateBits(c.width, 2, 8);
    ASSERT_EQ(m.fRowlen, c.rowlen);
    m.FillRect(0, 0, 100, 2);
    m.SetPixel(50, 1, 255);
    m.SyncRect();
    m.SyncFull();
    m.TranslateBitmap(3, 0, true);
    EXPECT_FALSE(m.fFull);
    EXPECT_EQ(m.GetPixel(50, 1), 0);
    if (c.rowlen > 0) {
      EXPECT_EQ(m.fX2, 3);  // the four pixels a row holds
    }
  }
}

}  // namespace
}  // namespace iv
