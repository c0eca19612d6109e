// The verdict of batch mode, taken without loading the files: both are read
// side by side, line by line, and compared pair by pair in constant memory.
// Two files are identical exactly when they have the same number of lines
// and every pair of lines at the same position is equal under the line
// equality rules; that is what the comparison of the loaded files finds too.
// What standard output shows is what loading them would show: file 1's
// progress line as it is read, then file 2's, written once file 1's line is
// complete (it depends only on file 2's line count and how its reading
// ended).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "compare/options.h"
#include "linestore/result.h"

struct TStreamVerdict {
  TResult File1;        // Ok, LdErr, Device or NoMem, as loading the first file would end
  TResult File2;        // the same for the second file; Ok when the first failed
  bool Identical;       // when both are Ok
  uint32_t Error1 = 0;  // the system's number for file 1's LdErr
  uint32_t Error2 = 0;  // the same for file 2
};

// Reads and compares both files, writing their progress lines. The second
// file is opened only once the first has given its first line or its end,
// and its progress line is left alone when the first file fails.
TStreamVerdict StreamVerdict(const std::string& name1, const std::string& name2,
                             const TCompareOptions& options);

// Two regular files are first compared byte for byte in pieces of this
// size; from the first piece that differs they are read line by line.
constexpr size_t kSamePiece = 128 * 1024;

// How two files read side by side up to their first difference ended.
struct TSameLines {
  bool Same = false;           // both read to their ends, every pair of lines equal
  TResult Read = TResult::Ok;  // LdErr or NoMem: a file failed before a difference was found
  uint32_t Error = 0;          // the system's number for LdErr
  int64_t Lines = 0;           // when Same: the count of lines of each (the same)
};

// Reads two regular files side by side up to their first difference (or a
// failure of either), in constant memory, writing nothing: first their
// bytes, then, from the last line start before the first byte that
// differs, their lines. A read that fails after the first difference is
// never made.
TSameLines StreamSameLines(const std::string& name1, const std::string& name2,
                           const TCompareOptions& options);

// StreamSameLines for a run that may open the viewer: when it is true,
// both progress lines are written, the bytes loading the files would have
// written. Otherwise nothing is written, and loading them shows what it
// always does.
bool StreamIdentical(const std::string& name1, const std::string& name2,
                     const TCompareOptions& options);
