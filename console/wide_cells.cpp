// Mending wide characters on the grid after a write.
#include "console/wide_cells.h"

#include <vector>

#include "console/screen_grid.h"
#include "console/unicode_width.h"

void MendWideCharacters(int64_t first, int64_t end, bool firstWasTail) {
  auto blank = [](int64_t index) {
    ScreenGrid.Cells[index].Char = ' ';
    ScreenGrid.Cells[index].Marks = {};
    const int32_t r = static_cast<int32_t>(index / ConsoleWidth) + 1;
    const int32_t c = static_cast<int32_t>(index % ConsoleWidth) + 1;
    MarkDirty(r, c, c);
  };
  std::vector<TCell>& grid = ScreenGrid.Cells;
  const auto total = static_cast<int64_t>(grid.size());
  // The write took the second cell of the character to the left, so its first cell goes too. A
  // tail in column 1 has no such partner.
  if (firstWasTail && first > 0 && first % ConsoleWidth != 0) blank(first - 1);
  for (int64_t index = first; index < end; ++index) {
    TCell& cell = grid[index];
    const bool rowStart = index % ConsoleWidth == 0;
    const bool rowEnd = index % ConsoleWidth == ConsoleWidth - 1;
    if (cell.Char == kWideTail) {
      // Also catches a tail whose character was blanked one step earlier, as that cell now holds a
      // space.
      if (rowStart || CellWidth(grid[index - 1].Char) != 2) blank(index);
    } else if (CellWidth(cell.Char) == 2) {
      if (rowEnd || index + 1 >= end || grid[index + 1].Char != kWideTail) blank(index);
    }
  }
  // Any tail here is orphaned: the loop blanks a wide character in the last written cell.
  if (end < total && end % ConsoleWidth != 0 && grid[end].Char == kWideTail) blank(end);
}
