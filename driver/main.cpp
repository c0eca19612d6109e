// ltw: compares two text files line by line.
#include <new>

#include "console/console.h"
#include "driver/closing.h"
#include "driver/exit_status.h"
#include "driver/run.h"
#include "platform/files.h"

int main(int argc, char** argv) {
  // First of all: from here every failed allocation ends with its message,
  // even one whose exception cannot be had.
  InstallOutOfMemoryWayOut();
  // Before the console puts the null device in place of a closed one.
  TRunConfig config;
  config.InputClosed = StandardInputClosed();
  try {
    // The console comes first: every later line goes through it, and it
    // puts the terminal back in order however the process ends.
    ConsoleInit();
    return ExitCode(RunProgram(argc, argv, config));
  } catch (const std::bad_alloc&) {
    // The program's own allocations fail softly; this is a library's
    // allocation (for example under an address-space limit) before the
    // command line was read, or the console's own as it starts.
    return ExitCode(FinishOutOfMemory(0));
  }
}
