// Loading both files for a run that may open the viewer. Two regular files
// are first read side by side: when they are identical the run needs no line
// lists at all. Otherwise both are loaded, two regular files at the same
// time (the second on a thread of its own). What standard output shows is
// what loading one file after the other shows: file 1's progress line, then
// file 2's, and nothing of file 2 when file 1 fails.
#pragma once

#include <string>

#include "compare/options.h"
#include "linestore/records.h"
#include "linestore/result.h"
#include "linestore/utf8_scan.h"

// The ways the load may take; tests turn them off to compare.
struct TLoadWays {
  bool StreamFirst = true;  // two regular files are read side by side first
  bool Together = true;     // two regular files load at the same time
};

struct TPairLoaded {
  TResult File1;
  TResult File2;          // Ok when file 1 failed
  bool Identical;         // settled by reading side by side; the lists stay empty
  TUtf8Scan Utf8File1{};  // what each loaded file's bytes showed
  TUtf8Scan Utf8File2{};
  uint32_t Error1 = 0;  // the system's number for file 1's LdErr
  uint32_t Error2 = 0;  // the same for file 2
};

// Loads the two files into the lists (both initialised). Without a memory
// budget only: with one, the two load one after the other, so that where
// memory runs out is the same in every run.
TPairLoaded LoadPair(TRecordList& list1, TRecordList& list2, const std::string& name1,
                     const std::string& name2, const TCompareOptions& options,
                     const TLoadWays& ways);
