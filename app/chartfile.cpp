/*
 * Packs and unpacks the fixed 512-byte header that opens a chart state file, and holds the
 * file-name and stream checks that go with it. EncodeChartHeader writes the fields through a
 * FieldWriter into a memory stream and pads it with zeros to the header size. DecodeChartHeader
 * reads the same fields back from at most that many bytes and rejects the header on a wrong
 * signature or a build number that is not positive. ReadChartHeader takes the raw bytes from a
 * stream and feeds them to the decoder, while StartsWithViewState looks for the view state that
 * follows the header.
 */
#include "app/chartfile.h"

#include "viewstate/fields.h"
#include "viewstate/statehead.h"
#include "viewstate/stream.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace app {

namespace {

constexpr int kSignatureSize = 14;
// The signature's 14 bytes and eight 32-bit fields (build, panel flag, four band edges, first row,
// path length) make 14 + 32 = 46, where the path bytes begin.
constexpr int kPathOffset = 46;
// 512 - 46 = 466 bytes are left for the path, the most the decoder accepts.
constexpr int32_t kPathRoom = kChartHeaderSize - kPathOffset;

// The literal keeps its terminating zero, so the array is one byte longer than the signature that
// is written and compared.
static_assert(sizeof ChartStateSignature == kSignatureSize + 1);

}  // namespace

TChartHeaderBytes EncodeChartHeader(const TChartHeader& header) {
  vs::TMemoryStream stream;
  vs::FieldWriter writer(stream);
  writer.Bytes(ChartStateSignature, kSignatureSize);
  writer.Int32(header.BuildNumber);
  writer.Int32(header.PanelVisible ? 1 : 0);
  writer.Int32(header.X1);
  writer.Int32(header.Y1);
  writer.Int32(header.X2);
  writer.Int32(header.Y2);
  writer.Int32(header.FirstRowY);
  const int64_t units = header.PicturePath.size();
  // The doubling is done in 64 bits so a huge string cannot overflow. For example, 64 units give
  // 128 bytes and are stored, but 65 units give 130 bytes, so the length becomes 0 and the whole
  // path is dropped rather than cut short.
  const int32_t length = units * 2 > kMaxStoredPathBytes ? 0 : static_cast<int32_t>(units * 2);
  writer.Int32(length);
  for (int32_t i = 0; i < length / 2; ++i) writer.UInt16(header.PicturePath.at(i).unicode());
  // The written fields take at most 46 + 128 = 174 bytes, so the padding is never negative and the
  // stream ends exactly at kChartHeaderSize.
  writer.Zeros(kChartHeaderSize - stream.Size());

  TChartHeaderBytes bytes{};
  std::memcpy(bytes.data(), stream.Data().data(), kChartHeaderSize);
  return bytes;
}

std::optional<TChartHeader> DecodeChartHeader(const uint8_t* bytes, int64_t count) {
  // The count is clamped to 0..512, so a negative count reads as an empty source and trailing file
  // bytes are never looked at.
  vs::SpanSource source(bytes, std::min<int64_t>(std::max<int64_t>(count, 0), kChartHeaderSize));
  // The fields are checked for before they are read, so no read runs short.
  vs::FieldReader reader(source, QString());
  // All 46 bytes of fixed fields must be present before any is read; a shorter source is not a
  // header.
  if (reader.Left() < kPathOffset) return std::nullopt;
  char signature[kSignatureSize];
  reader.Bytes(signature, kSignatureSize);
  if (std::memcmp(signature, ChartStateSignature, kSignatureSize) != 0) return std::nullopt;
  TChartHeader header;
  header.BuildNumber = reader.Int32();
  if (header.BuildNumber <= 0) return std::nullopt;
  // Only the low byte is tested, so 0x100 reads as a hidden panel.
  header.PanelVisible = (reader.Int32() & 0xFF) != 0;
  header.X1 = reader.Int32();
  header.Y1 = reader.Int32();
  header.X2 = reader.Int32();
  header.Y2 = reader.Int32();
  header.FirstRowY = reader.Int32();
  const int32_t length = reader.Int32();
  // A length of zero, a negative one or one beyond 466 leaves the path empty, and the header is
  // still accepted.
  if (length > 0 && length <= kPathRoom) {
    // A path that is announced but runs past the bytes given rejects the whole header.
    if (reader.Left() < length) return std::nullopt;
    // An odd length loses its last byte: 5 bytes give 2 code units.
    const int32_t units = length / 2;
    header.PicturePath.resize(units);
    for (int32_t i = 0; i < units; ++i) header.PicturePath[i] = QChar(reader.UInt16());
  }
  return header;
}

int32_t ExclusiveEdge(int32_t inclusiveEdge) {
  // The edge is widened before the increment: 9 gives 10, while the largest int32 stays as it is.
  const int64_t edge = static_cast<int64_t>(inclusiveEdge) + 1;
  return edge > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                    : static_cast<int32_t>(edge);
}

namespace {

// Index of the dot that starts the extension of the file-name part, or -1.
qsizetype ExtensionDot(const QString& fileName) {
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  const qsizetype separator = fileName.lastIndexOf(QLatin1Char('/'));
  // A dot counts only after the last '/', so "a.b/name" has no extension. When neither character
  // is found, both are -1 and the result is -1.
  return dot > separator ? dot : -1;
}

}  // namespace

QString ExtractFileExt(const QString& fileName) {
  const qsizetype dot = ExtensionDot(fileName);
  return dot < 0 ? QString() : fileName.mid(dot);
}

QString ChangeFileExt(const QString& fileName, const QString& extension) {
  const qsizetype dot = ExtensionDot(fileName);
  // For example, "pics/scan.png" with ".chart" gives "pics/scan.chart", and "pics/scan" gives the
  // same.
  return (dot < 0 ? fileName : fileName.left(dot)) + extension;
}

bool IsChartFileName(const QString& fileName) {
  return ExtractFileExt(fileName).compare(QLatin1String(".chart"), Qt::CaseInsensitive) == 0;
}

TChartHeaderRead ReadChartHeader(vs::TStream& stream) {
  TChartHeaderBytes bytes{};
  const int64_t count = stream.Read(bytes.data(), kChartHeaderSize);
  // The bytes are decoded even when fewer than 512 arrived; `whole` reports separately whether all
  // of them did.
  return {DecodeChartHeader(bytes.data(), count), count == kChartHeaderSize};
}

bool StartsWithViewState(vs::TStream& stream) {
  // The position is set absolutely to 512, not from where the header read left off.
  stream.SetPosition(kChartHeaderSize);
  return vs::ReadStateHead(stream).has_value();
}

}  // namespace app
