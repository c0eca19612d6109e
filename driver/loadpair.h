// Loading both files for a run that may open the viewer. Two regular files
// are first read side by side: when they are identical the run needs no line
// lists at all. Otherwise both are loaded, two regular files at the same
// time (the second on a thread of its own). What standard output shows is
// what loading one file after the other shows: file 1's progress line, then
// file 2's, and nothing of file 2 when file 1 fails.
#pragma once

#include <string>

#include "compare/options.h"
#include "linestore/line_stream.h"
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

// Both names are regular files named as such (not standard input): the
// pairs that may be read side by side, and loaded a piece at a time.
bool RegularPair(const std::string& name1, const std::string& name2);

// For a run whose comparison takes the lines as they come: two regular
// files start loading a piece at a time (line_stream.h), after being read
// side by side first, as LoadPair does (identical files are then never
// loaded). Each file's progress line is written whole as its load starts
// ("Ok": the file is open and being read; a read that fails later ends the
// viewer with the failure). When file 1 fails, file 2 is not opened.
TPairLoaded StartPairStreams(TLineStream& stream1, TLineStream& stream2, const std::string& name1,
                             const std::string& name2, const TCompareOptions& options,
                             const TLoadWays& ways, const TStreamWays& pieces);
