#include "linestore/heap.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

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

// Text chunks are aligned to their size, so that a text finds its chunk's
// header by masking its address.
constexpr size_t kTextChunk = 1024 * 1024;

struct TTextChunk {
  size_t Live;  // texts in this chunk not yet freed
};

TTextChunk* textChunk = nullptr;  // the chunk new texts are carved from
char* textBump = nullptr;
char* textEnd = nullptr;

TTextChunk* ChunkOf(const void* text) {
  return reinterpret_cast<TTextChunk*>(reinterpret_cast<uintptr_t>(text) & ~(kTextChunk - 1));
}

void ReleaseTextChunk(TTextChunk* chunk) {
  ::operator delete(static_cast<void*>(chunk), std::align_val_t(kTextChunk));
}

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
    char* chunk = static_cast<char*>(ArenaTakeChunk(pool.Chunks != nullptr));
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

uint8_t* NewText(const uint8_t* bytes, uint8_t length) {
  size_t size = size_t{length} + 1;
  if (!Charge(size)) return nullptr;
  if (textChunk == nullptr || static_cast<size_t>(textEnd - textBump) < size) {
    // The old chunk stays until its last text is freed.
    if (textChunk != nullptr && textChunk->Live == 0) ReleaseTextChunk(textChunk);
    void* raw = ::operator new(kTextChunk, std::align_val_t(kTextChunk), std::nothrow);
    if (raw == nullptr) {
      textChunk = nullptr;
      Refund(size);
      return nullptr;
    }
    textChunk = static_cast<TTextChunk*>(raw);
    textChunk->Live = 0;
    textBump = static_cast<char*>(raw) + sizeof(TTextChunk);
    textEnd = static_cast<char*>(raw) + kTextChunk;
  }
  uint8_t* text = reinterpret_cast<uint8_t*>(textBump);
  textBump += size;
  textChunk->Live++;
  text[0] = length;
  if (length > 0) std::memcpy(text + 1, bytes, length);
  return text;
}

void FreeText(uint8_t* text) {
  if (text == nullptr) return;
  // Only a budget needs the text's size; without one the text itself is not
  // read, so releasing a million lines touches only their chunks' headers.
  if (budget >= 0) Refund(size_t{text[0]} + 1);
  TTextChunk* chunk = ChunkOf(text);
  if (--chunk->Live > 0) return;
  if (chunk == textChunk) {
    // Nothing lives in the newest chunk: carve from its start again.
    textBump = reinterpret_cast<char*>(chunk) + sizeof(TTextChunk);
    return;
  }
  ReleaseTextChunk(chunk);
}
