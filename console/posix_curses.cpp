// The terminal backend's use of ncursesw: terminfo at start, the full screen
// through curses.
#include "console/posix_curses.h"

// Curses functions, not its function-like macros (clear, move, erase...).
#define NCURSES_NOMACROS
#include <curses.h>
#include <sys/mman.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <utility>
#include <vector>

#include "console/posix_terminal.h"
#include "console/unicode_width.h"

namespace {

std::string Capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

// The curses rendition of an attribute.
void CursesStyle(TColourPairs& pairs, bool colorless, uint8_t attr, attr_t& style, short& pair) {
  style = A_NORMAL;
  pair = 0;
  if (attr == kTermPlainAttr) return;
  const int fg = attr & 0x0F;
  const int bg = attr >> 4;
  if (!has_colors() || colorless) {
    // As a monochrome display shows the attribute.
    if (fg == 1 && bg == 0) style |= A_UNDERLINE;
    if (bg != 0) style |= A_REVERSE;
    if (fg & 8) style |= A_BOLD;
    return;
  }
  if (pairs.PairOf[attr] == 0) {
    short fore = kAnsiColour[fg & 7];
    short back = kAnsiColour[bg & 7];
    if (COLORS >= 16) {
      fore = static_cast<short>(fore + (fg & 8 ? 8 : 0));
      back = static_cast<short>(back + (bg & 8 ? 8 : 0));
    }
    if (pairs.NextPair < COLOR_PAIRS && init_pair(pairs.NextPair, fore, back) == OK) {
      pairs.PairOf[attr] = pairs.NextPair++;
    } else {
      pairs.PairOf[attr] = -1;  // no pair left: the default colours
    }
  }
  if (COLORS < 16 && (fg & 8)) style |= A_BOLD;
  pair = pairs.PairOf[attr] > 0 ? pairs.PairOf[attr] : 0;
}

// setupterm uses strings it may not have got when one of its allocations
// fails, and crashes: it is called only while this much address space is
// still to be had (many times what it takes).
constexpr size_t kSetupRoom = 1 << 20;

bool RoomForSetup() {
  void* room = ::mmap(nullptr, kSetupRoom, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (room == MAP_FAILED) return false;
  ::munmap(room, kSetupRoom);
  return true;
}

}  // namespace

bool TCurses::ReadTerminal(TCapabilities& caps) {
  if (!RoomForSetup()) throw std::bad_alloc();
  int error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) return false;
  // A terminal that cannot move its cursor (TERM=dumb, an editor's shell
  // buffer) shows line output but no full screen.
  caps.CanAddress = !Capability("cup").empty();
  caps.Colors = std::max(tigetnum("colors"), 0);
  StartTerminal = cur_term;
  caps.HasMouse = !Capability("kmous").empty();
  caps.Civis = Capability("civis");
  caps.Cnorm = Capability("cnorm");
  caps.Smkx = Capability("smkx");
  caps.Rmkx = Capability("rmkx");
  caps.Sgr0 = Capability("sgr0");
  caps.Smcup = Capability("smcup");
  caps.Rmcup = Capability("rmcup");
  return true;
}

TCursesStart TCurses::Start(int ttyFd, TShadowGrid&& blank) {
  if (Screen == nullptr) {
    // Curses reads the size from the terminal, not from the environment.
    use_env(FALSE);
    use_tioctl(TRUE);
    errno = 0;
    Input = fdopen(dup(ttyFd), "r");
    const bool haveInput = Input != nullptr;
    const bool inputNoMemory = !haveInput && errno == ENOMEM;
    Screen = haveInput ? newterm(nullptr, stdout, Input) : nullptr;
    if (Screen == nullptr) {
      // The terminal's entry was read and found usable at start, so newterm
      // failing now means the library could not get memory (errno cannot
      // tell: after a failed allocation curses looks on through the terminfo
      // directories and leaves ENOENT). The run then ends as on any other
      // failed allocation, with "Out of memory !"; a terminal that cannot
      // be set up for other reasons gets no full screen.
      const bool outOfMemory = haveInput || inputNoMemory;
      if (Input != nullptr) fclose(Input);
      Input = nullptr;
      return outOfMemory ? TCursesStart::OutOfMemory : TCursesStart::Unusable;
    }
    set_term(Screen);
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
  // screen is given back at once.
  if (resize_term(blank.Height, blank.Width) != OK) {
    endwin();
    SetRawMode(false);
    return TCursesStart::OutOfMemory;
  }
  std::swap(Shadow, blank);
  ShowBlank();  // the alternate screen, blank
  return TCursesStart::Started;
}

void TCurses::ShowBlank() {
  werase(stdscr);
  clearok(curscr, TRUE);
  wnoutrefresh(stdscr);
  doupdate();
}

void TCurses::Present(int32_t row, int32_t col, std::span<const TCell> cells) {
  std::vector<cchar_t> run;
  int32_t runStart = 0;
  auto putRun = [&] {
    if (!run.empty())
      mvwadd_wchnstr(stdscr, row - 1, runStart - 1, run.data(), static_cast<int>(run.size()));
    run.clear();
  };
  auto add = [&](int32_t c, const TCell& value) {
    if (run.empty()) runStart = c;
    attr_t style = A_NORMAL;
    short pair = 0;
    CursesStyle(Pairs, Colorless, value.Attr, style, pair);
    const TCell out = Printable(value);
    wchar_t glyph[kCellMarks + 2] = {};
    glyph[0] = static_cast<wchar_t>(out.Char);
    int n = 1;
    for (const char32_t mark : out.Marks) {
      if (mark != 0) glyph[n++] = static_cast<wchar_t>(mark);
    }
    cchar_t cell;
    setcchar(&cell, glyph, style, pair, nullptr);
    run.push_back(cell);
    if (CellWidth(value.Char) == 2 && OutWidth(value, out) == 1) {
      const wchar_t blank[2] = {L' ', L'\0'};
      setcchar(&cell, blank, style, pair, nullptr);
      run.push_back(cell);
    }
  };
  for (size_t i = 0; i < cells.size(); ++i) {
    const int32_t c = col + static_cast<int32_t>(i);
    if (c > Shadow.Width || row > Shadow.Height) break;
    TCell& shadow = Shadow.At(c, row);
    const TCell& value = cells[i];
    if (shadow == value) {
      putRun();
      continue;
    }
    shadow = value;
    if (value.Char == kWideTail) {
      // Curses fills the second cell of a wide character from the first:
      // when the first is not in this run, it goes out again.
      if (run.empty() && c > 1) add(c - 1, Shadow.At(c - 1, row));
      continue;
    }
    add(c, value);
  }
  putRun();
}

void TCurses::MoveCursor(int32_t col, int32_t row) { wmove(stdscr, row - 1, col - 1); }

void TCurses::Update() {
  wnoutrefresh(stdscr);
  doupdate();
}

void TCurses::Resize(TShadowGrid&& unknown) {
  resize_term(unknown.Height, unknown.Width);
  std::swap(Shadow, unknown);
  clearok(curscr, TRUE);
}

void TCurses::ShowAfresh() { clearok(curscr, TRUE); }

void TCurses::End() { endwin(); }

void TCurses::Release() {
  if (Screen != nullptr && isendwin()) {
    delscreen(Screen);
    Screen = nullptr;
    if (Input != nullptr) fclose(Input);
    Input = nullptr;
  }
  if (Screen == nullptr && StartTerminal != nullptr) {
    set_curterm(StartTerminal);
    del_curterm(StartTerminal);
    StartTerminal = nullptr;
  }
}
