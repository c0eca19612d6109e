// The node arena: every list node lives in one reserved range of address
// space, so that a link to a node fits in four bytes (its place in the
// range, in steps of eight bytes) and a node with its links and a line
// entry takes 16 bytes. The range is taken in chunks by the block pools.
#pragma once

#include <cstddef>
#include <cstdint>

// The start of the range; set when the first chunk is taken, before any
// node exists.
inline char* NodeArenaBase = nullptr;

// Chunks are this large, and aligned to it (a huge page each where the
// system has them).
constexpr size_t kArenaChunk = 2 * 1024 * 1024;

// A chunk of usable memory (zero-filled), on huge pages when asked and the
// system has them; nullptr when the range is used up or the system refuses
// memory. Safe from two threads at once.
void* ArenaTakeChunk(bool huge);

// Gives a chunk back; its memory goes back to the system.
void ArenaGiveChunk(void* chunk);
