// Arbitrary bytes as a view state: reading them may refuse them with the
// program's read error, but never crash, read outside its input or leave
// the view inconsistent.

#include "fuzz_require.h"
#include "imageview/model/imageview.h"
#include "support/errors.h"
#include "viewstate/viewstate.h"

#include <cstdint>
#include <vector>

namespace {

constexpr fuzz::Checks Require("inconsistent view after reading");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  iv::TImageView view;
  view.SetBounds(200, 150);
  view.ResetState();
  vs::TMemoryStream stream(std::vector<uint8_t>(data, data + size));
  try {
    vs::LoadState(view, stream);
  } catch (const vok::Exception&) {
    // refused as damaged: the view must still be whole
  }
  const iv::TIVMask& mask = view.SelectionMask();
  const iv::TIVBitmap& picture = *view.IVBitmap();
  Require(view.SavedSelectionsCount() == 0, "selection stack");
  Require(view.PaintLockCount() == 0 && view.UpdateLockCount() == 0, "locks");
  Require(mask.fWidth == picture.Width() && mask.fHeight == picture.Height(), "mask size");
  Require(view.Selected() == !mask.IsEmpty(), "selection flag");
  Require(picture.IsEmpty() == (picture.Bits() == nullptr), "picture rows");
  return 0;
}
