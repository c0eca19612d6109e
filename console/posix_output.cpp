// Output of the terminal backend: standard output found and set up at start
// (the standard descriptors, the locale, the terminfo entry), each call of the
// backend's output functions taken to line output (posix_line_output.h) or to
// the full screen (posix_curses.h), the cursor's visibility, and the bytes the
// signal handlers write to put the terminal back and to take it again.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "console/backend.h"
#include "console/posix_cells.h"
#include "console/posix_curses.h"
#include "console/posix_line_output.h"
#include "console/posix_out_buffer.h"
#include "console/posix_terminal.h"

TTerminal Term;

namespace {

// Writes bytes to standard output with the terminal's signals blocked.
void WriteOut(std::string_view bytes);

struct TOutput {
  TOutBuffer Out{WriteOut};  // bytes for the next flush
  TCapabilities Caps;
  TLineOutput Line{Out};
  TCurses Curses;
  int CursorShown = -1;            // on the terminal: 1 visible, 0 hidden, -1 not known
  bool KeepLibraryMemory = false;  // memory ran out: curses' memory is not freed
};

TOutput gOut;

// Mouse reporting of buttons and the wheel (xterm's mode 1000), the reports
// in the SGR form where the terminal has it (1006); and both off again.
constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1000l";

// Whether full-screen mode has mouse reporting on.
bool MouseShown() { return Term.FullScreen && Term.MouseWanted && gOut.Caps.HasMouse; }

void UpdateSignalSequences() {
  const TCapabilities& caps = gOut.Caps;
  const std::string_view hidden = gOut.CursorShown == 0 ? caps.Civis : std::string_view();
  const std::string_view shown = gOut.CursorShown == 0 ? caps.Cnorm : std::string_view();
  if (Term.FullScreen) {
    const std::string_view mouseOff = MouseShown() ? kMouseOff : std::string_view();
    const std::string_view mouseOn = MouseShown() ? kMouseOn : std::string_view();
    SetLeaveSequence(TSequenceText{mouseOff, caps.Rmkx, caps.Sgr0, caps.Cnorm, caps.Rmcup});
    SetEnterSequence(TSequenceText{caps.Smcup, caps.Smkx, mouseOn, hidden});
  } else {
    SetLeaveSequence(TSequenceText{caps.Sgr0, shown});
    SetEnterSequence(TSequenceText{hidden});
  }
}

void SetCursorShown(bool visible) {
  if (gOut.CursorShown == (visible ? 1 : 0)) return;
  gOut.Out += visible ? gOut.Caps.Cnorm : gOut.Caps.Civis;
  gOut.CursorShown = visible ? 1 : 0;
  UpdateSignalSequences();
}

void SelectUtf8() {
  // Glyphs go out as UTF-8 whatever locale the environment names.
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
    if (setlocale(LC_CTYPE, name) != nullptr) return;
  }
}

// Opens /dev/null onto each of standard input, output and error that is
// closed, before anything else is opened: otherwise the next file opened
// (the terminal for keys) would take the free number, and standard output
// would be the terminal while the program took it for a pipe. Gives whether
// standard output was closed.
bool OpenStandardDescriptors() {
  bool outputClosed = false;
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == STDOUT_FILENO) outputClosed = true;
    const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
  return outputClosed;
}

void WriteOut(std::string_view bytes) {
  BlockTerminalSignals();
  WriteAll(STDOUT_FILENO, bytes);
  UnblockTerminalSignals();
}

}  // namespace

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // Nobody reads the output any more: the run ends now, not after a
    // load whose every line of progress would be lost.
    if (n < 0 && errno == EPIPE && fd == STDOUT_FILENO) OutputGone();
    if (n < 0 && fd == STDOUT_FILENO) NoteOutputError(static_cast<uint32_t>(errno));
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// --- Backend -------------------------------------------------------------------------

void BackendInit(TBackendSetup& setup) {
  if (!Term.Opened) {
    Term.Opened = true;
    Term.OutputClosed = OpenStandardDescriptors();
    Term.OutputIsTty = isatty(STDOUT_FILENO) == 1;
    OpenKeyboard();
    if (Term.OutputIsTty) {
      SelectUtf8();
      Term.TermKnown = gOut.Curses.ReadTerminal(gOut.Caps);
      Term.CanAddress = gOut.Caps.CanAddress;
      gOut.Line.SetPlainText(!Term.TermKnown || !Term.CanAddress);
    }
    if (Term.OutputIsTty || Term.TtyFd >= 0) InstallSignalHandlers();
    UpdateSignalSequences();
  }
  // Nothing written reaches anyone: as a failed write, the run's verdict
  // is no verdict.
  if (Term.OutputClosed) NoteOutputError(EBADF);
  int32_t width = 80;
  int32_t height = 25;
  if (!Term.OutputIsTty || !PosixTerminalSize(width, height)) {
    width = 80;
    height = 25;
  }
  gOut.Line.Start(width, height);
  setup.Width = width;
  setup.Height = height;
  setup.PlainAttr = kTermPlainAttr;
  setup.CursorCol = 1;
  setup.CursorRow = height;
  setup.OutputIsConsole = Term.OutputIsTty;
  setup.CanView = Term.OutputIsTty && Term.TtyFd >= 0 && Term.TermKnown && Term.CanAddress;
  setup.CanPrompt = Term.OutputIsTty && Term.TtyFd >= 0;
}

void BackendDone() {
  if (!Term.Opened) return;
  if (Term.OutputIsTty) {
    gOut.Line.SetAttr(kTermPlainAttr);
    if (gOut.CursorShown == 0) SetCursorShown(true);
  }
  BackendFlush();
  SetRawMode(false);
  // The modes found at start, whoever changed them: the terminal library
  // may end the process itself part way through setting up the screen
  // (when its memory runs out in newterm it writes its own message and
  // exits), after changing them.
  if (Term.HaveOriginal && Term.TtyFd >= 0) tcsetattr(Term.TtyFd, TCSANOW, &Term.Original);
  // Curses and terminfo keep what they read until told to let it go; after
  // memory ran out their tables may be half made (ncurses then crashes
  // freeing them), and the system takes the memory back anyway.
  if (gOut.KeepLibraryMemory) return;
  gOut.Curses.Release();
}

bool BackendBeginFullScreen(bool& blankScreen) {
  blankScreen = true;
  if (!Term.OutputIsTty || !Term.TermKnown || !Term.CanAddress || Term.TtyFd < 0) return false;
  if (Term.FullScreen) return true;
  // The shadow grid first: when memory runs out here nothing has changed.
  TShadowGrid shadow;
  shadow.Reset(gOut.Line.Width(), gOut.Line.Height(), TCell{' ', kTermPlainAttr});
  gOut.Line.SetAttr(kTermPlainAttr);
  BackendFlush();
  BlockTerminalSignals();
  const TCursesStart start = gOut.Curses.Start(Term.TtyFd, std::move(shadow));
  if (start != TCursesStart::Started) {
    // Memory that ran out ends the run as any failed allocation does; a
    // terminal curses cannot run on gets no full screen.
    UnblockTerminalSignals();
    if (start == TCursesStart::OutOfMemory) throw std::bad_alloc();
    return false;
  }
  Term.FullScreen = true;
  gOut.Line.SaveCursor();
  gOut.Out += gOut.Caps.Smkx;
  if (MouseShown()) gOut.Out += kMouseOn;
  UpdateSignalSequences();
  UnblockTerminalSignals();
  BackendFlush();
  return true;
}

namespace {

// The full screen given back through curses; the terminal's signals stay
// blocked for the caller to unblock.
void LeaveWithCurses() {
  if (gOut.Caps.Smcup.empty()) {
    // Without a second screen (the Linux console) the viewer's cells would
    // stay on the terminal: clear them, as the screen is left blank.
    gOut.Curses.ShowBlank();
  }
  if (MouseShown()) gOut.Out += kMouseOff;
  gOut.Out += gOut.Caps.Rmkx;
  BackendFlush();
  BlockTerminalSignals();
  gOut.Curses.End();
  Term.FullScreen = false;
  SetRawMode(false);
}

// The full screen given back without curses, as a signal gives it back (the
// leave sequence, then the modes): after memory ran out curses may not draw
// again (ncurses crashes when its own allocations fail). The terminal's
// signals stay blocked for the caller to unblock.
void LeaveDirectly() {
  const TCapabilities& caps = gOut.Caps;
  BlockTerminalSignals();
  fflush(stdout);  // what curses had buffered goes before the leave sequence
  const std::string_view mouseOff = MouseShown() ? kMouseOff : std::string_view();
  gOut.Out += TSequenceText{mouseOff, caps.Rmkx, caps.Sgr0, caps.Cnorm, caps.Rmcup};
  WriteAll(STDOUT_FILENO, gOut.Out.View());
  gOut.Out.Clear();
  gOut.CursorShown = 1;
  Term.FullScreen = false;
  SetRawMode(false);
}

}  // namespace

void BackendEndFullScreen() {
  if (!Term.FullScreen) return;
  if (gOut.KeepLibraryMemory) {
    LeaveDirectly();
  } else {
    LeaveWithCurses();
  }
  // The normal screen is back with the cursor where line output left it.
  gOut.Line.RestoreCursor();
  UpdateSignalSequences();
  UnblockTerminalSignals();
}

void BackendPresent(int32_t row, int32_t col, std::span<const TCell> cells) {
  if (!Term.OutputIsTty) return;
  if (Term.FullScreen) {
    gOut.Curses.Present(row, col, cells);
  } else {
    gOut.Line.Present(row, col, cells);
  }
}

void BackendScrollScreen() {
  if (!Term.OutputIsTty || Term.FullScreen) return;
  gOut.Line.Scroll();
}

void BackendClearScreen() {
  if (!Term.OutputIsTty || Term.FullScreen) return;
  gOut.Line.Clear();
}

void BackendSetCursor(int32_t col, int32_t row, bool visible) {
  if (!Term.OutputIsTty) return;
  if (Term.FullScreen) {
    gOut.Curses.MoveCursor(col, row);
  } else {
    gOut.Line.SetAttr(kTermPlainAttr);
    gOut.Line.MoveTo(std::min(col, gOut.Line.Width()), std::min(row, gOut.Line.Height()));
  }
  SetCursorShown(visible);
}

void BackendFlush() {
  BlockTerminalSignals();
  if (Term.FullScreen) gOut.Curses.Update();
  WriteAll(STDOUT_FILENO, gOut.Out.View());
  gOut.Out.Clear();
  UnblockTerminalSignals();
}

void BackendWriteRaw(std::string_view bytes) { gOut.Out += bytes; }

void BackendWriteRawLineEnd() { BackendWriteRaw("\n"); }

bool BackendWriteError(std::string_view text, int32_t&, int32_t&) {
  std::string line(text);
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  return false;
}

void BackendWriteStraight(std::string_view bytes) { WriteAll(STDOUT_FILENO, bytes); }

void BackendMemoryRanOut() { gOut.KeepLibraryMemory = true; }

int32_t BackendColors() { return Term.TermKnown ? gOut.Caps.Colors : 0; }

void BackendSetColorless(bool on) { gOut.Curses.SetColorless(on); }

void BackendBeep() {
  // The terminal's bell, as the one control byte the program sends itself.
  if (Term.OutputIsTty) gOut.Out += '\a';
}

void ResizeOutput(int32_t width, int32_t height) {
  // The new shadows first: when memory runs out the old size stays whole.
  TShadowGrid fullShadow;
  if (Term.FullScreen) fullShadow.Reset(width, height, kUnknownCell);
  gOut.Line.Resize(width, height);
  if (Term.FullScreen) {
    BlockTerminalSignals();
    gOut.Curses.Resize(std::move(fullShadow));
    UnblockTerminalSignals();
  }
}

void ResumeTerminal() {
  Term.RedrawPending = 0;
  // A resize while the program was stopped went to the shell in the
  // foreground, not here: look at the size again.
  int32_t width = 0;
  int32_t height = 0;
  if (Term.OutputIsTty && PosixTerminalSize(width, height) &&
      (width != gOut.Line.Width() || height != gOut.Line.Height())) {
    Term.ResizePending = 1;
  }
  if (Term.RawActive && Term.TtyFd >= 0) {
    BlockTerminalSignals();
    tcsetattr(Term.TtyFd, TCSANOW, &Term.Raw);
    UnblockTerminalSignals();
  }
  if (Term.FullScreen) {
    // Show everything afresh: the screen may hold anything after a stop.
    gOut.Out += gOut.Caps.Smkx;
    if (MouseShown()) gOut.Out += kMouseOn;
    if (gOut.CursorShown == 0) gOut.Out += gOut.Caps.Civis;
    gOut.Curses.ShowAfresh();
  }
  BackendFlush();
}

void BackendSetMouseWheel(bool on) {
  if (Term.FullScreen) return;  // taken when full-screen mode begins
  Term.MouseWanted = on;
}

void BackendSuspend() {
  if (!Term.OutputIsTty) return;
  BackendFlush();
  // The same bytes and modes as a stop by Ctrl+Z: the screen and modes as
  // found, mouse reporting off.
  SuspendTerminal();
}

void BackendResume() {
  if (!Term.OutputIsTty) return;
  ResumeSuspended();
  ResumeTerminal();
}
