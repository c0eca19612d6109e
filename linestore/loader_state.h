// The state of one load, or of one piece of it, shared by the loader's
// files: loader.cpp reads or maps a file whole, loader_lines.cpp takes the
// lines of its bytes, loader_pieces.cpp splits a large map among threads,
// line_stream.cpp reads a file a piece at a time for a list that grows.
// Only those files include this.
#pragma once

#include <cstddef>
#include <cstdint>

#include "linestore/heap.h"
#include "linestore/loader.h"
#include "linestore/records.h"
#include "linestore/utf8_scan.h"
#include "platform/files.h"

// What is read at a time into the block: lines are split while the bytes
// are still in the cache, and the progress line moves while a big file is
// read.
constexpr size_t kReadPiece = 1024 * 1024;
// The first block of a pipe or a device, whose size is not known; each
// further block is twice as large, up to kLargestPipeBlock.
constexpr size_t kFirstPipeBlock = 64 * 1024;
constexpr size_t kLargestPipeBlock = 16 * 1024 * 1024;

// The header of a block the list owns; its bytes follow. A block of size 0
// holds the TFileMap of a mapped file instead.
struct TOwnedBlock {
  TOwnedBlock* Next;
  size_t Size;  // the whole block, header included
};
constexpr size_t kMapBlock = sizeof(TOwnedBlock) + sizeof(TFileMap);

inline uint8_t* BlockBytes(TOwnedBlock* block) { return reinterpret_cast<uint8_t*>(block + 1); }

// A block of `bytes` usable bytes, linked into a chain of owned blocks
// (the list's own, or a piece's until it joins the list's).
inline TOwnedBlock* NewBlock(void*& owned, size_t bytes) {
  const size_t size = sizeof(TOwnedBlock) + bytes;
  auto* block = static_cast<TOwnedBlock*>(HeapAlloc(size));
  if (block == nullptr) return nullptr;
  block->Next = static_cast<TOwnedBlock*>(owned);
  block->Size = size;
  owned = block;
  return block;
}

// What a load does with each line it finds.
enum class TStore : uint8_t {
  Append,  // appends its entry to the list
  Fill,    // writes its entry into the next of the nodes set aside for it
};

// One load in progress, or one piece of it.
struct TLoad {
  TRecordList& List;
  TLoadProgress* Progress;
  TFile File;
  int64_t RegularSize = -1;  // the file's size when it is a regular file
  // The bytes being split: the file's bytes start at Data[1] (Data[0] is a
  // spare byte in a block that is read into, and not there in a map); End
  // is one past the last byte read, Capacity one past the last byte the
  // block holds. Only Data[ReadFrom, ReadTo) may be read.
  const uint8_t* Data = nullptr;
  size_t End = 1;
  size_t Capacity = 1;
  size_t ReadFrom = 0;
  size_t ReadTo = 0;
  size_t NextPipeBlock = kFirstPipeBlock;
  size_t LineStart = 1;  // the first byte of the line not yet complete
  size_t Scan = 1;       // where the search for its end goes on
  // The marks (LineMarks) of the 64 bytes from Data + 64 MarkedWord; the
  // word is marked again once more bytes have been read.
  size_t MarkedWord = SIZE_MAX;
  uint64_t Marks = 0;
  uint32_t Error = 0;
  // 1: only a line feed ends a line, a return is one of its characters
  // (LoadBytes with TLineRule::LineFeeds).
  uint8_t FeedsOnly = 0;
  // What the line ends taken so far held (only where returns end lines).
  TLineEndsSeen Ends{};
  // What the bytes of the complete lines before Utf8Done showed.
  TUtf8Scan Utf8{true, false};
  size_t Utf8Done = 1;
  // A piece's own: what it does with lines, the chain its blocks go to
  // (nullptr: the list's), what fills its nodes and the lines filled so far
  // out of Room.
  TStore Store = TStore::Append;
  void** OwnedAt = nullptr;
  TNodeFiller* Fill = nullptr;
  int64_t Lines = 0;
  int64_t Room = 0;
};

inline void*& Owned(TLoad& load) {
  return load.OwnedAt != nullptr ? *load.OwnedAt : load.List.Owned;
}

// A new block for what follows; the unfinished line moves into it (a
// regular file's first block holds the whole file). False when memory ran
// out.
bool NextBlock(TLoad& load);

// Takes the complete lines of what was read. `atEnd`: nothing more comes,
// so a line end that is the last byte read has no partner to wait for, and
// an unfinished line is the last one. False when memory ran out.
bool TakeLines(TLoad& load, bool atEnd);

// Splits a mapped file in pieces that load side by side; false when it is
// not worth it (or the list could not hold the lines: the caller then
// takes them in one go), else true with the load's result.
bool TakeInPieces(TLoad& load, TResult& result);
