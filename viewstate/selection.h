#pragma once
// The selection block: the view's selection mask (rows bottom line first),
// the outline polygon with its interactive rectangle, the selection flag and
// the current layer's position. Also the unit of the view's saved-selection
// stack.

#include "stream.h"

#include "imageview/model/imageview.h"

namespace vs {

// Writes one selection block at the stream's position.
void SaveSelectionToStream(iv::TImageView& view, TStream& stream);

// Reads one selection block from the stream's position, makes it the view's
// selection and fits it to the current picture as `options` says. Always
// true. A block that breaks its limits (negative sizes, a depth other than
// 1 or 8, counts larger than the stream holds, a bounding box outside the
// mask) raises EReadError and leaves the view with no selection.
bool LoadSelectionFromStream(iv::TImageView& view, TStream& stream, iv::TIVRSOptions options);

// Pushes the current selection onto the view's saved-selection stack.
void SaveSelection(iv::TImageView& view);
// Pops (`remove`) or peeks the last saved selection and makes it the view's
// selection, fitted by `options`; false when the stack is empty. A popped
// entry is off the stack even when reading it fails.
bool RestoreSelection(iv::TImageView& view, bool remove, iv::TIVRSOptions options);

}  // namespace vs
