#include "viewcomposer.h"

#include "parallelrows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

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

void ComposeView(const FrameRows& frame, const ComposeParams& params, QImage& target,
                 const QRect& area, const RowCopy* copy) {
  const QRect client = area.isNull() ? target.rect() : area & target.rect();
  if (client.isEmpty()) return;
  const QRect picture = QRect(params.picturePos, frame.Rect().size()) & client;
  const uint32_t background = params.background | 0xFF000000u;
  const bool mark = params.markOuter && !params.band.isEmpty();
  const QRect band = params.band & picture;
  // Client column x of row y shows display pixel (x + shiftX, y + shiftY).
  const int shiftX = frame.Rect().left() - params.picturePos.x();
  const int shiftY = frame.Rect().top() - params.picturePos.y();
  const int left = client.left();
  const int end = client.right() + 1;
  uchar* const bits = target.bits();
  const qsizetype stride = target.bytesPerLine();
  auto composeRow = [&](int y, uint32_t* out) {
    if (y < picture.top() || y > picture.bottom() || picture.isEmpty()) {
      std::fill(out + left, out + end, background);
      return;
    }
    std::fill(out + left, out + picture.left(), background);
    std::fill(out + picture.right() + 1, out + end, background);
    uint32_t* row = out + picture.left();
    frame.Read(y - params.picturePos.y(), picture.left() - params.picturePos.x(), picture.width(),
               row);
    if (!params.pictureOpaque) {
      for (int x = 0; x < picture.width(); ++x) row[x] = OverBackground(row[x], background);
    }
    if (!mark) return;
    // Display pixel (X, Y) is marked when X + Y is even, so that the marks
    // move with the picture when it scrolls.
    const int markedParity = (shiftX + shiftY + y) & 1;
    const bool inBandRows = y >= band.top() && y <= band.bottom() && !band.isEmpty();
    if (inBandRows) {
      MarkRun(out, picture.left(), band.left(), markedParity);
      MarkRun(out, band.right() + 1, picture.right() + 1, markedParity);
    } else {
      MarkRun(out, picture.left(), picture.right() + 1, markedParity);
    }
  };
  ParallelRows(client.height(), 32, [&](int begin, int stop) {
    for (int y = client.top() + begin; y < client.top() + stop; ++y) {
      auto* out = reinterpret_cast<uint32_t*>(bits + stride * y);
      composeRow(y, out);
      // The row is still in the cache: the copy costs little more than its writes.
      if (copy)
        std::memcpy(
            copy->bits + copy->stride * (y + copy->offset.y()) + (left + copy->offset.x()) * 4,
            out + left, size_t(end - left) * 4);
    }
  });
}

}  // namespace iv
