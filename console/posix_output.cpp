// Output of the terminal backend.
//
// Line mode (outside full-screen mode): the terminal's normal screen is a
// stream. Changed cells are written as UTF-8 glyphs after relative cursor
// moves, scrolling is a line feed on the bottom row (so the terminal keeps
// the history), and a shadow of the cells remembers what was written. On a
// terminal that cannot move its cursor (TERM=dumb, TERM unset or unknown)
// line mode writes plain text only: glyphs, carriage returns and line feeds,
// a move to the right rewrites the cells it passes, a move to the left
// starts the row again, and no colour is set.
//
// Full-screen mode: ncursesw on the alternate screen, in application keypad
// mode. A shadow grid of cells lets only changed cells reach curses, and
// curses sends only what changed on the terminal.
//
// Every cell byte goes through the code page 866 table, which has a
// printable glyph for each of the 256 bytes: no data byte ever reaches the
// terminal as a control character.
// Curses functions, not its function-like macros (clear, move, erase...).
#define NCURSES_NOMACROS
#include <curses.h>
#include <fcntl.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "console/backend.h"
#include "console/cp866.h"
#include "console/posix_out_buffer.h"
#include "console/posix_terminal.h"

TTerminal Term;

namespace {

// A shadow cell: char | attr << 8, or kUnknown where the terminal's content
// is not known.
constexpr uint32_t kUnknown = 0xFFFFFFFF;

// CGA colour order (blue is 1, red is 4) to the terminal's (red is 1).
constexpr std::array<short, 8> kAnsiColour = {0, 4, 2, 6, 1, 5, 3, 7};

// Writes bytes to standard output with the terminal's signals blocked.
void WriteOut(std::string_view bytes);

struct TOutput {
  TOutBuffer Out{WriteOut};  // bytes for the next flush
  int32_t Width = 80;
  int32_t Height = 25;
  uint8_t Plain = 0x07;

  // Terminal capabilities (empty when the terminal has none).
  std::string Civis, Cnorm, Smkx, Rmkx, Sgr0, Smcup, Rmcup;

  // Line mode.
  bool PlainText = false;  // the terminal cannot move its cursor: plain text only
  std::vector<uint32_t> LineShadow;
  int32_t TermCol = 1;
  int32_t TermRow = 1;
  bool ColKnown = true;
  bool PendingWrap = false;  // the last column was written; no wrap yet
  uint8_t LineAttr = 0x07;   // attribute line output draws in now
  int32_t SavedCol = 1, SavedRow = 1;
  bool SavedColKnown = true;

  // Full-screen mode.
  TERMINAL* StartTerminal = nullptr;  // the terminfo entry read at start
  SCREEN* Screen = nullptr;
  FILE* CursesInput = nullptr;
  std::vector<uint32_t> FullShadow;
  std::array<short, 256> PairOf{};  // colour pair of each attribute; 0 not made yet
  short NextPair = 1;

  int CursorShown = -1;            // on the terminal: 1 visible, 0 hidden, -1 not known
  bool KeepLibraryMemory = false;  // memory ran out: curses' memory is not freed
};

TOutput gOut;

std::string Capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

uint32_t ShadowValue(const TCell& cell) { return cell.Char | (uint32_t{cell.Attr} << 8); }

size_t Index(int32_t col, int32_t row) {
  return static_cast<size_t>(row - 1) * gOut.Width + (col - 1);
}

void UpdateSignalSequences() {
  const std::string_view hidden = gOut.CursorShown == 0 ? gOut.Civis : std::string_view();
  const std::string_view shown = gOut.CursorShown == 0 ? gOut.Cnorm : std::string_view();
  if (Term.FullScreen) {
    SetLeaveSequence(TSequenceText{gOut.Rmkx, gOut.Sgr0, gOut.Cnorm, gOut.Rmcup});
    SetEnterSequence(TSequenceText{gOut.Smcup, gOut.Smkx, hidden});
  } else {
    SetLeaveSequence(TSequenceText{gOut.Sgr0, shown});
    SetEnterSequence(TSequenceText{hidden});
  }
}

// --- Line mode -------------------------------------------------------------------

void AppendCsi(int32_t count, char final) {
  char text[24];
  const int length = count > 1 ? snprintf(text, sizeof text, "\x1b[%d%c", count, final)
                               : snprintf(text, sizeof text, "\x1b[%c", final);
  gOut.Out += std::string_view(text, static_cast<size_t>(length));
}

// The glyphs of the cells from..to of a row as the shadow knows them (a
// blank where it does not), for a terminal that moves right only by writing.
void RewriteCells(int32_t row, int32_t from, int32_t to) {
  for (int32_t col = from; col <= to; ++col) {
    const uint32_t shadow = gOut.LineShadow[Index(col, row)];
    gOut.Out += Cp866Utf8(shadow == kUnknown ? ' ' : static_cast<uint8_t>(shadow & 0xFF));
  }
}

// A move in plain text: a line feed for each row down (a row above cannot be
// reached: a fresh line stands for it), a carriage return to go left.
void PlainMoveTo(int32_t col, int32_t row) {
  if (gOut.PendingWrap && col == 1 && row == gOut.TermRow + 1) {
    // A line running on past the right edge: the text runs on as well, and
    // the terminal wraps it (or not) itself.
    gOut.PendingWrap = false;
    gOut.TermCol = 1;
    gOut.TermRow = row;
    return;
  }
  if (gOut.PendingWrap || !gOut.ColKnown || col < gOut.TermCol || row != gOut.TermRow) {
    gOut.Out += '\r';
    gOut.TermCol = 1;
    gOut.PendingWrap = false;
    gOut.ColKnown = true;
  }
  if (row < gOut.TermRow) {
    gOut.Out += '\n';
    std::fill_n(gOut.LineShadow.begin() + Index(1, row), gOut.Width, kUnknown);
  }
  if (row > gOut.TermRow) gOut.Out.Append(static_cast<size_t>(row - gOut.TermRow), '\n');
  gOut.TermRow = row;
  if (col > gOut.TermCol) RewriteCells(row, gOut.TermCol, col - 1);
  gOut.TermCol = col;
}

// Moves the terminal's cursor with relative moves only, so that the program
// needs no idea where on the screen the shell left it.
void LineMoveTo(int32_t col, int32_t row) {
  if (gOut.PlainText) {
    PlainMoveTo(col, row);
    return;
  }
  if (gOut.PendingWrap || !gOut.ColKnown) {
    gOut.Out += '\r';
    gOut.TermCol = 1;
    gOut.PendingWrap = false;
    gOut.ColKnown = true;
  }
  if (row < gOut.TermRow) AppendCsi(gOut.TermRow - row, 'A');
  if (row > gOut.TermRow) AppendCsi(row - gOut.TermRow, 'B');
  gOut.TermRow = row;
  if (col != gOut.TermCol) {
    if (col == 1) {
      gOut.Out += '\r';
    } else if (col > gOut.TermCol) {
      AppendCsi(col - gOut.TermCol, 'C');
    } else {
      AppendCsi(gOut.TermCol - col, 'D');
    }
    gOut.TermCol = col;
  }
}

// SGR of an attribute in the 16-colour palette; PlainAttr is the terminal's
// own default colours.
void LineSetAttr(uint8_t attr) {
  if (attr == gOut.LineAttr) return;
  gOut.LineAttr = attr;
  if (gOut.PlainText) return;
  if (attr == gOut.Plain) {
    gOut.Out += "\x1b[0m";
    return;
  }
  const int fg = attr & 0x0F;
  const int bg = attr >> 4;
  char text[24];
  const int length =
      snprintf(text, sizeof text, "\x1b[0;%d;%dm", (fg & 8 ? 90 : 30) + kAnsiColour[fg & 7],
               (bg & 8 ? 100 : 40) + kAnsiColour[bg & 7]);
  gOut.Out += std::string_view(text, static_cast<size_t>(length));
}

void LinePresent(int32_t row, int32_t col, std::span<const TCell> cells) {
  for (size_t i = 0; i < cells.size(); ++i) {
    const int32_t c = col + static_cast<int32_t>(i);
    if (c > gOut.Width || row > gOut.Height) break;
    uint32_t& shadow = gOut.LineShadow[Index(c, row)];
    const uint32_t value = ShadowValue(cells[i]);
    if (shadow == value) continue;
    LineMoveTo(c, row);
    LineSetAttr(cells[i].Attr);
    gOut.Out += Cp866Utf8(cells[i].Char);
    shadow = value;
    if (c == gOut.Width) {
      gOut.PendingWrap = true;
    } else {
      gOut.TermCol = c + 1;
    }
  }
}

// --- Full-screen mode ----------------------------------------------------------------

// The curses rendition of an attribute.
void CursesStyle(uint8_t attr, attr_t& style, short& pair) {
  style = A_NORMAL;
  pair = 0;
  if (attr == gOut.Plain) return;
  const int fg = attr & 0x0F;
  const int bg = attr >> 4;
  if (!has_colors()) {
    if (bg != 0) style |= A_REVERSE;
    if (fg & 8) style |= A_BOLD;
    return;
  }
  if (gOut.PairOf[attr] == 0) {
    short fore = kAnsiColour[fg & 7];
    short back = kAnsiColour[bg & 7];
    if (COLORS >= 16) {
      fore = static_cast<short>(fore + (fg & 8 ? 8 : 0));
      back = static_cast<short>(back + (bg & 8 ? 8 : 0));
    }
    if (gOut.NextPair < COLOR_PAIRS && init_pair(gOut.NextPair, fore, back) == OK) {
      gOut.PairOf[attr] = gOut.NextPair++;
    } else {
      gOut.PairOf[attr] = -1;  // no pair left: the default colours
    }
  }
  if (COLORS < 16 && (fg & 8)) style |= A_BOLD;
  pair = gOut.PairOf[attr] > 0 ? gOut.PairOf[attr] : 0;
}

void FullPresent(int32_t row, int32_t col, std::span<const TCell> cells) {
  std::vector<cchar_t> run;
  int32_t runStart = 0;
  auto putRun = [&] {
    if (!run.empty()) mvwadd_wchnstr(stdscr, row - 1, runStart - 1, run.data(), run.size());
    run.clear();
  };
  for (size_t i = 0; i < cells.size(); ++i) {
    const int32_t c = col + static_cast<int32_t>(i);
    if (c > gOut.Width || row > gOut.Height) break;
    uint32_t& shadow = gOut.FullShadow[Index(c, row)];
    const uint32_t value = ShadowValue(cells[i]);
    if (shadow == value) {
      putRun();
      continue;
    }
    shadow = value;
    if (run.empty()) runStart = c;
    attr_t style = A_NORMAL;
    short pair = 0;
    CursesStyle(cells[i].Attr, style, pair);
    const wchar_t glyph[2] = {static_cast<wchar_t>(kCp866ToUnicode[cells[i].Char]), L'\0'};
    cchar_t cell;
    setcchar(&cell, glyph, style, pair, nullptr);
    run.push_back(cell);
  }
  putRun();
}

void SetCursorShown(bool visible) {
  if (gOut.CursorShown == (visible ? 1 : 0)) return;
  gOut.Out += visible ? gOut.Cnorm : gOut.Civis;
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
// would be the terminal while the program took it for a pipe.
void OpenStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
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
    OpenStandardDescriptors();
    Term.OutputIsTty = isatty(STDOUT_FILENO) == 1;
    OpenKeyboard();
    if (Term.OutputIsTty) {
      SelectUtf8();
      int error = 0;
      Term.TermKnown = setupterm(nullptr, STDOUT_FILENO, &error) == OK;
      if (Term.TermKnown) {
        // A terminal that cannot move its cursor (TERM=dumb, an editor's
        // shell buffer) shows line output but no full screen.
        Term.CanAddress = !Capability("cup").empty();
        gOut.StartTerminal = cur_term;
        gOut.Civis = Capability("civis");
        gOut.Cnorm = Capability("cnorm");
        gOut.Smkx = Capability("smkx");
        gOut.Rmkx = Capability("rmkx");
        gOut.Sgr0 = Capability("sgr0");
        gOut.Smcup = Capability("smcup");
        gOut.Rmcup = Capability("rmcup");
      }
      gOut.PlainText = !Term.TermKnown || !Term.CanAddress;
    }
    if (Term.OutputIsTty || Term.TtyFd >= 0) InstallSignalHandlers();
    UpdateSignalSequences();
  }
  int32_t width = 80;
  int32_t height = 25;
  if (!Term.OutputIsTty || !PosixTerminalSize(width, height)) {
    width = 80;
    height = 25;
  }
  // The shadow first: when it cannot be had the size stays as it was.
  gOut.LineShadow.assign(static_cast<size_t>(width) * height, kUnknown);
  gOut.Width = width;
  gOut.Height = height;
  // The shell's cursor is usually on the bottom row; moves are relative, so
  // moves along the row and to the top row are right wherever it is.
  gOut.TermCol = 1;
  gOut.TermRow = height;
  gOut.ColKnown = false;
  gOut.PendingWrap = false;
  setup.Width = width;
  setup.Height = height;
  setup.PlainAttr = gOut.Plain;
  setup.CursorCol = 1;
  setup.CursorRow = height;
  setup.OutputIsConsole = Term.OutputIsTty;
  setup.CanView = Term.OutputIsTty && Term.TtyFd >= 0 && Term.TermKnown && Term.CanAddress;
  setup.CanPrompt = Term.OutputIsTty && Term.TtyFd >= 0;
}

void BackendDone() {
  if (!Term.Opened) return;
  if (Term.OutputIsTty) {
    LineSetAttr(gOut.Plain);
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
  if (gOut.Screen != nullptr && isendwin()) {
    delscreen(gOut.Screen);
    gOut.Screen = nullptr;
    if (gOut.CursesInput != nullptr) fclose(gOut.CursesInput);
    gOut.CursesInput = nullptr;
  }
  if (gOut.Screen == nullptr && gOut.StartTerminal != nullptr) {
    set_curterm(gOut.StartTerminal);
    del_curterm(gOut.StartTerminal);
    gOut.StartTerminal = nullptr;
  }
}

bool BackendBeginFullScreen(bool& blankScreen) {
  blankScreen = true;
  if (!Term.OutputIsTty || !Term.TermKnown || !Term.CanAddress || Term.TtyFd < 0) return false;
  if (Term.FullScreen) return true;
  // The shadow grid first: when memory runs out here nothing has changed.
  std::vector<uint32_t> shadow(static_cast<size_t>(gOut.Width) * gOut.Height,
                               ShadowValue(TCell{' ', gOut.Plain}));
  LineSetAttr(gOut.Plain);
  BackendFlush();
  BlockTerminalSignals();
  if (gOut.Screen == nullptr) {
    // Curses reads the size from the terminal, not from the environment.
    use_env(FALSE);
    use_tioctl(TRUE);
    errno = 0;
    gOut.CursesInput = fdopen(dup(Term.TtyFd), "r");
    const bool haveInput = gOut.CursesInput != nullptr;
    const bool inputNoMemory = !haveInput && errno == ENOMEM;
    gOut.Screen = haveInput ? newterm(nullptr, stdout, gOut.CursesInput) : nullptr;
    if (gOut.Screen == nullptr) {
      // The terminal's entry was read and found usable at start, so newterm
      // failing now means the library could not get memory (errno cannot
      // tell: after a failed allocation curses looks on through the terminfo
      // directories and leaves ENOENT). The run then ends as on any other
      // failed allocation, with "Out of memory !"; a terminal that cannot
      // be set up for other reasons gets no full screen.
      const bool outOfMemory = haveInput || inputNoMemory;
      if (gOut.CursesInput != nullptr) fclose(gOut.CursesInput);
      gOut.CursesInput = nullptr;
      UnblockTerminalSignals();
      if (outOfMemory) throw std::bad_alloc();
      return false;
    }
    set_term(gOut.Screen);
    if (has_colors()) {
      start_color();
      use_default_colors();
    }
    typeahead(-1);  // never cut a screen update short for waiting keys
    leaveok(stdscr, FALSE);
    scrollok(stdscr, FALSE);
    SetRawMode(true);
    def_prog_mode();  // curses comes back to key mode after a stop
  } else {
    SetRawMode(true);
  }
  // The library takes memory for the screen's new size; without it the
  // screen is given back at once and the run ends as out of memory.
  if (resize_term(gOut.Height, gOut.Width) != OK) {
    endwin();
    SetRawMode(false);
    UnblockTerminalSignals();
    throw std::bad_alloc();
  }
  Term.FullScreen = true;
  gOut.SavedCol = gOut.TermCol;
  gOut.SavedRow = gOut.TermRow;
  gOut.SavedColKnown = gOut.ColKnown && !gOut.PendingWrap;
  gOut.FullShadow.swap(shadow);
  werase(stdscr);
  clearok(curscr, TRUE);
  wnoutrefresh(stdscr);
  doupdate();  // the alternate screen, blank
  gOut.Out += gOut.Smkx;
  UpdateSignalSequences();
  UnblockTerminalSignals();
  BackendFlush();
  return true;
}

namespace {

// The full screen given back through curses; the terminal's signals stay
// blocked for the caller to unblock.
void LeaveWithCurses() {
  if (gOut.Smcup.empty()) {
    // Without a second screen (the Linux console) the viewer's cells would
    // stay on the terminal: clear them, as the screen is left blank.
    werase(stdscr);
    clearok(curscr, TRUE);
    wnoutrefresh(stdscr);
    doupdate();
  }
  gOut.Out += gOut.Rmkx;
  BackendFlush();
  BlockTerminalSignals();
  endwin();
  Term.FullScreen = false;
  SetRawMode(false);
}

// The full screen given back without curses, as a signal gives it back (the
// leave sequence, then the modes): after memory ran out curses may not draw
// again (ncurses crashes when its own allocations fail). The terminal's
// signals stay blocked for the caller to unblock.
void LeaveDirectly() {
  BlockTerminalSignals();
  fflush(stdout);  // what curses had buffered goes before the leave sequence
  gOut.Out += TSequenceText{gOut.Rmkx, gOut.Sgr0, gOut.Cnorm, gOut.Rmcup};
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
  gOut.TermCol = gOut.SavedCol;
  gOut.TermRow = gOut.SavedRow;
  gOut.ColKnown = gOut.SavedColKnown;
  gOut.PendingWrap = false;
  gOut.LineAttr = gOut.Plain;
  UpdateSignalSequences();
  UnblockTerminalSignals();
}

void BackendPresent(int32_t row, int32_t col, std::span<const TCell> cells) {
  if (!Term.OutputIsTty) return;
  if (Term.FullScreen) {
    FullPresent(row, col, cells);
  } else {
    LinePresent(row, col, cells);
  }
}

void BackendScrollScreen() {
  if (!Term.OutputIsTty || Term.FullScreen) return;
  LineSetAttr(gOut.Plain);
  if (gOut.PlainText && gOut.PendingWrap) {
    // The bottom row's text runs on: no line end of the program's own.
    gOut.PendingWrap = false;
    gOut.TermCol = 1;
  } else {
    LineMoveTo(gOut.ColKnown && !gOut.PendingWrap ? gOut.TermCol : 1, gOut.Height);
    gOut.Out += '\n';
    gOut.ColKnown = false;  // the terminal may add a carriage return
  }
  std::move(gOut.LineShadow.begin() + gOut.Width, gOut.LineShadow.end(), gOut.LineShadow.begin());
  std::fill(gOut.LineShadow.end() - gOut.Width, gOut.LineShadow.end(),
            ShadowValue(TCell{' ', gOut.Plain}));
}

void BackendClearScreen() {
  if (!Term.OutputIsTty || Term.FullScreen) return;
  LineSetAttr(gOut.Plain);
  // Plain text cannot clear: a fresh line stands for the cleared screen.
  gOut.Out += gOut.PlainText ? "\r\n" : "\x1b[H\x1b[2J";
  gOut.TermCol = 1;
  gOut.TermRow = 1;
  gOut.ColKnown = true;
  gOut.PendingWrap = false;
  std::fill(gOut.LineShadow.begin(), gOut.LineShadow.end(), ShadowValue(TCell{' ', gOut.Plain}));
}

void BackendSetCursor(int32_t col, int32_t row, bool visible) {
  if (!Term.OutputIsTty) return;
  if (Term.FullScreen) {
    wmove(stdscr, row - 1, col - 1);
  } else {
    LineSetAttr(gOut.Plain);
    LineMoveTo(std::min(col, gOut.Width), std::min(row, gOut.Height));
  }
  SetCursorShown(visible);
}

void BackendFlush() {
  BlockTerminalSignals();
  if (Term.FullScreen) {
    wnoutrefresh(stdscr);
    doupdate();
  }
  WriteAll(STDOUT_FILENO, gOut.Out.View());
  gOut.Out.Clear();
  UnblockTerminalSignals();
}

void BackendWriteRaw(std::string_view bytes) { gOut.Out += bytes; }

void BackendWriteRawLineEnd() { BackendWriteRaw("\n"); }

void BackendWriteStraight(std::string_view bytes) { WriteAll(STDOUT_FILENO, bytes); }

void BackendMemoryRanOut() { gOut.KeepLibraryMemory = true; }

void BackendBeep() {
  // The terminal's bell, as the one control byte the program sends itself.
  if (Term.OutputIsTty) gOut.Out += '\a';
}

void ResizeOutput(int32_t width, int32_t height) {
  // The new shadows first: when memory runs out the old size stays whole.
  std::vector<uint32_t> fullShadow;
  if (Term.FullScreen) fullShadow.assign(static_cast<size_t>(width) * height, kUnknown);
  gOut.LineShadow.assign(static_cast<size_t>(width) * height, kUnknown);
  gOut.Width = width;
  gOut.Height = height;
  gOut.TermCol = std::min(gOut.TermCol, width);
  gOut.TermRow = std::min(gOut.TermRow, height);
  gOut.SavedCol = std::min(gOut.SavedCol, width);
  gOut.SavedRow = std::min(gOut.SavedRow, height);
  if (Term.FullScreen) {
    BlockTerminalSignals();
    resize_term(height, width);
    gOut.FullShadow.swap(fullShadow);
    clearok(curscr, TRUE);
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
      (width != gOut.Width || height != gOut.Height)) {
    Term.ResizePending = 1;
  }
  if (Term.RawActive && Term.TtyFd >= 0) {
    BlockTerminalSignals();
    tcsetattr(Term.TtyFd, TCSANOW, &Term.Raw);
    UnblockTerminalSignals();
  }
  if (Term.FullScreen) {
    // Show everything afresh: the screen may hold anything after a stop.
    gOut.Out += gOut.Smkx;
    if (gOut.CursorShown == 0) gOut.Out += gOut.Civis;
    clearok(curscr, TRUE);
  }
  BackendFlush();
}
