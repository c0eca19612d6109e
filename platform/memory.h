// Large blocks of memory straight from the system, on huge pages where the
// system gives them: a file's bytes and the big chunks of the list pools
// cost a few hundred page faults instead of tens of thousands.
#pragma once

#include <cstddef>

// Blocks of at least this many bytes are worth asking the system for.
constexpr size_t kLargeBlock = 4 * 1024 * 1024;

// A block of `bytes` bytes (zero-filled), on huge pages when the system
// allows it and on ordinary pages otherwise; nullptr when the system
// refuses.
void* LargeBlockAlloc(size_t bytes);

// Gives back a block from LargeBlockAlloc of that size.
void LargeBlockFree(void* block, size_t bytes);

// A range of address space, reserved but holding no memory yet; nullptr
// when the system has no such range to give.
void* ReserveAddressSpace(size_t bytes);

// Makes part of a reserved range usable memory (zero-filled), on huge pages
// when asked and the system gives them; false when the system refuses.
bool CommitAddressSpace(void* at, size_t bytes, bool huge);

// Gives the memory of part of a reserved range back; the range stays
// reserved and may be committed again.
void DecommitAddressSpace(void* at, size_t bytes);
