#include "linestore/nodearena.h"

#include <mutex>

#include "platform/memory.h"

namespace {

// Links count in steps of eight bytes: four bytes reach 32 GB. Where that
// much address space cannot be had (a limit on it), less is reserved.
constexpr size_t kLargestRange = size_t{1} << 35;
constexpr size_t kSmallestRange = 16 * 1024 * 1024;
constexpr size_t kMostChunks = kLargestRange / kArenaChunk;

std::mutex held;
bool reserved = false;
size_t chunks = 0;  // chunks in the range
size_t used = 0;    // chunks handed out at least once (the rest lie beyond)
// Chunks given back, by number, for reuse.
uint32_t freeChunks[kMostChunks];
size_t freeCount = 0;

void Reserve() {
  reserved = true;
  for (size_t range = kLargestRange; range >= kSmallestRange; range /= 2) {
    // One chunk more, so that the chunks can start on a chunk boundary.
    void* start = ReserveAddressSpace(range + kArenaChunk);
    if (start == nullptr) continue;
    const uintptr_t at = reinterpret_cast<uintptr_t>(start);
    NodeArenaBase = reinterpret_cast<char*>((at + kArenaChunk - 1) / kArenaChunk * kArenaChunk);
    chunks = range / kArenaChunk;
    return;
  }
}

}  // namespace

void* ArenaTakeChunk(bool huge) {
  std::lock_guard<std::mutex> hold(held);
  if (!reserved) Reserve();
  size_t number;
  if (freeCount > 0) {
    number = freeChunks[--freeCount];
  } else if (used < chunks) {
    number = used++;
  } else {
    return nullptr;
  }
  char* chunk = NodeArenaBase + number * kArenaChunk;
  if (!CommitAddressSpace(chunk, kArenaChunk, huge)) {
    freeChunks[freeCount++] = static_cast<uint32_t>(number);
    return nullptr;
  }
  return chunk;
}

void ArenaGiveChunk(void* chunk) {
  if (chunk == nullptr) return;
  std::lock_guard<std::mutex> hold(held);
  DecommitAddressSpace(chunk, kArenaChunk);
  const size_t number =
      static_cast<size_t>(static_cast<char*>(chunk) - NodeArenaBase) / kArenaChunk;
  freeChunks[freeCount++] = static_cast<uint32_t>(number);
}
