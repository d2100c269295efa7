#pragma once
// The image and tile size marker of a JPEG 2000 codestream, read before
// the decoder sees the file: the decoder sets aside its coding parameters
// for every tile while it reads the header, so a few bytes claiming
// millions of tiles must be refused first.

#include <cstdint>
#include <cstdio>
#include <optional>

namespace iv {

struct Jp2SizeMarker {
  int64_t tiles = 0;       // tiles across times tiles down
  int64_t components = 0;  // Csiz
};

// Reads the marker from the file's start (a bare codestream) or from its
// codestream box (jp2Container) and puts the file back at its start.
// Nothing for a file without a readable marker.
std::optional<Jp2SizeMarker> ReadJp2SizeMarker(FILE* file, int64_t fileSize, bool jp2Container);

}  // namespace iv
