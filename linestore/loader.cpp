// LoadFile and FreeLines: a file becomes a line list in one pass over its
// bytes. The bytes are read into one block that the list keeps (a regular
// file's block is as large as the file), and each line's entry points into
// it: the byte before a line (the end of the line before it, or a spare
// byte at the block's start) becomes the line's length byte, so the line
// lies there as a counted string without being copied. A line longer than
// 255 characters is stored with 255 as its length and its whole text right
// after, where the table of whole lines finds it. Only lines with tabs (the
// eight blanks each are longer than the tab) are put together in a block of
// their own. Lines end at CR, LF, CR LF or LF CR; a last line without a line
// end counts when it is not empty.
#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "linestore/heap.h"
#include "linestore/linereader.h"
#include "linestore/lines.h"
#include "linestore/longlines.h"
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

// The header of a block the list owns; its bytes follow.
struct TOwnedBlock {
  TOwnedBlock* Next;
  size_t Size;  // the whole block, header included
};

uint8_t* Bytes(TOwnedBlock* block) { return reinterpret_cast<uint8_t*>(block + 1); }

// A block of `bytes` usable bytes, linked into the list's owned blocks.
TOwnedBlock* NewBlock(TRecordList& list, size_t bytes) {
  const size_t size = sizeof(TOwnedBlock) + bytes;
  auto* block = static_cast<TOwnedBlock*>(HeapAlloc(size));
  if (block == nullptr) return nullptr;
  block->Next = static_cast<TOwnedBlock*>(list.Owned);
  block->Size = size;
  list.Owned = block;
  return block;
}

void ReleaseBlocks(TRecordList& list) {
  auto* block = static_cast<TOwnedBlock*>(list.Owned);
  while (block != nullptr) {
    TOwnedBlock* next = block->Next;
    HeapFree(block, block->Size);
    block = next;
  }
  list.Owned = nullptr;
}

// One load in progress.
struct TLoad {
  TRecordList& List;
  TLoadProgress* Progress;
  TFile File;
  int64_t RegularSize = -1;  // the file's size when it is a regular file
  // The block being filled: Data[0] is the spare byte before the first
  // line, the file's bytes start at Data[1]; End is one past the last byte
  // read, Capacity one past the last byte the block holds.
  uint8_t* Data = nullptr;
  size_t End = 1;
  size_t Capacity = 1;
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
};

// The first line feed, return or tab at or after `from`, or End. Each
// 64-byte word is marked once: finding a line's end costs a few
// instructions.
inline size_t NextSpecial(TLoad& load, size_t from) {
  const size_t end = load.End;
  while (from < end) {
    const size_t word = from / 64;
    if (word != load.MarkedWord) {
      load.Marks = LineMarks(load.Data + 64 * word);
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
bool KeepWhole(uint8_t* text, size_t length) {
  return length <= kMaxLine || KeepWholeLine(text, text + 1, length, 0);
}

// Room for a counted string of `length` characters among the spare blocks.
uint8_t* SpareText(TLoad& load, size_t length) {
  const size_t size = length + 1;
  if (load.SpareLeft < size) {
    const size_t bytes = std::max(load.NextSpareBlock, size);
    TOwnedBlock* block = NewBlock(load.List, bytes);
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
  uint8_t* text;
  size_t length = raw;
  if (load.Tabs == 0) {
    text = load.Data + start - 1;
  } else {
    length = raw + load.Tabs * (kTabWidth - 1);
    text = SpareText(load, length);
    if (text == nullptr) return false;
    uint8_t* out = text + 1;
    for (size_t i = start; i < end; ++i) {
      if (load.Data[i] == kTab) {
        std::memset(out, ' ', kTabWidth);
        out += kTabWidth;
      } else {
        *out++ = load.Data[i];
      }
    }
  }
  text[0] = static_cast<uint8_t>(std::min<size_t>(length, kMaxLine));
  if (!KeepWhole(text, length)) return false;
  const TLineEntry entry{lmSame, text};
  if (!Append(load.List, &entry)) {
    if (length > kMaxLine) ForgetWholeLine(text);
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
bool TakeLines(TLoad& load, bool atEnd) {
  uint8_t* data = load.Data;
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
  TOwnedBlock* block = NewBlock(load.List, bytes + slack + kMarkReach);
  if (block == nullptr) return false;
  uint8_t* data = Bytes(block);
  if (slack != 0) data += (kPage - (reinterpret_cast<uintptr_t>(data) + 1) % kPage) % kPage;
  data[0] = 0;
  if (tail > 0) std::memcpy(data + 1, load.Data + load.LineStart, tail);
  load.Scan = load.Scan - load.LineStart + 1;
  load.LineStart = 1;
  load.End = 1 + tail;
  load.Data = data;
  load.Capacity = bytes;
  load.MarkedWord = SIZE_MAX;
  return true;
}

// Reads and takes lines up to the end of the file.
TResult ReadAll(TLoad& load) {
  for (;;) {
    if (load.Data == nullptr || load.End == load.Capacity) {
      if (!NextBlock(load)) return TResult::NoMem;
    }
    const size_t want = std::min(kReadPiece, load.Capacity - load.End);
    const int64_t got = ReadBlock(load.File, load.Data + load.End, want, load.Error);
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

TResult LoadFile(TRecordList& list, const std::string& name, TLoadProgress* progress) {
  if (!HeapAvailable(kReadBlock)) return TResult::NoMem;
  TLoad load{list, progress, {}};
  uint32_t error = 0;
  if (!OpenFile(name, load.File, error)) return TResult::LdErr;
  if (progress != nullptr) progress->Started(name);

  // Whatever the list held before is released, texts included.
  FreeLines(list);
  load.RegularSize = RegularFileSize(load.File);
  const TResult result = ReadAll(load);
  if (progress != nullptr) progress->Ended(result, load.Error);
  CloseFile(load.File);
  return result;
}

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
      uint8_t* text = entry.Text;
      if (text != nullptr) {
        if (WholeLinesKept() != 0 && text[0] == kMaxLine) ForgetWholeLine(text);
        if (!own) FreeText(text);
      }
      node = node->Next;
    } while (node != list.Head);
  }
  ReleaseBlocks(list);
  Clear(list);
}
