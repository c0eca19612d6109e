// The viewer's direct writes. The console's own writes run on into the next
// row past the right edge; these keep every write inside its row and inside
// the screen, so that a screen too small for the layout shows what fits and
// nothing lands in a wrong place.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "console/console.h"

// PutString, clipped to the screen.
void ClipPutString(std::string_view text, int row, int col, uint8_t attr);

// PutString, clipped to the columns first..last of the screen: a text on an
// edge of the frame, kept between its corners.
void ClipPutStringWithin(std::string_view text, int row, int col, uint8_t attr, int first,
                         int last);

// PutCells, clipped to the screen.
void ClipPutCells(std::span<const TCell> cells, int row, int col);

// PutRepeated, clipped to the screen.
void ClipPutRepeated(int count, uint8_t ch, int row, int col, uint8_t attr);

// DrawBox with an empty title, clipped to the screen: the parts of the box
// that lie on the screen are drawn.
void ClipDrawBox(int left, int top, int right, int bottom, uint8_t attr);
