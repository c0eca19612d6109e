/*
 * Turns a screen size and the split setting into 1-based cell positions and sizes. TakeScreenSize
 * stores the derived values in the view state; the pane and label functions read them back, so it
 * must run first after a resize.
 */
#include "viewer/layout.h"

#include <algorithm>
#include <string>

// With 25 rows the separator is row 14: the first pane fills rows 4 to 13, the second 15 to 24.
int32_t SplitRowFor(int32_t screenRows) { return ((screenRows - 4) / 2) + 4; }

int32_t PaneRowsFor(int32_t screenRows, bool horizontal) {
  return horizontal ? (screenRows - 4) / 2 : screenRows - 3;
}

void TakeScreenSize(TViewState& view, const TViewOptions& options, int32_t cols, int32_t rows) {
  view.ScreenCols = cols;
  view.ScreenRows = rows;
  view.HalfCols = cols / 2;
  view.SplitRow = SplitRowFor(rows);
  // Unlike SplitRow, this depends on the split and goes stale when Horizontal changes.
  view.PaneRows = PaneRowsFor(rows, options.Horizontal != 0);
}

int32_t PaneWidth(const TViewState& view, const TViewOptions& options) {
  return options.Horizontal ? view.ScreenCols : view.HalfCols - 1;
}

TPlace SecondPaneRow(const TViewState& view, const TViewOptions& options, int32_t i) {
  if (options.Horizontal) return {view.SplitRow + i, 1};
  // At 80 columns the panes cover 1 to 39 and 42 to 80.
  return {3 + i, view.HalfCols + 2};
}

int32_t MarkColumns(const TViewOptions& options) { return options.Colors.Plain ? 1 : 0; }

TPlace FirstLabelPlace(const TViewState& view, const TViewOptions& options) {
  if (options.Horizontal) return {3, view.ScreenCols - 9};
  // Leaves ten columns up to the pane's right edge.
  return {3, view.HalfCols - 10};
}

TPlace SecondLabelPlace(const TViewState& view, const TViewOptions& options) {
  if (options.Horizontal) return {view.SplitRow, view.ScreenCols - 9};
  return {3, view.ScreenCols - 9};
}

int32_t NumberWidthFor(int64_t count1, int64_t count2) {
  // Both panes share one width, so the larger count decides: 100000 gives 7.
  const auto digits = static_cast<int32_t>(std::to_string(std::max(count1, count2)).size());
  // Five columns hold every number up to 99999 (a five-digit number fills
  // them); past that the digits and a blank before the text.
  return digits <= 5 ? 5 : digits + 1;
}
