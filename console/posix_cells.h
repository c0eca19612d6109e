// Grid cells as the terminal backend sends them, for both of its modes (line
// output and the full screen): what of a cell the terminal can be trusted to
// show, its UTF-8, the terminal's colour numbers, and the shadow grids that
// remember what the terminal shows.
//
// Cells hold Unicode characters, which the layers above have made printable
// (code page 866 glyphs for bytes, visible marks for controls). A character
// the C library's wcwidth measures otherwise than the program's own width
// table goes out as U+FFFD, so the terminal's cells always stay where the
// grid has them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"

// The attribute the terminal's own default colours stand for.
inline constexpr uint8_t kTermPlainAttr = 0x07;

// A shadow cell where the terminal's content is not known.
inline constexpr TCell kUnknownCell = TCell{0xFFFFFFFF, 0};

// CGA colour order (blue is 1, red is 4) to the terminal's (red is 1).
inline constexpr std::array<short, 8> kAnsiColour = {0, 4, 2, 6, 1, 5, 3, 7};

// A cell as it goes out: the character, or U+FFFD where the terminal's
// wcwidth would give it another number of cells than the grid's table (a
// wide character's placeholder is then followed by a blank of its own), and
// the marks the terminal puts on it.
TCell Printable(const TCell& cell);

// Cells a cell takes on the terminal as it goes out (out is Printable(cell)).
int OutWidth(const TCell& cell, const TCell& out);

// What the terminal shows, cell by cell, as far as the backend knows it.
struct TShadowGrid {
  int32_t Width = 80;
  int32_t Height = 25;
  std::vector<TCell> Cells;

  // width x height cells, each fill. When memory runs out the grid stays as
  // it was.
  void Reset(int32_t width, int32_t height, const TCell& fill) {
    Cells.assign(static_cast<size_t>(width) * height, fill);
    Width = width;
    Height = height;
  }

  // The cell at (col, row), 1-based.
  TCell& At(int32_t col, int32_t row) {
    return Cells[static_cast<size_t>(row - 1) * Width + (col - 1)];
  }
};
