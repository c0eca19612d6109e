// The two panes: rows of both line lists side by side (vertical split) or one
// above the other (horizontal split), with line numbers, per-character
// highlighting of differing rows, the top-line labels and the rulers.
#pragma once

#include <cstdint>
#include <string>

#include "linestore/lines.h"
#include "viewer/session.h"

// Draws the top-line labels when due and every row of both panes from the
// lists' current entries; a1 and a2 are the real lines above the top rows.
// Both lists keep their positions.
void DrawPanes(TViewer& viewer, int32_t a1, int32_t a2);

// Draws one pane row: the number field and the visible slice of the entry's
// text, coloured by its mark and, on a differing row, by the partner's slice.
void DrawPaneRow(const TViewer& viewer, const TLineEntry& entry, const TLineEntry& partner, int row,
                 int col, int32_t width, int32_t number);

// The display form of the text from FirstColumn on, at most width
// characters, padded with blanks to exactly width.
std::string PaneText(const TViewer& viewer, const uint8_t* text, int32_t width);

// The number field: right-aligned in 4 columns and a blank; five digits fill
// all 5 columns; of six or more digits the first five are shown.
std::string NumberLabel(int32_t number);

// "┤", the number right-aligned in 8 columns, "├".
std::string TopLineLabel(int32_t number);
