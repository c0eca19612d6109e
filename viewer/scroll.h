// Vertical movement of both panes together: by screen rows (a fold row is
// one), and to the next or the previous block of unmatched rows. Each keeps
// LinesAbove1 and LinesAbove2 (the real lines above the top rows) and
// reports whether the view moved.
#pragma once

#include <cstdint>

#include "viewer/session.h"

// Keeps the fold map in step with the option and the rows: made when
// folding is turned on, extended by rows that arrived, cleared when it is
// off; a top row inside a fold then moves up to the fold's first row. A
// growing fold on screen that changed makes the panes due.
void KeepFolds(TViewer& viewer);

// Both lists at their first row, no lines above the panes.
void BothToFirst(TViewer& viewer);

// Makes the fold map again (the rows were compared again, or Z was pressed),
// and the top row as KeepFolds leaves it.
void RemakeFolds(TViewer& viewer);

// Brings the screen row that holds `row` to the top (or as far down as the
// view goes).
bool ScrollToRow(TViewer& viewer, int32_t row);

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
