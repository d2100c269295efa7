#pragma once
// The view state stream: signature, version and the view's display
// settings, framing the selection block and the layers block. It is written
// and read in place, on the stream that holds it.

#include "stream.h"

#include "imageview/model/imageview.h"

namespace vs {

// Writes the view's state at the stream's position (version 2) and leaves
// the stream at its end. The selection and the saved-selection stack are
// the same afterwards, also when writing fails.
void SaveState(iv::TImageView& view, TStream& stream);

// Reads a view state from the stream's position and applies it to the
// view. A stream that does not begin with the signature and a positive
// version (also one shorter than that) is left alone without an error.
// Damaged data raise EReadError: the saved-selection stack then has its
// depth from before the call, the selection fits the picture, and the
// picture is either whole or empty. A setting stored outside its table
// (an enumeration beyond its last value, a zoom that is not a positive
// number) leaves the view's setting as it was.
void LoadState(iv::TImageView& view, TStream& stream);

}  // namespace vs
