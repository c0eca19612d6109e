// State shared by the POSIX terminal backend's files: output
// (posix_output.cpp, with posix_line_output.cpp and posix_curses.cpp), keys
// (posix_keyboard.cpp) and signals (posix_signals.cpp).
#pragma once

#include <signal.h>
#include <termios.h>

#include <cstdint>
#include <string>
#include <string_view>

struct TTerminal {
  bool Opened = false;
  bool OutputIsTty = false;   // standard output is a terminal
  bool OutputClosed = false;  // standard output was closed at start (the null device now)
  bool TermKnown = false;     // terminfo describes $TERM
  bool CanAddress = false;    // and it can move the cursor anywhere
  int TtyFd = -1;             // the controlling terminal for keys; -1 when none
  bool FullScreen = false;
  bool RawWanted = false;  // keys are being read (or full-screen mode runs)
  bool RawActive = false;  // the terminal is in key mode now
  bool HaveOriginal = false;
  termios Original{};  // the modes found at start
  termios Raw{};       // key mode: no echo, no line editing, signals kept
  int WakePipe[2] = {-1, -1};
  volatile sig_atomic_t ResizePending = 0;
  volatile sig_atomic_t RedrawPending = 0;
  bool MouseWanted = true;              // full-screen mode asks for mouse reports (--no-mouse: not)
  volatile sig_atomic_t Suspended = 0;  // handed to another program (BackendSuspend)
};

extern TTerminal Term;

// --- posix_signals.cpp ---------------------------------------------------------

// Installs the handlers for SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE (the
// terminal is put back, then the exit status is 128 + signal), every other
// signal whose default action ends the process (put back, then the default
// action; a fault the action in place before ours), SIGTSTP (put back,
// stop, and on resume take the terminal again and redraw), SIGWINCH and
// SIGCONT. Signals ignored at start stay ignored.
void InstallSignalHandlers();

// What puts the terminal back (written by the handlers) and what takes it
// again after a stop; the output part keeps both up to date.
void SetLeaveSequence(std::string_view bytes);
void SetEnterSequence(std::string_view bytes);

// Hands the terminal over as a stop does (the leave sequence, the modes as
// found) and takes it again (the modes of key mode, the enter sequence);
// the redraw is the caller's.
void SuspendTerminal();
void ResumeSuspended();

// Blocks the handled signals while the terminal's state changes or output
// goes out, so a handler never cuts an escape sequence in half.
void BlockTerminalSignals();
void UnblockTerminalSignals();

// The terminal went away: puts back what can be, and ends the process as a
// hang-up does.
[[noreturn]] void TerminalGone();

// Standard output went away (a pipe whose reader is gone, with SIGPIPE
// ignored): puts back what can be, and ends the process as SIGPIPE does.
[[noreturn]] void OutputGone();

// --- posix_keyboard.cpp ----------------------------------------------------------

// Opens /dev/tty and reads its modes.
void OpenKeyboard();

// Puts the terminal into key mode or back into its original modes.
void SetRawMode(bool on);

// The terminal's size (of standard output, else of /dev/tty); false when it
// cannot be read.
bool PosixTerminalSize(int32_t& width, int32_t& height);

// --- posix_output.cpp --------------------------------------------------------------

// After a stop and resume: takes the terminal's modes again and redraws.
void ResumeTerminal();

// Takes a new screen size: everything is shown afresh.
void ResizeOutput(int32_t width, int32_t height);

// Writes all bytes to a file descriptor; gives up on an error other than an
// interrupted or full write.
void WriteAll(int fd, std::string_view bytes);
