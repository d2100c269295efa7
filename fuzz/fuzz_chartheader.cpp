// Arbitrary bytes as the start of a chart file: the header reader looks at
// no more than the header's 512 bytes and never past the input, and what it
// recognises is written back into a header that reads the same.

#include "fuzz_require.h"
#include "app/chartfile.h"

#include <cstdint>

namespace {

constexpr fuzz::Checks Require("chart header not read back alike");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<app::TChartHeader> header =
      app::DecodeChartHeader(data, static_cast<int64_t>(size));
  if (!header) return 0;
  Require(header->BuildNumber > 0, "build number");
  Require(header->PicturePath.size() * 2 <= app::kChartHeaderSize, "path length");

  const app::TChartHeaderBytes bytes = app::EncodeChartHeader(*header);
  const std::optional<app::TChartHeader> again =
      app::DecodeChartHeader(bytes.data(), static_cast<int64_t>(bytes.size()));
  Require(again.has_value(), "recognised");
  Require(again->BuildNumber == header->BuildNumber && again->PanelVisible == header->PanelVisible,
          "build number and panel flag");
  Require(again->X1 == header->X1 && again->Y1 == header->Y1 && again->X2 == header->X2 &&
              again->Y2 == header->Y2 && again->FirstRowY == header->FirstRowY,
          "band and first row");
  const bool stored = header->PicturePath.size() * 2 <= app::kMaxStoredPathBytes;
  Require(again->PicturePath == (stored ? header->PicturePath : QString()), "picture path");
  return 0;
}
