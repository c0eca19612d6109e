#include "linestore/linereader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "linestore/heap.h"

namespace {

constexpr size_t kWordBytes = 64;

// Marks the whole block. The bytes after the end of what was read, up to
// the next 64-byte boundary, are cleared first so that they mark nothing,
// and the word after the last one marks nothing either.
void MarkBlock(TLineReader& reader) {
  size_t words = (reader.End + kWordBytes - 1) / kWordBytes;
  std::memset(reader.Block + reader.End, 0, words * kWordBytes - reader.End);
  MarkLineWords(reader.Block, words, reader.Marks);
  reader.Marks[words] = 0;
}

// The first line feed or return at or after `from`, or End. Most lines
// end in the word they start in or in the next one: both are looked at
// together, so the choice between them costs no jump that line lengths
// make hard to foresee.
inline size_t NextMark(const TLineReader& reader, size_t from) {
  size_t w = from / kWordBytes;
  const uint64_t first = reader.Marks[w] & (~uint64_t{0} << (from % kWordBytes));
  const uint64_t second = reader.Marks[w + 1];
  if ((first | second) != 0) {
    const size_t inFirst = w * kWordBytes + static_cast<size_t>(std::countr_zero(first));
    const size_t inSecond = (w + 1) * kWordBytes + static_cast<size_t>(std::countr_zero(second));
    return first != 0 ? inFirst : inSecond;
  }
  const size_t words = (reader.End + kWordBytes - 1) / kWordBytes;
  for (w += 2; w < words; ++w) {
    if (reader.Marks[w] != 0) {
      return w * kWordBytes + static_cast<size_t>(std::countr_zero(reader.Marks[w]));
    }
  }
  return reader.End;
}

// Reads the next block. False once the end is reached or the read failed
// (Done and Final say which); the block may hold nothing new after its
// first byte completed a line-end pair.
bool ReadNext(TLineReader& reader) {
  int64_t got = ReadBlock(reader.File, reader.Block, kReadBlock, reader.Error);
  reader.Pos = 0;
  if (got <= 0) {
    reader.Done = true;
    reader.Final = got < 0 ? lsError : lsEnd;
    reader.End = 0;
    return false;
  }
  reader.End = static_cast<size_t>(got);
  if (reader.Pending != 0) {
    if (reader.Block[0] == reader.Pending) reader.Pos = 1;
    reader.Pending = 0;
  }
  MarkBlock(reader);
  return true;
}

// Moves past the line end at `special`, which completes a line: the other
// half of a pair right after it goes too, and when the block ends with the
// line end, the other half is looked for at the start of the next block.
inline void PassLineEnd(TLineReader& reader, size_t special) {
  const uint8_t partner = LineEndPartner(reader.Block[special]);
  size_t next = special + 1;
  if (next == reader.End) {
    reader.Pending = partner;
  } else if (reader.Block[next] == partner) {
    ++next;
  }
  reader.Pos = next;
  reader.Skipped = false;
}

// One step of either kind: with `text` set the line is put together and
// given in `line`; without, it is only stepped over.
// Kept out of line: the common case in NextLine and SkipLine then needs
// few registers to save.
template <bool text>
[[gnu::noinline]] TLineStep Step(TLineReader& reader, std::string_view& line) {
  TLineBuilder& built = reader.Line;
  for (;;) {
    if (reader.Pos == reader.End) {
      if (reader.Done) return reader.Final;
      if (!ReadNext(reader)) {
        // A read that fails loses the unfinished line; the end completes it.
        bool unfinished = built.Length > 0 || reader.Skipped;
        size_t length = built.Length;
        built.Length = 0;
        reader.Skipped = false;
        if (reader.Final == lsError || !unfinished) return reader.Final;
        line = {reinterpret_cast<const char*>(built.Data), length};
        return lsLine;
      }
      continue;
    }
    const uint8_t* p = reader.Block + reader.Pos;
    const size_t special = NextMark(reader, reader.Pos);
    const size_t run = special - reader.Pos;
    if (special == reader.End) {
      // The line runs on past the block.
      if (text) {
        if (!built.Append(p, run)) return lsNoMem;
      } else if (run > 0) {
        reader.Skipped = true;
      }
      reader.Pos = special;
      continue;
    }

    // A line end: the line is complete. One lying whole in the block is
    // given from it directly.
    if (text) {
      if (built.Length == 0) {
        line = {reinterpret_cast<const char*>(p), run};
      } else {
        if (!built.Append(p, run)) return lsNoMem;
        line = {reinterpret_cast<const char*>(built.Data), built.Length};
        built.Length = 0;  // the bytes stay until the next line is put together
      }
    } else {
      built.Length = 0;
    }
    PassLineEnd(reader, special);
    return lsLine;
  }
}

}  // namespace

void TLineBuilder::Release() {
  if (OnHeap()) HeapFree(Data, Capacity);
  Data = Fixed;
  Capacity = sizeof(Fixed);
  Length = 0;
}

// A line longer than this counts as memory running out: an endless line
// (/dev/zero) ends the run with "Out of memory !" long before it takes all
// of a large machine's memory, where the system's out-of-memory killer
// would end the run (or another program) instead.
constexpr size_t kMaxLineBytes = size_t{1} << 30;

bool TLineBuilder::Reserve(size_t more) {
  if (Capacity - Length >= more) return true;
  if (more > kMaxLineBytes - Length) return false;
  size_t wanted = std::min(Capacity * 2, kMaxLineBytes);
  if (wanted - Length < more) wanted = Length + more;
  auto* bigger = static_cast<uint8_t*>(HeapAlloc(wanted));
  if (bigger == nullptr) return false;
  std::memcpy(bigger, Data, Length);
  if (OnHeap()) HeapFree(Data, Capacity);
  Data = bigger;
  Capacity = wanted;
  return true;
}

bool TLineBuilder::Append(const uint8_t* bytes, size_t count) {
  if (count == 0) return true;
  if (!Reserve(count)) return false;
  std::memcpy(Data + Length, bytes, count);
  Length += count;
  return true;
}

namespace {

// The read buffer, when the heap has room for it and more.
uint8_t* TakeReadBlock() {
  if (!HeapAvailable(kReadBlock)) return nullptr;
  return static_cast<uint8_t*>(HeapAlloc(kReadBlock));
}

}  // namespace

TResult OpenLines(TLineReader& reader, const std::string& name) {
  uint8_t* block = TakeReadBlock();
  if (block == nullptr) return TResult::NoMem;
  const TOpenResult opened = OpenFile(name, reader.File, reader.Error);
  if (opened != TOpenResult::Opened) {
    HeapFree(block, kReadBlock);
    return opened == TOpenResult::Device ? TResult::Device : TResult::LdErr;
  }
  reader.Block = block;
  reader.Pos = reader.End = 0;
  return TResult::Ok;
}

TResult StartLines(TLineReader& reader, TFile& file, const TLineStart& start) {
  reader.File = file;
  file = TFile{};
  uint8_t* block = TakeReadBlock();
  TResult result = TResult::NoMem;
  if (block != nullptr) {
    result = SeekFile(reader.File, start.Offset, reader.Error) ? TResult::Ok : TResult::LdErr;
    if (result != TResult::Ok) HeapFree(block, kReadBlock);
  }
  if (result != TResult::Ok) {
    CloseFile(reader.File);
    return result;
  }
  reader.Block = block;
  reader.Pos = reader.End = 0;
  // The first read completes the pair as it does after a read that ended
  // on its first half.
  reader.Pending = start.Pending;
  return TResult::Ok;
}

// Both take the common case, a line lying whole in the block, before the
// whole step: it is most lines, and it costs a few
// instructions that way.

TLineStep NextLine(TLineReader& reader, std::string_view& line) {
  if (reader.Pos < reader.End && reader.Line.Length == 0) {
    const size_t special = NextMark(reader, reader.Pos);
    if (special < reader.End) {
      line = {reinterpret_cast<const char*>(reader.Block + reader.Pos), special - reader.Pos};
      PassLineEnd(reader, special);
      return lsLine;
    }
  }
  return Step<true>(reader, line);
}

TLineStep SkipLine(TLineReader& reader) {
  if (reader.Pos < reader.End) {
    const size_t special = NextMark(reader, reader.Pos);
    if (special < reader.End) {
      reader.Line.Length = 0;
      PassLineEnd(reader, special);
      return lsLine;
    }
  }
  std::string_view ignored;
  return Step<false>(reader, ignored);
}

void CloseLines(TLineReader& reader) {
  CloseFile(reader.File);
  if (reader.Block != nullptr) HeapFree(reader.Block, kReadBlock);
  reader.Block = nullptr;
  reader.Pos = reader.End = 0;
  reader.Line.Release();
}
