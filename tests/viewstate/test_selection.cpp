/*
 * Checks the selection block that SaveSelectionToStream writes and LoadSelectionFromStream reads.
 * It covers the byte layout for a band of a 600x800 picture and how mask depth or an empty
 * selection changes the block's size. It checks how a stored selection is fitted to a picture of
 * another size, moved, cut or carried to the current layer according to TIVRSOptions. It also
 * covers the stack of saved selections and damaged blocks. ExpectConsistent states what the loads
 * it checks must leave: a mask sized to the picture, Selected matching the mask and no update lock
 * held.
 */
#include "viewstate/selection.h"

#include "viewstate/fields.h"

#include "viewstate_test_support.h"

#include "support/errors.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using iv::TImageView;
using iv::TIVRSOptions;
using vstest::I32At;
using vstest::PutI32At;

std::vector<uint8_t> Block(TImageView& view) {
  vs::TMemoryStream stream;
  vs::SaveSelectionToStream(view, stream);
  return stream.Data();
}

// Beyond success, the reader must consume the whole block and leave the stream position at its
// end.
void Load(TImageView& view, const std::vector<uint8_t>& block, TIVRSOptions options) {
  vs::TMemoryStream stream(block);
  EXPECT_TRUE(vs::LoadSelectionFromStream(view, stream, options));
  EXPECT_EQ(stream.Position(), static_cast<int64_t>(block.size()));
}

// The view's selection is in a state a reader may leave it in.
void ExpectConsistent(TImageView& view) {
  const iv::TIVMask& mask = view.SelectionMask();
  EXPECT_EQ(mask.fWidth, view.IVBitmap()->Width());
  EXPECT_EQ(mask.fHeight, view.IVBitmap()->Height());
  // Mask rows are padded to 32 bits whatever the depth.
  EXPECT_EQ(mask.fRowlen, iv::CalcRowLength(mask.fWidth, mask.fBitsperpixel, 32));
  EXPECT_EQ(view.Selected(), !mask.IsEmpty());
  EXPECT_EQ(view.UpdateLockCount(), 0);
}

class SelectionBlock : public ::testing::Test {
 protected:
  // The picture is 600 wide and 800 high, the two values the block stores first.
  void SetUp() override {
    view.SetBounds(300, 300);
    vstest::SetPicture(view, 600, 800);
  }
  TImageView view;
};

TEST_F(SelectionBlock, BandOfAChartPictureIsStoredFieldByField) {
  view.Select(0, 500, 600, 533);
  const std::vector<uint8_t> b = Block(view);
  ASSERT_EQ(b.size(), 60890u);
  // The header as 32-bit ints holds width, height, vertex count 4, the vertices (0,500) (600,500)
  // (600,533) (0,533) and then the box 0,500,600,533. These fifteen ints end at offset 60.
  const std::vector<int32_t> head = {600, 800, 4, 0, 500, 600, 500, 600, 533, 0, 533, 0, 500, 600, 533};
  for (size_t i = 0; i < head.size(); ++i) EXPECT_EQ(I32At(b, 4 * i), head[i]) << i;
  EXPECT_EQ(b[60], 1);  // the selection flag
  EXPECT_EQ(I32At(b, 61), 0);
  EXPECT_EQ(I32At(b, 65), 0);
  EXPECT_EQ(I32At(b, 69), 1);  // depth
  EXPECT_EQ(I32At(b, 73), 0);
  // The stored box is inclusive, so the exclusive 600 and 533 appear as 599 and 532.
  EXPECT_EQ(I32At(b, 77), 500);
  EXPECT_EQ(I32At(b, 81), 599);
  EXPECT_EQ(I32At(b, 85), 532);
  EXPECT_EQ(b[89], 0);  // not full
  // Rows run from the bottom line up: line y is row 799 - y.
  auto row = [&](int index) { return b.begin() + 90 + 76 * index; };
  for (int index : {299, 267}) {
    EXPECT_TRUE(std::all_of(row(index), row(index) + 75, [](uint8_t v) { return v == 0xFF; }));
    EXPECT_EQ(row(index)[75], 0);
  }
  for (int index : {300, 266, 0, 799}) EXPECT_EQ(std::count(row(index), row(index) + 76, 0), 76);
}

TEST_F(SelectionBlock, DepthAndNoSelectionShapeTheBlock) {
  view.SetSelectionMaskDepth(8);
  view.Select(0, 500, 600, 533);
  // At depth 8 a row is 600 bytes, already 32-bit aligned. Without vertices the header is 58
  // bytes, and the four vertices add 32.
  EXPECT_EQ(Block(view).size(), 58u + 32u + 800u * 600u);

  view.DeSelect();
  const std::vector<uint8_t> b = Block(view);
  // DeSelect keeps depth 8 and still stores the whole mask, now all zero. With no vertices the
  // flag sits at 28 and the box fields at 41..56.
  ASSERT_EQ(b.size(), 58u + 800u * 600u);
  EXPECT_EQ(I32At(b, 8), 0);
  EXPECT_EQ(b[28], 0);
  EXPECT_EQ(I32At(b, 41), iv::kNoSelection);
  EXPECT_EQ(I32At(b, 45), iv::kNoSelection);
  EXPECT_EQ(I32At(b, 49), 0);
  EXPECT_EQ(I32At(b, 53), 0);
  EXPECT_EQ(b[57], 0);
  EXPECT_EQ(std::count(b.begin() + 58, b.end(), 0), 800 * 600);
}

// With a picture of the stored size, the box and full flag are taken as stored rather than
// recomputed from the pixels, under either option.
TEST_F(SelectionBlock, SameSizeKeepsTheStoredBoxAndFullFlagAsRead) {
  view.Select(10, 20, 30, 40);
  std::vector<uint8_t> b = Block(view);
  PutI32At(b, 41 + 32, 11);  // fX1 one column in: not what the pixels say
  b[57 + 32] = 1;            // full, which it is not
  for (TIVRSOptions options : {TIVRSOptions::ivrsNone, TIVRSOptions::ivrsMoveToAdapt}) {
    TImageView other;
    vstest::SetPicture(other, 600, 800);
    Load(other, b, options);
    EXPECT_EQ(other.SelectionMask().fX1, 11);
    EXPECT_TRUE(other.SelectionMask().fFull);
    EXPECT_TRUE(other.Selected());
    EXPECT_EQ(other.PolySel().Points, view.PolySel().Points);
  }
}

TEST_F(SelectionBlock, StoredSelectionIsFittedToAPictureOfAnotherSize) {
  struct Case {
    const char* what;
    int32_t x1, y1, x2, y2;  // selected, exclusive right and bottom
    TIVRSOptions options;
    int32_t pw, ph;
    iv::TIVRect expected;  // inclusive box afterwards
  };
  // The source picture is 600x800. Moving shifts the box by its overflow: 500..599 in width 400
  // becomes 300..399, and 700..799 in height 500 becomes 400..499. A box ending at 400 in width
  // 400 is one column over and is cut, not moved. Without ivrsMoveToAdapt, 500..599 in width 550
  // is cut to 500..549.
  const Case cases[] = {
      {"moved left to end at the last column", 500, 10, 600, 20, TIVRSOptions::ivrsMoveToAdapt,
       400, 800, {300, 10, 399, 19}},
      {"moved up to end at the last line", 10, 700, 20, 800, TIVRSOptions::ivrsMoveToAdapt, 600,
       500, {10, 400, 19, 499}},
      {"ending one past the picture is only cut", 300, 10, 401, 20,
       TIVRSOptions::ivrsMoveToAdapt, 400, 800, {300, 10, 399, 19}},
      {"without moving it is cut", 500, 10, 600, 20, TIVRSOptions::ivrsNone, 550, 800,
       {500, 10, 549, 19}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view.Select(c.x1, c.y1, c.x2, c.y2);
    const std::vector<uint8_t> b = Block(view);
    TImageView other;
    vstest::SetPicture(other, c.pw, c.ph);
    Load(other, b, c.options);
    const iv::TIVMask& m = other.SelectionMask();
    EXPECT_EQ((iv::TIVRect{m.fX1, m.fY1, m.fX2, m.fY2}), c.expected);
    EXPECT_TRUE(m.IsPixelSelected(c.expected.x1, c.expected.y1));
    ExpectConsistent(other);
  }
}

// An empty mask is only resized to the new 30x40 picture, and nothing becomes selected.
TEST_F(SelectionBlock, EmptyStoredMaskIsOnlyResized) {
  view.DeSelect();
  const std::vector<uint8_t> b = Block(view);
  TImageView other;
  vstest::SetPicture(other, 30, 40);
  Load(other, b, TIVRSOptions::ivrsMoveToAdapt);
  EXPECT_FALSE(other.Selected());
  EXPECT_TRUE(other.PolySel().Points.empty());
  ExpectConsistent(other);
}

// The source layer sits at (10,3), and the target's PosX is 4 with PosY left as constructed. The
// inclusive box 0..4 moves by +6 across and +3 down, giving 6..10 and 3..7, and the polygon is
// dropped.
TEST_F(SelectionBlock, SyncLayersCarriesTheSelectionToTheCurrentLayer) {
  view.CurrentLayer().PosX = 10;
  view.CurrentLayer().PosY = 3;
  view.Select(0, 0, 5, 5);
  const std::vector<uint8_t> b = Block(view);
  TImageView other;
  vstest::SetPicture(other, 600, 800);
  other.CurrentLayer().PosX = 4;
  Load(other, b, TIVRSOptions::ivrsSyncLayers);
  const iv::TIVMask& m = other.SelectionMask();
  EXPECT_EQ((iv::TIVRect{m.fX1, m.fY1, m.fX2, m.fY2}), (iv::TIVRect{6, 3, 10, 7}));
  EXPECT_TRUE(other.PolySel().Points.empty());
  ExpectConsistent(other);
}

// Restoring from an empty stack reports false. Passing true pops the top, while false reads it and
// leaves the count. The stack is last in, first out, so two pops end at the first save, whose
// exclusive bottom of 4 reads back as SelY2 3.
TEST_F(SelectionBlock, SavedSelectionsArePushedAndPopped) {
  EXPECT_FALSE(vs::RestoreSelection(view, true, TIVRSOptions::ivrsMoveToAdapt));
  view.Select(1, 2, 3, 4);
  vs::SaveSelection(view);
  view.Select(100, 200, 300, 400);
  vs::SaveSelection(view);
  view.DeSelect();
  ASSERT_EQ(view.SavedSelectionsCount(), 2);
  EXPECT_TRUE(vs::RestoreSelection(view, false, TIVRSOptions::ivrsMoveToAdapt));
  EXPECT_EQ(view.SavedSelectionsCount(), 2);
  EXPECT_EQ(view.SelX1(), 100);
  EXPECT_TRUE(vs::RestoreSelection(view, true, TIVRSOptions::ivrsMoveToAdapt));
  EXPECT_TRUE(vs::RestoreSelection(view, true, TIVRSOptions::ivrsMoveToAdapt));
  EXPECT_EQ(view.SavedSelectionsCount(), 0);
  EXPECT_EQ(view.SelX1(), 1);
  EXPECT_EQ(view.SelY2(), 3);
}

TEST_F(SelectionBlock, DamagedBlocksLeaveNoSelection) {
  view.Select(0, 500, 600, 533);
  const std::vector<uint8_t> good = Block(view);
  struct Patch {
    const char* what;
    size_t at;
    int32_t value;
  };
  // Offsets follow the band layout: 0 is the width, 4 the height, 8 the vertex count and 69 the
  // depth. 77 is the box's top, and 81 is its right edge, which for width 600 may be at most 599.
  const Patch patches[] = {{"negative width", 0, -1},
                           {"negative height", 4, -5},
                           {"negative vertex count", 8, -1},
                           {"vertex count beyond the input", 8, 100000000},
                           {"depth 2", 69, 2},
                           {"height beyond the input", 4, 1000000},
                           {"box beyond the mask", 81, 600},
                           {"box upside down", 77, 533},
                           {"width overflowing a row", 0, 0x7FFFFFF0}};
  std::vector<std::pair<std::string, std::vector<uint8_t>>> damaged;
  for (const Patch& p : patches) {
    damaged.emplace_back(p.what, good);
    PutI32At(damaged.back().second, p.at, p.value);
  }
  // Cuts fall mostly at or one byte before field boundaries, down to one byte short of the full
  // 60890.
  for (size_t n : {0, 3, 8, 11, 12, 43, 44, 89, 90, 60889})
    damaged.emplace_back("cut at " + std::to_string(n),
                         std::vector<uint8_t>(good.begin(), good.begin() + n));
  for (const auto& [what, block] : damaged) {
    SCOPED_TRACE(what);
    TImageView other;
    vstest::SetPicture(other, 50, 60);
    // The other view holds its own selection beforehand, so the test shows that a refused load
    // clears it rather than keeping it.
    other.Select(1, 1, 5, 5);
    vs::TMemoryStream stream(block);
    try {
      vs::LoadSelectionFromStream(other, stream, TIVRSOptions::ivrsMoveToAdapt);
      ADD_FAILURE() << "accepted";
    } catch (const vok::EReadError& e) {
      EXPECT_EQ(e.Message(), vs::SelectionDamagedMessage());
    }
    EXPECT_FALSE(other.Selected());
    EXPECT_TRUE(other.PolySel().Points.empty());
    ExpectConsistent(other);
  }
}

}  // namespace
