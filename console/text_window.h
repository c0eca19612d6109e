// The text window and its cursor, shared by the console layer's own files:
// console text output writes at the cursor and scrolls the window.
#pragma once

#include <cstdint>

// Absolute, 1-based, inclusive.
struct TTextWindow {
  int32_t Left = 1;
  int32_t Top = 1;
  int32_t Right = 80;
  int32_t Bottom = 25;
  int32_t CurCol = 1;  // the cursor, absolute
  int32_t CurRow = 1;
  bool CursorVisible = true;
};

extern TTextWindow TextWindow;

// True when the window covers the whole screen.
bool WindowIsWholeScreen();

// Start-up: the window covers the whole screen, the cursor is visible at
// (col, row), kept on the screen.
void ResetTextWindow(int32_t col, int32_t row);

// After the screen took a new size (ConsoleWidth, ConsoleHeight): a window
// that covered the whole screen before (wasWhole) covers the new one, any
// other is cut to it; the cursor stays inside the window.
void FitTextWindow(bool wasWhole);

// The cursor goes down a row; on the window's bottom row the window scrolls
// up one instead.
void LineFeed();
