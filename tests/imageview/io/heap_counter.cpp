/*
 * Defines malloc, calloc, realloc, free and the aligned allocators in the program itself so that
 * they take the place of the C library's. Each one forwards to glibc's __libc_ entry points and
 * adjusts an atomic byte count. Blocks are measured by malloc_usable_size, which can exceed the
 * size asked for; free subtracts the same measure, so the count goes back to its earlier level
 * once the blocks are released. Every block that is counted also raises the peak whenever the new
 * total exceeds it.
 */
#include "heap_counter.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);
}

namespace {

std::atomic<int64_t> gHeld{0};
std::atomic<int64_t> gPeak{0};

void* Counted(void* p) {
  if (p != nullptr) {
    const int64_t held = gHeld += static_cast<int64_t>(malloc_usable_size(p));
    int64_t peak = gPeak.load();
    // On failure compare_exchange_weak reloads peak, so the loop ends once the stored peak is at
    // least held, even if another thread raised it meanwhile.
    while (held > peak && !gPeak.compare_exchange_weak(peak, held)) {
    }
  }
  return p;
}

void Uncount(void* p) {
  if (p != nullptr) gHeld -= static_cast<int64_t>(malloc_usable_size(p));
}

}  // namespace

extern "C" {

void* malloc(size_t size) { return Counted(__libc_malloc(size)); }
void* calloc(size_t count, size_t size) { return Counted(__libc_calloc(count, size)); }
void free(void* p) {
  Uncount(p);
  __libc_free(p);
}
void* realloc(void* p, size_t size) {
  // The old block is uncounted before the call because a successful realloc may free or move it;
  // with size 0 a null result is counted as nothing.
  Uncount(p);
  void* moved = __libc_realloc(p, size);
  if (moved == nullptr && size != 0) return Counted(p);  // the old block stays
  return Counted(moved);
}
void* memalign(size_t alignment, size_t size) { return Counted(__libc_memalign(alignment, size)); }
void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, size_t alignment, size_t size) {
  // Alignment must be a power of two and a multiple of the pointer size: 24 fails because 24 & 23
  // is 16, not 0.
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* p = memalign(alignment, size);
  if (p == nullptr) return ENOMEM;
  *out = p;
  return 0;
}
void* valloc(size_t size) { return memalign(4096, size); }

}  // extern "C"

namespace iv::test {

int64_t HeapBytes() { return gHeld.load(); }
// The peak restarts from the bytes held now, so a later HeapPeak() minus HeapBytes() taken here
// measures growth from this point.
void ResetHeapPeak() { gPeak = gHeld.load(); }
int64_t HeapPeak() { return gPeak.load(); }

}  // namespace iv::test
