#pragma once
// The opening of a view state: its signature and version, written and
// recognised in one place.

#include "stream.h"

#include <cstdint>
#include <optional>

namespace vs {

// Writes the signature and the current version at the stream's position.
void WriteStateHead(TStream& stream);

// The version, when the stream goes on with the signature and a positive
// version; it is then past them. Nothing for any other bytes, also fewer
// than that.
std::optional<int32_t> ReadStateHead(TStream& stream);

}  // namespace vs
