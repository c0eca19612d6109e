// LoadFile and FreeLines: a file becomes a line list in one pass over its
// bytes. A regular file is mapped read-only where the platform can guard the
// map (see MapFile); otherwise its bytes are read into one block that the
// list keeps (a regular file's block is as large as the file). Each line's
// entry points into those bytes with its length beside the address, so no
// line is copied. A line longer than 255 characters is stored with 255 as
// its length, its whole text being the bytes that follow, where the table of
// whole lines finds it. A tab stays the byte it is, so no line is put
// together anywhere else. Lines end by the rules of line_ends.h. The same pass tells whether the
// file is valid UTF-8. Taking the lines of the bytes is loader_lines.cpp's, and a large map's
// pieces on threads loader_pieces.cpp's.
#include "linestore/loader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "linestore/heap.h"
#include "linestore/linereader.h"
#include "linestore/lines.h"
#include "linestore/loader_state.h"
#include "linestore/longlines.h"
#include "platform/files.h"

namespace {

// Blocks of at least this size keep the file's bytes page-aligned.
constexpr size_t kAlignedBlock = 1024 * 1024;
constexpr size_t kPage = 4096;
// Marking reads whole words of 64 bytes: a block has room for the last
// word after its end.
constexpr size_t kMarkReach = 64;

void ReleaseBlocks(TRecordList& list) {
  auto* block = static_cast<TOwnedBlock*>(list.Owned);
  while (block != nullptr) {
    TOwnedBlock* next = block->Next;
    if (block->Size == 0) {
      UnmapFile(*reinterpret_cast<TFileMap*>(BlockBytes(block)));
      HeapFree(block, kMapBlock);
    } else {
      HeapFree(block, block->Size);
    }
    block = next;
  }
  list.Owned = nullptr;
}

}  // namespace

bool NextBlock(TLoad& load) {
  const size_t tail = load.End - load.LineStart;
  size_t bytes;
  if (load.Data == nullptr && load.RegularSize >= 0) {
    // The spare byte, the whole file and one byte more, so that the read
    // that finds the end needs no further block; a file that grew
    // meanwhile gets more.
    bytes = static_cast<size_t>(load.RegularSize) + 2;
  } else {
    bytes = std::max(load.NextPipeBlock, 2 * tail + kFirstPipeBlock);
    if (load.NextPipeBlock < kLargestPipeBlock) load.NextPipeBlock *= 2;
  }
  // In a large block the file's bytes start on a page boundary: the system
  // copies a read fastest there.
  const size_t slack = bytes >= kAlignedBlock ? kPage : 0;
  TOwnedBlock* block = NewBlock(Owned(load), bytes + slack + kMarkReach);
  if (block == nullptr) return false;
  uint8_t* data = BlockBytes(block);
  if (slack != 0) data += (kPage - (reinterpret_cast<uintptr_t>(data) + 1) % kPage) % kPage;
  data[0] = 0;
  if (tail > 0) std::memcpy(data + 1, load.Data + load.LineStart, tail);
  load.Scan = load.Scan - load.LineStart + 1;
  load.LineStart = 1;
  load.Utf8Done = 1;
  load.End = 1 + tail;
  load.Data = data;
  load.Capacity = bytes;
  load.ReadFrom = 0;
  load.ReadTo = bytes + kMarkReach;
  load.MarkedWord = SIZE_MAX;
  return true;
}

namespace {

// Takes the lines of a mapped file: a large one in pieces on several
// threads, any other a piece at a time as if it were read, so that progress
// is told as often.
TResult TakeMapped(TLoad& load, const TFileMap& map) {
  load.Data = map.Bytes - 1;
  load.Capacity = load.End + map.Size;
  load.ReadFrom = 1;
  load.ReadTo = load.Capacity;
  TResult result;
  if (TakeInPieces(load, result)) return result;
  while (load.End < load.Capacity) {
    load.End = std::min(load.Capacity, load.End + kReadPiece);
    load.MarkedWord = SIZE_MAX;
    if (!TakeLines(load, load.End == load.Capacity)) return TResult::NoMem;
  }
  return TResult::Ok;
}

// Maps the file when it is a regular file and the platform can guard the
// map; the list owns the map from then on. False: the file is to be read.
// With a memory budget set (in tests) files are always read, so that where
// memory runs out stays where it was.
bool MapInto(TLoad& load, TFileMap& map) {
  if (load.RegularSize <= 0 || HeapBudgetLeft() >= 0) return false;
  TOwnedBlock* block = NewBlock(load.List.Owned, kMapBlock - sizeof(TOwnedBlock));
  if (block == nullptr) return false;
  if (!MapFile(load.File, map)) {
    load.List.Owned = block->Next;
    HeapFree(block, kMapBlock);
    return false;
  }
  block->Size = 0;
  std::memcpy(BlockBytes(block), &map, sizeof(map));
  return true;
}

// Reads and takes lines up to the end of the file.
TResult ReadAll(TLoad& load) {
  for (;;) {
    if (load.Data == nullptr || load.End == load.Capacity) {
      if (!NextBlock(load)) return TResult::NoMem;
    }
    const size_t want = std::min(kReadPiece, load.Capacity - load.End);
    // The block is the load's own: only a map is read-only.
    uint8_t* into = const_cast<uint8_t*>(load.Data) + load.End;
    const int64_t got = ReadBlock(load.File, into, want, load.Error);
    if (got < 0) {
      // A read that fails loses the unfinished line.
      return TakeLines(load, false) ? TResult::LdErr : TResult::NoMem;
    }
    load.End += static_cast<size_t>(got);
    load.MarkedWord = SIZE_MAX;  // the last word marked may have grown
    if (!TakeLines(load, got == 0)) return TResult::NoMem;
    if (got == 0) return TResult::Ok;
  }
}

}  // namespace

TResult LoadFile(TRecordList& list, const std::string& name, TLoadProgress* progress,
                 TUtf8Scan* utf8, uint32_t* error) {
  if (!HeapAvailable(kReadBlock)) return TResult::NoMem;
  TLoad load{list, progress, {}};
  uint32_t openError = 0;
  switch (OpenFile(name, load.File, openError)) {
    case TOpenResult::Opened:
      break;
    case TOpenResult::Failed:
      if (error != nullptr) *error = openError;
      return TResult::LdErr;
    case TOpenResult::Device:
      return TResult::Device;
  }
  if (progress != nullptr) progress->Started(name);

  // Whatever the list held before is released, texts included.
  FreeLines(list);
  load.RegularSize = RegularFileSize(load.File);
  TFileMap map;
  const bool mapped = MapInto(load, map);
  const TResult result = mapped ? TakeMapped(load, map) : ReadAll(load);
  if (utf8 != nullptr) *utf8 = load.Utf8;
  if (progress != nullptr) progress->Ended(result, load.Error);
  if (error != nullptr && result == TResult::LdErr) *error = load.Error;
  CloseFile(load.File);
  return result;
}

TResult LoadBytes(TRecordList& list, const uint8_t* bytes, size_t size, TLineRule rule,
                  TUtf8Scan* utf8, TLineEndsSeen* ends) {
  FreeLines(list);
  TLoad load{list, nullptr, {}};
  load.FeedsOnly = rule == TLineRule::LineFeeds ? 1 : 0;
  // As a map is taken: the bytes start at Data[1], and only they are read.
  static const uint8_t kNoBytes[1] = {0};
  if (size == 0) bytes = kNoBytes;
  load.Data = bytes - 1;
  load.Capacity = load.End + size;
  load.ReadFrom = 1;
  load.ReadTo = load.Capacity;
  load.End = load.Capacity;
  // Large bytes split at line ends as a map's are, in pieces on threads;
  // the pieces know only the line store's own line ends.
  TResult result = TResult::Ok;
  if (rule == TLineRule::LineFeeds || !TakeInPieces(load, result))
    result = TakeLines(load, true) ? TResult::Ok : TResult::NoMem;
  if (utf8 != nullptr) *utf8 = load.Utf8;
  if (ends != nullptr) *ends = load.Ends;
  return result;
}

uint8_t* NewOwnedBlock(void*& owned, size_t bytes) {
  TOwnedBlock* block = NewBlock(owned, bytes);
  return block != nullptr ? BlockBytes(block) : nullptr;
}

void FreeLines(TRecordList& list) {
  // Straight along the links: a million lines are released at every exit.
  // The texts lie in the list's own blocks, and only its cut lines need a
  // look.
  if (list.Valid && list.Head != nullptr && WholeLinesKept() != 0) {
    TNode* node = list.Head;
    do {
      TLineEntry entry;
      std::memcpy(&entry, NodeRecord(node), sizeof(entry));
      const TLineText text = entry.Text;
      if (text.Chars != nullptr && text.Length == kMaxLine) ForgetWholeLine(text.Chars);
      node = node->Next;
    } while (node != list.Head);
  }
  ReleaseBlocks(list);
  Clear(list);
}
