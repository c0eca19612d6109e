// Starting another program on a file and waiting for it to end: the editor
// the viewer hands a file to. The command is the user's (it may hold
// arguments, as `code -w` or `emacsclient -t` do); the file's name always
// reaches the program as one argument of its own, never pasted into a line
// a shell reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// How a program's run went.
enum class TProgramEnd : uint8_t {
  peDone = 0,        // it ran and ended with status 0
  peFailed = 1,      // it ran and ended with another status (Status), or by a signal
  peNotStarted = 2,  // it could not be started (Error; on POSIX the shell's 126 or 127)
};

struct TProgramRun {
  TProgramEnd End = TProgramEnd::peDone;
  int32_t Status = 0;  // the exit status (peFailed); 128 + the signal that ended it
  uint32_t Error = 0;  // the system's number when it could not be started (0: not known)
};

// The editor command the user chose: $VISUAL, else $EDITOR (the first that
// is set and not empty), else the platform's own (vi; notepad for ltw32).
std::string EditorCommand();

// Runs the command with the arguments after it and waits for its end, on
// the terminal the program has. On POSIX as /bin/sh -c '<command> "$@"'
// <command> ARGS..., so that the command may hold arguments and each of
// ARGS reaches it as it is; on Win32 through CreateProcessW, each of ARGS
// quoted as CommandLineToArgvW takes it apart. Standard input is the
// terminal (the console) even when the program's own is a pipe.
TProgramRun RunCommand(const std::string& command, const std::vector<std::string>& args);
