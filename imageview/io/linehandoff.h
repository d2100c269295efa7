#pragma once
// TLineHandOff: decoded lines passed from the thread that decodes them to a
// thread of its own that puts them into the picture, a band of lines at a
// time, in order. The decoder goes on with the next band while the last one
// is placed (and the picture's fresh pages are faulted in on the placing
// thread). A few bands are in flight at once: the decoder waits when all
// of them are full.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace iv {

template <typename Where>
class TLineHandOff {
 public:
  using Place = std::function<void(const uint8_t* line, const Where& where)>;

  // place(line, where) runs for every line handed over, in order, on the
  // placing thread.
  TLineHandOff(size_t lineBytes, Place place)
      : fLineBytes(lineBytes),
        fLinesPerBand(std::clamp<size_t>(kBandBytes / (lineBytes + 1), 1, kMaxLinesPerBand)),
        fPlace(std::move(place)) {
    for (Band& band : fBands) {
      band.lines.resize(fLinesPerBand * fLineBytes);
      band.where.resize(fLinesPerBand);
    }
    fPlacer = std::thread([this] { PlaceBands(); });
  }
  ~TLineHandOff() { Finish(); }
  TLineHandOff(const TLineHandOff&) = delete;
  TLineHandOff& operator=(const TLineHandOff&) = delete;

  // Where the decoder writes the next line (lineBytes long).
  uint8_t* Line() {
    Band& band = fBands[fFilling];
    if (fFilled == 0) WaitUntilFree(band);
    return band.lines.data() + fFilled * fLineBytes;
  }
  // The line last given by Line() is complete.
  void Hand(const Where& where) {
    fBands[fFilling].where[fFilled] = where;
    if (++fFilled == fLinesPerBand) Publish();
  }
  // Hands over the lines not yet handed over and waits until every line is
  // placed. Nothing can be handed over after it.
  void Finish() {
    if (!fPlacer.joinable()) return;
    if (fFilled > 0) Publish();
    {
      std::lock_guard lock(fMutex);
      fFinished = true;
    }
    fChanged.notify_all();
    fPlacer.join();
  }

 private:
  static constexpr size_t kBandBytes = size_t{256} << 10;
  static constexpr size_t kMaxLinesPerBand = 64;
  static constexpr int kBands = 4;

  struct Band {
    std::vector<uint8_t> lines;
    std::vector<Where> where;
    size_t count = 0;  // lines handed over and not yet placed; 0: free
  };

  void WaitUntilFree(Band& band) {
    std::unique_lock lock(fMutex);
    fChanged.wait(lock, [&] { return band.count == 0; });
  }

  void Publish() {
    {
      std::lock_guard lock(fMutex);
      fBands[fFilling].count = fFilled;
    }
    fChanged.notify_all();
    fFilling = (fFilling + 1) % kBands;
    fFilled = 0;
  }

  void PlaceBands() {
    for (int next = 0;; next = (next + 1) % kBands) {
      Band& band = fBands[next];
      size_t count;
      {
        std::unique_lock lock(fMutex);
        fChanged.wait(lock, [&] { return band.count > 0 || fFinished; });
        // The decoder publishes before it finishes: an empty band then is
        // the end.
        if ((count = band.count) == 0) return;
      }
      for (size_t i = 0; i < count; ++i) fPlace(band.lines.data() + i * fLineBytes, band.where[i]);
      {
        std::lock_guard lock(fMutex);
        band.count = 0;
      }
      fChanged.notify_all();
    }
  }

  const size_t fLineBytes;
  const size_t fLinesPerBand;
  const Place fPlace;
  Band fBands[kBands];
  int fFilling = 0;      // decoder side: the band being filled
  size_t fFilled = 0;    // decoder side: lines in it so far
  std::mutex fMutex;
  std::condition_variable fChanged;
  bool fFinished = false;
  std::thread fPlacer;
};

}  // namespace iv
