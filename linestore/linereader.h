// Reading a file line by line: the one place where a file's bytes become
// lines. Lines end at CR, LF, CR LF or LF CR (also when the pair is split
// between two reads); a tab becomes eight blanks; a last line without a line
// end counts when it is not empty. The file is read as a stream, in blocks
// of 32768 bytes, up to the read that gives nothing, so a pipe fed slowly is
// read completely. The loader stores the lines it gives; batch mode compares
// two files' lines as they come without keeping them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "linestore/lines.h"
#include "linestore/result.h"
#include "platform/files.h"

constexpr size_t kReadBlock = 32768;

// The marks of 64 bytes: bit i set when bytes[i] is a line feed, a return
// or a tab. Reads all 64 bytes.
inline uint64_t LineMarks(const uint8_t* bytes) {
#if defined(__SSE2__)
  const __m128i feed = _mm_set1_epi8(0x0A);
  const __m128i ret = _mm_set1_epi8(0x0D);
  const __m128i tab = _mm_set1_epi8(0x09);
  uint64_t marks = 0;
  for (int part = 0; part < 4; ++part) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
    __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, feed), _mm_cmpeq_epi8(v, ret)),
                               _mm_cmpeq_epi8(v, tab));
    marks |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(hit))) << (16 * part);
  }
  return marks;
#else
  uint64_t marks = 0;
  for (size_t i = 0; i < 64; ++i) {
    const uint8_t c = bytes[i];
    if (c == 0x0A || c == 0x0D || c == 0x09) marks |= uint64_t{1} << i;
  }
  return marks;
#endif
}

// The line being put together when it does not lie whole in one block (it
// spans two reads, or holds tabs). It holds the whole line, tabs expanded;
// short lines stay in the fixed buffer, longer ones move to the heap.
struct TLineBuilder {
  uint8_t* Data;
  size_t Length = 0;
  size_t Capacity = sizeof(Fixed);
  uint8_t Fixed[2 * kMaxLine + 2];

  TLineBuilder() : Data(Fixed) {}
  ~TLineBuilder() { Release(); }
  TLineBuilder(const TLineBuilder&) = delete;
  TLineBuilder& operator=(const TLineBuilder&) = delete;

  bool OnHeap() const { return Data != Fixed; }
  void Release();
  // Room for `more` further bytes; false when memory runs out.
  bool Reserve(size_t more);
  bool Append(const uint8_t* bytes, size_t count);
  bool AppendBlanks(size_t count);
};

enum TLineStep : uint8_t {
  lsLine = 0,   // a line was given
  lsEnd = 1,    // the file has no more lines
  lsError = 2,  // a read failed (TLineReader::Error holds its number)
  lsNoMem = 3,  // the line being put together found no more memory
};

struct TLineReader {
  TFile File;
  uint8_t* Block = nullptr;  // the read buffer, kReadBlock bytes
  size_t Pos = 0;            // the next byte of the block not yet taken
  size_t End = 0;            // the end of what the last read gave
  uint8_t Pending = 0;   // the other half of a line-end pair, when a read ended on its first half
  bool Skipped = false;  // SkipLine stepped over bytes of the line not yet ended
  bool Done = false;     // the end was reached, or a read failed
  TLineStep Final = lsEnd;  // what every call gives once Done
  uint32_t Error = 0;       // the system's number for the failed read
  TLineBuilder Line;
  // Where the block's line feeds, returns and tabs are: bit b of word w is
  // set when byte 64 w + b is one of them. Found in one pass over each
  // block, so that finding the end of a line costs a few instructions. The
  // word after the block's last one is kept clear.
  uint64_t Marks[kReadBlock / 64 + 1];
};

// A place in a file where a line starts, for a reader to go on from: its
// offset and the count of lines before it. When the line before it ended
// on a CR or LF right before it, Pending is the other half of that pair:
// a first byte that is that half still belongs to that line end (0: none).
struct TLineStart {
  int64_t Offset = 0;
  int64_t Lines = 0;
  uint8_t Pending = 0;
};

// Takes the read buffer and opens the file for reading. NoMem, with nothing
// opened, when no more than 32768 bytes are free or the buffer cannot be
// had; LdErr, with nothing held, when the file cannot be opened, and Device
// for a character device.
TResult OpenLines(TLineReader& reader, const std::string& name);

// Takes the read buffer and the open regular file (closed here when this
// fails), which is read from `start` on: the lines come as a reader that
// came to it from the file's beginning would give them. NoMem as OpenLines
// gives it; LdErr, with Error set, when the file cannot be read from there.
TResult StartLines(TLineReader& reader, TFile& file, const TLineStart& start);

// The next line, whole (not cut at 255 characters) and tabs expanded. The
// view points into the read block when the line lies whole in it, else into
// the reader's builder; it is valid until the next call. lsEnd, lsError and
// lsNoMem give no line; lsEnd and lsError come again on every later call.
TLineStep NextLine(TLineReader& reader, std::string_view& line);

// Steps over the next line as NextLine would, without putting its text
// together: it never runs out of memory. For counting lines.
TLineStep SkipLine(TLineReader& reader);

// After NextLine gave `line` from the builder's heap block: hands that block
// over (its size in `capacity`) and leaves the builder with its fixed
// buffer. nullptr when the line lies elsewhere.
uint8_t* TakeLineBlock(TLineReader& reader, std::string_view line, size_t& capacity);

// Closes the file and releases the read buffer and the builder.
void CloseLines(TLineReader& reader);

// Counting a file's lines from its bytes, fed piece by piece, without
// taking them: the count NextLine would come to (the same line ends and
// pairs, a last line without a line end counted when it is not empty).
struct TLineCounter {
  int64_t Lines = 0;     // lines ended so far
  uint8_t Pending = 0;   // the other half of a line-end pair the last piece ended on
  bool Unended = false;  // bytes seen after the last line end
  int64_t Fed = 0;       // bytes counted so far
  TLineStart Start;      // the last line start in them (a reader may start there)
};

// Counts the line ends of the next piece of the file. Whatever bytes follow
// the piece, the lines before Start stay those of the bytes fed.
void CountLines(TLineCounter& counter, const uint8_t* bytes, size_t size);

// The count once the last piece has been fed.
inline int64_t CountedLines(const TLineCounter& counter) {
  return counter.Lines + (counter.Unended ? 1 : 0);
}
