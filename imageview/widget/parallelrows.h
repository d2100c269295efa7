#pragma once
// Splits a run of rows into parts and works on them at once: the calling
// thread takes the first part, the global thread pool the others (a part
// that finds no idle pool thread runs on the calling thread instead).

#include <functional>

namespace iv {

// Calls work(begin, end) for consecutive parts covering [0, rows); each part
// holds at least minRowsPerPart rows. Returns when every part is done.
void ParallelRows(int rows, int minRowsPerPart, const std::function<void(int, int)>& work);

}  // namespace iv
