// The byte view's drawing: each pane's rows of bytes (offset, the bytes in
// hex, the same bytes as characters through the pane's table), coloured
// as same or differing rows with the differing bytes marked.
#pragma once

#include <cstdint>
#include <vector>

#include "compare/options.h"
#include "console/console.h"
#include "viewer/hex_rows.h"
#include "viewer/session.h"

// The layout the panes take now (the pane width, the files' sizes, the
// offsets on or off).
THexLayout HexLayoutOf(const TViewer& viewer);

// The table the character column shows its bytes through: the code-page
// file's when T chose one, else every byte as its code page 866 glyph.
const TByteTable& HexTableOf(const TViewer& viewer);

// What one pane's row is made of.
struct THexCellsIn {
  int64_t Offset = 0;                // of the row's first byte in its file
  const uint8_t* Bytes = nullptr;    // the row's bytes
  int32_t Count = 0;                 // how many (0: the file has none here: blank cells)
  const uint8_t* Partner = nullptr;  // the other pane's bytes on the row
  int32_t PartnerCount = 0;
  uint8_t Differs = 0;  // the row differs
  uint8_t Marks = 1;    // differing bytes marked
  const TByteTable* Table = nullptr;
  int64_t FoundFrom = 0;  // a search's find: bytes [FoundFrom, FoundTo) of the file
  int64_t FoundTo = 0;
  const TViewColors* Colors = nullptr;  // the viewer's colours (none: the defaults)
  // Without colours, the row's mark in a column of one cell before the
  // offset, as line rows have it ('|', '<', '>' or blank); 0: no column.
  char Mark = 0;
};

// The cells of one pane's row, `width` of them.
std::vector<TCell> HexRowCells(const THexLayout& layout, int32_t width, const THexCellsIn& in);

// Draws the rows of both panes from the top row on, with blank rows past
// the last.
void DrawHexPanes(TViewer& viewer);
