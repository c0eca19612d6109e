// The screen and keyboard layer: the one contract every console backend
// (memory, ncursesw terminal, Win32 console) provides. The core includes only
// this header; CMake links exactly one backend.
//
// Cells are 1-based (column, row), row 1 at the top. A cell holds one Unicode
// character, the combining marks drawn on it, and one attribute byte (bits
// 0-3 foreground, 4-6 background, bit 7 blink/bright background). A
// character two cells wide takes its cell and the next, which holds
// kWideTail. The byte operations (PutString, PutRepeated, the frame
// characters, console text output) take code page 866 bytes: each byte
// becomes the cell of its glyph (console/cp866.h), so no byte ever reaches
// the screen as a control character. Texts are byte strings of 0 to 255 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/keycodes.h"

// Screen size in cells; set by ConsoleInit, and again after a resize.
extern int32_t ConsoleWidth;
extern int32_t ConsoleHeight;

// The second cell of a character two cells wide (no character of Unicode).
constexpr char32_t kWideTail = 0x110000;

// Combining marks a cell keeps on its character; further marks are dropped.
constexpr int kCellMarks = 2;

// One screen cell.
struct TCell {
  char32_t Char = ' ';
  uint8_t Attr = 0x07;
  std::array<char32_t, kCellMarks> Marks{};  // combining marks on Char; 0 where none
  friend bool operator==(const TCell&, const TCell&) = default;
};

// Attribute of cursor-based output, ClearTextWindow and scrolling.
extern uint8_t PlainAttr;

// Slots of BoxChars.
enum TFrameChar : uint8_t {
  fcUpperLeft = 0,
  fcLowerLeft = 1,
  fcUpperRight = 2,
  fcLowerRight = 3,
  fcHorizontal = 4,
  fcVertical = 5,
};

// The six frame characters DrawBox uses, indexed by TFrameChar.
extern uint8_t BoxChars[6];

// Returned by ReadKeyCode when no key can ever be read (no terminal): ESC,
// so that every wait for a key ends.
constexpr TKeyCode kKeyNone = kKeyEsc;

// --- Lifecycle -------------------------------------------------------------

// Start-up: reads the size, sets the text window to the whole screen, takes
// PlainAttr from the cell under the cursor, binds output and keyboard, and
// installs the handlers that put the console back in order on every way out.
void ConsoleInit();

// Puts the console back as it was found (leaves full-screen mode, restores
// terminal modes). Safe to call more than once; also runs at process exit.
void ConsoleDone();

// Memory ran out in this run: the console is still put back at the end,
// but the terminal library's memory is left to the system (freeing it walks
// tables that a failed allocation may have left half made).
void ConsoleMemoryRanOut();

// True once ConsoleInit has completed (it may run out of memory part way).
bool ConsoleReady();

// Text whose line ends are '\n' straight to standard output, bypassing the
// console, with no allocation; each line end becomes the platform's. For
// the way out when memory ran out before the console was ready.
void WriteStraight(std::string_view text);

// Puts the terminal back at once with the bytes and modes prepared for it,
// as a fatal signal does: no allocation, nothing of the console's own state
// trusted. For the way out when the C++ runtime ends the process; the
// process is to end right after.
void ConsoleLeaveAtOnce();

// True when the viewer can run: output is the console and keys can be read.
bool ConsoleCanView();

// True when a key prompt can be seen and answered: output is the console and
// keys can be read (also on a terminal that cannot move its cursor).
bool ConsoleCanPrompt();

// True when standard output is the console (a terminal), not a pipe or file.
bool OutputIsConsole();

// The system's number for the first write to standard output that failed
// (a full disk, a device error); 0 while every write went through. A closed
// pipe is not counted: it ends the run at once.
uint32_t OutputWriteError();

// Takes the whole screen for direct cell writes (alternate screen, keypad
// mode on a terminal). False when the console cannot be viewed.
bool BeginFullScreen();

// Leaves full-screen mode; later text output continues where the program's
// earlier lines ended.
void EndFullScreen();

// Makes everything written so far visible: text output and changed cells,
// and the cursor. Called before every key wait (the layer does it itself);
// the program calls it before long work.
void FlushOutput();

// The colours the screen shows: 16 on the Win32 console, a terminal's own
// count (its terminfo entry's colors; 0 when it names none) elsewhere.
int32_t ConsoleColors();

// With on, cells show without colours from the next drawing on, as a
// monochrome display shows an attribute: 0x01 (blue on black) underlined,
// any other attribute with a background in reverse video, a bright
// foreground bold, the rest plain.
void SetColorless(bool on);

// Hands the terminal to another program (an editor) until ConsoleResume:
// what is written so far is shown, then the full screen is put away and
// the terminal's modes (and mouse reporting) are as they were found, as a
// stop by Ctrl+Z leaves them.
void ConsoleSuspend();

// Takes the terminal again after ConsoleSuspend: full-screen mode and key
// mode come back, and the next flush shows every cell afresh.
void ConsoleResume();

// Whether full-screen mode asks the terminal for mouse wheel reports
// (kKeyWheelUp, kKeyWheelDown). Only a terminal that tells it has a mouse
// is asked; ltw32's console turns its Quick Edit selection off while it
// runs with them. Set before BeginFullScreen; off at start.
void SetMouseWheel(bool on);

// --- Direct writes (absolute positions; no clipping, no cursor movement) ---
// Cells follow each other row by row: a text that runs past the right edge
// goes on in the next row. Cells before the first or after the last cell of
// the screen are dropped. Changed cells are shown by FlushOutput.

// Writes the text into consecutive cells from (col, row) in attr.
void PutString(std::string_view text, int row, int col, uint8_t attr);

// As PutString, character i gets attrs[i]; nothing is written when the two
// lengths differ.
void PutStringAttrs(std::string_view text, int row, int col, std::string_view attrs);

// Writes the cells from (col, row). A character two cells wide is followed
// by its kWideTail cell; one without it (or at a row's last column), a tail
// without its character, and the half left of a wide character that a write
// covers in part become blanks, so the screen never holds half a character.
void PutCells(std::span<const TCell> cells, int row, int col);

// Writes ch count times from (col, row) in attr.
void PutRepeated(int count, uint8_t ch, int row, int col, uint8_t attr);

// Draws a box with BoxChars, title centred on the top edge; the interior is
// not touched.
void DrawBox(int left, int top, int right, int bottom, uint8_t frameAttr, uint8_t titleAttr,
             std::string_view title);

// Stores the six frame characters into BoxChars slots 5, 4, 3, 2, 1, 0.
void SetBoxChars(uint8_t vertical, uint8_t horizontal, uint8_t lowerRight, uint8_t upperRight,
                 uint8_t lowerLeft, uint8_t upperLeft);

// --- Cursor-based operations (window-relative) ------------------------------

// Sets the text window (absolute); ignored unless left <= right <=
// ConsoleWidth and top <= bottom <= ConsoleHeight. Moves the cursor to (1, 1).
void SetTextWindow(int left, int top, int right, int bottom);

// Moves the cursor to a window position; ignored when either value is 0 or
// the position lies beyond the window.
void MoveCursor(int col, int row);

// Cursor row relative to the window top (1 = top row).
int CursorRow();

// Fills the window with blanks in PlainAttr and moves the cursor to (1, 1).
void ClearTextWindow();

// Makes the cursor invisible.
void HideCursor();

// Reads the cursor's absolute position and shape as opaque values.
void SaveCursor(uint32_t& position, uint32_t& shape);

// Sets the shape and moves the cursor to the absolute position.
void RestoreCursor(uint32_t position, uint32_t shape);

// Console text output: on the console CR, LF, BS and BEL act, every other
// byte is shown as its glyph at the cursor in PlainAttr, wrapping and
// scrolling inside the window. Into a pipe or file the bytes go unchanged.
void WriteText(std::string_view bytes);

// Console text output of text from outside the program (file names): on the
// console a text of valid UTF-8 shows as its characters, any other text byte
// by byte as code page 866 glyphs; either way a control (CR, LF, BS and BEL
// included) shows as its glyph and C1 controls and invisible format
// characters (the bidirectional controls) as a visible mark, so that a name
// can neither move the cursor, ring the bell nor reorder what follows. Into
// a pipe or file the bytes go unchanged, as with WriteText.
void WriteGlyphs(std::string_view bytes);

// A line on standard error, UTF-8 without its line end: on a console as its
// characters (controls as a visible mark), whatever the console's code
// page; into a pipe or file as the bytes and the platform's line end. What
// was written before shows first, and console text output goes on below
// the line where it shows on the same screen.
void WriteErrorLine(std::string_view text);

// Writes a line end: CR LF on the console, the platform's line end into a
// pipe or file ("\n" on POSIX, CR LF on Win32).
void WriteLineEnd();

// --- Keyboard ----------------------------------------------------------------

// Shows pending output, waits for a key and returns its code. kKeyResize
// after a resize (ConsoleWidth and ConsoleHeight hold the new size and the
// grid has been resized; the caller redraws); kKeyNone at once when no key
// can be read.
TKeyCode ReadKeyCode();

// Shows pending output and waits up to ms milliseconds for a key: true as
// soon as ReadKeyCode has one (or a resize) to give, false when the time ran
// out. True at once when no key can ever be read, so that the ReadKeyCode
// that follows ends the wait.
bool WaitForKey(int32_t ms);

// The character the key ReadKeyCode returned last typed, as the keyboard
// gave it (UTF-8, one character), or empty for a key that types none. A
// character that code page 866 has no byte for comes as the character '?'
// (with its key's scan code where the keyboard tells it, else 0), and only
// this text tells what it was.
std::string_view KeyText();

// True when a key is waiting, or a second byte of ReadChar is pending. A
// pending resize is no key: draining keys with ReadChar leaves it for
// ReadKeyCode.
bool KeyWaiting();

// Two-step reading: the character, or 0 followed by the scan code on the
// next call for keys without a character (and grey keys).
uint8_t ReadChar();
