/*
 * Builds one string of ruler cells, starting at the view's first column, and puts the same string
 * over both panes, so one sideways position serves both.
 */
#include "viewer/rulers.h"

#include <algorithm>

#include "viewer/clip.h"
#include "viewer/colors.h"
#include "viewer/frame.h"

namespace {

// One byte per cell, so a slice's size is its width on screen.
constexpr uint8_t kRulerTick = 0xC2;  // ┬
constexpr uint8_t kRulerFive = 0xB3;  // │

}  // namespace

std::string RulerSlice(int32_t from, int32_t length) {
  std::string slice;
  // Counted in 64 bits, since a start near INT32_MAX plus the length would overflow 32.
  for (int64_t pos = std::max(from, 1); pos < static_cast<int64_t>(std::max(from, 1)) + length;
       ++pos) {
    const int64_t ten = (pos + 9) / 10 * 10;  // the multiple of ten at or after pos
    const std::string digits = std::to_string(ten);
    // The number ends on its own column: for 100, start is 98, so positions 98 to 100 take its
    // digits.
    const int64_t start = ten - static_cast<int64_t>(digits.size()) + 1;
    if (pos >= start) {
      slice.push_back(digits[static_cast<size_t>(pos - start)]);
    } else {
      slice.push_back(static_cast<char>(pos % 10 == 5 ? kRulerFive : kRulerTick));
    }
  }
  return slice;
}

void DrawRulers(TViewer& viewer) {
  const TViewState& view = viewer.State;
  const TViewOptions& options = viewer.Options;
  const int offset = (options.LineNumbers ? view.NumberWidth + 1 : 1) + MarkColumns(options);
  const int32_t limit = options.Horizontal ? view.ScreenCols - offset + 1 : view.HalfCols - offset;
  const std::string slice = RulerSlice(view.FirstColumn, std::max<int32_t>(limit, 0));

  DrawFrame(viewer, true);
  const uint8_t attr = RoleColor(viewer.Options.Colors, clRuler);
  if (options.Horizontal) {
    ClipPutString(slice, 3, offset, attr);
    // With panes stacked, the second ruler is drawn only for an odd row count: 25 rows put it on
    // row 25, 24 get none.
    if (view.ScreenRows % 2 != 0) ClipPutString(slice, view.ScreenRows, offset, attr);
  } else {
    ClipPutString(slice, 3, offset, attr);
    ClipPutString(slice, 3, view.HalfCols + offset + 1, attr);
  }
}
