// The grid of cells behind the direct writes and the console text output,
// shared by the console layer's own files (not for the core): what the
// screen should show, and the cells of each row that changed since they
// were last handed to the backend.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "console/console.h"
#include "console/cp866.h"

struct TScreenGrid {
  std::vector<TCell> Cells;  // ConsoleWidth x ConsoleHeight, row by row
  // Changed columns of each row (1-based, inclusive); first > last when clean.
  std::vector<int32_t> DirtyFirst;
  std::vector<int32_t> DirtyLast;
};

extern TScreenGrid ScreenGrid;

// The cell at (col, row), 1-based.
inline TCell& CellAt(int32_t col, int32_t row) {
  return ScreenGrid.Cells[static_cast<size_t>(row - 1) * ConsoleWidth + (col - 1)];
}

// Notes the columns firstCol..lastCol of a row as changed.
inline void MarkDirty(int32_t row, int32_t firstCol, int32_t lastCol) {
  int32_t& first = ScreenGrid.DirtyFirst[row - 1];
  int32_t& last = ScreenGrid.DirtyLast[row - 1];
  first = std::min(first, firstCol);
  last = std::max(last, lastCol);
}

// The cell that shows a code page 866 byte.
inline TCell GlyphCell(uint8_t ch, uint8_t attr) { return TCell{kCp866ToUnicode[ch], attr}; }

// A fresh grid of width x height blank cells, none changed. All or nothing:
// when memory runs out the grid stays as it was.
void AllocateGrid(int32_t width, int32_t height);

// Takes a new screen size (ConsoleWidth, ConsoleHeight): the grid keeps its
// top-left part, the rest is blank, and no cell counts as changed.
void ResizeGrid(int32_t width, int32_t height);

void MarkAllClean();
void MarkAllDirty();

// Every cell of the grid blank in PlainAttr, none marked changed.
void BlankGrid();

// The cells of a rectangle blank in PlainAttr, marked changed.
void BlankRect(int32_t left, int32_t top, int32_t right, int32_t bottom);

// The grid's rows move up one; its bottom row becomes blank. Nothing is
// marked: the backend scrolls the real screen the same way.
void ScrollGridUp();

// Hands the changed cells of each row to the backend; all are clean then.
void PresentDirty();
