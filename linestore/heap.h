// The heap layer: every block the program keeps (list nodes, line texts,
// read buffers) comes through here, so that running out of memory is seen
// before anything is changed, and tests can make any allocation fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Limits all further allocations to this many bytes in total; -1 removes the
// limit. Tests use it to reach every out-of-memory path deterministically.
void HeapSetBudget(int64_t bytes);

// Bytes left in the budget; -1 when there is none.
int64_t HeapBudgetLeft();

// True when a block of more than `bytes` bytes could be had now: the budget
// allows it and the system does not refuse it.
bool HeapAvailable(size_t bytes);

// A block of `bytes` bytes, or nullptr when the budget or the system refuses.
void* HeapAlloc(size_t bytes);

// Gives back a block from HeapAlloc of that size.
void HeapFree(void* block, size_t bytes);

// A pool of equal-sized blocks taken from the node arena's chunks, so that
// a million list nodes cost a few allocations. Freed blocks are reused.
// Blocks are at most a chunk less a header of two words.
struct TBlockPool {
  size_t BlockSize = 0;
  void* FreeList = nullptr;  // freed blocks, linked through their first word
  void* Chunks = nullptr;    // chunks, linked through their first word
  char* Bump = nullptr;      // next unused byte of the newest chunk
  char* BumpEnd = nullptr;
  size_t Live = 0;  // blocks taken and not given back
  // 1: even the first chunk is on huge pages where the system has them
  // (a piece of a large list, made to fill its chunk).
  uint8_t Big = 0;
};

// Prepares an empty pool of blocks of blockSize bytes.
void PoolInit(TBlockPool& pool, size_t blockSize);

// One block, or nullptr when memory runs out.
void* PoolTake(TBlockPool& pool);

// Consecutive blocks of a pool: Blocks of them from Start on.
struct TBlockRun {
  char* Start;
  size_t Blocks;
};

// Takes `count` blocks at once, in order, as runs of consecutive blocks (the
// rest of the newest chunk, then fresh chunks), into `runs`; no byte of the
// fresh chunks is written, so that threads filling the blocks side by side
// each bring in their own pages. PoolLinkRuns must follow once the blocks
// are filled, before the pool is used again. False, with nothing taken,
// when memory runs out.
bool PoolTakeRuns(TBlockPool& pool, size_t count, std::vector<TBlockRun>& runs);

// Links the fresh chunks of runs from PoolTakeRuns into the pool.
void PoolLinkRuns(TBlockPool& pool, const std::vector<TBlockRun>& runs);

// How many blocks the pool gives before it takes a new chunk (a pool
// without one: a whole chunk's worth).
size_t PoolRoom(const TBlockPool& pool);

// Returns a block to the pool for reuse.
void PoolGive(TBlockPool& pool, void* block);

// Releases every chunk; every block taken from the pool becomes invalid.
void PoolRelease(TBlockPool& pool);

// Moves every chunk of `from` (a pool of blocks of the same size, none of
// them given back) into `into`, whose blocks they are from then on; `from`
// is left empty.
void PoolAdopt(TBlockPool& into, TBlockPool& from);
