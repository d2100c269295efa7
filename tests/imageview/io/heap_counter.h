#pragma once
// Counts the bytes the process holds from malloc and its relatives (new,
// aligned allocations, Qt's and the codecs' buffers alike), and the peak
// since the last reset. Linked into one test program only: it replaces
// the C library's allocation functions for the whole program.

#include <cstdint>

namespace iv::test {

int64_t HeapBytes();
// The peak starts again from what is held now.
void ResetHeapPeak();
int64_t HeapPeak();

}  // namespace iv::test
