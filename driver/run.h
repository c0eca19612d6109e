// One run of the program from the command line to the exit code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "driver/exit_status.h"
#include "linestore/result.h"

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
};

// The whole run up to its end: parse the command line, load both files,
// compare them, then report the verdict or hand them to the viewer. The line
// lists are released before it returns.
TRunEnd RunSteps(int argc, char** argv, const TRunConfig& config = {});

// RunSteps, then the closing block when it is due and the output shown;
// gives the status the process ends with.
TExitStatus RunProgram(int argc, char** argv);

// Shows everything written so far; when a write to standard output failed,
// says so on standard error and gives BadInput instead of code.
TExitStatus CheckedExitCode(TExitStatus code);

// The closing block and the output shown: the end of every way out but one.
void Finish();

// The closing block alone: a line end, the closing line centred in 79
// columns, and two line ends.
void WriteClosing();

// After a failed load or comparison: a line end, then "Out of memory !" for
// NoMem or "Can't load file " and the text for LdErr, each followed by an
// empty line and the key prompt when wanted. Nothing more for Ok.
void ReportLoadError(TResult result, std::string_view text);

// A line end, then: "name1" and "name2" are <word>identical.
void ReportVerdict(std::string_view name1, std::string_view name2, std::string_view word);

// With the Pause option: the key prompt, one key, a line end.
void PauseIfWanted();

// Restores a text stored scrambled: walks it from its last character to its
// first and combines the i-th character so taken with a key byte of i.
std::string Unscramble(std::string_view stored);

// The closing line, unscrambled.
std::string ClosingLine();

// Ends the run after memory ran out somewhere outside the program's own
// checks (a library's allocation failed): the line lists are released, the
// console is put back, "Out of memory !" and the closing block are written.
// Gives the status to end with.
TExitStatus FinishOutOfMemory();
