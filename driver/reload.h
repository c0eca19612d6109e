// Loading the two files of a run again while the viewer shows them (after
// the editor, on F5, and wherever else a pair is shown afresh), and the
// watch on them: whether either changed on disk since it was loaded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "compare/options.h"
#include "driver/linepair.h"
#include "linestore/result.h"
#include "linestore/utf8_scan.h"
#include "platform/file_time.h"

struct TReloaded {
  TResult Result = TResult::Ok;  // the first failure: a file's load, or NoMem in the comparison
  char Digit = 0;                // '1' or '2': the file that failed to load; 0 for the comparison
  uint32_t Error = 0;            // the system's number for a failed load
  bool Identical = false;        // the files are the same now
  int32_t TopRow = 0;            // the row that holds the line of file 1 asked for
  int64_t File1Count = 0;        // each file's lines as loaded, before fillers
  int64_t File2Count = 0;
  // What loading found of each file's bytes; none for standard input, whose
  // lines are not read again.
  std::optional<TUtf8Scan> Utf8File1;
  std::optional<TUtf8Scan> Utf8File2;
};

// Loads both files again and compares them with the options (the second
// file first with polarity), in place of the pair's lists; standard input
// is not read again, its lines as read are compared. keepLine1 is the
// 1-based line of file 1 whose row TopRow gives (the last line's when the
// file now has fewer; 0 for the first row). A file that cannot be loaded
// leaves the pair as it was; memory that runs out in the comparison leaves
// it unusable (the run ends). No progress is shown; the files' maps are let
// go before it returns, so no lease is held afterwards.
TReloaded ReloadPair(TLinePair& lines, const std::string& name1, const std::string& name2,
                     const TCompareOptions& options, uint8_t polarity, int64_t keepLine1);

// What each file was when it was loaded: size and time (standard input
// and a file that could not be looked at have none).
struct TPairStamps {
  bool Have1 = false;
  bool Have2 = false;
  TFileStamp Stamp1;
  TFileStamp Stamp2;
};

// The stamps of both files as they are now.
TPairStamps StampPair(const std::string& name1, const std::string& name2);

// Whether a file with a stamp now has another one, or none (it was
// removed).
bool PairChanged(const TPairStamps& stamps, const std::string& name1, const std::string& name2);
