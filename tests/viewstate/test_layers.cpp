/*
 * Checks reading and writing of the picture layers block. The block begins with the 13 bytes of
 * PICTURELAYERS, then a version, a data format and a layer count, 25 bytes in all. Each layer
 * record is followed by an 8-byte slot: the low and high 32-bit halves of the stream position of
 * that layer's data block. The data block is a byte count and the picture, and may lie anywhere
 * later in the stream. Record and Block build these bytes by hand for any version; the tests load
 * them into a TImageView, save views and compare bytes, and patch single words to show that damage
 * raises EReadError.
 */
#include "viewstate/layers.h"

#include "viewstate/rawbitmap.h"

#include "viewstate_test_support.h"

#include "support/errors.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

using iv::TImageView;
using iv::TIVBitmap;
using iv::TIVLayer;
using vstest::Bytes;
using vstest::I32At;
using vstest::PutI32At;
using vstest::RawBlock;
using vstest::RowBytes;

// Properties of a stored layer, none of them a new layer's value.
struct Stored {
  // None of these values is a new layer's, so a field that is read from the wrong place, or left
  // unread, shows up.
  bool visible = false, visibleBox = false;
  int32_t transparency = 200;
  double opacity = 0.5;
  int32_t posX = 3, posY = -4;
  bool cropped = true, locked = true, magnify = true;
  double rate = 3.5;
  uint8_t style = 1, source = 0, operation = 7;
  int32_t resizedWidth = 11, resizedHeight = 12;
  uint8_t filter = 5;
  bool useFilter = true;
  std::string name = "ab";
  std::vector<uint8_t> userData = {1, 2, 3};
  bool isMask = false, selectable = false, drawOuter = true;
};

// A record as a block of `version` holds it, without its slot.
Bytes Record(const Stored& s, int version) {
  // Fields follow in stored order: source and filter through isMask from version 3, selectable
  // from 4, drawOuter from 6, opacity from 7. With the defaults, a version 7 record is 62 bytes:
  // 57 fixed bytes plus the two name bytes and the three user-data bytes.
  Bytes b;
  b.U8(s.visible).U8(s.visibleBox).I32(s.transparency);
  if (version >= 7) b.F64(s.opacity);
  b.I32(s.posX).I32(s.posY).U8(s.cropped).U8(s.locked).U8(s.magnify).F64(s.rate).U8(s.style);
  if (version >= 3) b.U8(s.source);
  b.U8(s.operation).I32(s.resizedWidth).I32(s.resizedHeight);
  if (version >= 3) {
    b.U8(s.filter).U8(s.useFilter).I32(static_cast<int32_t>(s.name.size())).Text(s.name);
    b.I32(static_cast<int32_t>(s.userData.size())).Raw(s.userData).U8(s.isMask);
  }
  if (version >= 4) b.U8(s.selectable);
  if (version >= 6) b.U8(s.drawOuter);
  return b;
}

// A whole block at stream offset `base`, its data blocks (Z and a raw
// bitmap block each) laid out in `order`.
std::vector<uint8_t> Block(int version, const std::vector<Stored>& layers,
                           const std::vector<std::vector<uint8_t>>& raws,
                           const std::vector<size_t>& order, int64_t base = 0) {
  Bytes b;
  b.Text("PICTURELAYERS").I32(version).I32(-2).I32(static_cast<int32_t>(layers.size()));
  // slotAt remembers where each slot starts, so it can be filled once its data block's position is
  // known.
  std::vector<size_t> slotAt;
  for (const Stored& s : layers) {
    b.Raw(Record(s, version).data);
    slotAt.push_back(b.data.size());
    b.I32(0).I32(0);
  }
  // These bytes separate the last slot from the first data block, so the data can only be found
  // through the slots.
  b.Text("gap");
  for (size_t i : order) {
    // Slots hold absolute stream positions, hence base when the block does not start the stream;
    // only the low half is set, and the high half stays 0.
    PutI32At(b.data, slotAt[i], static_cast<int32_t>(base + static_cast<int64_t>(b.data.size())));
    b.I32(static_cast<int32_t>(raws[i].size())).Raw(raws[i]);
  }
  return b.data;
}

// Fields a version lacks keep a fresh layer's value: opacity before 7, source before 3, filter 0
// and resampling off before 3, selectable true before 4, drawOuter off before 6.
void ExpectLayerHolds(const TIVLayer& l, const Stored& s, int version) {
  const TIVLayer fresh;
  EXPECT_EQ(l.Visible, s.visible);
  EXPECT_EQ(l.VisibleBox, s.visibleBox);
  EXPECT_EQ(l.Transparency, s.transparency);
  EXPECT_EQ(l.Opacity, version >= 7 ? s.opacity : fresh.Opacity);
  EXPECT_EQ(l.PosX, s.posX);
  EXPECT_EQ(l.PosY, s.posY);
  EXPECT_EQ(l.Cropped, s.cropped);
  EXPECT_EQ(l.Locked, s.locked);
  EXPECT_EQ(l.Magnify.Enabled, s.magnify);
  EXPECT_EQ(l.Magnify.Rate, s.rate);
  EXPECT_EQ(static_cast<int>(l.Magnify.Style), s.style);
  EXPECT_EQ(static_cast<int>(l.Magnify.Source),
            version >= 3 ? s.source : static_cast<int>(fresh.Magnify.Source));
  EXPECT_EQ(static_cast<int>(l.Operation), s.operation);
  EXPECT_EQ(l.ResizedWidth, s.resizedWidth);
  EXPECT_EQ(l.ResizedHeight, s.resizedHeight);
  EXPECT_EQ(static_cast<int>(l.ResampleFilter), version >= 3 ? s.filter : 0);
  EXPECT_EQ(l.UseResampleFilter, version >= 3 && s.useFilter);
  EXPECT_EQ(l.Name, version >= 3 ? s.name : "");
  EXPECT_EQ(l.UserData, version >= 3 ? s.userData : std::vector<uint8_t>{});
  EXPECT_EQ(l.Selectable, version >= 4 ? s.selectable : true);
  EXPECT_EQ(l.DrawOuter, version >= 6 && s.drawOuter);
}

TEST(LayersBlock, SingleLayerOfAChartIsWrittenByteByByte) {
  TImageView view;
  view.ResetState();
  vstest::SetPicture(view, 20, 10);
  vs::TMemoryStream stream;
  const std::vector<uint8_t> lead = {9, 9, 9, 9, 9, 9, 9};
  stream.WriteBuffer(lead.data(), 7);
  vs::LayersSaveToStream(view, stream, vs::kLayersZlib);
  const std::vector<uint8_t> out(stream.Data().begin() + 7, stream.Data().end());
  // 25 header bytes, a 57-byte record with empty name and user data, then the slot 82 bytes in.
  // The slot points at 7 + 90, because the stream already held 7 bytes. The data block at 90 is a
  // 4-byte count z and z bytes, so the output is 94 + z long.
  const std::vector<uint8_t> expected =
      Bytes()
          .Text("PICTURELAYERS").I32(7).I32(-1).I32(1)
          .U8(1).U8(0).I32(255).F64(1.0).I32(0).I32(0).U8(0).U8(1).U8(0).F64(2.0).U8(0).U8(1)
          .U8(0).I32(0).I32(0).U8(0).U8(0).I32(0).I32(0).U8(0).U8(1).U8(0)
          .I32(7 + 90).I32(0)
          .data;
  ASSERT_GT(out.size(), 94u);
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 90), expected);
  const int32_t z = I32At(out, 90);
  EXPECT_EQ(out.size(), 94u + static_cast<size_t>(z));
  EXPECT_EQ(stream.Position(), stream.Size());

  TIVBitmap back;
  // Decompressing the data block must give back the view's rows.
  ASSERT_TRUE(vs::LoadRAWFromZlib(back, {out.data() + 94, static_cast<size_t>(z)}));
  EXPECT_EQ(RowBytes(back), RowBytes(*view.IVBitmap()));
}

TEST(LayersBlock, LayersComeBackWithTheirPropertiesAndPixels) {
  for (int32_t format : {vs::kLayersZlib, vs::kLayersRaw}) {
    SCOPED_TRACE(format);
    TImageView view;
    vstest::SetPicture(view, 30, 20, 1);
    view.LayersAdd();
    vstest::MakePicture(*view.IVBitmap(), 7, 9, iv::TIVPixelFormat::iv8p, true, 2);
    TIVLayer& second = view.CurrentLayer();
    second.Name = "layer";
    second.SetUserData({5, 6, 7, 8});
    second.Operation = iv::TIVRenderOperation::ivlLuminosity2;
    second.Opacity = 0.25;
    second.Selectable = false;
    view.LayersAdd();
    view.CurrentLayer().UserDataLen = -3;
    view.SetLayersCurrent(1);
    view.SetLayersSelectConstrains(true);

    vs::TMemoryStream stream;
    vs::LayersSaveToStream(view, stream, format);
    // Saving leaves the current layer and the selection constraint as they were.
    EXPECT_EQ(view.LayersCurrent(), 1);
    EXPECT_TRUE(view.LayersSelectConstrains());

    TImageView other;
    stream.SetPosition(0);
    ASSERT_TRUE(vs::LayersLoadFromStream(other, stream));
    ASSERT_EQ(other.LayersCount(), 3);
    // After loading, the last layer is current, whichever layer was current when saved.
    EXPECT_EQ(other.LayersCurrent(), 2);
    for (int i = 0; i < 3; ++i) {
      const TIVLayer& a = view.GetLayer(i);
      const TIVLayer& b = other.GetLayer(i);
      EXPECT_EQ(RowBytes(*a.Bitmap), RowBytes(*b.Bitmap)) << i;
      EXPECT_EQ(a.Bitmap->Palette(), b.Bitmap->Palette());
      EXPECT_EQ(a.Bitmap->HasAlphaChannel(), b.Bitmap->HasAlphaChannel());
      EXPECT_EQ(a.Name, b.Name);
      EXPECT_EQ(a.UserDataLen, b.UserDataLen);
      EXPECT_EQ(a.UserData, b.UserData);
      EXPECT_EQ(a.Operation, b.Operation);
      EXPECT_EQ(a.Opacity, b.Opacity);
      EXPECT_EQ(a.Selectable, b.Selectable);
      EXPECT_EQ(a.Locked, b.Locked);
    }
  }
}

TEST(LayersBlock, OlderAndNewerVersionsReadTheFieldsTheyHold) {
  TIVBitmap picture;
  vstest::MakePicture(picture, 5, 4, iv::TIVPixelFormat::iv24RGB, false);
  const Stored s;
  // Versions 5 and 9 hold no fields of their own: 5 reads like 4, and 9 like 7.
  for (int version : {1, 2, 3, 4, 5, 6, 7, 9}) {
    SCOPED_TRACE(version);
    TImageView view;
    const std::vector<uint8_t> block = Block(version, {s, s}, {RawBlock(picture), RawBlock(picture)}, {0, 1});
    vs::TMemoryStream stream(block);
    ASSERT_TRUE(vs::LayersLoadFromStream(view, stream));
    ASSERT_EQ(view.LayersCount(), 2);
    // Layer 1 was added with the new-layer values, which the fields the
    // version lacks keep.
    ExpectLayerHolds(view.GetLayer(1), s, version);
    EXPECT_EQ(RowBytes(*view.GetLayer(1).Bitmap), RowBytes(picture));
    // Loading stops just after the last slot, not after the data blocks. For version 7 that is 25
    // + 2 * (62 + 8) = 165.
    const int64_t records = 25 + 2 * (Record(s, version).data.size() + 8);
    EXPECT_EQ(stream.Position(), records);
  }
}

TEST(LayersBlock, DataBlocksAreFoundThroughTheirSlotsInAnyOrder) {
  TIVBitmap a, b, c;
  vstest::MakePicture(a, 5, 4, iv::TIVPixelFormat::iv24RGB, false, 1);
  vstest::MakePicture(b, 6, 3, iv::TIVPixelFormat::iv8g, false, 2);
  vstest::MakePicture(c, 2, 8, iv::TIVPixelFormat::iv32RGB, true, 3);
  const std::vector<uint8_t> lead(40, 0);
  std::vector<uint8_t> bytes = lead;
  const std::vector<uint8_t> block =
      Block(7, {Stored{}, Stored{}, Stored{}}, {RawBlock(a), RawBlock(b), RawBlock(c)}, {2, 0, 1}, 40);
  bytes.insert(bytes.end(), block.begin(), block.end());

  TImageView view;
  for (int i = 0; i < 4; ++i) view.LayersAdd();  // five layers to begin with
  vs::TMemoryStream stream(bytes);
  stream.SetPosition(40);
  ASSERT_TRUE(vs::LayersLoadFromStream(view, stream));
  // The three stored layers replace all five.
  ASSERT_EQ(view.LayersCount(), 3);
  EXPECT_EQ(view.LayersCurrent(), 2);
  EXPECT_EQ(RowBytes(*view.GetLayer(0).Bitmap), RowBytes(a));
  EXPECT_EQ(RowBytes(*view.GetLayer(1).Bitmap), RowBytes(b));
  EXPECT_EQ(RowBytes(*view.GetLayer(2).Bitmap), RowBytes(c));
}

TEST(LayersBlock, SlotsReachBeyondFourGibibytes) {
  QTemporaryDir dir;
  const QString path = dir.filePath("far.chart");
  TIVBitmap picture;
  vstest::MakePicture(picture, 5, 4, iv::TIVPixelFormat::iv24RGB, false);
  const std::vector<uint8_t> raw = RawBlock(picture);
  const int64_t far = (int64_t{1} << 32) + 100;
  {
    std::vector<uint8_t> block = Block(7, {Stored{}}, {raw}, {0});
    const size_t slot = 25 + Record(Stored{}, 7).data.size();
    // Cutting the block after the slot drops the data Block placed inline. The real data goes at
    // far, beyond what 32 bits address, so the high half carries 1.
    block.resize(slot + 8);
    PutI32At(block, slot, static_cast<int32_t>(far & 0xFFFFFFFF));
    PutI32At(block, slot + 4, static_cast<int32_t>(far >> 32));
    vs::TFileStream file(path, vs::TFileStream::Mode::Create);
    file.WriteBuffer(block.data(), static_cast<int64_t>(block.size()));
    file.SetPosition(far);  // a sparse file
    const std::vector<uint8_t> data = Bytes().I32(static_cast<int32_t>(raw.size())).Raw(raw).data;
    file.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
  }
  vs::TFileStream file(path, vs::TFileStream::Mode::OpenRead);
  TImageView view;
  ASSERT_TRUE(vs::LayersLoadFromStream(view, file));
  EXPECT_EQ(RowBytes(*view.IVBitmap()), RowBytes(picture));
}

TEST(LayersBlock, HeadersThatAreNotThereChangeNothing) {
  TImageView view;
  vstest::SetPicture(view, 8, 8);
  view.LayersAdd();
  std::vector<uint8_t> good = Block(7, {Stored{}}, {RawBlock(*view.IVBitmap())}, {0});
  std::vector<uint8_t> lower = good;
  // Byte 12 is the last letter of PICTURELAYERS, and bytes 13 to 16 are the version. Either change
  // means no layers block: the check and the load answer false, the stream goes back to 0, and the
  // view keeps its two layers.
  lower[12] = 's';
  std::vector<uint8_t> version0 = good;
  PutI32At(version0, 13, 0);
  for (const auto& bytes : {lower, version0}) {
    vs::TMemoryStream stream(bytes);
    EXPECT_FALSE(vs::CheckLayersStreamHeader(stream));
    EXPECT_EQ(stream.Position(), 0);
    EXPECT_FALSE(vs::LayersLoadFromStream(view, stream));
    EXPECT_EQ(view.LayersCount(), 2);
  }
  vs::TMemoryStream stream(good);
  EXPECT_TRUE(vs::CheckLayersStreamHeader(stream));
  EXPECT_EQ(stream.Position(), 0);
  // A header cut short is damage, not a missing block.
  vs::TMemoryStream cut(std::vector<uint8_t>(good.begin(), good.begin() + 24));
  // 24 bytes is one short of the header, so the check only answers false while the load raises.
  EXPECT_FALSE(vs::CheckLayersStreamHeader(cut));
  EXPECT_THROW(vs::LayersLoadFromStream(view, cut), vok::EReadError);
  EXPECT_EQ(view.LayersCount(), 2);
}

TEST(LayersBlock, NoStoredLayersLeavesTheFirstLayerAlone) {
  TImageView view;
  vstest::SetPicture(view, 8, 8);
  const std::vector<uint8_t> before = RowBytes(*view.IVBitmap());
  view.LayersAdd();
  // A count of zero succeeds and drops the extra layer, but keeps the first layer's picture.
  vs::TMemoryStream stream(Bytes().Text("PICTURELAYERS").I32(7).I32(-1).I32(0).data);
  EXPECT_TRUE(vs::LayersLoadFromStream(view, stream));
  EXPECT_EQ(view.LayersCount(), 1);
  EXPECT_EQ(RowBytes(*view.IVBitmap()), before);
}

TEST(LayersBlock, FormatOneIsWrittenAsPngAndReadBack) {
  TImageView view;
  vstest::SetPicture(view, 6, 5);
  vs::TMemoryStream stream;
  vs::LayersSaveToStream(view, stream, 1);
  // Format 1 is stored as kLayersPng in the header word at offset 17.
  EXPECT_EQ(I32At(stream.Data(), 17), vs::kLayersPng);
  EXPECT_EQ(stream.Data()[90], 0x89);  // the PNG signature, with no size ahead
  TImageView other;
  stream.SetPosition(0);
  ASSERT_TRUE(vs::LayersLoadFromStream(other, stream));
  ASSERT_EQ(other.IVBitmap()->Width(), 6);
  // Only the first 18 bytes of each row are compared.
  for (int y = 0; y < 5; ++y)
    EXPECT_EQ(std::memcmp(other.IVBitmap()->GetScanLine(y), view.IVBitmap()->GetScanLine(y), 18), 0);

  vs::TMemoryStream refused;
  // An unknown format raises EWriteError before any byte is written.
  EXPECT_THROW(vs::LayersSaveToStream(view, refused, 5), vok::EWriteError);
  EXPECT_EQ(refused.Size(), 0);
}

TEST(LayersBlock, LayersFarOffThePictureDropTheSelectionInsteadOfCarryingIt) {
  TIVBitmap picture;
  vstest::MakePicture(picture, 5, 4, iv::TIVPixelFormat::iv24RGB, false);
  Stored far;
  far.posX = 2147483647;
  far.posY = -2147483647;
  TImageView view;
  vstest::SetPicture(view, 5, 4);
  view.Select(0, 0, 2, 2);
  vs::TMemoryStream stream(Block(7, {far, Stored{}}, {RawBlock(picture), RawBlock(picture)}, {0, 1}));
  ASSERT_TRUE(vs::LayersLoadFromStream(view, stream));
  EXPECT_EQ(view.LayersCount(), 2);
  // The selection is dropped, yet the selection mask keeps the picture's 5-pixel width.
  EXPECT_FALSE(view.Selected());
  EXPECT_EQ(view.SelectionMask().fWidth, 5);
}

// A layers block of one layer stored as the PNG file `png`.
std::vector<uint8_t> PngBlock(const QByteArray& png) {
  const Bytes record = Record(Stored{}, 7);
  Bytes b;
  b.Text("PICTURELAYERS").I32(7).I32(vs::kLayersPng).I32(1).Raw(record.data);
  // The slot points 8 bytes on, just past itself, where the PNG file starts with no byte count
  // ahead.
  b.I32(static_cast<int32_t>(b.data.size() + 8)).I32(0);
  return b.Put(png.constData(), static_cast<size_t>(png.size())).data;
}

QByteArray PngOf(const QImage& image) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, "PNG", 0));  // the strongest compression
  return png;
}

// Large grey and palette pictures pack into files far smaller than their
// pixels: the file's header, not its size, bounds what they may take.
TEST(LayersBlock, SmallPngFilesOfLargePicturesAreRead) {
  QImage grey(4000, 4000, QImage::Format_Grayscale8);
  grey.fill(QColor(128, 128, 128));
  QImage palette(4000, 4000, QImage::Format_Indexed8);
  palette.setColorTable({qRgb(200, 30, 30), qRgb(255, 255, 255)});
  palette.fill(1);
  for (const QImage& image : {grey, palette}) {
    const QByteArray png = PngOf(image);
    // About 21 KB for 48 MB of pixels.
    ASSERT_LT(png.size(), 22 * 1024);
    TImageView view;
    vs::TMemoryStream stream(PngBlock(png));
    ASSERT_TRUE(vs::LayersLoadFromStream(view, stream));
    const TIVBitmap& picture = *view.IVBitmap();
    ASSERT_EQ(picture.Width(), 4000);
    ASSERT_EQ(picture.Height(), 4000);
    EXPECT_EQ(picture.ToQImage().pixel(3999, 3999), image.pixel(3999, 3999));
  }
}

TEST(LayersBlock, PngFileDeclaringAPictureBeyondTheCapIsRefused) {
  QImage small(8, 8, QImage::Format_Grayscale8);
  small.fill(0);
  QByteArray png = PngOf(small);
  for (const int at : {16, 20}) {  // width and height: 0x7FFFFFFF
    png[at] = 0x7F;
    png[at + 1] = png[at + 2] = png[at + 3] = '\xFF';
  }
  TImageView view;
  vs::TMemoryStream stream(PngBlock(png));
  // Refused with EReadError, and the view keeps its single layer.
  EXPECT_THROW(vs::LayersLoadFromStream(view, stream), vok::EReadError);
  EXPECT_EQ(view.LayersCount(), 1);
}

// A picture the view's bitmaps cannot take would open as an empty chart and
// be lost at the next write: it is refused instead, uncompressed or zlib.
TEST(LayersBlock, PictureTheViewCannotHoldIsRefused) {
  TIVBitmap deep;
  vstest::MakePicture(deep, 5, 4, iv::TIVPixelFormat::iv48RGB, false);
  for (const int32_t format : {vs::kLayersRaw, vs::kLayersZlib}) {
    SCOPED_TRACE(format);
    TImageView writer;
    writer.SetLegacyBitmap(false);  // a bitmap in memory holds every format
    writer.IVBitmap()->Assign(deep);
    writer.Update();
    vs::TMemoryStream stream;
    vs::LayersSaveToStream(writer, stream, format);
    TImageView view;  // platform-held bitmaps, as the program keeps them
    stream.SetPosition(0);
    EXPECT_THROW(vs::LayersLoadFromStream(view, stream), vok::EReadError);
  }
}

TEST(LayersBlock, TextsCarryTheirByteCount) {
  vs::TMemoryStream stream;
  vs::WriteAnsiStringWithLength(stream, "");
  vs::WriteAnsiStringWithLength(stream, "ab");
  // The count is a little-endian 32-bit number ahead of the bytes; an empty text is four zero
  // bytes.
  EXPECT_EQ(stream.Data(), (std::vector<uint8_t>{0, 0, 0, 0, 2, 0, 0, 0, 'a', 'b'}));
  std::string text = "old";
  vs::TMemoryStream negative(Bytes().I32(-4).Text("xyz").data);
  // A negative count reads as an empty text.
  vs::ReadAnsiStringWithLength(negative, text);
  EXPECT_EQ(text, "");
  vs::TMemoryStream tooLong(Bytes().I32(4).Text("xyz").data);
  // A count beyond the remaining bytes raises EReadError.
  EXPECT_THROW(vs::ReadAnsiStringWithLength(tooLong, text), vok::EReadError);
}

TEST(LayersBlock, ContradictoryCountsAndPositionsRaiseErrors) {
  TIVBitmap picture;
  vstest::MakePicture(picture, 5, 4, iv::TIVPixelFormat::iv24RGB, false);
  const std::vector<uint8_t> good = Block(7, {Stored{}, Stored{}}, {RawBlock(picture), RawBlock(picture)}, {0, 1});
  // Offsets in the first record: the name's count is 46 bytes in, and the user data's count
  // follows that count and the two name bytes. The first slot comes after the 57 fixed bytes plus
  // the name and the user data, 87 bytes from the start.
  const size_t name = 25 + 46, userData = name + 4 + 2, slot = 25 + 57 + 2 + 3;
  // The first slot gives the position of the first data block's byte count.
  const size_t data = static_cast<size_t>(I32At(good, slot));
  struct Patch {
    const char* what;
    size_t at;
    int32_t value;
  };
  const Patch patches[] = {{"layer count beyond the stream", 21, 1000},
                           {"unknown data format", 17, 3},
                           {"name longer than the stream", name, 100000},
                           {"user data longer than the stream", userData, 100000},
                           {"data position beyond the stream", slot, 1 << 30},
                           {"data position negative", slot + 4, -1},
                           {"negative data size", data, -1},
                           {"data size beyond the stream", data, 1 << 20}};
  for (const Patch& p : patches) {
    SCOPED_TRACE(p.what);
    std::vector<uint8_t> bytes = good;
    PutI32At(bytes, p.at, p.value);
    TImageView view;
    vstest::SetPicture(view, 3, 3);
    vs::TMemoryStream stream(bytes);
    EXPECT_THROW(vs::LayersLoadFromStream(view, stream), vok::EReadError);
    for (int i = 0; i < view.LayersCount(); ++i) {
      const TIVBitmap& b = *view.GetLayer(i).Bitmap;
      // After any failure, each layer is empty, still the 3-wide starting picture, or fully
      // loaded, never half read.
      EXPECT_TRUE(b.IsEmpty() || b.Width() == 3 || RowBytes(b) == RowBytes(picture));
    }
  }
}

TEST(LayersBlock, FailedWritesKeepTheCurrentLayer) {
  TImageView view;
  vstest::SetPicture(view, 40, 30);
  view.LayersAdd();
  view.GetLayer(0).Selectable = false;
  view.SetLayersCurrent(1);
  view.SetLayersSelectConstrains(true);
  vs::TMemoryStream whole;
  vs::LayersSaveToStream(view, whole, vs::kLayersRaw);
  // The capacities stop the write at points from before the first byte to one byte short of the
  // end; each time, the current layer and the selection constraint must stay as set.
  for (int64_t capacity : {int64_t{0}, int64_t{30}, int64_t{100}, whole.Size() / 2, whole.Size() - 1}) {
    SCOPED_TRACE(capacity);
    vstest::FullDiskStream disk(capacity);
    EXPECT_THROW(vs::LayersSaveToStream(view, disk, vs::kLayersRaw), vok::EWriteError);
    EXPECT_EQ(view.LayersCurrent(), 1);
    EXPECT_TRUE(view.LayersSelectConstrains());
  }
}

}  // namespace
