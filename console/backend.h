// The small interface beneath the console layer. The shared code (cell grid,
// text window, cursor, console text output, boxes, two-step ReadChar) lives in
// ltw_console_common and calls only these functions; each backend library
// (memory, POSIX terminal, Win32 console) implements every one of them once,
// and CMake links exactly one.
//
// Coordinates here are absolute and 1-based, like the cells of console.h.
// The shared code never passes a cell outside the screen.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "console/console.h"

// What the backend finds at start-up.
struct TBackendSetup {
  int32_t Width = 80;
  int32_t Height = 25;
  uint8_t PlainAttr = 0x07;  // attribute of the cell under the cursor
  int32_t CursorCol = 1;     // where the cursor is (absolute)
  int32_t CursorRow = 1;
  bool OutputIsConsole = false;  // standard output is the screen
  bool CanView = false;          // output is the screen and keys can be read
  bool CanPrompt = false;        // the same, whether or not the cursor can move
};

// --- Lifecycle ---------------------------------------------------------------

// Opens the console. Called by ConsoleInit (again after a memory reset).
void BackendInit(TBackendSetup& setup);

// Puts the console back as it was found. Safe to call more than once.
void BackendDone();

// Memory ran out in this run: BackendDone still puts the console back, but
// leaves the libraries' own memory to the system.
void BackendMemoryRanOut();

// Takes the whole screen for direct cell writes. blankScreen tells whether
// the screen now shown is empty (a terminal's alternate screen), so that the
// shared grid is cleared to match; false when the same screen stays.
bool BackendBeginFullScreen(bool& blankScreen);

// Gives the screen back; the cursor returns to where line output left it.
void BackendEndFullScreen();

// ConsoleColors and SetColorless of console.h.
int32_t BackendColors();
void BackendSetColorless(bool on);

// ConsoleSuspend and ConsoleResume: the screen and the terminal's modes
// handed to another program and taken back (the screen shown afresh).
void BackendSuspend();
void BackendResume();

// Whether full-screen mode asks for mouse wheel reports.
void BackendSetMouseWheel(bool on);

// --- Output --------------------------------------------------------------------

// Shows cells of one row from (col, row). Cells that already show the same
// char and attribute may be skipped by the backend. May be buffered until
// BackendFlush.
void BackendPresent(int32_t row, int32_t col, std::span<const TCell> cells);

// Outside full-screen mode, with the text window covering the whole screen:
// the screen scrolls up one row and the new bottom row is blank in
// PlainAttr. Everything presented before stays in order (a terminal keeps
// the scrolled-off row in its history).
void BackendScrollScreen();

// Outside full-screen mode: the whole screen becomes blank in PlainAttr.
void BackendClearScreen();

// Places the visible cursor (absolute position) and sets its visibility.
void BackendSetCursor(int32_t col, int32_t row, bool visible);

// Sends everything presented so far to the screen.
void BackendFlush();

// Standard output that is not the console: bytes go out unchanged.
void BackendWriteRaw(std::string_view bytes);

// Called by a backend when a write to standard output failed (other than
// into a closed pipe, which ends the run at once), with the system's number;
// the first failure is kept for OutputWriteError.
void NoteOutputError(uint32_t error);

// A line on standard error (UTF-8, without its line end): on a console as
// its characters, elsewhere as the bytes and the platform's line end. True
// when it showed on the screen standard output writes to, with (col, row)
// where the cursor is after it (absolute; the screen may have scrolled).
bool BackendWriteError(std::string_view text, int32_t& col, int32_t& row);

// The platform's line end on standard output that is not the console.
void BackendWriteRawLineEnd();

// Text whose line ends are '\n' straight to standard output, each line end
// as the platform's own, with no allocation and whether or not the console
// was opened: for the way out when memory ran out before it was.
void BackendWriteStraight(std::string_view text);

// ConsoleLeaveAtOnce: the terminal put back without allocation (the signal
// handlers' way), whether or not the console was opened.
void BackendLeaveAtOnce();

// A short beep.
void BackendBeep();

// --- Keyboard ------------------------------------------------------------------

// Waits for the next key and returns its code. With allowResize, a change of
// the screen size is returned as kKeyResize (after which BackendScreenSize
// gives the new size); without it the change stays pending for a later call.
// Returns kKeyNone at once when no key can ever be read.
TKeyCode BackendReadKey(bool allowResize);

// True when a key can be read without waiting (a pending resize is no key).
bool BackendKeyWaiting();

// Waits up to ms milliseconds for a key or a resize; true when one is there
// (or no key can ever be read), false when the time ran out.
bool BackendWaitKey(int32_t ms);

// The character the key BackendReadKey returned last typed, as UTF-8 (empty
// for a key that types none, and after a resize).
std::string_view BackendKeyText();

// The screen size after kKeyResize.
void BackendScreenSize(int32_t& width, int32_t& height);
