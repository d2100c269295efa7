/*
 * Converts single pixels between every stored pixel format and a Qt QRgb colour. ReadPixel decodes
 * pixel x of a row and WritePixel encodes a colour into it. The caller passes a row that holds
 * pixel x; x is not range-checked here. 16-bit samples are little-endian words, 24- and 32-bit
 * colour is stored blue first, and Lab goes through linear sRGB and XYZ against a D65 white. A
 * write followed by a read gives back a different colour in the gray, palette, 1-bit, CMYK and Lab
 * formats.
 */
#include "ivpixel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace iv {
namespace {

uint8_t ClampByte(double v) {
  // Rounds to the nearest value and saturates, so 255.6 gives 255 and -3 gives 0.
  return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// sRGB component (0..1) to linear light and back.
double ToLinear(double c) {
  // The sRGB curve has a linear part near black and a 2.4 power above it. Example: 0.5 maps to
  // about 0.214.
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double FromLinear(double c) {
  // Clamped first because Lab values can map outside 0..1.
  c = std::clamp(c, 0.0, 1.0);
  return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

// D65 white point.
constexpr double kWhiteX = 0.95047, kWhiteY = 1.0, kWhiteZ = 1.08883;

double LabF(double t) {
  constexpr double d = 6.0 / 29.0;
  // Cube root above (6/29)^3 and a straight line below it, which joins the cube root where they
  // meet.
  return t > d * d * d ? std::cbrt(t) : t / (3 * d * d) + 4.0 / 29.0;
}
double LabFInv(double t) {
  constexpr double d = 6.0 / 29.0;
  return t > d ? t * t * t : 3 * d * d * (t - 4.0 / 29.0);
}

// Lab pixels keep L scaled to 0..255 and a, b as signed bytes.
void RgbToLab(QRgb c, uint8_t* p) {
  const double r = ToLinear(qRed(c) / 255.0), g = ToLinear(qGreen(c) / 255.0),
               b = ToLinear(qBlue(c) / 255.0);
  const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / kWhiteX;
  const double y = (0.2126 * r + 0.7152 * g + 0.0722 * b) / kWhiteY;
  const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / kWhiteZ;
  const double fx = LabF(x), fy = LabF(y), fz = LabF(z);
  // L (0..100) is stretched to 0..255: L 100 stores 255, and L 50 stores 128 (127.5 rounded).
  p[0] = ClampByte((116 * fy - 16) * 255.0 / 100.0);
  // a and b are rounded, clamped to -128..127 and stored as two's-complement bytes, so a = -5
  // stores 251.
  p[1] = static_cast<uint8_t>(static_cast<int8_t>(std::clamp(std::lround(500 * (fx - fy)), -128L, 127L)));
  p[2] = static_cast<uint8_t>(static_cast<int8_t>(std::clamp(std::lround(200 * (fy - fz)), -128L, 127L)));
}

QRgb LabToRgb(const uint8_t* p) {
  const double l = p[0] * 100.0 / 255.0;
  // a and b are read back as signed bytes, undoing the cast in RgbToLab.
  const double a = static_cast<int8_t>(p[1]), bb = static_cast<int8_t>(p[2]);
  const double fy = (l + 16) / 116, fx = fy + a / 500, fz = fy - bb / 200;
  const double x = LabFInv(fx) * kWhiteX, y = LabFInv(fy) * kWhiteY, z = LabFInv(fz) * kWhiteZ;
  const double r = 3.2406 * x - 1.5372 * y - 0.4986 * z;
  const double g = -0.9689 * x + 1.8758 * y + 0.0415 * z;
  const double b = 0.0557 * x - 0.2040 * y + 1.0570 * z;
  return qRgb(ClampByte(FromLinear(r) * 255), ClampByte(FromLinear(g) * 255),
              ClampByte(FromLinear(b) * 255));
}

// Example: bytes 0x34 0x12 read as 0x1234.
uint16_t ReadWord(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void WriteWord(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>(v >> 8);
}

int NearestPaletteIndex(QRgb c, const std::vector<TRGB>& palette) {
  // Distance is squared RGB distance. Only a strictly smaller distance replaces best, so on a tie
  // the first entry wins, and an empty palette gives index 0.
  int best = 0;
  int bestDistance = std::numeric_limits<int>::max();
  for (size_t i = 0; i < palette.size(); ++i) {
    const int dr = palette[i].r - qRed(c), dg = palette[i].g - qGreen(c), db = palette[i].b - qBlue(c);
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

}  // namespace

QRgb ReadPixel(TIVPixelFormat format, const uint8_t* row, int32_t x,
               const std::vector<TRGB>& palette) {
  switch (format) {
    case TIVPixelFormat::iv1g:
      // Pixel x is counted from the high bit of its byte; a set bit reads white and a clear bit
      // black.
      return (row[x >> 3] >> (7 - (x & 7))) & 1 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    case TIVPixelFormat::iv8p: {
      const size_t i = row[x];
      return i < palette.size() ? qRgb(palette[i].r, palette[i].g, palette[i].b) : qRgb(0, 0, 0);
    }
    case TIVPixelFormat::iv8g:
      return qRgb(row[x], row[x], row[x]);
    case TIVPixelFormat::iv16g: {
      // Only the high byte of the 16-bit value is kept: 0x80FF reads as 128.
      const int v = ReadWord(row + 2 * x) >> 8;
      return qRgb(v, v, v);
    }
    case TIVPixelFormat::iv24RGB: {
      const uint8_t* p = row + 3 * x;
      return qRgb(p[2], p[1], p[0]);
    }
    case TIVPixelFormat::iv32f: {
      float v;
      std::memcpy(&v, row + 4 * x, sizeof v);
      // Float 0..1 scales to 0..255; values outside that range clamp, and NaN reads as black.
      const uint8_t g = std::isnan(v) ? 0 : ClampByte(static_cast<double>(v) * 255.0);
      return qRgb(g, g, g);
    }
    case TIVPixelFormat::ivCMYK: {
      const uint8_t* p = row + 4 * x;
      // k is 255 minus the black ink, and each channel is (255 - ink) * k / 255. Example: C 0, M
      // 255, Y 255, K 0 gives red (255, 0, 0).
      const int k = 255 - p[3];
      return qRgb((255 - p[0]) * k / 255, (255 - p[1]) * k / 255, (255 - p[2]) * k / 255);
    }
    case TIVPixelFormat::iv48RGB: {
      const uint8_t* p = row + 6 * x;
      return qRgb(ReadWord(p) >> 8, ReadWord(p + 2) >> 8, ReadWord(p + 4) >> 8);
    }
    case TIVPixelFormat::ivCIELab:
      return LabToRgb(row + 3 * x);
    case TIVPixelFormat::iv32RGB: {
      const uint8_t* p = row + 4 * x;
      // Only this format carries alpha; every other case builds an opaque colour with qRgb.
      return qRgba(p[2], p[1], p[0], p[3]);
    }
    case TIVPixelFormat::ivnull:
      break;
  }
  return qRgb(0, 0, 0);
}

void WritePixel(TIVPixelFormat format, uint8_t* row, int32_t x, QRgb color,
                const std::vector<TRGB>& palette) {
  // Only the 1-bit and gray formats use this value.
  const int gray = qGray(color);
  switch (format) {
    case TIVPixelFormat::iv1g: {
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
      // The threshold is 128: gray 127 clears the bit and 128 sets it.
      if (gray >= 128)
        row[x >> 3] |= bit;
      else
        row[x >> 3] &= static_cast<uint8_t>(~bit);
      break;
    }
    case TIVPixelFormat::iv8p:
      row[x] = static_cast<uint8_t>(NearestPaletteIndex(color, palette));
      break;
    case TIVPixelFormat::iv8g:
      row[x] = static_cast<uint8_t>(gray);
      break;
    case TIVPixelFormat::iv16g:
      // Multiplying by 257 spreads 0..255 over 0..65535, so 255 becomes 0xFFFF and ReadPixel's
      // high byte gives the gray back.
      WriteWord(row + 2 * x, static_cast<uint16_t>(gray * 257));
      break;
    case TIVPixelFormat::iv24RGB: {
      uint8_t* p = row + 3 * x;
      p[0] = static_cast<uint8_t>(qBlue(color));
      p[1] = static_cast<uint8_t>(qGreen(color));
      p[2] = static_cast<uint8_t>(qRed(color));
      break;
    }
    case TIVPixelFormat::iv32f: {
      const float v = static_cast<float>(gray / 255.0);
      std::memcpy(row + 4 * x, &v, sizeof v);
      break;
    }
    case TIVPixelFormat::ivCMYK: {
      uint8_t* p = row + 4 * x;
      // K is 255 minus the brightest channel. Each ink is that channel's shortfall from the
      // brightest, scaled to 0..255. Example: RGB (200, 100, 0) gives K 55, C 0, M 127, Y 255.
      const int maxc = std::max({qRed(color), qGreen(color), qBlue(color)});
      p[3] = static_cast<uint8_t>(255 - maxc);
      // For pure black the inks are 0 and K is 255, which avoids dividing by zero.
      if (maxc == 0) {
        p[0] = p[1] = p[2] = 0;
      } else {
        p[0] = static_cast<uint8_t>((maxc - qRed(color)) * 255 / maxc);
        p[1] = static_cast<uint8_t>((maxc - qGreen(color)) * 255 / maxc);
        p[2] = static_cast<uint8_t>((maxc - qBlue(color)) * 255 / maxc);
      }
      break;
    }
    case TIVPixelFormat::iv48RGB: {
      uint8_t* p = row + 6 * x;
      WriteWord(p, static_cast<uint16_t>(qRed(color) * 257));
      WriteWord(p + 2, static_cast<uint16_t>(qGreen(color) * 257));
      WriteWord(p + 4, static_cast<uint16_t>(qBlue(color) * 257));
      break;
    }
    case TIVPixelFormat::ivCIELab:
      RgbToLab(color, row + 3 * x);
      break;
    case TIVPixelFormat::iv32RGB: {
      uint8_t* p = row + 4 * x;
      p[0] = static_cast<uint8_t>(qBlue(color));
      p[1] = static_cast<uint8_t>(qGreen(color));
      p[2] = static_cast<uint8_t>(qRed(color));
      p[3] = static_cast<uint8_t>(qAlpha(color));
      break;
    }
    case TIVPixelFormat::ivnull:
      break;
  }
}

}  // namespace iv
