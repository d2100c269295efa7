/*
 * Checks the raw bitmap block: its size and byte layout as CalcRAWSize and SaveRAWToBufferOrStream
 * produce them, and reading it back from a stream, a plain buffer or a zlib stream. Most read
 * tests loop over kReaders, so each case runs on all three paths, and ExpectSamePicture compares
 * pixels, palette, display fields and alpha. Damage is checked two ways. A block too short for, or
 * wrong in, its magic text and version makes a reader return false. Later faults throw EReadError.
 * Either way the target must keep its old rows or end empty.
 */
#include "viewstate/rawbitmap.h"

#include "viewstate_test_support.h"

#include "support/errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using iv::TIVBitmap;
using iv::TIVPixelFormat;
using vstest::Bytes;
using vstest::I32At;
using vstest::MakePicture;
using vstest::RawBlock;
using vstest::RowBytes;

// Joins the pieces ZlibChunks yields into one contiguous zlib stream, the form LoadRAWFromZlib
// takes.
std::vector<uint8_t> Zlib(const std::vector<uint8_t>& block) {
  std::vector<uint8_t> z;
  for (const auto& c : vstest::ZlibChunks({{block.data(), block.size()}}))
    z.insert(z.end(), c.begin(), c.end());
  return z;
}

// The three ways a block is read back.
using Reader = std::function<bool(TIVBitmap&, const std::vector<uint8_t>&)>;
// The stream path passes a null buffer with size 0 and the buffer path passes a null stream, so
// each call names exactly one source; the zlib path compresses the block before reading it.
const std::pair<const char*, Reader> kReaders[] = {
    {"stream",
     [](TIVBitmap& b, const std::vector<uint8_t>& block) {
       vs::TMemoryStream s(block);
       return vs::LoadRAWFromBufferOrStream(b, nullptr, 0, &s);
     }},
    {"buffer",
     [](TIVBitmap& b, const std::vector<uint8_t>& block) {
       return vs::LoadRAWFromBufferOrStream(b, block.data(), static_cast<int64_t>(block.size()),
                                            nullptr);
     }},
    {"zlib", [](TIVBitmap& b, const std::vector<uint8_t>& block) {
       return vs::LoadRAWFromZlib(b, Zlib(block));
     }}};

// Compares every property a block carries; the ASSERT on the alpha flag stops the test before it
// dereferences an alpha channel that only one side has.
void ExpectSamePicture(const TIVBitmap& a, const TIVBitmap& b) {
  EXPECT_EQ(a.Width(), b.Width());
  EXPECT_EQ(a.Height(), b.Height());
  EXPECT_EQ(a.PixelFormat(), b.PixelFormat());
  EXPECT_EQ(a.RowLen(), b.RowLen());
  EXPECT_EQ(RowBytes(a), RowBytes(b));
  EXPECT_EQ(a.Palette(), b.Palette());
  EXPECT_EQ(a.fFull, b.fFull);
  EXPECT_EQ(a.fPaletteUsed, b.fPaletteUsed);
  EXPECT_EQ(a.fBlackValue, b.fBlackValue);
  EXPECT_EQ(a.fWhiteValue, b.fWhiteValue);
  EXPECT_EQ(a.fChannelOffset, b.fChannelOffset);
  EXPECT_EQ(a.fEnableChannelOffset, b.fEnableChannelOffset);
  EXPECT_EQ(a.fContrast, b.fContrast);
  ASSERT_EQ(a.HasAlphaChannel(), b.HasAlphaChannel());
  if (a.HasAlphaChannel()) {
    EXPECT_EQ(RowBytes(*a.AlphaChannelIfAny()), RowBytes(*b.AlphaChannelIfAny()));
    EXPECT_EQ(a.AlphaChannelIfAny()->fFull, b.AlphaChannelIfAny()->fFull);
  }
}

// The empty bitmap has 75 header bytes plus the trailing alpha byte, giving 76. A 10x2 24-bit RGB
// picture adds two rows of 30 bytes padded to 32, giving 140, and an alpha channel adds 25 more. A
// 3x1 paletted picture adds a 4-byte row and 768 palette bytes: 76 + 4 + 768 = 848.
TEST(RawBitmapBlock, SizesFollowPaletteRowsAndAlpha) {
  struct Case {
    int32_t w, h;
    TIVPixelFormat format;
    bool alpha;
    int64_t size;
  };
  const Case cases[] = {{0, 0, TIVPixelFormat::ivnull, false, 76},
                        {10, 2, TIVPixelFormat::iv24RGB, false, 140},
                        {10, 2, TIVPixelFormat::iv24RGB, true, 165},
                        {3, 1, TIVPixelFormat::iv8p, false, 848}};
  for (const Case& c : cases) {
    // Traces by expected size, which differs for each case.
    SCOPED_TRACE(c.size);
    TIVBitmap bitmap;
    if (c.w > 0) MakePicture(bitmap, c.w, c.h, c.format, c.alpha);
    EXPECT_EQ(vs::CalcRAWSize(bitmap), c.size);
    EXPECT_EQ(static_cast<int64_t>(RawBlock(bitmap).size()), c.size);
    // Four spare 0xEE bytes follow the expected size; the save must fill exactly the first size
    // bytes and leave the last sentinel untouched.
    std::vector<uint8_t> buffer(static_cast<size_t>(c.size) + 4, 0xEE);
    vs::SaveRAWToBufferOrStream(bitmap, buffer.data(), nullptr, false);
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.end() - 4), RawBlock(bitmap));
    EXPECT_EQ(buffer.back(), 0xEE);
  }
}

TEST(RawBitmapBlock, LaysFieldsOutInBlockOrder) {
  TIVBitmap bitmap;
  MakePicture(bitmap, 10, 2, TIVPixelFormat::iv24RGB, false);
  bitmap.fFull = true;
  bitmap.fPaletteUsed = 17;
  bitmap.fBlackValue = 1.5;
  bitmap.fWhiteValue = 250.25;
  bitmap.fChannelOffset = {1, -2, 3, -4};
  bitmap.fEnableChannelOffset = true;
  bitmap.fContrast = -9;
  const std::vector<uint8_t> block = RawBlock(bitmap);
  // Offsets: magic text 0-11, version 12, palette count 16, width 20, height 24, format byte 28,
  // full byte 29, palette-used 30, black and white doubles at 34 and 42, four channel offsets at
  // 50, enable byte 66, contrast 67 and bit alignment 71, ending at 75.
  const std::vector<uint8_t> expected =
      Bytes()
          .Text("TIVBITMAPRAW").I32(0).I32(0).I32(10).I32(2).U8(5).U8(1).I32(17).F64(1.5)
          .F64(250.25).I32(1).I32(-2).I32(3).I32(-4).U8(1).I32(-9).I32(32)
          .data;
  ASSERT_EQ(block.size(), 140u);
  EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + 75), expected);
  // Rows follow at 75..138, two of 32 bytes each, and the alpha byte is last at 139.
  EXPECT_EQ(std::vector<uint8_t>(block.begin() + 75, block.begin() + 139), RowBytes(bitmap));
  EXPECT_EQ(block[139], 0);
}

// Each format from 1 up is tried with and without alpha, at 32- and 8-bit row alignment, and read
// by each reader. The target starts as a 2x2 gray picture with the opposite alpha state, so a read
// that kept any of it would show.
TEST(RawBitmapBlock, EveryFormatComesBackAsWrittenWithAndWithoutAlpha) {
  for (int f = 1; f < iv::kPixelFormatCount; ++f) {
    for (bool alpha : {false, true}) {
      for (int32_t alignment : {32, 8}) {
        TIVBitmap source;
        source.SetBitAlignment(alignment);
        MakePicture(source, 13, 5, static_cast<TIVPixelFormat>(f), alpha, f);
        source.fContrast = 12;
        source.fChannelOffset = {0, 5, 0, 0};
        source.fEnableChannelOffset = true;
        const std::vector<uint8_t> block = RawBlock(source);
        for (const auto& [name, read] : kReaders) {
          SCOPED_TRACE(std::to_string(f) + (alpha ? " alpha " : " ") + std::to_string(alignment) +
                       " " + name);
          TIVBitmap target;
          target.SetLocation(iv::TIVLocation::ivMemory);
          MakePicture(target, 2, 2, TIVPixelFormat::iv8g, !alpha);  // something to replace
          ASSERT_TRUE(read(target, block));
          ExpectSamePicture(source, target);
          // The block stores the alignment, so an 8-bit aligned source comes back with 8-bit rows
          // in a memory-held target.
          EXPECT_EQ(target.BitAlignment(), alignment);
        }
      }
    }
  }
}

TEST(RawBitmapBlock, PlatformHeldBitmapKeepsOnlyItsFormats) {
  // Formats a platform-held bitmap refuses end empty; 16-bit gray keeps its
  // high bytes as 8-bit gray; rows aligned to bytes come back 32-bit aligned.
  for (const auto& [name, read] : kReaders) {
    SCOPED_TRACE(name);
    for (TIVPixelFormat f : {TIVPixelFormat::iv32f, TIVPixelFormat::ivCMYK,
                             TIVPixelFormat::iv48RGB, TIVPixelFormat::ivCIELab}) {
      TIVBitmap source, target;
      MakePicture(source, 4, 3, f, true);
      // This target refuses some formats, yet the read still reports success and leaves it empty.
      target.SetLocation(iv::TIVLocation::ivTBitmap);
      ASSERT_TRUE(read(target, RawBlock(source)));
      EXPECT_TRUE(target.IsEmpty());
      EXPECT_FALSE(target.HasAlphaChannel());
    }
    TIVBitmap gray16, held;
    MakePicture(gray16, 5, 2, TIVPixelFormat::iv16g, false);
    held.SetLocation(iv::TIVLocation::ivTBitmap);
    ASSERT_TRUE(read(held, RawBlock(gray16)));
    ASSERT_EQ(held.PixelFormat(), TIVPixelFormat::iv8g);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 5; ++x) EXPECT_EQ(held.GetScanLine(y)[x], gray16.GetScanLine(y)[2 * x + 1]);

    TIVBitmap bytes8;
    bytes8.SetBitAlignment(8);
    MakePicture(bytes8, 5, 3, TIVPixelFormat::iv24RGB, false);
    TIVBitmap held24;
    held24.SetLocation(iv::TIVLocation::ivTBitmap);
    ASSERT_TRUE(read(held24, RawBlock(bytes8)));
    // Five pixels of 3 bytes need 15 bytes. The 8-bit aligned source stores 15 per row, the held
    // target pads to 16, and only the first 15 are compared.
    EXPECT_EQ(held24.RowLen(), 16);
    for (int y = 0; y < 3; ++y)
      EXPECT_EQ(std::memcmp(held24.GetScanLine(y), bytes8.GetScanLine(y), 15), 0);
  }
}

// These blocks are refused before anything is read: empty, a lowercase first magic letter, version
// -1, a cut inside the 12-byte magic (11 bytes), and a cut inside the version (15 bytes). Each
// read must return false rather than throw, and the target's rows and alpha must stay as they
// were.
TEST(RawBitmapBlock, RefusedHeadersLeaveTheBitmapUntouched) {
  TIVBitmap picture;
  MakePicture(picture, 4, 4, TIVPixelFormat::iv24RGB, false);
  const std::vector<uint8_t> good = RawBlock(picture);
  std::vector<uint8_t> lower = good;
  lower[0] = 't';
  std::vector<uint8_t> negative = good;
  vstest::PutI32At(negative, 12, -1);
  const std::vector<std::vector<uint8_t>> refused = {
      {}, lower, negative, std::vector<uint8_t>(good.begin(), good.begin() + 11),
      std::vector<uint8_t>(good.begin(), good.begin() + 15)};
  for (const auto& [name, read] : kReaders) {
    for (size_t i = 0; i < refused.size(); ++i) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(i));
      TIVBitmap target;
      MakePicture(target, 3, 3, TIVPixelFormat::iv8g, true);
      const std::vector<uint8_t> before = RowBytes(target);
      EXPECT_FALSE(read(target, refused[i]));
      EXPECT_EQ(RowBytes(target), before);
      EXPECT_TRUE(target.HasAlphaChannel());
    }
  }
}

TEST(RawBitmapBlock, LaterVersionsReadLikeVersionZero) {
  TIVBitmap picture, target;
  MakePicture(picture, 4, 4, TIVPixelFormat::iv24RGB, false);
  std::vector<uint8_t> block = RawBlock(picture);
  // Version 5 at offset 12 reads with the same layout as version 0, while -1 is refused above.
  vstest::PutI32At(block, 12, 5);
  ASSERT_TRUE(kReaders[0].second(target, block));
  ExpectSamePicture(picture, target);
}

TEST(RawBitmapBlock, HasAlphaZeroRemovesAnAlphaChannel) {
  TIVBitmap picture, target;
  MakePicture(picture, 4, 4, TIVPixelFormat::iv24RGB, false);
  MakePicture(target, 4, 4, TIVPixelFormat::iv24RGB, true);
  // The source has no alpha, so its trailing alpha byte is 0, and reading that byte must drop the
  // alpha the target had.
  ASSERT_TRUE(kReaders[0].second(target, RawBlock(picture)));
  EXPECT_FALSE(target.HasAlphaChannel());
}

// Every cut from 16 bytes, just past magic and version, up to one byte short of the whole paletted
// block with alpha must throw. The target may end empty or unchanged, never partly rewritten.
TEST(RawBitmapBlock, BlocksCutShortNeverLeaveHalfAPicture) {
  TIVBitmap picture;
  MakePicture(picture, 7, 3, TIVPixelFormat::iv8p, true);
  const std::vector<uint8_t> block = RawBlock(picture);
  for (const auto& [name, read] : kReaders) {
    for (size_t n = 16; n < block.size(); ++n) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(n));
      TIVBitmap target;
      MakePicture(target, 2, 2, TIVPixelFormat::iv24RGB, false);
      const std::vector<uint8_t> before = RowBytes(target);
      EXPECT_THROW(read(target, std::vector<uint8_t>(block.begin(), block.begin() + n)),
                   vok::EReadError);
      EXPECT_TRUE(target.IsEmpty() || RowBytes(target) == before);
    }
  }
}

TEST(RawBitmapBlock, CountsThatTheInputCannotBackAreRefusedBeforeAllocating) {
  TIVBitmap picture;
  MakePicture(picture, 4, 2, TIVPixelFormat::iv24RGB, false);
  const std::vector<uint8_t> good = RawBlock(picture);
  struct Patch {
    const char* what;
    size_t at;
    int32_t value;
    bool byte;
  };
  // Offsets follow the layout above: 16 is the palette count, 20 the width, 24 the height, 28 the
  // format byte and 71 the alignment. A height of 1<<30 rows cannot come from this 100-byte block,
  // and a width of 0x7FFFFFF0 overflows the row length. Alignments 16 and 0 are refused, while 32
  // and 8 round-trip above.
  const Patch patches[] = {
      {"palette count negative", 16, -1, false}, {"palette count above 256", 16, 257, false},
      {"height beyond the input", 24, 1 << 30, false}, {"width overflowing a row", 20, 0x7FFFFFF0, false},
      {"pixel format outside its table", 28, 11, true}, {"alignment 16", 71, 16, false},
      {"alignment 0", 71, 0, false}};
  for (const auto& [name, read] : kReaders) {
    for (const Patch& p : patches) {
      SCOPED_TRACE(std::string(name) + " " + p.what);
      std::vector<uint8_t> block = good;
      if (p.byte)
        block[p.at] = static_cast<uint8_t>(p.value);
      else
        vstest::PutI32At(block, p.at, p.value);
      TIVBitmap target;
      MakePicture(target, 2, 2, TIVPixelFormat::iv24RGB, false);
      const std::vector<uint8_t> before = RowBytes(target);
      EXPECT_THROW(read(target, block), vok::EReadError);
      // Unlike the cut-short test, which also allows an empty target, these reads must leave the
      // old rows exactly in place.
      EXPECT_EQ(RowBytes(target), before);
    }
  }
}

// A 64x64 RGB stream is damaged two ways: the last 40 bytes are cut off, or one middle byte is
// inverted. Both must raise EReadError carrying PictureDamagedMessage and leave the fresh target
// empty.
TEST(RawBitmapBlock, ZlibDataThatEndEarlyOrAreCorruptRaiseTheDamageMessage) {
  TIVBitmap picture;
  MakePicture(picture, 64, 64, TIVPixelFormat::iv24RGB, false);
  const std::vector<uint8_t> z = Zlib(RawBlock(picture));
  std::vector<uint8_t> corrupt = z;
  corrupt[z.size() / 2] ^= 0xFF;
  for (const auto& data : {std::vector<uint8_t>(z.begin(), z.end() - 40), corrupt}) {
    TIVBitmap target;
    try {
      vs::LoadRAWFromZlib(target, data);
      FAIL() << "damaged data were accepted";
    } catch (const vok::EReadError& e) {
      EXPECT_EQ(e.Message(), vs::PictureDamagedMessage());
    }
    EXPECT_TRUE(target.IsEmpty());
  }
}

// Layers written with an empty stored block after a piece's flush marker
// are inflated piece by piece, on every core, into the same pixels.
TEST(RawBitmapBlock, ZlibDataWithAnEmptyBlockAfterAPieceAreReadInPieces) {
  TIVBitmap picture, target;
  MakePicture(picture, 800, 800, TIVPixelFormat::iv24RGB, false);
  const std::vector<uint8_t> block = RawBlock(picture);
  const auto chunks = vstest::ZlibChunks({{block.data(), block.size()}});
  ASSERT_GT(chunks.size(), 4u);  // header, several pieces, checksum
  std::vector<uint8_t> z;
  for (size_t c = 0; c < chunks.size(); ++c) {
    z.insert(z.end(), chunks[c].begin(), chunks[c].end());
    // After chunk 1, the first piece past the header, this inserts an empty non-final deflate
    // stored block: a header byte of 0, length 0 and its complement 0xFFFF.
    if (c == 1) z.insert(z.end(), {0x00, 0x00, 0x00, 0xFF, 0xFF});
  }
  // InflatePieces fills a buffer sized exactly to the block and must reproduce it byte for byte;
  // the same stream then goes through LoadRAWFromZlib.
  std::vector<uint8_t> inflated(block.size());
  EXPECT_TRUE(vs::InflatePieces(z, inflated));
  EXPECT_EQ(inflated, block);
  ASSERT_TRUE(vs::LoadRAWFromZlib(target, z));
  ExpectSamePicture(picture, target);
}

// Bytes after the block inside the compressed data and bytes after the zlib stream are both
// ignored, and the picture still matches.
TEST(RawBitmapBlock, ZlibDataMayCarryBytesAfterTheBlock) {
  TIVBitmap picture, target;
  MakePicture(picture, 9, 9, TIVPixelFormat::iv32RGB, false);
  std::vector<uint8_t> block = RawBlock(picture);
  block.insert(block.end(), 100, 0xAB);  // inside the zlib stream
  std::vector<uint8_t> z = Zlib(block);
  z.insert(z.end(), 10, 0xCD);  // after it
  ASSERT_TRUE(vs::LoadRAWFromZlib(target, z));
  ExpectSamePicture(picture, target);
}

}  // namespace
