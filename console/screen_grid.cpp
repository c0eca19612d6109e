// The cell grid and the direct writes into it. The grid holds what the
// screen should show; FlushOutput hands the changed cells of each row to the
// backend, which shows them.
#include "console/screen_grid.h"

#include <span>
#include <string_view>

#include "console/backend.h"
#include "console/screen.h"
#include "console/wide_cells.h"

// The vectors start empty, so CellAt and MarkDirty need AllocateGrid to have run first, and
// ConsoleWidth must match the width it was given, since it is the row stride.
TScreenGrid ScreenGrid;

namespace {

// Writes count cells from (col, row) in row-major order, as a screen buffer
// does: a run past the right edge goes on in the next row. Cells before the
// first or after the last cell of the screen are dropped.
template <typename CellOf>
void WriteCells(int row, int col, int64_t count, CellOf cellOf) {
  // Comes before the size and the cells are read, because the console opens on first use.
  EnsureConsole();
  if (count <= 0) return;
  std::vector<TCell>& grid = ScreenGrid.Cells;
  const int64_t total = static_cast<int64_t>(ConsoleWidth) * ConsoleHeight;
  // Zero-based index of the first cell, which may lie outside the grid: at width 80, row 2, col 1
  // gives 80, and row 1, col 0 gives -1.
  const int64_t start = (static_cast<int64_t>(row) - 1) * ConsoleWidth + (col - 1);
  const int64_t first = std::max<int64_t>(start, 0);
  const int64_t end = std::min<int64_t>(start + count, total);
  // Counts once per call, however many cells are cut off.
  if (first != start || end != start + count) ++ConsoleDroppedWrites;
  // A run wholly off the screen stops here, before grid[first] could be read out of range.
  if (first >= end) return;
  // Has to be read before the loop overwrites the cell; MendWideCharacters can't find it out
  // afterwards.
  const bool firstWasTail = grid[first].Char == kWideTail;
  // A tail just after the run belongs to a character whose first cell is about to be overwritten.
  bool wide = firstWasTail || (end < total && grid[end].Char == kWideTail);
  for (int64_t index = first; index < end; ++index) {
    // Indexing from start, not first, keeps the text aligned when its beginning is cut off: with
    // start -2, cell 0 gets the item numbered 2.
    grid[index] = cellOf(index - start);
    // CellWidth gives 1 for everything below 300h, so a run of such characters over no tails can
    // skip the mending.
    wide = wide || grid[index].Char > 0x2FF;
  }
  if (wide) MendWideCharacters(first, end, firstWasTail);
  // Mark the changed range row by row.
  for (int64_t index = first; index < end;) {
    const int32_t r = static_cast<int32_t>(index / ConsoleWidth) + 1;
    const int32_t c = static_cast<int32_t>(index % ConsoleWidth) + 1;
    const int64_t rowEnd = std::min<int64_t>(end, static_cast<int64_t>(r) * ConsoleWidth);
    // At width 80, cells 78 to 84 are marked as columns 79-80 of row 1, then columns 1-5 of row 2.
    MarkDirty(r, c, c + static_cast<int32_t>(rowEnd - index) - 1);
    index = rowEnd;
  }
}

}  // namespace

// --- The grid ------------------------------------------------------------------

void AllocateGrid(int32_t width, int32_t height) {
  // All three vectors are built before the first swap, so a failed allocation leaves the old grid
  // whole.
  std::vector<TCell> grid(static_cast<size_t>(width) * height, TCell{' ', PlainAttr});
  // Clean is width + 1 and 0, so that MarkDirty's min and max work without a special case: at
  // width 80, marking columns 5-7 turns 81 and 0 into 5 and 7.
  std::vector<int32_t> dirtyFirst(height, width + 1);
  std::vector<int32_t> dirtyLast(height, 0);
  ScreenGrid.Cells.swap(grid);
  ScreenGrid.DirtyFirst.swap(dirtyFirst);
  ScreenGrid.DirtyLast.swap(dirtyLast);
}

void ResizeGrid(int32_t width, int32_t height) {
  std::vector<TCell> old(ScreenGrid.Cells);
  const int32_t oldWidth = ConsoleWidth;
  const int32_t oldHeight = ConsoleHeight;
  AllocateGrid(width, height);
  // Set only once AllocateGrid has succeeded, and before CellAt below computes positions with the
  // new width; the old copy is still read with oldWidth.
  ConsoleWidth = width;
  ConsoleHeight = height;
  for (int32_t row = 1; row <= std::min(oldHeight, height); ++row) {
    const TCell* from = &old[static_cast<size_t>(row - 1) * oldWidth];
    std::copy(from, from + std::min(oldWidth, width), &CellAt(1, row));
  }
}

void MarkAllClean() {
  std::fill(ScreenGrid.DirtyFirst.begin(), ScreenGrid.DirtyFirst.end(), ConsoleWidth + 1);
  std::fill(ScreenGrid.DirtyLast.begin(), ScreenGrid.DirtyLast.end(), 0);
}

void MarkAllDirty() {
  std::fill(ScreenGrid.DirtyFirst.begin(), ScreenGrid.DirtyFirst.end(), 1);
  std::fill(ScreenGrid.DirtyLast.begin(), ScreenGrid.DirtyLast.end(), ConsoleWidth);
}

void BlankGrid() {
  std::fill(ScreenGrid.Cells.begin(), ScreenGrid.Cells.end(), TCell{' ', PlainAttr});
}

void BlankRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  for (int32_t row = top; row <= bottom; ++row) {
    std::fill(&CellAt(left, row), &CellAt(right, row) + 1, TCell{' ', PlainAttr});
    MarkDirty(row, left, right);
  }
}

void ScrollGridUp() {
  std::vector<TCell>& grid = ScreenGrid.Cells;
  // The target starts before the source, so this overlapping forward move is well defined. Dirty
  // ranges don't move with the rows, which is why ScrollWindow presents them first.
  std::move(grid.begin() + ConsoleWidth, grid.end(), grid.begin());
  std::fill(grid.end() - ConsoleWidth, grid.end(), TCell{' ', PlainAttr});
}

void PresentDirty() {
  for (int32_t row = 1; row <= ConsoleHeight; ++row) {
    const int32_t first = ScreenGrid.DirtyFirst[row - 1];
    const int32_t last = ScreenGrid.DirtyLast[row - 1];
    if (first > last) continue;
    // One range per row, so unchanged cells in between go out too: marks at columns 3 and 70 send
    // all 68 cells.
    BackendPresent(row, first, std::span<const TCell>(&CellAt(first, row), last - first + 1));
    ScreenGrid.DirtyFirst[row - 1] = ConsoleWidth + 1;
    ScreenGrid.DirtyLast[row - 1] = 0;
  }
}

// --- Direct writes -------------------------------------------------------------

void PutString(std::string_view text, int row, int col, uint8_t attr) {
  WriteCells(row, col, static_cast<int64_t>(text.size()),
             [&](int64_t i) { return GlyphCell(static_cast<uint8_t>(text[i]), attr); });
}

void PutStringAttrs(std::string_view text, int row, int col, std::string_view attrs) {
  // Each byte of text needs its own attribute byte; with unequal lengths nothing is written.
  if (text.size() != attrs.size()) return;
  WriteCells(row, col, static_cast<int64_t>(text.size()), [&](int64_t i) {
    return GlyphCell(static_cast<uint8_t>(text[i]), static_cast<uint8_t>(attrs[i]));
  });
}

void PutCells(std::span<const TCell> cells, int row, int col) {
  WriteCells(row, col, static_cast<int64_t>(cells.size()), [&](int64_t i) { return cells[i]; });
}

void PutRepeated(int count, uint8_t ch, int row, int col, uint8_t attr) {
  const TCell cell = GlyphCell(ch, attr);
  WriteCells(row, col, count, [&](int64_t) { return cell; });
}
