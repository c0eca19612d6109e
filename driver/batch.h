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

#include <cstdint>
#include <string>

#include "compare/options.h"
#include "linestore/result.h"

struct TStreamVerdict {
  TResult File1;   // Ok, LdErr or NoMem, as loading the first file would end
  TResult File2;   // the same for the second file; Ok when the first failed
  bool Identical;  // when both are Ok
};

// Reads and compares both files, writing their progress lines. The second
// file is opened only once the first has given its first line or its end,
// and its progress line is left alone when the first file fails.
TStreamVerdict StreamVerdict(const std::string& name1, const std::string& name2,
                             const TCompareOptions& options);

// Reads both files side by side up to their first difference (or a failure
// of either), in constant memory, for a run that may open the viewer. True
// when both were read to their ends and agree line by line: then both
// progress lines are written, the bytes loading them would have written.
// Otherwise nothing is written, and loading them shows what it always does.
// The second file is opened once the first has given its first line or its
// end.
bool StreamIdentical(const std::string& name1, const std::string& name2,
                     const TCompareOptions& options);
