#include "zlibpack.h"

#include "support/errors.h"

#include <libdeflate.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include <string.h>  // memmem

namespace vs {
namespace {

// zlib's default level and memory, as compress2 packs: a shorter search
// misses the rows of a chart that repeat the ones above them.
constexpr int kLevel = 6;
constexpr int kMemLevel = 8;
constexpr int64_t kPieceSize = 512 * 1024;
// Output taken from zlib at a time while a piece is compressed.
constexpr int64_t kOutStep = 16 * 1024;
// Largest count handed to zlib at once (its counters are 32-bit).
constexpr int64_t kZlibChunk = int64_t{1} << 30;
// The end of every piece but the last: the empty stored block of a flush.
constexpr uint8_t kFlushMarker[4] = {0x00, 0x00, 0xFF, 0xFF};
// A whole empty stored block on a byte boundary, as an earlier writer of
// this program sometimes added after a piece's flush marker.
constexpr uint8_t kEmptyStoredBlock[5] = {0x00, 0x00, 0x00, 0xFF, 0xFF};

// Pieces done ahead of the one the sink takes next, at the most: a thread
// that would go further waits for the sink.
constexpr int64_t kPiecesAhead = 16;

// Pieces of input a compressing thread must have to itself: its deflate
// state (about a quarter of a MiB) then stays within an eighth of the
// input, however many cores the machine has.
constexpr int64_t kPiecesPerCompressor = 4;

// Runs worker(take) on up to `maxThreads` threads (no more than the cores
// and the tasks), the calling one included, where take() hands out the task
// numbers 0 .. tasks - 1 one at a time and -1 when none is left. The first
// exception thrown is passed on once every thread has stopped.
template <class Worker>
void RunWorkers(int64_t tasks, int64_t maxThreads, Worker&& worker) {
  std::atomic<int64_t> next{0};
  std::exception_ptr failure;
  std::mutex failureLock;
  auto run = [&] {
    try {
      worker([&] {
        const int64_t task = next++;
        return task < tasks ? task : int64_t{-1};
      });
    } catch (...) {
      std::lock_guard<std::mutex> guard(failureLock);
      if (!failure) failure = std::current_exception();
      next = tasks;
    }
  };
  std::vector<std::thread> threads;
  const int64_t count = std::clamp<int64_t>(std::thread::hardware_concurrency(), 1,
                                            std::max<int64_t>(std::min(tasks, maxThreads), 1));
  for (int64_t t = 1; t < count; ++t) threads.emplace_back(run);
  run();
  for (auto& thread : threads) thread.join();
  if (failure) std::rethrow_exception(failure);
}

// The parts seen as one run of bytes.
class Concatenation {
 public:
  explicit Concatenation(const ByteParts& parts) : fParts(parts) {
    int64_t start = 0;
    for (const auto& part : parts) {
      fStarts.push_back(start);
      start += static_cast<int64_t>(part.size());
    }
    fSize = start;
  }
  int64_t Size() const { return fSize; }

  // Calls visit(pointer, length) for the pieces of bytes [begin, end).
  template <class Visit>
  void ForEach(int64_t begin, int64_t end, Visit&& visit) const {
    const auto after = std::upper_bound(fStarts.begin(), fStarts.end(), begin);
    for (size_t i = static_cast<size_t>(after - fStarts.begin()) - 1;
         i < fParts.size() && begin < end; ++i) {
      const int64_t partEnd = fStarts[i] + static_cast<int64_t>(fParts[i].size());
      const int64_t n = std::min(end, partEnd) - begin;
      if (n > 0) visit(fParts[i].data() + (begin - fStarts[i]), n);
      begin += std::max<int64_t>(n, 0);
    }
  }

 private:
  const ByteParts& fParts;
  std::vector<int64_t> fStarts;
  int64_t fSize = 0;
};

struct Piece {
  std::vector<uint8_t> out;
  uLong adler = 1;
  int64_t length = 0;
};

// A raw deflate stream, reset for every piece one worker compresses; the
// piece's bytes go straight into the piece.
class PieceDeflater {
 public:
  PieceDeflater() {
    if (deflateInit2(&fZ, kLevel, Z_DEFLATED, -15, kMemLevel, Z_DEFAULT_STRATEGY) != Z_OK)
      throw std::bad_alloc();
  }
  ~PieceDeflater() { deflateEnd(&fZ); }
  PieceDeflater(const PieceDeflater&) = delete;
  PieceDeflater& operator=(const PieceDeflater&) = delete;

  // Compresses bytes [begin, end) of `input`, at most kPieceSize of them.
  // Each piece refers to nothing before it, and every piece but the last
  // ends in a full flush: the pieces can be inflated each on its own.
  void Compress(const Concatenation& input, int64_t begin, int64_t end, bool last, Piece& piece) {
    deflateReset(&fZ);
    piece.length = end - begin;
    piece.out.clear();
    input.ForEach(begin, end, [&](const uint8_t* p, int64_t n) {
      piece.adler = libdeflate_adler32(static_cast<uint32_t>(piece.adler), p, static_cast<size_t>(n));
      fZ.next_in = const_cast<Bytef*>(p);
      fZ.avail_in = static_cast<uInt>(n);
      Run(Z_NO_FLUSH, piece.out);
    });
    if (last) {
      Run(Z_FINISH, piece.out);
    } else {
      // A full flush that ends exactly at the end of the output space is
      // made again by the next call, which adds a second empty stored block.
      // So the last block is ended first (ending it again adds nothing) and
      // only its few bytes of flush marker are asked for with room to spare.
      Run(Z_BLOCK, piece.out);
      Run(Z_FULL_FLUSH, piece.out);
    }
    piece.out.shrink_to_fit();
  }

 private:
  void Run(int flush, std::vector<uint8_t>& out) {
    for (;;) {
      const size_t made = out.size();
      out.resize(made + kOutStep);
      fZ.next_out = out.data() + made;
      fZ.avail_out = static_cast<uInt>(kOutStep);
      const int result = deflate(&fZ, flush);
      out.resize(out.size() - fZ.avail_out);
      if (result == Z_STREAM_END) return;
      if (result != Z_OK && result != Z_BUF_ERROR) throw std::bad_alloc();
      if (fZ.avail_out != 0 && fZ.avail_in == 0) return;
    }
  }

  z_stream fZ{};
};

// Where each piece of a stream that ZlibCompress wrote begins and ends in
// `deflate` (the stream without its header and checksum): the flush markers
// ending all pieces but the last. Empty when the stream does not hold
// exactly pieces - 1 of them. Empty stored blocks right after a marker
// belong to the piece it ends.
std::vector<std::span<const uint8_t>> FindPieces(std::span<const uint8_t> deflate, int64_t pieces) {
  std::vector<std::span<const uint8_t>> found;
  const uint8_t* at = deflate.data();
  const uint8_t* const end = deflate.data() + deflate.size();
  while (static_cast<int64_t>(found.size()) < pieces) {
    const auto* marker = static_cast<const uint8_t*>(
        memmem(at, static_cast<size_t>(end - at), kFlushMarker, sizeof kFlushMarker));
    const uint8_t* pieceEnd = marker ? marker + sizeof kFlushMarker : end;
    while (marker && end - pieceEnd >= static_cast<ptrdiff_t>(sizeof kEmptyStoredBlock) &&
           memcmp(pieceEnd, kEmptyStoredBlock, sizeof kEmptyStoredBlock) == 0)
      pieceEnd += sizeof kEmptyStoredBlock;
    found.emplace_back(at, static_cast<size_t>(pieceEnd - at));
    at = pieceEnd;
    if (!marker) break;
  }
  if (static_cast<int64_t>(found.size()) != pieces || found.back().data() + found.back().size() != end)
    return {};
  return found;
}

}  // namespace

void ZlibCompress(const ByteParts& parts, const ChunkSink& sink) {
  const Concatenation input(parts);
  const int64_t total = input.Size();
  const int64_t pieceCount = std::max<int64_t>(1, (total + kPieceSize - 1) / kPieceSize);
  constexpr uint8_t kHeader[2] = {0x78, 0x9C};  // deflate, 32 KiB window, default level
  sink(kHeader);
  std::vector<Piece> pieces(static_cast<size_t>(pieceCount));
  std::vector<bool> done(static_cast<size_t>(pieceCount), false);
  std::mutex writing;
  std::condition_variable written;
  int64_t next = 0;  // the piece the sink takes next
  bool stopped = false;
  uLong adler = 1;
  RunWorkers(pieceCount, pieceCount / kPiecesPerCompressor, [&](auto&& take) {
    PieceDeflater deflater;
    for (int64_t i = take(); i >= 0; i = take()) {
      {
        // A thread far ahead of the sink waits: the pieces held stay few.
        std::unique_lock<std::mutex> lock(writing);
        written.wait(lock, [&] { return stopped || i < next + kPiecesAhead; });
        if (stopped) return;
      }
      std::unique_lock<std::mutex> lock(writing, std::defer_lock);
      try {
        const int64_t begin = i * kPieceSize;
        deflater.Compress(input, begin, std::min(total, begin + kPieceSize), i == pieceCount - 1,
                          pieces[static_cast<size_t>(i)]);
        lock.lock();
        if (stopped) return;
        done[static_cast<size_t>(i)] = true;
        for (; next < pieceCount && done[static_cast<size_t>(next)]; ++next) {
          Piece& piece = pieces[static_cast<size_t>(next)];
          adler = adler32_combine64(adler, piece.adler, piece.length);
          sink(piece.out);
          piece.out = std::vector<uint8_t>();
        }
      } catch (...) {
        // The other threads stop before they hand the sink anything more.
        if (!lock.owns_lock()) lock.lock();
        stopped = true;
        written.notify_all();
        throw;
      }
      written.notify_all();
    }
  });
  const uint8_t checksum[4] = {static_cast<uint8_t>(adler >> 24), static_cast<uint8_t>(adler >> 16),
                               static_cast<uint8_t>(adler >> 8), static_cast<uint8_t>(adler)};
  sink(checksum);
}

int64_t InflatedSizeBound(int64_t compressedSize) {
  // deflate cannot encode more than 258 bytes in two bits: about 1032:1.
  constexpr int64_t kRatio = 1032, kSlack = 64 * 1024;
  compressedSize = std::max<int64_t>(compressedSize, 0);
  if (compressedSize > (std::numeric_limits<int64_t>::max() - kSlack) / kRatio)
    return std::numeric_limits<int64_t>::max();
  return compressedSize * kRatio + kSlack;
}

bool InflatePieces(std::span<const uint8_t> in, std::span<uint8_t> out) {
  const int64_t total = static_cast<int64_t>(out.size());
  const int64_t pieces = (total + kPieceSize - 1) / kPieceSize;
  // A header without a preset dictionary, and the checksum at the end.
  if (pieces < 2 || in.size() < 6 || (in[0] & 0x0F) != 8 || (in[0] >> 4) > 7 ||
      (in[0] * 256 + in[1]) % 31 != 0 || (in[1] & 0x20) != 0)
    return false;
  const std::vector<std::span<const uint8_t>> spans = FindPieces(in.subspan(2, in.size() - 6), pieces);
  if (spans.empty()) return false;

  std::vector<uint32_t> adlers(static_cast<size_t>(pieces), 1);
  std::atomic<bool> whole{true};
  RunWorkers(pieces, pieces, [&](auto&& take) {
    std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> d(
        libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
    if (!d) throw std::bad_alloc();
    std::vector<uint8_t> piece;
    for (int64_t i = take(); i >= 0 && whole; i = take()) {
      const std::span<const uint8_t> span = spans[static_cast<size_t>(i)];
      const bool last = i == pieces - 1;
      // A piece before the last ends in a flush: an empty final block after
      // it makes it a whole deflate stream.
      piece.assign(span.begin(), span.end());
      if (!last) piece.insert(piece.end(), {0x03, 0x00});
      const size_t length = static_cast<size_t>(std::min(kPieceSize, total - i * kPieceSize));
      uint8_t* const target = out.data() + i * kPieceSize;
      size_t used = 0, made = 0;
      if (libdeflate_deflate_decompress_ex(d.get(), piece.data(), piece.size(), target, length,
                                           &used, &made) != LIBDEFLATE_SUCCESS ||
          used != piece.size() || made != length) {
        whole = false;
        break;
      }
      adlers[static_cast<size_t>(i)] = libdeflate_adler32(1, target, length);
    }
  });
  if (!whole) return false;
  uLong adler = 1;
  for (int64_t i = 0; i < pieces; ++i)
    adler = adler32_combine64(adler, adlers[static_cast<size_t>(i)],
                              std::min(kPieceSize, total - i * kPieceSize));
  const uint8_t* const check = in.data() + in.size() - 4;
  return adler == (uLong{check[0]} << 24 | uLong{check[1]} << 16 | uLong{check[2]} << 8 | check[3]);
}

InflateResult InflateAll(std::span<const uint8_t> in, std::span<uint8_t> out, int64_t* produced) {
  if (InflatePieces(in, out)) {
    *produced = static_cast<int64_t>(out.size());
    return InflateResult::Complete;
  }
  std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> d(
      libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
  if (!d) throw std::bad_alloc();
  size_t inUsed = 0, outMade = 0;
  const libdeflate_result result = libdeflate_zlib_decompress_ex(
      d.get(), in.data(), in.size(), out.data(), out.size(), &inUsed, &outMade);
  *produced = static_cast<int64_t>(outMade);
  if (result == LIBDEFLATE_SUCCESS) return InflateResult::Complete;
  if (result == LIBDEFLATE_INSUFFICIENT_SPACE) return InflateResult::TooLong;
  return InflateResult::Failed;
}

// ---- InflateSource -------------------------------------------------------------

InflateSource::InflateSource(const uint8_t* data, int64_t size) {
  fZ.next_in = const_cast<Bytef*>(data);
  fZ.avail_in = static_cast<uInt>(std::clamp<int64_t>(size, 0, std::numeric_limits<uInt>::max()));
  if (inflateInit(&fZ) != Z_OK) throw std::bad_alloc();
}

InflateSource::~InflateSource() { inflateEnd(&fZ); }

int64_t InflateSource::ReadSome(void* buffer, int64_t count) {
  fZ.next_out = static_cast<Bytef*>(buffer);
  fZ.avail_out = static_cast<uInt>(std::clamp<int64_t>(count, 0, kZlibChunk));
  const uInt wanted = fZ.avail_out;
  // inflate may take input (a block header, say) without giving bytes yet.
  while (!fEnded && fZ.avail_out == wanted && wanted > 0) {
    switch (inflate(&fZ, Z_NO_FLUSH)) {
      case Z_OK:
        break;
      case Z_STREAM_END:  // bytes after the stream are not looked at
      case Z_BUF_ERROR:   // no progress: the input ended inside the stream
        fEnded = true;
        break;
      case Z_MEM_ERROR:
        throw std::bad_alloc();
      default:  // Z_DATA_ERROR, Z_NEED_DICT, Z_STREAM_ERROR
        throw vok::EReadError(PictureDamagedMessage());
    }
  }
  return wanted - fZ.avail_out;
}

int64_t InflateSource::Bound() { return fEnded ? 0 : InflatedSizeBound(fZ.avail_in); }

}  // namespace vs
