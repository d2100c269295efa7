/*
 * Fills the view's layer with a fixed 24-bit grid picture and picks the default band. A seeded
 * generator first gives each 16-pixel cell a kind, then is drawn once per pixel in row order for
 * noise, so changing the order of Next calls changes the picture.
 */
#include "chartlike.h"

#include <algorithm>
#include <cmath>

namespace bench {
namespace {

constexpr int32_t kCell = 16;

// A small, fast generator with a fixed seed: the same picture every run.
class Random {
 public:
  explicit Random(uint64_t seed) : fState(seed) {}
  // Xorshift step with shifts 13, 7 and 17; the result is bits 16 to 47 of the state.
  uint32_t Next() {
    fState ^= fState << 13;
    fState ^= fState >> 7;
    fState ^= fState << 17;
    return static_cast<uint32_t>(fState >> 16);
  }

 private:
  uint64_t fState;
};

// Row bytes are read as these triples, so the field order sets each pixel's byte order.
struct Colour {
  uint8_t b, g, r;
};

constexpr Colour kColours[] = {{60, 60, 200},  {40, 160, 40}, {200, 80, 40}, {40, 200, 230},
                               {150, 50, 150}, {30, 30, 30},  {200, 200, 90}, {120, 120, 240}};

}  // namespace

int32_t ChartWidth(int megapixels) {
  // A 3:2 shape of the given area: at 24 MP, sqrt(36e6) gives 6000 wide and sqrt(16e6) gives 4000
  // high.
  return static_cast<int32_t>(std::lround(std::sqrt(megapixels * 1.5e6)));
}
int32_t ChartHeight(int megapixels) {
  return static_cast<int32_t>(std::lround(std::sqrt(megapixels * 1e6 / 1.5)));
}

void DrawChartLikePicture(iv::TImageView& view, int32_t width, int32_t height) {
  iv::TIVBitmap& bitmap = *view.IVBitmap();
  bitmap.Allocate(width, height, iv::TIVPixelFormat::iv24RGB);
  // Rounded up so a partial edge cell still has an entry.
  const int32_t columns = (width + kCell - 1) / kCell;
  const int32_t rows = (height + kCell - 1) / kCell;
  // Per cell: 0 empty, 1..8 filled with a colour, 9..16 a symbol in a colour.
  std::vector<uint8_t> cells(static_cast<size_t>(columns) * rows);
  Random random(1003);
  for (uint8_t& cell : cells) {
    // About 45 % of cells stay empty, 35 % get a plain fill and 20 % a symbol.
    const uint32_t r = random.Next() % 100;
    cell = r < 45 ? 0 : r < 80 ? static_cast<uint8_t>(1 + random.Next() % 8)
                               : static_cast<uint8_t>(9 + random.Next() % 8);
  }
  for (int32_t y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<Colour*>(bitmap.GetScanLine(y));
    const int32_t cy = y % kCell;
    // The first two pixel rows of every tenth cell row, and below the first two columns of every
    // tenth cell column, form the heavy lines, drawn over the thin grid and the cell.
    const bool heavyRow = (y / kCell) % 10 == 0 && cy < 2;
    for (int32_t x = 0; x < width; ++x) {
      const int32_t cx = x % kCell;
      const uint8_t cell = cells[static_cast<size_t>(y / kCell) * columns + x / kCell];
      Colour c{255, 255, 255};
      if (heavyRow || ((x / kCell) % 10 == 0 && cx < 2)) {
        c = {40, 40, 40};
      } else if (cx == 0 || cy == 0) {
        c = {150, 150, 150};
      } else if (cell >= 1 && cell <= 8) {
        c = kColours[cell - 1];
      } else if (cell >= 9) {
        // A cross or a ring, with a lighter pixel at its edge.
        const int32_t dx = cx - kCell / 2, dy = cy - kCell / 2;
        // Even symbol cells draw both diagonals, odd ones a ring where the squared distance from
        // the centre is 12 to 30.
        const bool cross = cell % 2 == 0 && (std::abs(dx - dy) <= 1 || std::abs(dx + dy) <= 1);
        const int32_t d2 = dx * dx + dy * dy;
        const bool ring = cell % 2 == 1 && d2 >= 12 && d2 <= 30;
        if (cross || ring) c = kColours[cell - 9];
        else if ((cell % 2 == 0 && std::abs(std::abs(dx) - std::abs(dy)) == 2) || d2 == 11 || d2 == 31)
          c = {static_cast<uint8_t>((kColours[cell - 9].b + 255) / 2),
               static_cast<uint8_t>((kColours[cell - 9].g + 255) / 2),
               static_cast<uint8_t>((kColours[cell - 9].r + 255) / 2)};
      }
      // Slight noise on a few pixels, as export or scanning leaves it.
      const uint32_t n = random.Next();
      // About one pixel in 48 shifts green and red by -3 to +3, clamped; blue stays.
      if (n % 48 == 0) {
        const int delta = static_cast<int>((n >> 4) % 7) - 3;
        c.g = static_cast<uint8_t>(std::clamp(c.g + delta, 0, 255));
        c.r = static_cast<uint8_t>(std::clamp(c.r + delta, 0, 255));
      }
      row[x] = c;
    }
  }
  view.Update();
}

void SelectBand(iv::TImageView& view) {
  const int32_t w = view.IVBitmap()->Width(), h = view.IVBitmap()->Height();
  // Seventeen rows ending at the last, e.g. rows 3983 to 3999 of a 4000-row picture.
  view.Select(0, h - kCell - 1, w - 1, h - 1);
}

}  // namespace bench
