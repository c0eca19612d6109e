// Grid cells as the terminal backend sends them.
#include "console/posix_cells.h"

#include <wchar.h>

#include "console/unicode_width.h"

TCell Printable(const TCell& cell) {
  TCell out = cell;
  if (cell.Char > 0x7F && wcwidth(static_cast<wchar_t>(cell.Char)) != CellWidth(cell.Char)) {
    out.Char = 0xFFFD;
  }
  int kept = 0;
  out.Marks = {};
  for (const char32_t mark : cell.Marks) {
    // A mark that took a cell of its own would shift the row, so only zero-width ones stay, packed
    // from slot 0.
    if (mark != 0 && wcwidth(static_cast<wchar_t>(mark)) == 0) out.Marks[kept++] = mark;
  }
  return out;
}

int OutWidth(const TCell& cell, const TCell& out) {
  // A wide character replaced by U+FFFD counts as 1; callers blank its second cell.
  return out.Char == cell.Char && CellWidth(cell.Char) == 2 ? 2 : 1;
}
