#include "zlibpack.h"

#include "support/errors.h"

#include <libdeflate.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

namespace vs {
namespace {

constexpr int kLevel = 6;  // zlib's default level
constexpr int kMemLevel = 9;  // a larger hash table: fewer false candidates
// The default level's search, with a shorter lazy search and matches taken
// up to their full length: a picture's long runs and repeated rows are found
// as well, at about a fifth less work.
constexpr int kGoodLength = 4, kMaxLazy = 8, kNiceLength = 258, kMaxChain = 64;
constexpr int64_t kPieceSize = 512 * 1024;
constexpr int64_t kWindow = 32 * 1024;
// Largest count handed to zlib at once (its counters are 32-bit).
constexpr int64_t kZlibChunk = int64_t{1} << 30;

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

// A raw deflate stream, reset for every piece one worker compresses. Its
// output buffer is reused from piece to piece; each piece keeps only a copy
// of the bytes it made.
class PieceDeflater {
 public:
  PieceDeflater() {
    if (deflateInit2(&fZ, kLevel, Z_DEFLATED, -15, kMemLevel, Z_DEFAULT_STRATEGY) != Z_OK)
      throw std::bad_alloc();
    fOut.resize(deflateBound(&fZ, static_cast<uLong>(kPieceSize)) + 64);
  }
  ~PieceDeflater() { deflateEnd(&fZ); }
  PieceDeflater(const PieceDeflater&) = delete;
  PieceDeflater& operator=(const PieceDeflater&) = delete;

  // Compresses bytes [begin, end) of `input`, at most kPieceSize of them.
  void Compress(const Concatenation& input, int64_t begin, int64_t end, bool last, Piece& piece) {
    deflateReset(&fZ);  // also brings back the level's search settings
    deflateTune(&fZ, kGoodLength, kMaxLazy, kNiceLength, kMaxChain);
    if (begin > 0) Prime(input, std::max<int64_t>(0, begin - kWindow), begin);
    piece.length = end - begin;
    fProduced = 0;
    input.ForEach(begin, end, [&](const uint8_t* p, int64_t n) {
      piece.adler = libdeflate_adler32(static_cast<uint32_t>(piece.adler), p, static_cast<size_t>(n));
      fZ.next_in = const_cast<Bytef*>(p);
      fZ.avail_in = static_cast<uInt>(n);
      Run(Z_NO_FLUSH);
    });
    // A sync flush ends the piece on a byte boundary without ending the
    // stream; the last piece finishes it.
    Run(last ? Z_FINISH : Z_SYNC_FLUSH);
    piece.out.assign(fOut.begin(), fOut.begin() + fProduced);
  }

 private:
  // Makes bytes [begin, end) of `input` the history the piece may refer to.
  void Prime(const Concatenation& input, int64_t begin, int64_t end) {
    const uint8_t* whole = nullptr;
    fDictionary.clear();
    input.ForEach(begin, end, [&](const uint8_t* p, int64_t n) {
      if (n == end - begin) whole = p;  // all in one part: no copy
      else fDictionary.insert(fDictionary.end(), p, p + n);
    });
    deflateSetDictionary(&fZ, whole ? whole : fDictionary.data(), static_cast<uInt>(end - begin));
  }

  void Run(int flush) {
    for (;;) {
      if (static_cast<size_t>(fProduced) == fOut.size()) fOut.resize(fOut.size() * 2);
      fZ.next_out = fOut.data() + fProduced;
      fZ.avail_out = static_cast<uInt>(static_cast<int64_t>(fOut.size()) - fProduced);
      const uInt before = fZ.avail_out;
      const int result = deflate(&fZ, flush);
      fProduced += before - fZ.avail_out;
      if (result == Z_STREAM_END) return;
      if (result != Z_OK && result != Z_BUF_ERROR) throw std::bad_alloc();
      if (fZ.avail_out != 0 && fZ.avail_in == 0) return;
    }
  }

  z_stream fZ{};
  std::vector<uint8_t> fOut;
  std::vector<uint8_t> fDictionary;
  int64_t fProduced = 0;
};

}  // namespace

std::vector<std::vector<uint8_t>> ZlibCompress(const ByteParts& parts) {
  const Concatenation input(parts);
  const int64_t total = input.Size();
  const int64_t pieceCount = std::max<int64_t>(1, (total + kPieceSize - 1) / kPieceSize);
  std::vector<Piece> pieces(static_cast<size_t>(pieceCount));

  std::atomic<int64_t> next{0};
  std::exception_ptr failure;
  std::mutex failureLock;
  auto work = [&] {
    try {
      PieceDeflater deflater;
      for (int64_t i = next++; i < pieceCount; i = next++) {
        const int64_t begin = i * kPieceSize;
        deflater.Compress(input, begin, std::min(total, begin + kPieceSize), i == pieceCount - 1,
                          pieces[static_cast<size_t>(i)]);
      }
    } catch (...) {
      std::lock_guard<std::mutex> guard(failureLock);
      if (!failure) failure = std::current_exception();
      next = pieceCount;
    }
  };
  const int64_t threads =
      std::min<int64_t>(pieceCount, std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::thread> workers;
  for (int64_t t = 1; t < threads; ++t) workers.emplace_back(work);
  work();
  for (auto& worker : workers) worker.join();
  if (failure) std::rethrow_exception(failure);

  std::vector<std::vector<uint8_t>> chunks;
  chunks.reserve(pieces.size() + 2);
  chunks.push_back({0x78, 0x9C});  // deflate, 32 KiB window, default level
  uLong adler = 1;
  for (Piece& piece : pieces) {
    adler = adler32_combine64(adler, piece.adler, piece.length);
    chunks.push_back(std::move(piece.out));
  }
  chunks.push_back({static_cast<uint8_t>(adler >> 24), static_cast<uint8_t>(adler >> 16),
                    static_cast<uint8_t>(adler >> 8), static_cast<uint8_t>(adler)});
  return chunks;
}

int64_t InflatedSizeBound(int64_t compressedSize) {
  // deflate cannot encode more than 258 bytes in two bits: about 1032:1.
  constexpr int64_t kRatio = 1032, kSlack = 64 * 1024;
  compressedSize = std::max<int64_t>(compressedSize, 0);
  if (compressedSize > (std::numeric_limits<int64_t>::max() - kSlack) / kRatio)
    return std::numeric_limits<int64_t>::max();
  return compressedSize * kRatio + kSlack;
}

void PrefaultPages(uint8_t* data, int64_t size) {
  constexpr int64_t kPage = 4096, kPerThread = 8 * 1024 * 1024;
  const int64_t threads = std::min<int64_t>(
      size / kPerThread, std::max(1u, std::thread::hardware_concurrency()));
  if (threads < 2) return;
  const int64_t share = (size / threads + kPage - 1) / kPage * kPage;
  std::vector<std::thread> workers;
  for (int64_t t = 0; t < threads; ++t)
    workers.emplace_back([=] {
      for (int64_t at = t * share; at < std::min(size, (t + 1) * share); at += kPage) data[at] = 0;
    });
  for (auto& worker : workers) worker.join();
}

InflateResult InflateAll(std::span<const uint8_t> in, std::span<uint8_t> out, int64_t* produced) {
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
