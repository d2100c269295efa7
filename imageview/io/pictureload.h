#pragma once
// What loading a picture file gave: the picture, or why there is none. The
// reason is a code and its detail; the program words it for the user.

#include <cstdint>

namespace iv {

enum class TPictureFailure {
  None,
  UnreadableKind,  // an extension no reader takes
  CannotOpen,      // the system would not open the file: systemError
  NotRegularFile,  // a FIFO, socket or device, refused before any read
  Damaged,         // data the reader cannot decode, a file cut short included
  TooLarge,        // over the picture memory cap: width x height
};

struct TPictureLoad {
  TPictureFailure failure = TPictureFailure::None;
  int systemError = 0;
  int64_t width = 0;
  int64_t height = 0;

  explicit operator bool() const { return failure == TPictureFailure::None; }

  static TPictureLoad Loaded() { return {}; }
  static TPictureLoad Failed(TPictureFailure failure) { return {failure, 0, 0, 0}; }
  static TPictureLoad OpenFailed(int error) { return {TPictureFailure::CannotOpen, error, 0, 0}; }
  static TPictureLoad TooLarge(int64_t width, int64_t height) {
    return {TPictureFailure::TooLarge, 0, width, height};
  }
};

}  // namespace iv
