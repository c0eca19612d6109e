/*
 * Draws text, cells, repeated characters and boxes so that whatever falls off the screen is
 * dropped instead of written. The string, cell and repeat calls ask VisibleSpan which part of a
 * run is on the screen, cut their data to it and hand that part to the console at the shifted
 * column. A box that does not fit whole is built from clipped runs of repeated characters. Rows
 * and columns count from 1.
 */
#include "viewer/clip.h"

#include <algorithm>

#include "console/console.h"

namespace {

// The part [first, first + count) of a run from (col, row) that lies on the
// screen; false when none does.
bool VisibleSpan(int row, int col, int64_t length, int64_t& first, int64_t& count) {
  // A length of 0 draws nothing, which lets ClipDrawBox pass an inner width of 0.
  if (row < 1 || row > ConsoleHeight || length <= 0) return false;
  const int64_t start = std::max<int64_t>(col, 1);
  // Widened to 64 bits so that a large column plus a long run cannot overflow. On an 80-column
  // screen, col -2 and length 10 give start 1 and end 7, hence first 3 and count 7.
  const int64_t end = std::min<int64_t>(static_cast<int64_t>(col) + length - 1, ConsoleWidth);
  if (start > end) return false;
  first = start - col;
  count = end - start + 1;
  return true;
}

}  // namespace

void ClipPutString(std::string_view text, int row, int col, uint8_t attr) {
  int64_t first = 0;
  int64_t count = 0;
  if (!VisibleSpan(row, col, static_cast<int64_t>(text.size()), first, count)) return;
  PutString(text.substr(first, count), row, static_cast<int>(col + first), attr);
}

void ClipPutStringWithin(std::string_view text, int row, int col, uint8_t attr, int first,
                         int last) {
  const int64_t from = std::max<int64_t>(col, first);
  // For empty text this is at most col - 1, below from, so nothing is drawn.
  const int64_t to =
      std::min<int64_t>(static_cast<int64_t>(col) + static_cast<int64_t>(text.size()) - 1, last);
  if (from > to) return;
  ClipPutString(text.substr(static_cast<size_t>(from - col), static_cast<size_t>(to - from + 1)),
                row, static_cast<int>(from), attr);
}

void ClipPutCells(std::span<const TCell> cells, int row, int col) {
  int64_t first = 0;
  int64_t count = 0;
  if (!VisibleSpan(row, col, static_cast<int64_t>(cells.size()), first, count)) return;
  PutCells(cells.subspan(static_cast<size_t>(first), static_cast<size_t>(count)), row,
           static_cast<int>(col + first));
}

void ClipPutRepeated(int count, uint8_t ch, int row, int col, uint8_t attr) {
  int64_t first = 0;
  int64_t visible = 0;
  if (!VisibleSpan(row, col, count, first, visible)) return;
  PutRepeated(static_cast<int>(visible), ch, row, static_cast<int>(col + first), attr);
}

void ClipDrawBox(int left, int top, int right, int bottom, uint8_t attr) {
  if (left >= 1 && top >= 1 && right <= ConsoleWidth && bottom <= ConsoleHeight) {
    DrawBox(left, top, right, bottom, attr, attr, "");
    return;
  }
  // The same cells as DrawBox, each clipped.
  const int inner = right > left ? right - left - 1 : 0;
  ClipPutRepeated(1, BoxChars[fcUpperLeft], top, left, attr);
  ClipPutRepeated(inner, BoxChars[fcHorizontal], top, left + 1, attr);
  ClipPutRepeated(1, BoxChars[fcUpperRight], top, right, attr);
  // Capped at the screen's height so that a bottom far below it costs no extra rounds; VisibleSpan
  // turns away rows smaller than 1.
  for (int row = top + 1; row <= std::min(bottom - 1, ConsoleHeight); ++row) {
    ClipPutRepeated(1, BoxChars[fcVertical], row, left, attr);
    ClipPutRepeated(1, BoxChars[fcVertical], row, right, attr);
  }
  ClipPutRepeated(1, BoxChars[fcLowerLeft], bottom, left, attr);
  ClipPutRepeated(inner, BoxChars[fcHorizontal], bottom, left + 1, attr);
  ClipPutRepeated(1, BoxChars[fcLowerRight], bottom, right, attr);
}
