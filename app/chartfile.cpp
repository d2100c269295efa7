#include "app/chartfile.h"

#include "app/fMain.h"

#include <cstring>
#include <limits>

namespace app {

namespace {

constexpr int kSignatureSize = 14;
constexpr int kBuildOffset = 14;
constexpr int kPanelOffset = 18;
constexpr int kBandOffset = 22;
constexpr int kFirstRowOffset = 38;
constexpr int kPathLengthOffset = 42;
constexpr int kPathOffset = 46;
constexpr int32_t kPathRoom = kChartHeaderSize - kPathOffset;

void PutInt32(TChartHeaderBytes& bytes, int offset, int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(bits >> (8 * i));
}

int32_t GetInt32(const uint8_t* bytes, int offset) {
  uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(bytes[offset + i]) << (8 * i);
  return static_cast<int32_t>(bits);
}

}  // namespace

TChartHeaderBytes EncodeChartHeader(const TChartHeader& header) {
  TChartHeaderBytes bytes{};
  std::memcpy(bytes.data(), ChartStateSignature, kSignatureSize);
  PutInt32(bytes, kBuildOffset, header.BuildNumber);
  PutInt32(bytes, kPanelOffset, header.PanelVisible ? 1 : 0);
  PutInt32(bytes, kBandOffset, header.X1);
  PutInt32(bytes, kBandOffset + 4, header.Y1);
  PutInt32(bytes, kBandOffset + 8, header.X2);
  PutInt32(bytes, kBandOffset + 12, header.Y2);
  PutInt32(bytes, kFirstRowOffset, header.FirstRowY);
  const int64_t units = header.PicturePath.size();
  const int32_t length = units * 2 > kMaxStoredPathBytes ? 0 : static_cast<int32_t>(units * 2);
  PutInt32(bytes, kPathLengthOffset, length);
  for (int32_t i = 0; i < length / 2; ++i) {
    const char16_t unit = header.PicturePath.at(i).unicode();
    bytes[kPathOffset + 2 * i] = static_cast<uint8_t>(unit);
    bytes[kPathOffset + 2 * i + 1] = static_cast<uint8_t>(unit >> 8);
  }
  return bytes;
}

std::optional<TChartHeader> DecodeChartHeader(const uint8_t* bytes, int64_t count) {
  if (count < kPathOffset) return std::nullopt;
  if (std::memcmp(bytes, ChartStateSignature, kSignatureSize) != 0) return std::nullopt;
  TChartHeader header;
  header.BuildNumber = GetInt32(bytes, kBuildOffset);
  if (header.BuildNumber <= 0) return std::nullopt;
  header.PanelVisible = bytes[kPanelOffset] != 0;
  header.X1 = GetInt32(bytes, kBandOffset);
  header.Y1 = GetInt32(bytes, kBandOffset + 4);
  header.X2 = GetInt32(bytes, kBandOffset + 8);
  header.Y2 = GetInt32(bytes, kBandOffset + 12);
  header.FirstRowY = GetInt32(bytes, kFirstRowOffset);
  const int32_t length = GetInt32(bytes, kPathLengthOffset);
  if (length > 0 && length <= kPathRoom) {
    if (count < kPathOffset + length) return std::nullopt;
    const int32_t units = length / 2;
    header.PicturePath.resize(units);
    for (int32_t i = 0; i < units; ++i) {
      const auto unit = static_cast<char16_t>(bytes[kPathOffset + 2 * i] |
                                              (bytes[kPathOffset + 2 * i + 1] << 8));
      header.PicturePath[i] = QChar(unit);
    }
  }
  return header;
}

int32_t ExclusiveEdge(int32_t inclusiveEdge) {
  const int64_t edge = static_cast<int64_t>(inclusiveEdge) + 1;
  return edge > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                    : static_cast<int32_t>(edge);
}

namespace {

// Index of the dot that starts the extension of the file-name part, or -1.
qsizetype ExtensionDot(const QString& fileName) {
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  const qsizetype separator = fileName.lastIndexOf(QLatin1Char('/'));
  return dot > separator ? dot : -1;
}

}  // namespace

QString ExtractFileExt(const QString& fileName) {
  const qsizetype dot = ExtensionDot(fileName);
  return dot < 0 ? QString() : fileName.mid(dot);
}

QString ChangeFileExt(const QString& fileName, const QString& extension) {
  const qsizetype dot = ExtensionDot(fileName);
  return (dot < 0 ? fileName : fileName.left(dot)) + extension;
}

bool IsChartFileName(const QString& fileName) {
  return ExtractFileExt(fileName).compare(QLatin1String(".chart"), Qt::CaseInsensitive) == 0;
}

}  // namespace app
