// The terminal backend's use of ncursesw: the terminfo entry read at start
// (the capabilities the backend sends itself), and full-screen mode, drawn
// by curses on the alternate screen in application keypad mode. A shadow
// grid of cells lets only changed cells reach curses, and curses sends only
// what changed on the terminal.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "console/console.h"
#include "console/posix_cells.h"

struct screen;  // curses' SCREEN
struct term;    // terminfo's TERMINAL

// Capabilities of the terminal (empty when the terminal has none).
struct TCapabilities {
  bool CanAddress = false;  // the cursor can be moved anywhere
  int32_t Colors = 0;       // colours the terminal shows (0 when its entry names none)
  bool HasMouse = false;    // the entry names a mouse report (kmous)
  std::string Civis, Cnorm, Smkx, Rmkx, Sgr0, Smcup, Rmcup;
};

// How taking the full screen went.
enum class TCursesStart {
  Started,      // the alternate screen is shown, blank
  Unusable,     // curses cannot run on this terminal: no full screen
  OutOfMemory,  // the library's memory ran out
};

// The colour pairs made so far, one for each attribute shown.
struct TColourPairs {
  std::array<short, 256> PairOf{};  // colour pair of each attribute; 0 not made yet
  short NextPair = 1;
};

class TCurses {
 public:
  // Reads the terminfo entry of $TERM for standard output; false when there
  // is none. The entry is kept until Release. Throws bad_alloc when memory
  // is too short to read it safely.
  bool ReadTerminal(TCapabilities& caps);

  // Takes the full screen, the size of blank, whose cells it then shows:
  // curses is opened on the terminal the first time (keys from ttyFd, which
  // curses never reads), and the terminal put into key mode. Called with
  // the terminal's signals blocked; unless Started, the terminal's modes and
  // the screen are as before.
  TCursesStart Start(int ttyFd, TShadowGrid&& blank);

  // Shows the cells of one row from (col, row) that differ from the shadow.
  void Present(int32_t row, int32_t col, std::span<const TCell> cells);

  // Places the cursor for the next update.
  void MoveCursor(int32_t col, int32_t row);

  // Sends what changed to the terminal.
  void Update();

  // The screen blank, at once.
  void ShowBlank();

  // A new size, with the shadow grid for it: everything is shown afresh.
  void Resize(TShadowGrid&& unknown);

  // The next update redraws every cell (the screen may hold anything).
  void ShowAfresh();

  // Cells show without colours (see SetColorless) from the next change on.
  void SetColorless(bool on) { Colorless = on; }

  // Gives the screen back to line output (curses' endwin).
  void End();

  // Lets go of curses' screen (once it was given back) and then of the
  // terminfo entry.
  void Release();

 private:
  term* StartTerminal = nullptr;  // the terminfo entry read at start
  screen* Screen = nullptr;
  FILE* Input = nullptr;
  TShadowGrid Shadow;
  TColourPairs Pairs;
  bool Colorless = false;
};
