// LoadFile and FreeLines: a file becomes a line list in one pass over its
// bytes. A regular file is mapped read-only where the platform can guard the
// map (see MapFile); otherwise its bytes are read into one block that the
// list keeps (a regular file's block is as large as the file). Each line's
// entry points into those bytes with its length beside the address, so no
// line is copied. A line longer than 255 characters is stored with 255 as
// its length, its whole text being the bytes that follow, where the table of
// whole lines finds it. Only lines with tabs (the eight blanks each are
// longer than the tab) are put together in a block of their own. Lines end
// at CR, LF, CR LF or LF CR; a last line without a line end counts when it
// is not empty. The same pass tells whether the file is valid UTF-8.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <thread>

#include "linestore/heap.h"
#include "linestore/linereader.h"
#include "linestore/lines.h"
#include "linestore/longlines.h"
#include "linestore/utf8_scan.h"
#include "platform/files.h"

namespace {

constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kReturn = 0x0D;
constexpr uint8_t kTab = 0x09;
constexpr size_t kTabWidth = 8;

// What is read at a time into the block: lines are split while the bytes
// are still in the cache, and the progress line moves while a big file is
// read.
constexpr size_t kReadPiece = 1024 * 1024;
// The first block of a pipe or a device, whose size is not known; each
// further block is twice as large, up to kLargestPipeBlock.
constexpr size_t kFirstPipeBlock = 64 * 1024;
constexpr size_t kLargestPipeBlock = 16 * 1024 * 1024;
// Blocks for lines with tabs: the first one small, each further one twice
// as large, up to kLargestSpareBlock.
constexpr size_t kFirstSpareBlock = 16 * 1024;
constexpr size_t kLargestSpareBlock = 4 * 1024 * 1024;

// Blocks of at least this size keep the file's bytes page-aligned.
constexpr size_t kAlignedBlock = 1024 * 1024;
constexpr size_t kPage = 4096;
// Marking reads whole words of 64 bytes: a block has room for the last
// word after its end.
constexpr size_t kMarkReach = 64;

// The header of a block the list owns; its bytes follow. A block of size 0
// holds the TFileMap of a mapped file instead.
struct TOwnedBlock {
  TOwnedBlock* Next;
  size_t Size;  // the whole block, header included
};
constexpr size_t kMapBlock = sizeof(TOwnedBlock) + sizeof(TFileMap);

uint8_t* Bytes(TOwnedBlock* block) { return reinterpret_cast<uint8_t*>(block + 1); }

// A block of `bytes` usable bytes, linked into a chain of owned blocks
// (the list's own, or a piece's until it joins the list's).
TOwnedBlock* NewBlock(void*& owned, size_t bytes) {
  const size_t size = sizeof(TOwnedBlock) + bytes;
  auto* block = static_cast<TOwnedBlock*>(HeapAlloc(size));
  if (block == nullptr) return nullptr;
  block->Next = static_cast<TOwnedBlock*>(owned);
  block->Size = size;
  owned = block;
  return block;
}

void ReleaseBlocks(TRecordList& list) {
  auto* block = static_cast<TOwnedBlock*>(list.Owned);
  while (block != nullptr) {
    TOwnedBlock* next = block->Next;
    if (block->Size == 0) {
      UnmapFile(*reinterpret_cast<TFileMap*>(Bytes(block)));
      HeapFree(block, kMapBlock);
    } else {
      HeapFree(block, block->Size);
    }
    block = next;
  }
  list.Owned = nullptr;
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
  size_t Tabs = 0;       // tabs seen in it so far
  // The marks (LineMarks) of the 64 bytes from Data + 64 MarkedWord; the
  // word is marked again once more bytes have been read.
  size_t MarkedWord = SIZE_MAX;
  uint64_t Marks = 0;
  // Where lines with tabs are put together.
  uint8_t* Spare = nullptr;
  size_t SpareLeft = 0;
  size_t NextSpareBlock = kFirstSpareBlock;
  uint32_t Error = 0;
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

void*& Owned(TLoad& load) { return load.OwnedAt != nullptr ? *load.OwnedAt : load.List.Owned; }

// The marks of the 64 bytes from Data + 64 word; bytes that may not be read
// (before a map's first byte, after its last) count as zeros.
uint64_t MarkWord(const TLoad& load, size_t word) {
  const size_t at = 64 * word;
  if (at >= load.ReadFrom && at + 64 <= load.ReadTo) return LineMarks(load.Data + at);
  uint8_t copy[64] = {};
  const size_t from = std::max(at, load.ReadFrom);
  const size_t to = std::min(at + 64, load.ReadTo);
  if (to > from) std::memcpy(copy + (from - at), load.Data + from, to - from);
  return LineMarks(copy);
}

// The first line feed, return or tab at or after `from`, or End. Each
// 64-byte word is marked once: finding a line's end costs a few
// instructions.
inline size_t NextSpecial(TLoad& load, size_t from) {
  const size_t end = load.End;
  while (from < end) {
    const size_t word = from / 64;
    if (word != load.MarkedWord) {
      load.Marks = MarkWord(load, word);
      load.MarkedWord = word;
    }
    uint64_t bits = load.Marks & (~uint64_t{0} << (from % 64));
    const size_t read = end - 64 * word;  // bytes of the word read so far
    if (read < 64) bits &= (uint64_t{1} << read) - 1;
    if (bits != 0) return 64 * word + static_cast<size_t>(std::countr_zero(bits));
    from = 64 * (word + 1);
  }
  return end;
}

// Keeps a cut line's whole text (it follows the stored 255 characters).
bool KeepWhole(const uint8_t* chars, size_t length) {
  return length <= kMaxLine || KeepWholeLine(chars, const_cast<uint8_t*>(chars), length, 0);
}

// Room for `length` characters among the spare blocks.
uint8_t* SpareText(TLoad& load, size_t length) {
  const size_t size = length;
  if (load.SpareLeft < size) {
    const size_t bytes = std::max(load.NextSpareBlock, size);
    TOwnedBlock* block = NewBlock(Owned(load), bytes);
    if (block == nullptr) return nullptr;
    if (load.NextSpareBlock < kLargestSpareBlock) load.NextSpareBlock *= 2;
    load.Spare = Bytes(block);
    load.SpareLeft = bytes;
  }
  uint8_t* text = load.Spare;
  load.Spare += size;
  load.SpareLeft -= size;
  return text;
}

// Stores the line Data[start, end) (its line end not included). False when
// memory ran out; nothing is kept of the line then.
bool StoreLine(TLoad& load, size_t start, size_t end) {
  const size_t raw = end - start;
  const uint8_t* chars;
  size_t length = raw;
  if (load.Tabs == 0) {
    chars = load.Data + start;
  } else {
    length = raw + load.Tabs * (kTabWidth - 1);
    uint8_t* out = SpareText(load, length);
    if (out == nullptr) return false;
    chars = out;
    for (size_t i = start; i < end; ++i) {
      if (load.Data[i] == kTab) {
        std::memset(out, ' ', kTabWidth);
        out += kTabWidth;
      } else {
        *out++ = load.Data[i];
      }
    }
  }
  if (!KeepWhole(chars, length)) return false;
  const TLineEntry entry{
      lmSame, TLineText{chars, static_cast<uint8_t>(std::min<size_t>(length, kMaxLine))}};
  if (load.Store == TStore::Fill) {
    // The count made before says how many there are; one more would be a
    // fault, and is refused rather than written past the piece's nodes.
    if (load.Lines == load.Room) {
      if (length > kMaxLine) ForgetWholeLine(chars);
      return false;
    }
    load.Fill->Put(&entry, sizeof(entry));
    ++load.Lines;
    return true;
  }
  if (!Append(load.List, &entry)) {
    if (length > kMaxLine) ForgetWholeLine(chars);
    return false;
  }
  if (load.Progress != nullptr && load.List.Count % kLinesPerReport == 0) {
    load.Progress->LinesRead(load.List.Count);
  }
  return true;
}

// Takes the complete lines of what was read. `atEnd`: nothing more comes,
// so a line end that is the last byte read has no partner to wait for, and
// an unfinished line is the last one. False when memory ran out.
// Looks at the bytes of the complete lines taken since the last look: they
// end with a line end, so no UTF-8 sequence is split between two looks.
void ScanTaken(TLoad& load) {
  if (load.Utf8.Valid && load.LineStart > load.Utf8Done) {
    const TUtf8Scan scan = ScanUtf8(
        {reinterpret_cast<const char*>(load.Data + load.Utf8Done), load.LineStart - load.Utf8Done});
    load.Utf8.Valid = scan.Valid;
    load.Utf8.Multibyte = load.Utf8.Multibyte || scan.Multibyte;
  }
  load.Utf8Done = load.LineStart;
}

bool TakeLines(TLoad& load, bool atEnd) {
  const uint8_t* data = load.Data;
  const size_t end = load.End;
  for (;;) {
    const size_t special = NextSpecial(load, load.Scan);
    if (special == end) {
      load.Scan = end;
      break;
    }
    const uint8_t c = data[special];
    if (c == kTab) {
      ++load.Tabs;
      load.Scan = special + 1;
      continue;
    }
    // A line end whose partner may be the next byte read: wait for it.
    if (special + 1 == end && !atEnd) {
      load.Scan = special;
      ScanTaken(load);
      return true;
    }
    size_t next = special + 1;
    if (next < end && data[next] == (c == kReturn ? kLineFeed : kReturn)) ++next;
    if (!StoreLine(load, load.LineStart, special)) return false;
    load.LineStart = load.Scan = next;
    load.Tabs = 0;
  }
  if (atEnd && load.LineStart < end) {
    if (!StoreLine(load, load.LineStart, end)) return false;
    load.LineStart = end;
  }
  ScanTaken(load);
  return true;
}

// A new block for what follows; the unfinished line moves into it. False
// when memory ran out.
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
  uint8_t* data = Bytes(block);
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

// A large mapped file is split into pieces, each on a thread of its own:
// first each piece's lines are counted, then the list gets that many nodes
// in order (and the progress line its steps), then each piece fills its own
// run of nodes. Each piece starts right after a line end and on a byte that
// is none, so no line and no line end's pair is cut between two pieces.
constexpr unsigned kMostPieces = 4;
std::atomic<size_t> leastPiece{8 * 1024 * 1024};

struct TPieces {
  unsigned Count = 0;
  size_t Start[kMostPieces + 1] = {};  // Data positions; Start[Count] is the end
};

inline bool IsLineEnd(uint8_t c) { return c == kLineFeed || c == kReturn; }

TPieces CutIntoPieces(const TLoad& load) {
  TPieces pieces;
  const size_t size = load.Capacity - 1;
  const size_t least = std::max<size_t>(leastPiece.load(), 1);
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency() / 2);
  const auto wanted = static_cast<unsigned>(
      std::min<size_t>({kMostPieces, threads, std::max<size_t>(size / least, 1)}));
  pieces.Start[pieces.Count++] = 1;
  for (unsigned k = 1; k < wanted; ++k) {
    size_t at = std::max(1 + size / wanted * k, pieces.Start[pieces.Count - 1] + 1);
    while (at < load.Capacity && !(IsLineEnd(load.Data[at - 1]) && !IsLineEnd(load.Data[at]))) {
      ++at;
    }
    if (at < load.Capacity) pieces.Start[pieces.Count++] = at;
  }
  pieces.Start[pieces.Count] = load.Capacity;
  return pieces;
}

// The lines of a piece, counted as TakeLines takes them (a line end and the
// other kind right after it are one; a last line without a line end counts
// when it is not empty), without stopping at each line.
int64_t CountPieceLines(const TLoad& piece) {
  const uint8_t* data = piece.Data;
  const size_t from = piece.LineStart;
  const size_t end = piece.End;
  int64_t lines = 0;
  size_t lineStart = from;
  size_t consumed = SIZE_MAX;  // the partner taken with the line end before it
  for (size_t word = from / 64; 64 * word < end; ++word) {
    uint64_t bits = MarkWord(piece, word);
    if (64 * word < from) bits &= ~uint64_t{0} << (from % 64);
    const size_t read = end - 64 * word;
    if (read < 64) bits &= (uint64_t{1} << read) - 1;
    while (bits != 0) {
      const size_t at = 64 * word + static_cast<size_t>(std::countr_zero(bits));
      bits &= bits - 1;
      const uint8_t c = data[at];
      if (c == kTab || at == consumed) continue;
      ++lines;
      size_t next = at + 1;
      if (next < end && data[next] == (c == kReturn ? kLineFeed : kReturn)) consumed = next++;
      lineStart = next;
    }
  }
  if (lineStart < end) ++lines;
  return lines;
}

// Runs work(k) for every piece, piece 0 on this thread, the others on
// threads of their own where threads can be had.
template <typename TWork>
void ForEachPiece(unsigned count, const TWork& work) {
  std::thread threads[kMostPieces];
  for (unsigned k = 1; k < count; ++k) {
    try {
      threads[k] = std::thread([&work, k] { work(k); });
    } catch (const std::exception&) {
      work(k);
    }
  }
  work(0);
  for (unsigned k = 1; k < count; ++k) {
    if (threads[k].joinable()) threads[k].join();
  }
}

// A load over one piece of a mapped file, filling set-aside nodes.
void StartPiece(TLoad& piece, const TLoad& whole, const TPieces& pieces, unsigned k) {
  piece.Data = whole.Data;
  piece.Capacity = whole.Capacity;
  piece.ReadFrom = whole.ReadFrom;
  piece.ReadTo = whole.ReadTo;
  piece.LineStart = piece.Scan = piece.Utf8Done = pieces.Start[k];
  piece.End = pieces.Start[k + 1];
  piece.Store = TStore::Fill;
}

// Splits a mapped file in pieces; false when it is not worth it (or the
// list could not hold the lines: the caller then takes them in one go).
bool TakeInPieces(TLoad& load, TResult& result) {
  const TPieces pieces = CutIntoPieces(load);
  if (pieces.Count < 2) return false;
  int64_t counts[kMostPieces] = {};
  ForEachPiece(pieces.Count, [&](unsigned k) {
    TLoad piece{load.List, nullptr, {}};
    StartPiece(piece, load, pieces, k);
    counts[k] = CountPieceLines(piece);
  });
  int64_t total = 0;
  for (unsigned k = 0; k < pieces.Count; ++k) total += counts[k];
  if (total == 0 || total >= INT32_MAX) return false;
  // The nodes, in order, set aside at once; each piece fills its own run.
  TNodeRuns runs;
  try {
    if (!AppendUnfilled(load.List, static_cast<int32_t>(total), runs)) {
      result = TResult::NoMem;
      return true;
    }
  } catch (const std::bad_alloc&) {
    result = TResult::NoMem;
    return true;
  }
  if (load.Progress != nullptr) {
    for (int64_t lines = kLinesPerReport; lines <= total; lines += kLinesPerReport) {
      load.Progress->LinesRead(static_cast<int32_t>(lines));
    }
  }
  int64_t firsts[kMostPieces] = {};
  for (unsigned k = 1; k < pieces.Count; ++k) firsts[k] = firsts[k - 1] + counts[k - 1];
  void* owned[kMostPieces] = {};
  TUtf8Scan utf8[kMostPieces] = {};
  bool filled[kMostPieces] = {};
  ForEachPiece(pieces.Count, [&](unsigned k) {
    TNodeFiller filler(runs, firsts[k]);
    TLoad piece{load.List, nullptr, {}};
    StartPiece(piece, load, pieces, k);
    piece.OwnedAt = &owned[k];
    piece.Fill = &filler;
    piece.Room = counts[k];
    filled[k] = TakeLines(piece, true) && piece.Lines == counts[k];
    // Nodes a piece that ran out of memory did not fill still get their
    // links, holding no line, so the list can be walked and released.
    const TLineEntry none{lmSame, nullptr};
    for (; piece.Lines < piece.Room; ++piece.Lines) filler.Put(&none, sizeof(none));
    utf8[k] = piece.Utf8;
  });
  FinishUnfilled(load.List, runs);
  result = TResult::Ok;
  for (unsigned k = 0; k < pieces.Count; ++k) {
    // The piece's blocks join the list's.
    while (owned[k] != nullptr) {
      auto* block = static_cast<TOwnedBlock*>(owned[k]);
      owned[k] = block->Next;
      block->Next = static_cast<TOwnedBlock*>(load.List.Owned);
      load.List.Owned = block;
    }
    load.Utf8.Valid = load.Utf8.Valid && utf8[k].Valid;
    load.Utf8.Multibyte = load.Utf8.Multibyte || utf8[k].Multibyte;
    if (!filled[k]) result = TResult::NoMem;
  }
  return true;
}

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
  std::memcpy(Bytes(block), &map, sizeof(map));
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
                 TUtf8Scan* utf8) {
  if (!HeapAvailable(kReadBlock)) return TResult::NoMem;
  TLoad load{list, progress, {}};
  uint32_t error = 0;
  if (!OpenFile(name, load.File, error)) return TResult::LdErr;
  if (progress != nullptr) progress->Started(name);

  // Whatever the list held before is released, texts included.
  FreeLines(list);
  load.RegularSize = RegularFileSize(load.File);
  TFileMap map;
  const bool mapped = MapInto(load, map);
  const TResult result = mapped ? TakeMapped(load, map) : ReadAll(load);
  // The lines are in: the map's bytes become the list's own, and no other
  // program waits on the file any more.
  if (mapped) LetFileGo(map);
  if (utf8 != nullptr) *utf8 = load.Utf8;
  if (progress != nullptr) progress->Ended(result, load.Error);
  CloseFile(load.File);
  return result;
}

void SetLoadPiece(size_t bytes) { leastPiece = bytes; }

void FreeLines(TRecordList& list) {
  // Straight along the links: a million lines are released at every exit.
  // A loaded list's texts lie in its own blocks, and only its cut lines
  // need a look; a list made line by line holds texts of the text store.
  const bool own = list.Owned != nullptr;
  if (list.Valid && list.Head != nullptr && (!own || WholeLinesKept() != 0)) {
    TNode* node = list.Head;
    do {
      TLineEntry entry;
      std::memcpy(&entry, NodeRecord(node), sizeof(entry));
      const TLineText text = entry.Text;
      if (text.Chars != nullptr) {
        if (WholeLinesKept() != 0 && text.Length == kMaxLine) ForgetWholeLine(text.Chars);
        if (!own) FreeText(CountedOf(text));
      }
      node = node->Next;
    } while (node != list.Head);
  }
  ReleaseBlocks(list);
  Clear(list);
}
