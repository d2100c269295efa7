/*
 * Gives each bar entry its wanted width when all fit; otherwise hides whole rank groups, lowest
 * nonzero rank first, until the shown entries' least widths fit, then hands the spare room back in
 * entry order, each entry up to its wanted width.
 */
#include "skin/barfit.h"

#include <algorithm>
#include <set>

namespace skin {

std::vector<int> FitBar(const std::vector<TBarEntry>& entries, int room) {
  std::vector<int> widths(entries.size());
  int wanted = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    widths[i] = entries[i].width;
    wanted += entries[i].width;
  }
  if (wanted <= room) return widths;

  std::vector<bool> shown(entries.size(), true);
  auto leastTotal = [&] {
    int total = 0;
    for (size_t i = 0; i < entries.size(); ++i)
      if (shown[i]) total += std::min(entries[i].least, entries[i].width);
    return total;
  };
  std::set<int> ranks;
  for (const TBarEntry& entry : entries)
    if (entry.giveWay > 0) ranks.insert(entry.giveWay);
  for (const int rank : ranks) {
    if (leastTotal() <= room) break;
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i].giveWay == rank) shown[i] = false;
  }

  // Example: entries {100, least 40} and {50, least 50} in room 120: least total 90 fits, so spare
  // is 30 and the widths are 70 and 50. With only rank 0 left and too little room, spare is
  // negative, clamp gives back 0 and each entry keeps its least width.
  int spare = room - leastTotal();
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!shown[i]) {
      widths[i] = 0;
      continue;
    }
    const int least = std::min(entries[i].least, entries[i].width);
    const int back = std::clamp(spare, 0, entries[i].width - least);
    widths[i] = least + back;
    spare -= back;
  }
  return widths;
}

}  // namespace skin
