// The viewer's main loop, in the steps ViewFiles runs: start, then passes of
// dropping type-ahead, drawing what is due, reading one key and acting on
// it, until ESC or ENTER; then the end. Kept apart so that the steps can be
// driven one key at a time.
#pragma once

#include <cstdint>

#include "console/console.h"

// The loop's own state.
struct TViewerLoop {
  uint8_t Polarity = 0;         // a re-comparison passes the second file first
  int32_t SavedRow = -1;        // top row index to come back to after a re-comparison
  uint8_t FrameDue = 0;         // the frame must be drawn in full
  uint8_t RulerDue = 0;         // the rulers (or the titles) and the panes must be drawn
  uint8_t PanesDue = 0;         // the panes must be drawn
  uint8_t CompareDue = 0;       // both lists must be compared again
  TKeyCode Key = 0;             // the last key read
  uint8_t Result = 1;           // exit code: 0 ENTER, 1 ESC, 3 memory ran out
  uint32_t CursorPosition = 0;  // the cursor as found at the start
  uint32_t CursorShape = 0;
};

extern TViewerLoop ViewerLoop;

// Takes the screen, sets up the geometry and both lists at their first row,
// and moves to the first difference when the first rows match. False when
// the screen cannot be taken over.
bool StartView();

// Reads and drops every key typed ahead.
void DropTypeAhead();

// Draws what the last key made due (frame, rulers or titles, panes) and
// clears the due flags.
void DrawDue();

// Acts on one key code (both key tables, a resize, a re-comparison when due).
void ActOnKey(TKeyCode key);

// True once the last key ends the viewer: ESC, ENTER or keypad ENTER.
bool LoopEnds();

// Clears the screen, gives it back with the cursor as found, and returns the
// exit code.
uint8_t EndView();
