// One run of the program from the command line to the exit code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "driver/result.h"

// How a run ends: the exit code, and whether the closing line is written
// (every way out but a memory failure while the code pages are gathered).
struct TRunEnd {
  uint8_t Code;
  bool Closing;
};

// The whole run up to its end: parse the command line, load both files,
// compare them, then report the verdict or hand them to the viewer. The line
// lists are released before it returns.
TRunEnd RunSteps(int argc, char** argv);

// RunSteps, then the process ends (through Finish when the closing line is
// due).
[[noreturn]] void RunProgram(int argc, char** argv);

// Shows everything written so far; when a write to standard output failed,
// says so on standard error and gives exit code 2 instead of code.
uint8_t CheckedExitCode(uint8_t code);

// Writes the closing block and ends the process with the exit code (see
// CheckedExitCode).
[[noreturn]] void Finish(uint8_t code);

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
// checks (a library's allocation failed): the console is put back, the line
// lists are released, "Out of memory !" is written and the process ends
// with exit code 3.
[[noreturn]] void FinishOutOfMemory();
