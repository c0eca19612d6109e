// Keys from the controlling terminal: the terminal in key mode while a key
// is awaited (or full-screen mode runs), bytes read with poll, decoded by the
// key table, with a short wait to tell a lone Esc from the start of a
// sequence.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>

#include "console/backend.h"
#include "console/keydecode.h"
#include "console/posix_terminal.h"

namespace {

// How long the rest of an escape sequence may take after its ESC: long
// enough for a slow remote link, short enough that a lone ESC still feels
// immediate (as common terminal editors wait).
constexpr int kEscapeWaitMs = 100;
// The longest wait ESCDELAY may ask for (a minute).
constexpr long kEscapeWaitMaxMs = 60000;

int gEscapeWaitMs = kEscapeWaitMs;

// The wait from the ESCDELAY environment variable (milliseconds, as curses
// programs read it); the default when it is unset or not a plain number.
int EscapeWaitFrom(const char* value) {
  if (value == nullptr || *value == '\0') return kEscapeWaitMs;
  long ms = 0;
  for (const char* digit = value; *digit != '\0'; ++digit) {
    if (*digit < '0' || *digit > '9') return kEscapeWaitMs;
    ms = std::min(ms * 10 + (*digit - '0'), kEscapeWaitMaxMs);
  }
  return static_cast<int>(ms);
}

TKeyBuffer gKeys;
// A key already decoded by KeyWaiting; -1 when none.
int32_t gPeeked = -1;
std::string gPeekedText;  // the peeked key's text
std::string gText;        // the text of the key handed out last

void DrainWakePipe() {
  char bytes[64];
  while (Term.WakePipe[0] >= 0 && read(Term.WakePipe[0], bytes, sizeof bytes) > 0) {
  }
}

enum TReadResult : uint8_t {
  rrBytes,     // bytes came and are in gKeys
  rrTimedOut,  // nothing came within the time
  rrWoken,     // a signal woke the wait
};

// Reads what the terminal has within timeoutMs (-1: no limit).
TReadResult ReadTerminal(int timeoutMs) {
  pollfd fds[2] = {{Term.TtyFd, POLLIN, 0}, {Term.WakePipe[0], POLLIN, 0}};
  const int count = poll(fds, Term.WakePipe[0] >= 0 ? 2 : 1, timeoutMs);
  if (count < 0) {
    if (errno == EINTR || errno == EAGAIN) return rrWoken;
    TerminalGone();
  }
  if (count == 0) return rrTimedOut;
  if (fds[1].revents != 0) DrainWakePipe();
  if ((fds[0].revents & POLLIN) != 0) {
    uint8_t bytes[512];
    const size_t room = KeyBufferFree(gKeys);
    const ssize_t n = read(Term.TtyFd, bytes, std::min(sizeof bytes, room));
    if (n > 0) {
      KeyBufferAppend(gKeys, std::span<const uint8_t>(bytes, static_cast<size_t>(n)));
      return rrBytes;
    }
    if (n == 0 || (errno != EINTR && errno != EAGAIN)) TerminalGone();
    return rrWoken;
  }
  if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) TerminalGone();
  return rrWoken;
}

// The terminal's size now; false when it cannot be read.
bool TerminalSize(int32_t& width, int32_t& height) {
  winsize size{};
  const int fd = Term.OutputIsTty ? STDOUT_FILENO : Term.TtyFd;
  if (fd < 0 || ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    return false;
  }
  width = size.ws_col;
  height = size.ws_row;
  return true;
}

}  // namespace

void OpenKeyboard() {
  gEscapeWaitMs = EscapeWaitFrom(getenv("ESCDELAY"));
  Term.TtyFd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (Term.TtyFd < 0) return;
  if (tcgetattr(Term.TtyFd, &Term.Original) != 0) {
    close(Term.TtyFd);
    Term.TtyFd = -1;
    return;
  }
  Term.HaveOriginal = true;
  Term.Raw = Term.Original;
  // No echo and no line editing; Enter arrives as CR, Ctrl+S/Ctrl+Q and
  // Ctrl+V as keys. Ctrl+C, Ctrl+\ and Ctrl+Z still raise their signals, and
  // output processing stays as the user has it.
  Term.Raw.c_lflag &= ~(ICANON | ECHO | ECHONL | IEXTEN);
  Term.Raw.c_iflag &= ~(ICRNL | INLCR | IGNCR | IXON | ISTRIP | INPCK);
  Term.Raw.c_cc[VMIN] = 1;
  Term.Raw.c_cc[VTIME] = 0;
}

void SetRawMode(bool on) {
  if (Term.TtyFd < 0 || !Term.HaveOriginal || Term.RawActive == on) return;
  BlockTerminalSignals();
  tcsetattr(Term.TtyFd, TCSANOW, on ? &Term.Raw : &Term.Original);
  Term.RawActive = on;
  UnblockTerminalSignals();
}

bool PosixTerminalSize(int32_t& width, int32_t& height) { return TerminalSize(width, height); }

TKeyCode BackendReadKey(bool allowResize) {
  gText.clear();
  if (Term.TtyFd < 0) return kKeyNone;
  if (gPeeked >= 0) {
    const auto code = static_cast<TKeyCode>(gPeeked);
    gPeeked = -1;
    gText.swap(gPeekedText);
    return code;
  }
  const bool lineWait = !Term.RawActive;
  SetRawMode(true);
  TKeyCode code = kKeyNone;
  for (;;) {
    if (Term.RedrawPending) ResumeTerminal();
    if (allowResize && Term.ResizePending) {
      code = kKeyResize;
      break;
    }
    bool partial = false;
    if (KeyBufferTake(gKeys, false, code, partial, &gText)) break;
    // A long unknown sequence that fills the buffer is settled at once.
    if (partial && KeyBufferFree(gKeys) == 0 && KeyBufferTake(gKeys, true, code, partial, &gText)) {
      break;
    }
    BackendFlush();
    // Nothing more came within the short wait after the start of a
    // sequence: settle it. A signal that woke the wait (a resize, which a
    // caller may not take now) starts the short wait again, so a lone ESC
    // still becomes a key.
    if (ReadTerminal(partial ? gEscapeWaitMs : -1) == rrTimedOut && partial) {
      if (KeyBufferTake(gKeys, true, code, partial, &gText)) break;
    }
  }
  if (lineWait) SetRawMode(false);
  return code;
}

bool BackendKeyWaiting() {
  if (Term.TtyFd < 0) return false;
  if (gPeeked >= 0) return true;
  const bool lineWait = !Term.RawActive;
  SetRawMode(true);
  ReadTerminal(0);
  TKeyCode code = 0;
  bool partial = false;
  if (KeyBufferTake(gKeys, false, code, partial, &gPeekedText)) gPeeked = code;
  if (lineWait) SetRawMode(false);
  // The start of a sequence becomes a key within the short wait.
  return gPeeked >= 0 || partial;
}

std::string_view BackendKeyText() { return gText; }

void BackendScreenSize(int32_t& width, int32_t& height) {
  Term.ResizePending = 0;
  TerminalSize(width, height);
  ResizeOutput(width, height);
}

bool BackendWaitKey(int32_t ms) {
  if (Term.TtyFd < 0) return true;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    // Taken again after a stop, the wait goes on: that is no key.
    if (Term.RedrawPending) ResumeTerminal();
    if (gPeeked >= 0 || gKeys.Length > 0 || Term.ResizePending) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    const bool lineWait = !Term.RawActive;
    SetRawMode(true);
    BackendFlush();
    ReadTerminal(static_cast<int>(left.count()));
    if (lineWait) SetRawMode(false);
  }
}
