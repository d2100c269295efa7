#pragma once
// The chart state file's 512-byte header and the file-name rules of charts,
// kept free of any window so they can be checked on their own.
//
// Layout (little-endian): 14 signature bytes, build number, panel flag,
// band left, top, right, bottom (inclusive), first-row mark, path length L
// in bytes, L bytes of UTF-16LE path, zeros up to 512. The view state
// stream follows at offset 512.

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace vs {
class TStream;
}

namespace app {

// The 14 single-byte characters that open every chart state file.
inline constexpr char ChartStateSignature[15] = "QUENLIVARSTATE";
constexpr int kChartHeaderSize = 512;
// The longest picture path the header stores, in bytes (64 UTF-16 units).
constexpr int32_t kMaxStoredPathBytes = 128;

struct TChartHeader {
  int32_t BuildNumber = 0;
  bool PanelVisible = true;
  int32_t X1 = 0;
  int32_t Y1 = 0;
  int32_t X2 = 0;
  int32_t Y2 = 0;
  int32_t FirstRowY = -1;
  QString PicturePath;
};

using TChartHeaderBytes = std::array<uint8_t, kChartHeaderSize>;

// The header as written: a path longer than 64 code units is left out.
TChartHeaderBytes EncodeChartHeader(const TChartHeader& header);

// Reads a header from the first `count` bytes of a file (at most 512 are
// looked at). Empty when the header is not recognised: a wrong signature,
// a build number of 0 or less, or a file that ends before the fields the
// header announces (its path included). A path length that is negative or
// does not fit the header gives an empty path; an odd one drops its last
// byte.
std::optional<TChartHeader> DecodeChartHeader(const uint8_t* bytes, int64_t count);

// The header read from the first bytes of a stream.
struct TChartHeaderRead {
  std::optional<TChartHeader> header;  // empty when not recognised
  bool whole = false;                  // the stream held all kChartHeaderSize bytes
};

// Reads the header from `stream`'s first kChartHeaderSize bytes (from its
// position on), leaving the stream after what it read.
TChartHeaderRead ReadChartHeader(vs::TStream& stream);

// True when the view state signature and a positive version follow the
// header in `stream` (read from the header's end on): the file holds a
// view state, whether or not it can be read whole.
bool StartsWithViewState(vs::TStream& stream);

// The exclusive edge after an inclusive one, without overflow: the value
// stays at the largest 32-bit integer.
int32_t ExclusiveEdge(int32_t inclusiveEdge);

// The extension of the file-name part, from its last dot, dot included
// ("" when there is none).
QString ExtractFileExt(const QString& fileName);
// The name with the extension of its file-name part replaced by `extension`
// (appended when it has none).
QString ChangeFileExt(const QString& fileName, const QString& extension);
// True when the name ends in ".chart", in any letter case.
bool IsChartFileName(const QString& fileName);

}  // namespace app
