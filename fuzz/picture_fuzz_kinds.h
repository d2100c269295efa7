#pragma once
// The picture fuzz target's input: the first byte picks the file's
// extension, and so the reader; the rest is the file.

#include <cstddef>

namespace fuzz {

inline constexpr const char* kPictureExtensions[] = {
    "jpg", "png", "j2k", "jp2", "bmp", "gif", "tif", "ppm", "pgm",  "pbm",
    "tga", "webp", "ico", "svg", "xpm", "xbm", "wbmp", "cur"};
inline constexpr size_t kPictureKinds = sizeof kPictureExtensions / sizeof *kPictureExtensions;

}  // namespace fuzz
