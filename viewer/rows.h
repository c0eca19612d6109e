// The rows of a comparison that still runs on its own thread: the viewer
// takes them as they come (the lists' views grow behind the row accessors)
// and, for a key that needs rows not compared yet, waits for them, with
// the share compared shown on the top edge. ESC stops such a wait; other
// keys typed meanwhile join the loop's queue and are acted on after it.
#pragma once

#include <cstdint>
#include <functional>

#include "console/keycodes.h"
#include "viewer/session.h"

// As many rows as there will be.
constexpr int64_t kAllRows = INT64_MAX;

// Takes the rows come so far. False when the comparison ran out of memory:
// the viewer then ends (Loop.Result NoMem) and shows nothing more.
bool TakeRows(TViewer& viewer);

// Waits until the lists hold `rows` rows or all there are; false when ESC
// stopped the wait (or the comparison failed).
bool NeedRows(TViewer& viewer, int64_t rows);

// The rows a key needs before it is acted on, waited for; false when the
// wait was stopped (the key is then not acted on).
bool RowsForKey(TViewer& viewer, TKeyCode key);

// The rows a drawing of the panes needs, waited for.
bool RowsForScreen(TViewer& viewer);

// NextDifference (scroll.h) with the rows it passes waited for: the same
// move as on the whole lists. False, without a move, when the wait was
// stopped.
bool NextDifferenceComing(TViewer& viewer, bool& moved);

// A move (ScrollToRow to a row kept, say) made on the rows there are once
// more rows would not change where it leaves the view, the rows from
// `want` on waited for as needed. False, without a move, when the wait was
// stopped.
bool MoveComing(TViewer& viewer, int64_t want, const std::function<bool(TViewer&)>& move,
                bool& moved);

// How long the loop waits for a key before it looks again (`usual`): while
// a growing fold is on screen, its count is drawn again as often as this,
// and so is the top edge while it says the load goes on (to drop the mark
// once the load has ended).
int32_t IdleWaitMs(const TViewer& viewer, int32_t usual);
