// A file's bytes read whole into memory, for the comparison written as
// text: its lines are taken from these bytes (LoadBytes), and a unified diff
// writes them back as they are, line ends and all. Standard input is read
// once, like any other file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "linestore/loader.h"
#include "linestore/result.h"
#include "platform/file_time.h"
#include "platform/files.h"

struct TRawFile {
  uint8_t* Bytes = nullptr;  // the file's bytes, a block from the heap layer
  size_t Size = 0;
  size_t Capacity = 0;  // the block's size
  TFileTime Changed;    // when the file last changed (standard input, a pipe: when it was read)

  TRawFile() = default;
  ~TRawFile();
  TRawFile(const TRawFile&) = delete;
  TRawFile& operator=(const TRawFile&) = delete;

  std::string_view View() const { return {reinterpret_cast<const char*>(Bytes), Size}; }
};

// Reads the whole file: Ok, LdErr (error set to the system's number),
// Device (a character device, refused) or NoMem.
TResult ReadRawFile(const std::string& name, TRawFile& raw, uint32_t& error);

// The same for a file already opened by that name (OpenFile), which it
// closes: Ok, LdErr or NoMem.
TResult ReadOpenedFile(const std::string& name, TFile& file, TRawFile& raw, uint32_t& error);

// True when the bytes hold a line end that a unified diff's readers take
// otherwise than the line store does: a return not followed by a line feed,
// or a line feed followed by a return (the line store's pairs). Their lines
// are then taken at line feeds only (TLineRule::LineFeeds).
bool NeedsLineFeedRule(std::string_view bytes);

// Where each line starts in the bytes, taken at line feeds, and the end of
// the bytes after the last: line i is bytes [starts[i], starts[i + 1]), its
// line end included. These are the lines LoadBytes takes under either rule
// when NeedsLineFeedRule is false (every return is that of a CR LF). `lines`:
// how many there are likely to be, for the room set aside.
std::vector<size_t> LineStarts(std::string_view bytes, int64_t lines);
