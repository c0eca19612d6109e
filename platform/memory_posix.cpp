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

void* ReserveAddressSpace(size_t bytes) {
  void* range =
      ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return range == MAP_FAILED ? nullptr : range;
}

bool CommitAddressSpace(void* at, size_t bytes, bool huge) {
  if (::mprotect(at, bytes, PROT_READ | PROT_WRITE) != 0) return false;
#if defined(MADV_HUGEPAGE)
  if (huge) (void)::madvise(at, bytes, MADV_HUGEPAGE);
#else
  (void)huge;
#endif
  return true;
}

void DecommitAddressSpace(void* at, size_t bytes) {
  // Back to no access and no memory, as when it was reserved.
  (void)::mmap(at, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1,
               0);
}
