#pragma once
// The layers block: a header, one record per layer (display properties,
// name, user data and the absolute stream position of the layer's data)
// and each layer's pixels. Positions are absolute positions in the stream
// that holds the block, so the block is written and read in place.

#include "stream.h"

#include "imageview/model/imageview.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vs {

// Data block formats: zlib-compressed raw bitmap blocks, uncompressed raw
// bitmap blocks, and a PNG picture file (1 is taken as PNG as well).
constexpr int32_t kLayersZlib = -1;
constexpr int32_t kLayersRaw = -2;
constexpr int32_t kLayersPng = 8;

// Writes the block at the stream's position and leaves the stream at its
// end. The view's current layer and LayersSelectConstrains are the same
// afterwards, also when writing fails. A format that cannot be written
// raises EWriteError before anything is written.
void LayersSaveToStream(iv::TImageView& view, TStream& stream, int32_t compressionFormat);

// Reads a block from the stream's position into the view's layers. False
// when the header does not hold the magic (nothing changes) or holds a
// version of 0 or less (only the view is refreshed); a header cut short
// raises EReadError. Counts,
// lengths and positions that the stream cannot back raise EReadError, as
// do pictures that are not recognised; layers read by then keep what was
// read, and every picture is either whole or empty. The stream is left
// after the last record read. `layersRead`, when given, receives the
// number of layers read (0 when the header was not recognised).
bool LayersLoadFromStream(iv::TImageView& view, TStream& stream, int32_t* layersRead = nullptr);

// The magic that opens the block.
std::string_view LayersSignature();

// True when the stream holds the magic and a positive version at its
// position; the position is unchanged.
bool CheckLayersStreamHeader(TStream& stream);

// An 8-bit text: Int32 byte count, then the bytes as they are.
void WriteAnsiStringWithLength(TStream& stream, const std::string& text);
// Replaces `text` by the text at the stream's position (empty for a count of
// 0 or less). A count larger than what the stream holds raises EReadError.
void ReadAnsiStringWithLength(TStream& stream, std::string& text);

}  // namespace vs
