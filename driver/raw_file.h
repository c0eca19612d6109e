// A file's bytes whole in memory (mapped, or read), for the comparison
// written as text: its lines are taken from these bytes (LoadBytes), and a
// unified diff writes them back as they are, line ends and all. Standard
// input is read once, like any other file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "linestore/loader.h"
#include "linestore/result.h"
#include "platform/file_time.h"
#include "platform/files.h"

struct TRawFile {
  const uint8_t* Bytes = nullptr;  // the file's bytes: its map, or the block they were read into
  size_t Size = 0;
  uint8_t* Block = nullptr;  // the block from the heap layer the bytes were read into, if any
  size_t Capacity = 0;       // the block's size
  TFileMap Map;              // the file mapped read-only, when it could be (a regular file)
  TFileTime Changed;  // when the file last changed (standard input, a pipe: when it was read)

  TRawFile() = default;
  ~TRawFile();
  TRawFile(const TRawFile&) = delete;
  TRawFile& operator=(const TRawFile&) = delete;

  std::string_view View() const { return {reinterpret_cast<const char*>(Bytes), Size}; }
};

// Takes the whole file, mapped where the platform can guard a map (a
// regular file's bytes then cost no copy and no fresh memory), else read:
// Ok, LdErr (error set to the system's number),
// Device (a character device, refused) or NoMem. Tells `progress` (when
// given) once the file is open, and how the reading ended, as a load does.
TResult ReadRawFile(const std::string& name, TRawFile& raw, uint32_t& error,
                    TLoadProgress* progress = nullptr);

// The same for a file already opened by that name (OpenFile), which it
// closes: Ok, LdErr or NoMem.
TResult ReadOpenedFile(const std::string& name, TFile& file, TRawFile& raw, uint32_t& error);
