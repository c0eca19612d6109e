// One run of the program from the command line to the exit code.
#pragma once

#include "compare/rowfeed.h"
#include "driver/cmdline.h"
#include "driver/exit_status.h"

// How a run ends: the exit code, and whether the closing line is written
// (every way out but a memory failure while the code pages are gathered).
struct TRunEnd {
  TExitStatus Code;
  bool Closing;
};

// How a run goes about its work. The program runs with the defaults; tests
// change them to compare the ways.
struct TRunConfig {
  // Batch mode takes its verdict from reading both files side by side
  // (StreamVerdict); false: it loads and compares both files in full, as a
  // run that may open the viewer does.
  bool StreamBatch = true;
  // How a run that may open the viewer loads the files (driver/loadpair.h).
  bool StreamFirst = true;
  bool LoadTogether = true;
  // What the process was started with: no standard input at all, so that
  // "-" is refused instead of read from the null device put in its place.
  bool InputClosed = false;
  // How the rows of a comparison come to the viewer, on the comparison's
  // own thread (with a memory budget set, only on demand: a comparison
  // that waits for the viewer runs its steps in the same order every run).
  TFeedWays Rows;
  // Two regular files for the viewer load a piece at a time as the
  // comparison goes (false: whole before it starts), in pieces so made
  // (with a memory budget set, only on demand).
  bool StreamLoad = true;
  TStreamWays Load;
};

// The run of a parsed command line up to its end: load both files, compare
// them, then report the verdict or hand them to the viewer; or show what the
// command line asks for instead. The line lists are the run's own and are
// released before it returns.
TRunEnd RunParsed(const TParsedCommandLine& parsed, const TRunConfig& config = {});

// The whole run up to its end: the program's arguments parsed (as the
// platform holds names: UTF-8 on Win32), then RunParsed.
TRunEnd RunSteps(int argc, char** argv, const TRunConfig& config = {});

// RunSteps, then the closing block when it is due and the output shown;
// gives the status the process ends with. When a library's allocation fails
// after the parse, the run ends as FinishOutOfMemory ends it.
TExitStatus RunProgram(int argc, char** argv, const TRunConfig& config = {});
