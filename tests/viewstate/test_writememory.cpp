// Memory the view state writer holds, counted at every allocation: the
// layer of a picture that barely packs goes out as it is packed, with a few
// pieces in hand, never the whole packed data beside the picture.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/imageview/io/heap_counter.h"
#include "viewstate/layers.h"
#include "viewstate_test_support.h"

namespace {

using iv::test::HeapBytes;
using iv::test::HeapPeak;
using iv::test::ResetHeapPeak;

// Takes every write and keeps nothing but the position and size.
class DiscardingStream : public vs::TStream {
 public:
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void*, int64_t count) override {
    fPosition += count;
    fSize = std::max(fSize, fPosition);
    return count;
  }
  int64_t Seek(int64_t offset, vs::SeekOrigin origin) override {
    const int64_t base = origin == vs::SeekOrigin::Begin     ? 0
                         : origin == vs::SeekOrigin::Current ? fPosition
                                                             : fSize;
    return fPosition = base + offset;
  }
  int64_t Size() override { return fSize; }
  void SetSize(int64_t size) override { fSize = size; }

 private:
  int64_t fPosition = 0;
  int64_t fSize = 0;
};

TEST(LayersWriteMemory, PackedDataGoOutAsTheyArePacked) {
  iv::TImageView view;
  vstest::SetPicture(view, 4000, 3000);  // noise: packs to about its own size
  const int64_t pictureBytes = view.IVBitmap()->ImageSize();
  DiscardingStream stream;
  const int64_t before = HeapBytes();
  ResetHeapPeak();
  vs::LayersSaveToStream(view, stream, vs::kLayersZlib);
  const int64_t peak = HeapPeak() - before;
  EXPECT_GE(stream.Size(), pictureBytes);
  EXPECT_LE(peak, pictureBytes / 2) << "picture " << pictureBytes << " bytes, peak " << peak;
}

}  // namespace
