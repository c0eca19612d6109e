// Where lines end, the one place that says it: CR, LF, CR LF or LF CR end a
// line (a line end and the other kind right after it are one); a last line
// without a line end counts when it is not empty. A tab is a byte of its
// line like any other (it equals only a tab); where columns are counted it
// reaches the next tab stop. The loader, the line reader, the counting of
// lines and every count of columns go by these.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kReturn = 0x0D;
constexpr uint8_t kTab = 0x09;

// Tab stops stand every this many cells, counted from a line's first cell.
constexpr int64_t kTabStop = 8;

// The column (0-based, in cells) right after a tab that starts at column
// `column`: the next tab stop. A tab takes the cells up to it (at least one:
// a tab at column 3 takes 5, one at column 8 takes 8). Everything that
// counts the columns of a line (the panes, the rulers, the marks of
// differing characters, the search) goes by this.
constexpr int64_t NextTabStop(int64_t column) { return (column / kTabStop + 1) * kTabStop; }

inline bool IsLineEnd(uint8_t c) { return c == kLineFeed || c == kReturn; }

// The byte that, right after the line end `end`, belongs to it: a return
// pairs with a following line feed and a line feed with a following return.
inline uint8_t LineEndPartner(uint8_t end) { return end == kReturn ? kLineFeed : kReturn; }

// The marks of 64 bytes: bit i set when bytes[i] is a line feed or a
// return. Reads all 64 bytes.
uint64_t LineMarks(const uint8_t* bytes);

// The marks of `words` words of 64 bytes each, into marks[0 .. words).
void MarkLineWords(const uint8_t* bytes, size_t words, uint64_t* marks);

// A place in a file where a line starts, for a reader to go on from: its
// offset and the count of lines before it. When the line before it ended
// on a CR or LF right before it, Pending is the other half of that pair:
// a first byte that is that half still belongs to that line end (0: none).
struct TLineStart {
  int64_t Offset = 0;
  int64_t Lines = 0;
  uint8_t Pending = 0;
};

// Counting lines from bytes fed piece by piece, without taking them: the
// count the loader and the line reader come to (the same line ends and
// pairs, also when a pair is split between two pieces).
struct TLineCounter {
  int64_t Lines = 0;     // lines ended so far
  uint8_t Pending = 0;   // the other half of a line-end pair the last piece ended on
  bool Unended = false;  // bytes seen after the last line end
  int64_t Fed = 0;       // bytes counted so far
  TLineStart Start;      // the last line start in them (a reader may start there)
};

// Counts the line ends of the next piece. Whatever bytes follow the piece,
// the lines before Start stay those of the bytes fed. Reads only
// bytes[0 .. size).
void CountLines(TLineCounter& counter, const uint8_t* bytes, size_t size);

// The count once the last piece has been fed.
inline int64_t CountedLines(const TLineCounter& counter) {
  return counter.Lines + (counter.Unended ? 1 : 0);
}
