// The end of a run: the closing block, the output shown and checked, and the
// way out after memory ran out outside the program's own checks.
#pragma once

#include <cstdint>
#include <string_view>

#include "driver/exit_status.h"

// The closing line, before it is centred.
inline constexpr std::string_view kClosingLine = "Linetwin: two files, one view";

// The closing block alone: a line end, the closing line centred in 79
// columns, and two line ends.
void WriteClosing();

// The closing block and the output shown: the end of every way out but one.
void Finish();

// Shows everything written so far; when a write to standard output failed,
// says so on standard error and gives BadInput instead of code.
TExitStatus CheckedExitCode(TExitStatus code);

// Ends the run after memory ran out somewhere outside the program's own
// checks (a library's allocation failed; the line lists went as the stack
// unwound): the console is put back, "Out of memory !" (and the key prompt
// with pause set) and the closing block are written. Gives the status to
// end with.
TExitStatus FinishOutOfMemory(uint8_t pause);

// From here on, a run that std::terminate ends for want of memory (the
// exception of a failed allocation could not be allocated itself, or a
// bad_alloc left a function that may not throw) still ends as memory running
// out before the console is ready ends: the terminal put back with the bytes
// prepared for it, "Out of memory !" and the closing block written straight,
// exit code 3, with no allocation on the way. Any other call of
// std::terminate puts the terminal back, then ends as it always does.
void InstallOutOfMemoryWayOut();
