// The two panes: rows of both line lists side by side (vertical split) or one
// above the other (horizontal split), with line numbers, per-character
// highlighting of differing rows, the top-line labels and the rulers.
#pragma once

#include <cstdint>
#include <string>

#include "linestore/lines.h"
#include "viewer/inline_marks.h"
#include "viewer/session.h"

// Draws the top-line labels when due and every row of both panes from the
// lists' current entries; a1 and a2 are the real lines above the top rows.
// Both lists keep their positions.
void DrawPanes(TViewer& viewer, int32_t a1, int32_t a2);

// Draws one pane row of pane 1 or 2: the number field and the visible slice
// of the entry's whole text in the pane's text form, coloured by its mark
// and, on a differing row, character by character against the partner's
// line (in the other pane's form): by the row's in-line marks (marks, or
// worked out here when none are given); a search's find from position found
// (1-based in the line's shown form, 0 for none), as many bytes as the
// find's length in this pane, in clFound.
void DrawPaneRow(const TViewer& viewer, const TLineEntry& entry, const TLineEntry& partner, int row,
                 int col, int32_t width, int32_t number, int32_t found = 0, int pane = 1,
                 const TRowMarks* marks = nullptr);

// True when a line on the rows shown now, in either pane, takes at least
// that many cells.
bool LineOnScreenReaches(TViewer& viewer, int64_t columns);

// The number field of width columns (NumberWidth, 5 or more): the number
// right-aligned in width - 1 columns and a blank; a number of width digits
// fills the field. A number is always shown whole.
std::string NumberLabel(int32_t number, int32_t width = 5);

// "┤", the number right-aligned in 8 columns, "├".
std::string TopLineLabel(int32_t number);
