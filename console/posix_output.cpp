// Output of the terminal backend.
//
// Line mode (outside full-screen mode): the terminal's normal screen is a
// stream. Changed cells are written as UTF-8 glyphs after relative cursor
// moves, scrolling is a line feed on the bottom row (so the terminal keeps
// the history), and a shadow of the cells remembers what was written.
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
#include "console/posix_terminal.h"

TTerminal Term;

namespace {

// A shadow cell: char | attr << 8, or kUnknown where the terminal's content
// is not known.
constexpr uint32_t kUnknown = 0xFFFFFFFF;

// CGA colour order (blue is 1, red is 4) to the terminal's (red is 1).
constexpr std::array<short, 8> kAnsiColour = {0, 4, 2, 6, 1, 5, 3, 7};

struct TOutput {
  std::string Out;  // bytes for the next flush
  int32_t Width = 80;
  int32_t Height = 25;
  uint8_t Plain = 0x07;

  // Terminal capabilities (empty when the terminal has none).
  std::string Civis, Cnorm, Smkx, Rmkx, Sgr0, Smcup, Rmcup;

  // Line mode.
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

  int CursorShown = -1;  // on the terminal: 1 visible, 0 hidden, -1 not known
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
  const bool hidden = gOut.CursorShown == 0;
  if (Term.FullScreen) {
    SetLeaveSequence(gOut.Rmkx + gOut.Sgr0 + gOut.Cnorm + gOut.Rmcup);
    SetEnterSequence(gOut.Smcup + gOut.Smkx + (hidden ? gOut.Civis : std::string()));
  } else {
    SetLeaveSequence(gOut.Sgr0 + (hidden ? gOut.Cnorm : std::string()));
    SetEnterSequence(hidden ? gOut.Civis : std::string());
  }
}

// --- Line mode -------------------------------------------------------------------

void AppendCsi(int32_t count, char final) {
  gOut.Out += "\x1b[";
  if (count > 1) gOut.Out += std::to_string(count);
  gOut.Out += final;
}

// Moves the terminal's cursor with relative moves only, so that the program
// needs no idea where on the screen the shell left it.
void LineMoveTo(int32_t col, int32_t row) {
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
  if (attr == gOut.Plain) {
    gOut.Out += "\x1b[0m";
    return;
  }
  const int fg = attr & 0x0F;
  const int bg = attr >> 4;
  gOut.Out += "\x1b[0;" + std::to_string((fg & 8 ? 90 : 30) + kAnsiColour[fg & 7]) + ';' +
              std::to_string((bg & 8 ? 100 : 40) + kAnsiColour[bg & 7]) + 'm';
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
      } else {
        gOut.Sgr0 = "\x1b[0m";
      }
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
  gOut.Width = width;
  gOut.Height = height;
  gOut.LineShadow.assign(static_cast<size_t>(width) * height, kUnknown);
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
}

void BackendDone() {
  if (!Term.Opened) return;
  if (Term.OutputIsTty) {
    LineSetAttr(gOut.Plain);
    if (gOut.CursorShown == 0) SetCursorShown(true);
  }
  BackendFlush();
  SetRawMode(false);
  // Curses and terminfo keep what they read until told to let it go.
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
  resize_term(gOut.Height, gOut.Width);
  Term.FullScreen = true;
  gOut.SavedCol = gOut.TermCol;
  gOut.SavedRow = gOut.TermRow;
  gOut.SavedColKnown = gOut.ColKnown && !gOut.PendingWrap;
  gOut.FullShadow.assign(static_cast<size_t>(gOut.Width) * gOut.Height,
                         ShadowValue(TCell{' ', gOut.Plain}));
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

void BackendEndFullScreen() {
  if (!Term.FullScreen) return;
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
  LineMoveTo(gOut.ColKnown && !gOut.PendingWrap ? gOut.TermCol : 1, gOut.Height);
  gOut.Out += '\n';
  gOut.ColKnown = false;  // the terminal may add a carriage return
  std::move(gOut.LineShadow.begin() + gOut.Width, gOut.LineShadow.end(), gOut.LineShadow.begin());
  std::fill(gOut.LineShadow.end() - gOut.Width, gOut.LineShadow.end(),
            ShadowValue(TCell{' ', gOut.Plain}));
}

void BackendClearScreen() {
  if (!Term.OutputIsTty || Term.FullScreen) return;
  LineSetAttr(gOut.Plain);
  gOut.Out += "\x1b[H\x1b[2J";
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
  WriteAll(STDOUT_FILENO, gOut.Out);
  gOut.Out.clear();
  UnblockTerminalSignals();
}

void BackendWriteRaw(std::string_view bytes) {
  gOut.Out.append(bytes);
  if (gOut.Out.size() >= 65536) BackendFlush();
}

void BackendWriteRawLineEnd() { BackendWriteRaw("\n"); }

void BackendBeep() {
  // The terminal's bell, as the one control byte the program sends itself.
  if (Term.OutputIsTty) gOut.Out += '\a';
}

void ResizeOutput(int32_t width, int32_t height) {
  gOut.Width = width;
  gOut.Height = height;
  gOut.LineShadow.assign(static_cast<size_t>(width) * height, kUnknown);
  gOut.TermCol = std::min(gOut.TermCol, width);
  gOut.TermRow = std::min(gOut.TermRow, height);
  gOut.SavedCol = std::min(gOut.SavedCol, width);
  gOut.SavedRow = std::min(gOut.SavedRow, height);
  if (Term.FullScreen) {
    BlockTerminalSignals();
    resize_term(height, width);
    gOut.FullShadow.assign(static_cast<size_t>(width) * height, kUnknown);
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
