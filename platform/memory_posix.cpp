// Large blocks on POSIX systems: anonymous mappings, with the kernel asked
// to back them with transparent huge pages where it has them.
#include <sys/mman.h>

#include "platform/memory.h"

void* LargeBlockAlloc(size_t bytes) {
  void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) return nullptr;
#if defined(MADV_HUGEPAGE)
  // Only a hint: a kernel without huge pages leaves the block as it is.
  (void)::madvise(block, bytes, MADV_HUGEPAGE);
#endif
  return block;
}

void LargeBlockFree(void* block, size_t bytes) {
  if (block != nullptr) ::munmap(block, bytes);
}
