// The screen layout of the viewer: where the header, the separator and the
// two panes lie for a screen size and a split. The frame and the panes both
// place their cells from here.
#pragma once

#include <array>
#include <cstdint>

#include "viewer/options.h"

// The viewer's geometry and scroll state. Whole ints, so that terminals of
// any size fit.
struct TViewState {
  int32_t ScreenCols = 0;   // screen width in columns
  int32_t ScreenRows = 0;   // screen height in rows
  int32_t HalfCols = 0;     // ScreenCols div 2: the vertical split's middle
  int32_t PaneRows = 0;     // text rows per pane (set by DrawFrame)
  int32_t SplitRow = 0;     // horizontal split: the separator row
  int32_t FirstColumn = 1;  // first cell of the lines shown (odd, from 1)
  int32_t LinesAbove1 = 0;  // real lines of the first file above the top row
  int32_t LinesAbove2 = 0;  // real lines of the second file above the top row
  int32_t NumberWidth = 5;  // columns of the line-number field, from the larger file's line count
};

// A screen position, 1-based.
struct TPlace {
  int Row;
  int Col;
};

// ((rows - 4) div 2) + 4: the separator row of the horizontal split.
int32_t SplitRowFor(int32_t screenRows);

// Rows per pane: rows - 3 in the vertical split, (rows - 4) div 2 in the
// horizontal split.
int32_t PaneRowsFor(int32_t screenRows, bool horizontal);

// Takes a screen size: ScreenCols, ScreenRows, HalfCols, SplitRow and
// PaneRows.
void TakeScreenSize(TViewState& view, const TViewOptions& options, int32_t cols, int32_t rows);

// Columns of one pane: HalfCols - 1 side by side, ScreenCols one above the
// other.
int32_t PaneWidth(const TViewState& view, const TViewOptions& options);

// Where the second pane's row i (1-based) starts; the first pane's row i is
// at row 3 + i, column 1.
TPlace SecondPaneRow(const TViewState& view, const TViewOptions& options, int32_t i);

// The line-number field's width for files of count1 and count2 real lines:
// five columns up to 99999 lines, else the larger count's digits and a blank.
int32_t NumberWidthFor(int64_t count1, int64_t count2);

// Columns of the marks column before each pane's text: one without
// colours, none with them.
int32_t MarkColumns(const TViewOptions& options);

// Where the top-line labels of the first and the second pane start.
TPlace FirstLabelPlace(const TViewState& view, const TViewOptions& options);
TPlace SecondLabelPlace(const TViewState& view, const TViewOptions& options);
