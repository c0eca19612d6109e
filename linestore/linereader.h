// Reading a file line by line as a stream, for batch mode, which compares
// two files' lines as they come without keeping them. Lines end by the
// rules of line_ends.h (a tab is kept as it is), also when a line-end pair is split
// between two reads. The file is read in blocks of 32768 bytes, up to the
// read that gives nothing, so a pipe fed slowly is read completely.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "linestore/line_ends.h"
#include "linestore/lines.h"
#include "linestore/result.h"
#include "platform/files.h"

constexpr size_t kReadBlock = 32768;

// The line being put together when it does not lie whole in one block (it
// spans two reads). It holds the whole line; short lines stay in the fixed buffer, longer ones move
// to the heap.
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
  uint32_t Error = 0;       // the system's number for the failed open or read
  TLineBuilder Line;
  // Where the block's line feeds and returns are: bit b of word w is
  // set when byte 64 w + b is one of them. Found in one pass over each
  // block, so that finding the end of a line costs a few instructions. The
  // word after the block's last one is kept clear.
  uint64_t Marks[kReadBlock / 64 + 1];
};

// Takes the read buffer and opens the file for reading. NoMem, with nothing
// opened, when no more than 32768 bytes are free or the buffer cannot be
// had; LdErr, with nothing held and Error set, when the file cannot be
// opened, and Device for a character device.
TResult OpenLines(TLineReader& reader, const std::string& name);

// Takes the read buffer and the open regular file (closed here when this
// fails), which is read from `start` on: the lines come as a reader that
// came to it from the file's beginning would give them. NoMem as OpenLines
// gives it; LdErr, with Error set, when the file cannot be read from there.
TResult StartLines(TLineReader& reader, TFile& file, const TLineStart& start);

// The next line, whole (not cut at 255 characters), its tabs kept. The
// view points into the read block when the line lies whole in it, else into
// the reader's builder; it is valid until the next call. lsEnd, lsError and
// lsNoMem give no line; lsEnd and lsError come again on every later call.
TLineStep NextLine(TLineReader& reader, std::string_view& line);

// Steps over the next line as NextLine would, without putting its text
// together: it never runs out of memory. For counting lines.
TLineStep SkipLine(TLineReader& reader);

// Closes the file and releases the read buffer and the builder.
void CloseLines(TLineReader& reader);
