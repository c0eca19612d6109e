#include "linestore/heap.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "linestore/nodearena.h"
#include "platform/memory.h"

namespace {

// Bytes left; -1 = no limit. Two files may load at the same time, each on
// its own thread, but only without a limit: with one, loading keeps to one
// thread so that the point where memory runs out is the same in every run.
std::atomic<int64_t> budget{-1};

bool Charge(size_t bytes) {
  int64_t left = budget.load(std::memory_order_relaxed);
  if (left < 0) return true;
  if (static_cast<int64_t>(bytes) > left) return false;
  budget.store(left - static_cast<int64_t>(bytes), std::memory_order_relaxed);
  return true;
}

void Refund(size_t bytes) {
  int64_t left = budget.load(std::memory_order_relaxed);
  if (left >= 0) budget.store(left + static_cast<int64_t>(bytes), std::memory_order_relaxed);
}

// Large blocks come straight from the system, on huge pages where it has
// them; the rest from malloc.
void* SystemAlloc(size_t bytes) {
  return bytes >= kLargeBlock ? LargeBlockAlloc(bytes) : std::malloc(bytes);
}

void SystemFree(void* block, size_t bytes) {
  if (bytes >= kLargeBlock) {
    LargeBlockFree(block, bytes);
  } else {
    std::free(block);
  }
}

// A pool chunk (from the node arena) starts with the link to the next
// chunk; the blocks after it stay pointer-aligned.
constexpr size_t kChunkHeader = 2 * sizeof(void*);

}  // namespace

void HeapSetBudget(int64_t bytes) { budget = bytes < 0 ? -1 : bytes; }

int64_t HeapBudgetLeft() { return budget; }

bool HeapAvailable(size_t bytes) {
  const int64_t left = budget;
  if (left >= 0 && static_cast<int64_t>(bytes) >= left) return false;
  // Small requests come from the pools; only large ones are worth asking
  // the system about now.
  if (bytes >= 4096) {
    void* probe = SystemAlloc(bytes + 1);
    if (probe == nullptr) return false;
    SystemFree(probe, bytes + 1);
  }
  return true;
}

void* HeapAlloc(size_t bytes) {
  if (!Charge(bytes)) return nullptr;
  void* block = SystemAlloc(bytes);
  if (block == nullptr) Refund(bytes);
  return block;
}

void HeapFree(void* block, size_t bytes) {
  if (block == nullptr) return;
  SystemFree(block, bytes);
  Refund(bytes);
}

void PoolInit(TBlockPool& pool, size_t blockSize) {
  PoolRelease(pool);
  // Blocks hold a free-list link when unused and are kept pointer-aligned.
  size_t align = alignof(void*);
  if (blockSize < sizeof(void*)) blockSize = sizeof(void*);
  pool.BlockSize = (blockSize + align - 1) / align * align;
}

void* PoolTake(TBlockPool& pool) {
  if (pool.BlockSize == 0 || !Charge(pool.BlockSize)) return nullptr;
  if (pool.FreeList != nullptr) {
    void* block = pool.FreeList;
    std::memcpy(&pool.FreeList, block, sizeof(void*));
    pool.Live++;
    return block;
  }
  if (pool.Bump == nullptr || static_cast<size_t>(pool.BumpEnd - pool.Bump) < pool.BlockSize) {
    // A small list keeps to ordinary pages; a list that needs a second
    // chunk is a big one.
    char* chunk = static_cast<char*>(ArenaTakeChunk(pool.Chunks != nullptr || pool.Big != 0));
    if (chunk == nullptr) {
      Refund(pool.BlockSize);
      return nullptr;
    }
    std::memcpy(chunk, &pool.Chunks, sizeof(void*));
    pool.Chunks = chunk;
    pool.Bump = chunk + kChunkHeader;
    pool.BumpEnd = chunk + kArenaChunk;
  }
  void* block = pool.Bump;
  pool.Bump += pool.BlockSize;
  pool.Live++;
  return block;
}

bool PoolTakeRuns(TBlockPool& pool, size_t count, std::vector<TBlockRun>& runs) {
  runs.clear();
  if (pool.BlockSize == 0 || !Charge(count * pool.BlockSize)) return false;
  const size_t perChunk = (kArenaChunk - kChunkHeader) / pool.BlockSize;
  const size_t inBump =
      pool.Bump == nullptr ? 0 : static_cast<size_t>(pool.BumpEnd - pool.Bump) / pool.BlockSize;
  const size_t fromBump = std::min(inBump, count);
  const size_t chunks = (count - fromBump + perChunk - 1) / perChunk;
  // Every chunk first, so that running out takes nothing.
  std::vector<char*> fresh;
  fresh.reserve(chunks);
  for (size_t k = 0; k < chunks; ++k) {
    char* chunk = static_cast<char*>(ArenaTakeChunk(chunks > 1 || pool.Chunks != nullptr || k > 0));
    if (chunk == nullptr) {
      for (char* taken : fresh) ArenaGiveChunk(taken);
      Refund(count * pool.BlockSize);
      return false;
    }
    fresh.push_back(chunk);
  }
  runs.reserve(chunks + 1);
  if (fromBump > 0) {
    runs.push_back({pool.Bump, fromBump});
    pool.Bump += fromBump * pool.BlockSize;
  }
  size_t left = count - fromBump;
  for (char* chunk : fresh) {
    const size_t blocks = std::min(left, perChunk);
    runs.push_back({chunk + kChunkHeader, blocks});
    pool.Bump = chunk + kChunkHeader + blocks * pool.BlockSize;
    pool.BumpEnd = chunk + kArenaChunk;
    left -= blocks;
  }
  pool.Live += count;
  return true;
}

void PoolLinkRuns(TBlockPool& pool, const std::vector<TBlockRun>& runs) {
  for (const TBlockRun& run : runs) {
    char* chunk = run.Start - kChunkHeader;
    // A run from the rest of an older chunk starts elsewhere in it.
    if (reinterpret_cast<uintptr_t>(chunk) % kArenaChunk != 0) continue;
    std::memcpy(chunk, &pool.Chunks, sizeof(void*));
    pool.Chunks = chunk;
  }
}

void PoolGive(TBlockPool& pool, void* block) {
  if (block == nullptr) return;
  std::memcpy(block, &pool.FreeList, sizeof(void*));
  pool.FreeList = block;
  pool.Live--;
  Refund(pool.BlockSize);
}

void PoolRelease(TBlockPool& pool) {
  void* chunk = pool.Chunks;
  while (chunk != nullptr) {
    void* next;
    std::memcpy(&next, chunk, sizeof(void*));
    ArenaGiveChunk(chunk);
    chunk = next;
  }
  Refund(pool.Live * pool.BlockSize);
  size_t blockSize = pool.BlockSize;
  pool = TBlockPool{};
  pool.BlockSize = blockSize;
}

void PoolAdopt(TBlockPool& into, TBlockPool& from) {
  void* chunk = from.Chunks;
  while (chunk != nullptr) {
    void* next;
    std::memcpy(&next, chunk, sizeof(void*));
    std::memcpy(chunk, &into.Chunks, sizeof(void*));
    into.Chunks = chunk;
    chunk = next;
  }
  // The free blocks of `from` lie in its chunks: they join the free list.
  while (from.FreeList != nullptr) {
    void* block = from.FreeList;
    std::memcpy(&from.FreeList, block, sizeof(void*));
    std::memcpy(block, &into.FreeList, sizeof(void*));
    into.FreeList = block;
  }
  into.Live += from.Live;
  const size_t blockSize = from.BlockSize;
  from = TBlockPool{};
  from.BlockSize = blockSize;
}

size_t PoolRoom(const TBlockPool& pool) {
  if (pool.BlockSize == 0) return 0;
  if (pool.Bump == nullptr) return (kArenaChunk - kChunkHeader) / pool.BlockSize;
  return static_cast<size_t>(pool.BumpEnd - pool.Bump) / pool.BlockSize;
}
