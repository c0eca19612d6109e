// The viewer's main loop, in the steps ViewFiles runs: start (dropping the
// keys typed before it), then passes of drawing what is due (once no key is waiting), reading one
// key and acting on it, until ESC or ENTER; then the end. Kept apart so that the steps can be
// driven one key at a time.
#pragma once

#include <string_view>

#include "console/console.h"
#include "viewer/session.h"

// Takes the screen, sets up the geometry and both lists at their first row,
// and moves to the first difference when the first rows match. False when
// the screen cannot be taken over.
bool StartView(TViewer& viewer);

// Reads and drops every key typed ahead (before the viewer showed).
void DropTypeAhead();

// True when a key is waiting: one read during long work, or one at the
// console.
bool KeysWaiting(const TViewer& viewer);

// The next key with the text it typed: the first of those read during long
// work, else the console's (waiting for one).
TWaitingKey NextKey(TViewer& viewer);

// Draws what the last key made due (frame, rulers or titles, panes) and
// clears the due flags.
void DrawDue(TViewer& viewer);

// Acts on one key code (both key tables, a resize, a re-comparison when due,
// or the prompt when it is open). text is what the key typed (KeyText); when
// empty, the key's character through code page 866 is taken.
void ActOnKey(TViewer& viewer, TKeyCode key, std::string_view text = {});

// True once the last key ends the viewer: ESC, ENTER or keypad ENTER.
bool LoopEnds(const TViewer& viewer);

// Clears the screen, gives it back with the cursor as found, and tells how
// the viewer ended.
TViewEnd EndView(TViewer& viewer);
