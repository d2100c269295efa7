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
// view. True when the whole state was read. False when the stream does not
// begin with the signature and a positive version (also one shorter than
// that): the view is then left alone, without an error. False as well when
// the layers block behind the settings is not recognised or holds no layer:
// the selection and the settings are applied, the pictures are not read.
// A caller that replaces the stream's file must treat a false as a file it
// could not read.
// Damaged data raise EReadError, with the message of the part found
// damaged; a stream that ends before its layers block raises
// EndsBeforePictureMessage, whichever part it ends in. The saved-selection
// stack then has its depth from before the call, the selection fits the
// picture, and the picture is either whole or empty. A setting stored
// outside its table (an enumeration beyond its last value, a zoom that is
// not a positive number) leaves the view's setting as it was.
bool LoadState(iv::TImageView& view, TStream& stream);

}  // namespace vs
