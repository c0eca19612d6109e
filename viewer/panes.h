// The two panes: rows of both line lists side by side (vertical split) or one
// above the other (horizontal split), with line numbers, per-character
// highlighting of differing rows, the top-line labels and the rulers.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "driver/lines.h"

constexpr int kRulerLength = 255;

// The viewer's geometry and scroll state. Whole ints, so that terminals of
// any size fit.
struct TViewState {
  int32_t ScreenCols = 0;                     // screen width in columns
  int32_t ScreenRows = 0;                     // screen height in rows
  int32_t PaneRows = 0;                       // text rows per pane (set by DrawFrame)
  int32_t SplitRow = 0;                       // horizontal split: the separator row
  int32_t FirstColumn = 1;                    // first display-form position shown (odd, 1..255)
  std::array<uint8_t, kRulerLength> Ruler{};  // built by BuildRuler
  int32_t LinesAbove1 = 0;                    // real lines of the first file above the top row
  int32_t LinesAbove2 = 0;                    // real lines of the second file above the top row
};

extern TViewState ViewState;

// ((rows - 4) div 2) + 4: the separator row of the horizontal split.
int32_t SplitRowFor(int32_t screenRows);

// Rows per pane for the current split: rows - 3 in the vertical split,
// (rows - 4) div 2 in the horizontal split.
int32_t PaneRowsFor(int32_t screenRows);

// Takes the console's current size: ScreenCols, ScreenRows, HalfCols,
// SplitRow and PaneRows. Used after the screen was resized.
void TakeScreenSize();

// Columns of one pane: HalfCols - 1 side by side, ScreenCols one above the
// other.
int32_t PaneWidth();

// Fills the ruler: "┬" everywhere, "│" at 5, 15, ..., 245, and each multiple
// of ten from 10 to 250 with its last digit at its own position.
void BuildRuler();

// Draws the titles (DrawFrame, titles only), then the rulers above the text
// areas of both panes.
void DrawRulers();

// Draws the top-line labels when due and every row of both panes from the
// lists' current entries; a1 and a2 are the real lines above the top rows.
// Both lists keep their positions.
void DrawPanes(int32_t a1, int32_t a2);

// Draws one pane row: the number field and the visible slice of the entry's
// text, coloured by its mark and, on a differing row, by the partner's slice.
void DrawPaneRow(const TLineEntry& entry, const TLineEntry& partner, int row, int col,
                 int32_t width, int32_t number);

// The display form of the text from FirstColumn on, at most width
// characters, padded with blanks to exactly width.
std::string PaneText(const uint8_t* text, int32_t width);

// The number field: right-aligned in 4 columns and a blank; five digits fill
// all 5 columns; of six or more digits the first five are shown.
std::string NumberLabel(int32_t number);

// "┤", the number right-aligned in 8 columns, "├".
std::string TopLineLabel(int32_t number);
