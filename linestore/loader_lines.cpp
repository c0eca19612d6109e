// Taking lines from a load's bytes: each line's end found through the
// marks of 64 bytes at a time, its entry stored, the bytes of complete
// lines looked at for UTF-8.
#include <algorithm>
#include <bit>
#include <cstring>

#include "linestore/line_ends.h"
#include "linestore/lines.h"
#include "linestore/loader_state.h"
#include "linestore/longlines.h"
#include "linestore/utf8_scan.h"

namespace {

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

// The first line feed or return at or after `from`, or End. Each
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

// Stores the line Data[start, end) (its line end not included) where it
// lies: its bytes are kept as they are, tabs too. False when memory ran
// out; nothing is kept of the line then.
bool StoreLine(TLoad& load, size_t start, size_t end) {
  const uint8_t* chars = load.Data + start;
  const size_t length = end - start;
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

}  // namespace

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
    if (c == kReturn && load.FeedsOnly) {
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
    if (!load.FeedsOnly && next < end && data[next] == LineEndPartner(c)) ++next;
    // Noted on the way, at no cost: a line end with a return, and a return
    // that is not the first half of a CR LF pair, which readers that end
    // lines at line feeds only take otherwise.
    const bool paired = next > special + 1;
    if (c == kReturn || paired) load.Ends.Returns = 1;
    if ((c == kReturn) != paired) load.Ends.OddReturns = 1;
    if (!StoreLine(load, load.LineStart, special)) return false;
    load.LineStart = load.Scan = next;
  }
  if (atEnd && load.LineStart < end) {
    if (!StoreLine(load, load.LineStart, end)) return false;
    load.LineStart = end;
  }
  ScanTaken(load);
  return true;
}
