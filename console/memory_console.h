// The memory console: a grid of cells and a scripted keyboard, for tests of
// everything drawn through console.h. Link ltw_console_memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.h"

// Starts afresh (runs ConsoleInit): a screen of width x height cells, all
// blanks in plainAttr, cursor at (1, 1), text window the whole screen, the
// initial frame characters, no keys, no counts. With isConsole false,
// standard output is a pipe: console text goes to MemRawOutput() unchanged
// and the viewer cannot run.
void MemReset(int32_t width = 80, int32_t height = 25, uint8_t plainAttr = 0x07,
              bool isConsole = true);

// What the screen shows (everything written so far is shown first): the
// cell itself, the code page 866 byte whose glyph it shows (0 when no byte
// shows as its character), its attribute.
TCell MemCell(int col, int row);
uint8_t MemCellChar(int col, int row);
uint8_t MemCellAttr(int col, int row);

// A row's characters as code page 866 bytes (ConsoleWidth bytes, as
// MemCellChar) and attributes (one byte each).
std::string MemRowText(int row);
std::string MemRowAttrs(int row);

// A row's characters as UTF-8: each cell's character and its marks, nothing
// for the second cell of a wide character.
std::string MemRowUtf8(int row);

// Scripted keyboard: codes are read in the order pushed. After the last one
// ReadKeyCode returns 011Bh (Esc), so every key loop ends.
void MemPushKey(TKeyCode code);
void MemPushKeys(std::initializer_list<TKeyCode> codes);

// A key with the text it types (empty: the key's character through code
// page 866, as for a key code alone).
struct TTypedKey {
  TKeyCode Code;
  std::string Text;
  TTypedKey(TKeyCode code, std::string text = {}) : Code(code), Text(std::move(text)) {}
};

// The keys a terminal's bytes decode to, with their texts, as the keyboard
// reads them (UTF-8 characters as their code page 866 bytes, '?' for those
// it has none for, and their UTF-8 as their text).
std::vector<TTypedKey> MemTypedKeys(std::string_view bytes);

// Pushes the keys a terminal's bytes decode to, each with the text it types
// (a pushed key code alone types its character through code page 866).
void MemPushText(std::string_view bytes);

// Pushes a key that runs action when it is read (to change the test's
// conditions at that moment, e.g. the heap budget).
void MemPushKeyThen(TKeyCode code, std::function<void()> action);

// With on, queued keys are not waiting (KeyWaiting stays false): they arrive
// one at a time as the program waits for a key, as a typist's would, so
// loops that drop type-ahead still see them. Off after MemReset.
void MemTypeWhileWaiting(bool on);

// Queues a change of the screen size: ReadKeyCode returns kKeyResize when it
// reaches it, with ConsoleWidth and ConsoleHeight already set to width x height.
void MemPushResize(int32_t width, int32_t height);

// Keys (and resizes) still queued.
size_t MemKeysLeft();

// Direct writes that had cells beyond the screen (those cells were dropped).
uint32_t MemOutOfBoundsWrites();

// Bytes written to standard output while it is not a console.
const std::string& MemRawOutput();

// The lines written on standard error since MemReset, each ended by '\n'.
const std::string& MemErrorOutput();

// From now on (until the next MemReset) every write to standard output that
// is not a console fails with the given system number (0: writes work).
void MemFailOutput(uint32_t error);

// Bells rung by console text output.
uint32_t MemBeepCount();

// The visible cursor: absolute position and visibility.
int MemCursorCol();
int MemCursorRow();
bool MemCursorVisible();

// The colours ConsoleColors tells from now on (16 after MemReset).
void MemSetColors(int32_t colors);

// Whether SetColorless(true) was called last (off after MemReset).
bool MemColorless();

// True while full-screen mode runs.
bool MemFullScreen();

// With on, BeginFullScreen fails (as on a terminal the library cannot set
// up). Off after MemReset.
void MemRefuseFullScreen(bool on);

// True while the screen is handed to another program (ConsoleSuspend), and
// how often it was since MemReset.
bool MemSuspended();
uint32_t MemSuspendCount();

// Whether mouse wheel reports were asked for (SetMouseWheel).
bool MemMouseWheel();

// Queues a wait for a key that runs out of time (WaitForKey gives false),
// running action first (to change the test's files at that moment); a
// ReadKeyCode that meets it passes on to the next key.
void MemPushTimeout(std::function<void()> action = {});
