#pragma once
// How the items of a bar share a width that is too small for all of them.
// Each item has the width it wants and the least width it can be cut to
// (equal for an item that cannot be cut). When the room runs short, cut
// items shrink first, down to their least width; then items give way whole,
// in the order of their rank (1 first, equal ranks together); items of rank
// 0 never give way. What room is left then goes back to the cut items in
// their order. The shown items never need more than the room, unless only
// items of rank 0 are left.

#include <vector>

namespace skin {

struct TBarEntry {
  int width = 0;
  int least = 0;
  int giveWay = 0;
};

// The width each entry gets in `room`; 0 for an entry that gave way.
std::vector<int> FitBar(const std::vector<TBarEntry>& entries, int room);

}  // namespace skin
