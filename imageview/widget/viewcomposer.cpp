#include "viewcomposer.h"

#include "parallelrows.h"

#include <algorithm>
#include <cstdint>

namespace iv {
namespace {

uint32_t OverBackground(uint32_t pixel, uint32_t background) {
  const uint32_t alpha = pixel >> 24;
  if (alpha == 255) return pixel;
  const uint32_t rest = 255 - alpha;
  uint32_t result = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t c = ((pixel >> shift) & 0xFF) + (((background >> shift) & 0xFF) * rest + 127) / 255;
    result |= std::min(c, 255u) << shift;
  }
  return result;
}

// Marks the pixels of out[from, to) whose index has the given parity.
void MarkRun(uint32_t* out, int from, int to, int markedParity) {
  int x = from + ((from & 1) != markedParity ? 1 : 0);
  for (; x < to; x += 2) out[x] = kOuterMarkColor;
}

}  // namespace

void ComposeView(const FrameRows& frame, const ComposeParams& params, QImage& target) {
  const QRect client = target.rect();
  const QRect picture = QRect(params.picturePos, frame.Rect().size()) & client;
  const uint32_t background = params.background | 0xFF000000u;
  const bool mark = params.markOuter && !params.band.isEmpty();
  const QRect band = params.band & picture;
  const int width = client.width();
  uchar* const bits = target.bits();
  const qsizetype stride = target.bytesPerLine();
  ParallelRows(client.height(), 32, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      auto* out = reinterpret_cast<uint32_t*>(bits + stride * y);
      if (y < picture.top() || y > picture.bottom()) {
        std::fill(out, out + width, background);
        continue;
      }
      std::fill(out, out + picture.left(), background);
      std::fill(out + picture.right() + 1, out + width, background);
      uint32_t* row = out + picture.left();
      frame.Read(y - params.picturePos.y(), picture.left() - params.picturePos.x(),
                 picture.width(), row);
      if (!params.pictureOpaque) {
        for (int x = 0; x < picture.width(); ++x) row[x] = OverBackground(row[x], background);
      }
      if (!mark) continue;
      // Pixel (x, y) is marked when x + y, counted from picturePos, is even.
      const int markedParity = (params.picturePos.x() + params.picturePos.y() + y) & 1;
      const bool inBandRows = y >= band.top() && y <= band.bottom() && !band.isEmpty();
      if (inBandRows) {
        MarkRun(out, picture.left(), band.left(), markedParity);
        MarkRun(out, band.right() + 1, picture.right() + 1, markedParity);
      } else {
        MarkRun(out, picture.left(), picture.right() + 1, markedParity);
      }
    }
  });
}

}  // namespace iv
