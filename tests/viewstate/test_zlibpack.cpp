#include "viewstate/zlibpack.h"

#include "viewstate_test_support.h"

#include "support/errors.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <numeric>
#include <random>

namespace {

// Text-like bytes: runs, repeats and some noise, like a picture's rows.
std::vector<uint8_t> SampleBytes(size_t n, uint32_t seed) {
  std::vector<uint8_t> b(n);
  std::mt19937 rng(seed);
  for (size_t i = 0; i < n; ++i) b[i] = (i % 97 < 60) ? 255 : static_cast<uint8_t>(rng() % 8);
  return b;
}

std::vector<uint8_t> Joined(const std::vector<std::vector<uint8_t>>& chunks) {
  std::vector<uint8_t> all;
  for (const auto& c : chunks) all.insert(all.end(), c.begin(), c.end());
  return all;
}

std::vector<uint8_t> Inflated(const std::vector<uint8_t>& z, size_t size) {
  std::vector<uint8_t> out(size + 1);
  uLongf outLen = static_cast<uLongf>(out.size());
  EXPECT_EQ(uncompress(out.data(), &outLen, z.data(), static_cast<uLong>(z.size())), Z_OK);
  out.resize(outLen);
  return out;
}

// A zlib stream as plain zlib writes it, with a flush of the given kind
// every `every` bytes.
std::vector<uint8_t> PlainZlib(const std::vector<uint8_t>& in, int level, int flush, size_t every) {
  z_stream z{};
  deflateInit(&z, level);
  std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(in.size())) + in.size() / 8 + 1024);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  for (size_t at = 0; at < in.size(); at += every) {
    z.next_in = const_cast<Bytef*>(in.data() + at);
    z.avail_in = static_cast<uInt>(std::min(every, in.size() - at));
    deflate(&z, flush);
  }
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

TEST(ZlibCompress, GivesOneZlibStreamOfThePartsWhateverTheirSplit) {
  struct Case {
    size_t size;
    std::vector<size_t> cuts;  // where the input is split into parts
  };
  const Case cases[] = {
      {0, {}},
      {1, {}},
      {1000, {0, 0, 500}},
      {512 * 1024 - 1, {}},
      {512 * 1024, {512 * 1024}},
      {512 * 1024 + 1, {3}},
      {3 * 1024 * 1024 + 17, {75, 1000000, 1000001, 2500000}},
      // The 32 KiB before a piece spread over several parts, or starting
      // where a part starts.
      {2 * 1024 * 1024, {524288 - 20000, 524288 - 50, 1015808, 1048576 + 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const std::vector<uint8_t> data = SampleBytes(c.size, static_cast<uint32_t>(c.size));
    vs::ByteParts parts;
    size_t from = 0;
    for (size_t cut : c.cuts) {
      parts.emplace_back(data.data() + from, cut - from);
      from = cut;
    }
    parts.emplace_back(data.data() + from, data.size() - from);
    const std::vector<uint8_t> z = Joined(vstest::ZlibChunks(parts));
    ASSERT_GE(z.size(), 6u);
    EXPECT_EQ(z[0], 0x78);
    EXPECT_EQ(z[1], 0x9C);
    EXPECT_EQ(Inflated(z, c.size), data);  // uncompress also checks the Adler-32
    // Streams of several pieces are inflated piece by piece as well.
    std::vector<uint8_t> out(c.size);
    EXPECT_EQ(vs::InflatePieces(z, out), c.size > 512 * 1024);
    if (c.size > 512 * 1024) {
      EXPECT_EQ(out, data);
    }
  }
}

// Raw deflate of one piece in a single call with room to spare: a full
// flush (or the end of the stream) written once.
std::vector<uint8_t> PieceAsPlainDeflate(const uint8_t* in, size_t size, int flush) {
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(size)) + 1024);
  z.next_in = const_cast<Bytef*>(in);
  z.avail_in = static_cast<uInt>(size);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, flush);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// A piece of zeros ending in about 30 KB of noise: its flush comes out in
// one call of the writer and, for some of these lengths, fills that call's
// output space exactly. The flush marker is still written once.
TEST(ZlibCompress, EndsEveryPieceInOneFlushMarkerAlsoWhenItFillsTheOutputSpace) {
  constexpr size_t kPiece = 512 * 1024;
  std::mt19937 rng(19);
  std::vector<uint8_t> noise(kPiece);
  for (uint8_t& b : noise) b = static_cast<uint8_t>(rng());
  for (size_t tail = 30826; tail < 30858; ++tail) {
    SCOPED_TRACE(tail);
    std::vector<uint8_t> data(kPiece + 1000, 0);
    std::copy(noise.begin(), noise.begin() + static_cast<ptrdiff_t>(tail),
              data.begin() + static_cast<ptrdiff_t>(kPiece - tail));
    const auto chunks = vstest::ZlibChunks({{data.data(), data.size()}});
    ASSERT_EQ(chunks.size(), 4u);  // header, two pieces, checksum
    EXPECT_EQ(chunks[1], PieceAsPlainDeflate(data.data(), kPiece, Z_FULL_FLUSH));
    std::vector<uint8_t> out(data.size());
    EXPECT_TRUE(vs::InflatePieces(Joined(chunks), out));
    EXPECT_EQ(out, data);
  }
}

// A sink that fails (a full disk, say) stops the threads and its
// exception comes out, with nothing handed over after it.
TEST(ZlibCompress, AFailingSinkStopsTheCompression) {
  const std::vector<uint8_t> data = SampleBytes(48 * 512 * 1024, 17);
  int taken = 0;
  EXPECT_THROW(vs::ZlibCompress({{data.data(), data.size()}},
                                [&](std::span<const uint8_t>) {
                                  if (++taken == 3) throw vok::EWriteError(QStringLiteral("full"));
                                }),
               vok::EWriteError);
  EXPECT_EQ(taken, 3);
}

// Streams whose pieces end in a flush marker and then one or more empty
// stored blocks, as the program wrote some of them, still inflate piece by
// piece.
TEST(InflatePieces, TakesEmptyStoredBlocksAfterAPiecesFlush) {
  constexpr size_t kPiece = 512 * 1024;
  const std::vector<uint8_t> data = SampleBytes(3 * kPiece + 1000, 13);
  const auto chunks = vstest::ZlibChunks({{data.data(), data.size()}});
  ASSERT_EQ(chunks.size(), 6u);
  const std::vector<uint8_t> empty = {0x00, 0x00, 0x00, 0xFF, 0xFF};
  const std::vector<std::vector<int>> extraBlocksAfterPiece = {{1, 0, 0}, {0, 0, 1}, {2, 1, 3}};
  for (const std::vector<int>& extra : extraBlocksAfterPiece) {
    SCOPED_TRACE(extra[0] * 100 + extra[1] * 10 + extra[2]);
    std::vector<uint8_t> z;
    for (size_t c = 0; c < chunks.size(); ++c) {
      z.insert(z.end(), chunks[c].begin(), chunks[c].end());
      for (int e = 0; c >= 1 && c <= 3 && e < extra[c - 1]; ++e)
        z.insert(z.end(), empty.begin(), empty.end());
    }
    std::vector<uint8_t> out(data.size());
    EXPECT_TRUE(vs::InflatePieces(z, out));
    EXPECT_EQ(out, data);
    EXPECT_EQ(Inflated(z, data.size()), data);
  }
}

// Only streams laid out as the writer lays them out are inflated piece by
// piece; every other stream, valid or not, is left to the reader of whole
// streams, which still reads the valid ones.
TEST(InflatePieces, TakesOnlyWholeStreamsOfIndependentPieces) {
  constexpr size_t kPiece = 512 * 1024;
  const std::vector<uint8_t> data = SampleBytes(3 * kPiece + 1000, 11);
  const std::vector<uint8_t> ours = Joined(vstest::ZlibChunks({{data.data(), data.size()}}));
  std::vector<uint8_t> badChecksum = ours;
  badChecksum.back() ^= 1;
  std::vector<uint8_t> badPiece = ours;
  badPiece[ours.size() / 2] ^= 0x10;
  struct Case {
    const char* what;
    std::vector<uint8_t> z;
    size_t outSize;
    vs::InflateResult whole;
  };
  const Case cases[] = {
      {"no flushes", PlainZlib(data, 6, Z_NO_FLUSH, data.size()), data.size(), vs::InflateResult::Complete},
      // Flush points in the right places, but each piece refers to the one before.
      {"sync flushes", PlainZlib(data, 6, Z_SYNC_FLUSH, kPiece), data.size(), vs::InflateResult::Complete},
      {"pieces of another length", PlainZlib(data, 6, Z_FULL_FLUSH, kPiece - 4096), data.size(),
       vs::InflateResult::Complete},
      {"a longer output", ours, data.size() + 1, vs::InflateResult::Complete},
      {"a shorter output", ours, data.size() - 1, vs::InflateResult::TooLong},
      {"checksum", badChecksum, data.size(), vs::InflateResult::Failed},
      {"damaged piece", badPiece, data.size(), vs::InflateResult::Failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> out(c.outSize);
    EXPECT_FALSE(vs::InflatePieces(c.z, out));
    int64_t produced = 0;
    EXPECT_EQ(vs::InflateAll(c.z, out, &produced), c.whole);
    if (c.whole == vs::InflateResult::Complete) {
      EXPECT_EQ(produced, static_cast<int64_t>(data.size()));
      EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin()));
    }
  }
}

TEST(ZlibCompress, StaysWithinThreePercentOfZlibsDefaultLevel) {
  const std::vector<uint8_t> data = SampleBytes(6 * 1024 * 1024, 7);
  uLongf plainSize = compressBound(static_cast<uLong>(data.size()));
  std::vector<uint8_t> plain(plainSize);
  ASSERT_EQ(compress2(plain.data(), &plainSize, data.data(), static_cast<uLong>(data.size()),
                      Z_DEFAULT_COMPRESSION),
            Z_OK);
  const size_t ours = Joined(vstest::ZlibChunks({{data.data(), data.size()}})).size();
  EXPECT_LE(static_cast<double>(ours), 1.03 * static_cast<double>(plainSize));
}

TEST(InflateAll, ReadsStreamsOfAnyLevelAndFlushing) {
  const std::vector<uint8_t> data = SampleBytes(300000, 3);
  struct Case {
    int level, flush;
    size_t every;
  };
  const Case cases[] = {{0, Z_NO_FLUSH, 300000}, {1, Z_NO_FLUSH, 300000}, {9, Z_NO_FLUSH, 300000},
                        {6, Z_SYNC_FLUSH, 1000}, {6, Z_FULL_FLUSH, 777}, {6, Z_BLOCK, 4096}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level * 100 + c.flush);
    const std::vector<uint8_t> z = PlainZlib(data, c.level, c.flush, c.every);
    std::vector<uint8_t> out(data.size());
    int64_t produced = 0;
    EXPECT_EQ(vs::InflateAll(z, out, &produced), vs::InflateResult::Complete);
    EXPECT_EQ(out, data);

    vs::InflateSource source(z.data(), static_cast<int64_t>(z.size()));
    vs::FieldReader in(source, QStringLiteral("damaged"));
    std::vector<uint8_t> streamed(data.size());
    in.Bytes(streamed.data(), 1);  // one byte first, then the rest
    in.Bytes(streamed.data() + 1, static_cast<int64_t>(data.size()) - 1);
    EXPECT_EQ(streamed, data);
    EXPECT_EQ(in.Some(streamed.data(), 1), 0);
  }
}

TEST(InflateAll, TellsTooLongAndBrokenStreamsApart) {
  const std::vector<uint8_t> data = SampleBytes(10000, 5);
  std::vector<uint8_t> z = PlainZlib(data, 6, Z_NO_FLUSH, data.size());
  std::vector<uint8_t> small(data.size() - 1);
  int64_t produced = 0;
  EXPECT_EQ(vs::InflateAll(z, small, &produced), vs::InflateResult::TooLong);

  std::vector<uint8_t> out(data.size());
  std::vector<uint8_t> cut(z.begin(), z.end() - 1);  // checksum incomplete
  EXPECT_NE(vs::InflateAll(cut, out, &produced), vs::InflateResult::Complete);
  z[z.size() / 2] ^= 0x55;
  EXPECT_EQ(vs::InflateAll(z, out, &produced), vs::InflateResult::Failed);
}

TEST(InflateSource, RaisesTheDamageMessageForCorruptData) {
  std::vector<uint8_t> z = PlainZlib(SampleBytes(10000, 9), 6, Z_NO_FLUSH, 10000);
  z[2] = 0xFF;  // an invalid block type
  vs::InflateSource source(z.data(), static_cast<int64_t>(z.size()));
  std::vector<uint8_t> out(10000);
  try {
    source.ReadSome(out.data(), 10000);
    FAIL() << "corrupt data were read";
  } catch (const vok::EReadError& e) {
    EXPECT_EQ(e.Message(), vs::PictureDamagedMessage());
  }
}

}  // namespace
