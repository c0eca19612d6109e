// Vertical movement of both panes together: by rows, and to the next or the
// previous block of unmatched rows. Each keeps LinesAbove1 and LinesAbove2
// (the real lines above the top rows) and reports whether the view moved.
#pragma once

#include <cstdint>

#include "viewer/session.h"

// Moves down by up to n rows; stops once the last entry is on the bottom row.
bool ScrollDown(TViewer& viewer, int32_t n);

// Moves up by up to n rows; stops at the first row.
bool ScrollUp(TViewer& viewer, int32_t n);

// Brings the first row of the next unmatched block to the top (or as far
// down as the view goes).
bool NextDifference(TViewer& viewer);

// Brings the first row of the previous unmatched block to the top (or the
// first row when there is none above).
bool PrevDifference(TViewer& viewer);

// Brings the row to the top, as far down as the view goes: both lists from
// their first row, then down.
void ScrollToRow(TViewer& viewer, int32_t row);
