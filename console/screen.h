// State shared by the console layer's own files (not for the core): the
// console's lifecycle as the grid, the text window, text output and boxes
// see it, and the hooks the keyboard part and the memory backend use.
#pragma once

#include <cstdint>

// Direct writes that had at least one cell beyond the screen (those cells
// are dropped). Reset by ConsoleInit.
extern uint32_t ConsoleDroppedWrites;

// True between BeginFullScreen and EndFullScreen.
extern bool ConsoleFullScreen;

// Set by ConsoleMemoryRanOut: the run is on its way out after memory ran out.
extern bool ConsoleMemoryGone;

// Takes a new screen size: the grid keeps its top-left part, a text window
// that covered the whole screen covers the new one, any other window and the
// cursor are kept inside it, and in full-screen mode everything is shown
// afresh.
void ConsoleApplyResize(int32_t width, int32_t height);

// Forgets the pending second byte of ReadChar (start-up).
void ConsoleResetKeyboard();

// Opens the console on first use: every operation on it calls this first.
void EnsureConsole();

// The frame characters as at start-up (boxes.cpp).
void ResetBoxChars();
