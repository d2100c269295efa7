/*
 * Tests the view state reader and writer end to end. ChartView builds a 40 x 20 picture with a
 * band, Saved writes it with vs::SaveState into a memory stream, and LoadInto reads bytes into a
 * freshly reset 30 x 30 view. The tests pin the byte layout: a 16-byte signature, a 4-byte
 * version, the selection block, then the settings and the layer record. They patch single fields
 * through the vstest helpers and check what the reader keeps, rejects or reports. Cut, damaged or
 * foreign streams, and a full disk on saving, must leave the view whole, which ExpectWhole checks.
 */
#include "viewstate/viewstate.h"

#include "viewstate/fields.h"
#include "viewstate/selection.h"

#include "viewstate_test_support.h"

#include "support/errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using iv::TImageView;
using vstest::I32At;
using vstest::PutI32At;
using vstest::RowBytes;

// Length of the selection block that follows the 20 header bytes. Every settings offset below is
// counted from 20 + 250, that is 270.
constexpr size_t kBandBlockSize = 58 + 32 + 20 * 8;  // 40 x 20 picture, 1-bit mask, a band

// A view as the chart follower keeps it: a 40 x 20 picture with a band.
void ChartView(TImageView& view, uint32_t seed = 1) {
  view.SetBounds(30, 30);
  view.ResetState();
  view.SetSelectionOptions(0x0C66);
  vstest::SetPicture(view, 40, 20, seed);
  // Select(0, 8, 40, 12) reports rows 8 to 11, as the full-disk test checks. Several tests use
  // SelY1 of 8 to see that the band was left alone.
  view.Select(0, 8, 40, 12);
}

std::vector<uint8_t> Saved(TImageView& view) {
  vs::TMemoryStream stream;
  vs::SaveState(view, stream);
  // SaveState must leave the stream positioned at its end.
  EXPECT_EQ(stream.Position(), stream.Size());
  return stream.Data();
}

// Reads `bytes` into a freshly reset view, as a chart is read.
void LoadInto(TImageView& view, const std::vector<uint8_t>& bytes) {
  view.SetBounds(30, 30);
  // ResetState runs after SetBounds, so every load starts from the same reset state whatever the
  // view held before.
  view.ResetState();
  vs::TMemoryStream stream(bytes);
  vs::LoadState(view, stream);
}

TEST(ViewState, RecordOfAChartHoldsTheProgramsSettings) {
  TImageView view;
  ChartView(view);
  const std::vector<uint8_t> b = Saved(view);
  // The 16-byte signature and the 32-bit version are the 20 bytes that every offset starts from.
  EXPECT_EQ(std::string(b.begin(), b.begin() + 16), "PICTUREVIEWSTATE");
  EXPECT_EQ(I32At(b, 16), 2);
  // The settings start at 270. Two doubles at s and s+8 are both 100 at the default zoom. The
  // horizontal offset is at s+16, 16 setting bytes at s+24, the width at s+48 and the layers'
  // signature at s+56.
  const size_t s = 20 + kBandBlockSize;
  EXPECT_EQ(vstest::F64At(b, s), 100.0);
  EXPECT_EQ(vstest::F64At(b, s + 8), 100.0);
  // Compared byte for byte. Byte 9 holds the low byte of the selection options 0x0C66 and byte 10
  // the high one, as the check below shows.
  const std::vector<uint8_t> settings = {0x01, 0x01, 0x01, 0x05, 0x00, 0x00, 0x00, 0x00,
                                         0x00, 0x66, 0x0C, 0x04, 0x00, 0x00, 0x01, 0x03};
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + s + 24, b.begin() + s + 40), settings);
  EXPECT_EQ(I32At(b, s + 48), view.Width());
  EXPECT_EQ(std::string(b.begin() + s + 56, b.begin() + s + 69), "PICTURELAYERS");

  // Changing only the selection options turns byte s+33 from 0x66 to 0x46.
  view.SetSelectionOptions(0x0C46);
  EXPECT_EQ(Saved(view)[s + 24 + 9], 0x46);
}

TEST(ViewState, ChartComesBackWithItsPictureAndSettings) {
  TImageView view;
  ChartView(view, 4);
  view.SetZoom(400);
  view.SetViewX(70);
  view.SetViewY(33);
  view.SetZoomFilter(iv::TResampleFilter::rfBicubic);
  view.SetBackgroundStyle(iv::TIVBackgroundStyle::ivbsChessboard);
  view.SetImageHorizAlignment(iv::TIVHAlign::ivhRight);
  view.SetDisplayGrid(true);
  view.SetAutoShrink(true);
  view.SetScrollBars(iv::TScrollStyle::ssVertical);
  view.SetEnableAlphaChannel(false);
  const std::vector<uint8_t> bytes = Saved(view);
  // Saving neither pushes a selection nor moves the band.
  EXPECT_EQ(view.SavedSelectionsCount(), 0);
  EXPECT_EQ(view.SelY1(), 8);  // the writer leaves the band alone

  TImageView other;
  LoadInto(other, bytes);
  EXPECT_EQ(RowBytes(*other.IVBitmap()), RowBytes(*view.IVBitmap()));
  EXPECT_EQ(other.ZoomX(), 400.0);
  EXPECT_EQ(other.ViewX(), 70);  // needs the zoom applied first
  EXPECT_EQ(other.ViewY(), 33);
  EXPECT_EQ(other.ZoomFilter(), iv::TResampleFilter::rfBicubic);
  EXPECT_EQ(other.BackgroundStyle(), iv::TIVBackgroundStyle::ivbsChessboard);
  EXPECT_EQ(other.ImageHorizAlignment(), iv::TIVHAlign::ivhRight);
  EXPECT_EQ(other.ImageVertAlignment(), iv::TIVVAlign::ivvCenter);
  EXPECT_TRUE(other.DisplayGrid());
  EXPECT_TRUE(other.AutoShrink());
  EXPECT_EQ(other.ScrollBars(), iv::TScrollStyle::ssVertical);
  EXPECT_FALSE(other.EnableAlphaChannel());
  EXPECT_EQ(other.SelectionOptions(), 0x0C66);
  EXPECT_EQ(other.SavedSelectionsCount(), 0);
  EXPECT_EQ(other.PaintLockCount(), 0);
  // The band does not survive the reset view's 1 x 1 picture: at most the
  // top-left pixel stays selected.
  EXPECT_TRUE(!other.Selected() || (other.SelX2() == 0 && other.SelY2() == 0));
}

// The same stream as version 1: one alignment byte, everything after it one
// byte earlier, the layer's data position with it.
std::vector<uint8_t> AsVersion1(std::vector<uint8_t> b, uint8_t alignment) {
  // The two alignment bytes of version 2, at s+25 and s+26, become one. Erasing s+25 moves the
  // vertical byte there, and it is then overwritten with the version 1 byte.
  const size_t s = 20 + kBandBlockSize;
  PutI32At(b, 16, 1);
  b.erase(b.begin() + static_cast<std::ptrdiff_t>(s + 25));
  b[s + 25] = alignment;
  // The layer record now starts at s+55 instead of s+56. Its data position, 25 + 57 bytes in, is a
  // stream offset, so it drops by one too.
  const size_t slot = s + 55 + 25 + 57;
  PutI32At(b, slot, I32At(b, slot) - 1);
  return b;
}

TEST(ViewState, VersionOneHasOneAlignmentByte) {
  TImageView view;
  ChartView(view, 2);
  view.SetZoomFilter(iv::TResampleFilter::rfHermite);
  const std::vector<uint8_t> v2 = Saved(view);
  struct Case {
    uint8_t byte;
    iv::TIVHAlign h;
    iv::TIVVAlign v;
  };
  // Byte 0 must read as left and top. Both 1 and the out-of-range 255 must read as centred, while
  // everything after the shifted byte is still read.
  for (const Case& c : {Case{0, iv::TIVHAlign::ivhLeft, iv::TIVVAlign::ivvTop},
                        Case{1, iv::TIVHAlign::ivhCenter, iv::TIVVAlign::ivvCenter},
                        Case{255, iv::TIVHAlign::ivhCenter, iv::TIVVAlign::ivvCenter}}) {
    SCOPED_TRACE(c.byte);
    TImageView other;
    LoadInto(other, AsVersion1(v2, c.byte));
    EXPECT_EQ(other.ImageHorizAlignment(), c.h);
    EXPECT_EQ(other.ImageVertAlignment(), c.v);
    EXPECT_EQ(other.ZoomFilter(), iv::TResampleFilter::rfHermite);
    EXPECT_EQ(RowBytes(*other.IVBitmap()), RowBytes(*view.IVBitmap()));
  }
}

TEST(ViewState, LaterVersionsReadLikeVersionTwo) {
  TImageView view;
  ChartView(view, 3);
  std::vector<uint8_t> b = Saved(view);
  // Only the version field changes. A version 3 stream must be read with the version 2 layout.
  PutI32At(b, 16, 3);
  TImageView other;
  LoadInto(other, b);
  EXPECT_EQ(RowBytes(*other.IVBitmap()), RowBytes(*view.IVBitmap()));
}

TEST(ViewState, StreamsWithoutTheSignatureAreLeftAlone) {
  TImageView view;
  ChartView(view);
  const std::vector<uint8_t> good = Saved(view);
  std::vector<std::vector<uint8_t>> others;
  std::vector<uint8_t> lower = good;
  // Index 3 is the fourth letter of the signature, so lowering it checks that the comparison is
  // case sensitive.
  lower[3] = 't';
  others.push_back(lower);
  for (int32_t version : {0, -1}) {
    others.push_back(good);
    PutI32At(others.back(), 16, version);
  }
  // Every prefix shorter than the 20 header bytes, the empty stream included.
  for (size_t n = 0; n < 20; ++n) others.emplace_back(good.begin(), good.begin() + n);
  // Each stream must be ignored without an exception. The zoom of 250, the picture and the band
  // must all stay as they were set before the read.
  for (const auto& bytes : others) {
    TImageView other;
    ChartView(other, 9);
    other.SetZoom(250);
    const std::vector<uint8_t> before = RowBytes(*other.IVBitmap());
    vs::TMemoryStream stream(bytes);
    EXPECT_NO_THROW(vs::LoadState(other, stream));
    EXPECT_EQ(other.ZoomX(), 250.0);
    EXPECT_EQ(RowBytes(*other.IVBitmap()), before);
    EXPECT_EQ(other.SelY1(), 8);
  }
}

TEST(ViewState, SettingsOutsideTheirRangeLeaveTheViewsValue) {
  TImageView view;
  ChartView(view);
  view.SetZoomFilter(iv::TResampleFilter::rfBell);
  view.SetMouseInteract(iv::miScroll);
  const std::vector<uint8_t> good = Saved(view);
  const size_t s = 20 + kBandBlockSize;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Zero, negative and non-finite zooms must all be rejected. For each, the enumeration bytes get
  // values past their ranges too.
  for (double zoom : {0.0, -50.0, nan, inf}) {
    std::vector<uint8_t> b = good;
    std::memcpy(b.data() + s, &zoom, 8);
    b[s + 25] = 3;  // horizontal alignment
    b[s + 26] = 200;  // vertical alignment
    b[s + 27] = 18;  // zoom filter
    b[s + 28] = 14;  // background style
    // Byte s+34 is settings byte 10, the high byte of the selection options, so this sets bits 12
    // to 15 on top of 0x0C66.
    b[s + 34] |= 0xF0;  // selection options' bits 12 to 15
    b[s + 39] = 4;  // scroll bars
    // The filter, scroll bars and background are set before LoadInto, and ResetState keeps them.
    // The checks below therefore see the view's own values kept instead of the stream's
    // out-of-range ones.
    TImageView other;
    other.SetZoomFilter(iv::TResampleFilter::rfMitchell);
    other.SetScrollBars(iv::TScrollStyle::ssHorizontal);
    other.SetBackgroundStyle(iv::TIVBackgroundStyle::ivbsCross);
    LoadInto(other, b);
    EXPECT_EQ(other.ZoomX(), 100.0);
    EXPECT_EQ(other.ZoomFilter(), iv::TResampleFilter::rfMitchell);
    EXPECT_EQ(other.BackgroundStyle(), iv::TIVBackgroundStyle::ivbsCross);
    EXPECT_EQ(other.ScrollBars(), iv::TScrollStyle::ssHorizontal);
    EXPECT_EQ(other.ImageHorizAlignment(), iv::TIVHAlign::ivhCenter);
    EXPECT_EQ(other.SelectionOptions(), 0x0C66);
    EXPECT_EQ(other.MouseInteract(), iv::miScroll);  // the rest is applied
    EXPECT_EQ(RowBytes(*other.IVBitmap()), RowBytes(*view.IVBitmap()));
  }
}

TEST(ViewState, OffsetsAreClampedToTheRestoredScrollRange) {
  TImageView view;
  ChartView(view);
  const std::vector<uint8_t> good = Saved(view);
  const size_t s = 20 + kBandBlockSize;
  // 100000 lies past the scroll range and -5 below it. The restored offset must end at MaxViewX or
  // at 0.
  for (int32_t stored : {100000, -5}) {
    std::vector<uint8_t> b = good;
    PutI32At(b, s + 16, stored);
    TImageView other;
    LoadInto(other, b);
    EXPECT_EQ(other.ViewX(), stored > 0 ? other.MaxViewX() : 0);
  }
}

// Whatever went wrong, the view is left in one piece.
void ExpectWhole(TImageView& view, int stackDepth) {
  EXPECT_EQ(view.SavedSelectionsCount(), stackDepth);
  EXPECT_EQ(view.PaintLockCount(), 0);
  EXPECT_EQ(view.UpdateLockCount(), 0);
  const iv::TIVMask& mask = view.SelectionMask();
  // The mask must stay the picture's size even when a failed read replaced or emptied the picture.
  EXPECT_EQ(mask.fWidth, view.IVBitmap()->Width());
  EXPECT_EQ(mask.fHeight, view.IVBitmap()->Height());
  // Selected must agree with the mask, and polygon points may remain only while something is
  // selected.
  EXPECT_EQ(view.Selected(), !mask.IsEmpty());
  EXPECT_EQ(view.PolySel().Points.empty() || view.Selected(), true);
}

TEST(ViewState, StreamsCutAnywhereRaiseAnErrorAndLeaveTheViewWhole) {
  TImageView view;
  ChartView(view, 5);
  const std::vector<uint8_t> good = Saved(view);
  // Every cut from the end of the header to one byte short of the whole stream. Shorter cuts are
  // the silently ignored case tested above.
  for (size_t n = 20; n < good.size(); ++n) {
    SCOPED_TRACE(n);
    TImageView other;
    ChartView(other);
    // A 33 x 21 picture and one saved selection tell apart a picture that was kept, replaced or
    // emptied. They also show that the saved-selection stack is still one deep after the error.
    vstest::SetPicture(other, 33, 21);
    vs::SaveSelection(other);
    vs::TMemoryStream stream(std::vector<uint8_t>(good.begin(), good.begin() + n));
    EXPECT_THROW(vs::LoadState(other, stream), vok::EReadError);
    ExpectWhole(other, 1);
    const iv::TIVBitmap& picture = *other.IVBitmap();
    EXPECT_TRUE(picture.IsEmpty() || RowBytes(picture) == RowBytes(*view.IVBitmap()) ||
                picture.Width() == 33);
  }
}

// The error names the part that is damaged; a stream that ends before its
// pictures says so, wherever it ends (the selection's mask rows, stored as
// they are, can take most of a chart).
TEST(ViewState, ErrorsNameWhatIsMissingOrDamaged) {
  TImageView view;
  ChartView(view);
  const std::vector<uint8_t> good = Saved(view);
  // The mask rows begin 58 + 32 bytes into the selection block. The layers' signature sits 56
  // bytes into the settings.
  const size_t mask = 20 + 58 + 32;
  const size_t layers = 20 + kBandBlockSize + 56;
  ASSERT_EQ(std::string(good.begin() + layers, good.begin() + layers + 13), "PICTURELAYERS");
  struct Case {
    const char* what;
    size_t cutAt;  // 0: not cut
    size_t patchAt;
    int32_t value;
    QString message;
  };
  const Case cases[] = {
      {"cut inside the selection's fields", 20 + 30, 0, 0, vs::EndsBeforePictureMessage()},
      {"cut inside the mask rows", mask + 50, 0, 0, vs::EndsBeforePictureMessage()},
      {"cut inside the settings", 20 + kBandBlockSize + 10, 0, 0, vs::EndsBeforePictureMessage()},
      {"cut inside the layers' signature", layers + 5, 0, 0, vs::EndsBeforePictureMessage()},
      {"cut inside the picture data", good.size() - 5, 0, 0, vs::PictureDamagedMessage()},
      {"mask depth 2", 0, 20 + 69, 2, vs::SelectionDamagedMessage()},
      // Wider mask rows: the settings and layers are looked for too far on.
      {"mask width 72", 0, 20, 72, vs::SelectionDamagedMessage()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = good;
    // A cutAt or patchAt of 0 means no change, so no case can patch the stream's first byte.
    if (c.cutAt > 0) bytes.resize(c.cutAt);
    if (c.patchAt > 0) PutI32At(bytes, c.patchAt, c.value);
    TImageView other;
    other.ResetState();
    vs::TMemoryStream stream(bytes);
    try {
      vs::LoadState(other, stream);
      ADD_FAILURE() << "accepted";
    } catch (const vok::EReadError& e) {
      EXPECT_EQ(e.Message().toStdString(), c.message.toStdString());
    }
    ExpectWhole(other, 0);
  }
}

TEST(ViewState, StreamsWithoutTheSignatureAreNotReadWhole) {
  TImageView view;
  ChartView(view);
  std::vector<uint8_t> noVersion = Saved(view);
  // With version 0, LoadState returns false instead of throwing. The same view then reads the good
  // stream and returns true.
  PutI32At(noVersion, 16, 0);
  TImageView other;
  other.ResetState();
  vs::TMemoryStream stream(noVersion);
  EXPECT_FALSE(vs::LoadState(other, stream));
  vs::TMemoryStream good(Saved(view));
  EXPECT_TRUE(vs::LoadState(other, good));
}

// Every byte ahead of the picture data changed in turn: the reader either
// raises its error, reports the state as not read whole, or brings the
// picture back as it was. It never leaves the picture out without a word.
TEST(ViewState, NoDamageBeforeThePictureDropsItSilently) {
  TImageView view;
  ChartView(view, 3);
  const std::vector<uint8_t> good = Saved(view);
  const std::vector<uint8_t> picture = RowBytes(*view.IVBitmap());
  // The layer record's data position: the picture's zlib block follows it.
  const size_t layers = 20 + kBandBlockSize + 56;
  // dataAt is read from the undamaged stream. The loop damages every byte before it and the first
  // four bytes from it on.
  const size_t dataAt = static_cast<size_t>(I32At(good, layers + 25 + 57));
  ASSERT_LT(dataAt, good.size());
  for (size_t at = 0; at < dataAt + 4; ++at) {
    // Each byte gets four damages: all zeros, all ones and two single-bit flips. A value equal to
    // the original byte is skipped.
    for (const uint8_t value : {uint8_t{0}, uint8_t{0xFF}, static_cast<uint8_t>(good[at] ^ 1),
                                static_cast<uint8_t>(good[at] ^ 0x80)}) {
      if (value == good[at]) continue;
      std::vector<uint8_t> bytes = good;
      bytes[at] = value;
      TImageView other;
      other.SetBounds(30, 30);
      other.ResetState();
      vs::TMemoryStream stream(bytes);
      bool whole = false;
      try {
        whole = vs::LoadState(other, stream);
      } catch (const vok::Exception&) {
        continue;
      }
      // An exception or a false result counts as reported damage. Only a true result must bring
      // back the same picture rows.
      if (whole) {
        EXPECT_EQ(RowBytes(*other.IVBitmap()), picture) << "byte " << at << " = " << int{value};
      }
    }
  }
}

TEST(ViewState, AFullDiskIsReportedAndTheViewKeepsItsSelection) {
  TImageView view;
  ChartView(view);
  const int64_t size = static_cast<int64_t>(Saved(view).size());
  // Capacities step by one byte up to 300, then by 97. Each capacity is below the full size, so
  // every save must fail.
  for (int64_t capacity = 0; capacity < size; capacity += (capacity < 300 ? 1 : 97)) {
    SCOPED_TRACE(capacity);
    vstest::FullDiskStream disk(capacity);
    EXPECT_THROW(vs::SaveState(view, disk), vok::EWriteError);
    ExpectWhole(view, 0);
    EXPECT_EQ(view.SelY1(), 8);
    EXPECT_EQ(view.SelY2(), 11);
  }
}

}  // namespace
