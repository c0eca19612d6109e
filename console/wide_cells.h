// Wide characters on the grid: a character two cells wide is its cell and a
// kWideTail cell after it, and a write never leaves half of one.
#pragma once

#include <cstdint>

// Mends the halves of wide characters around the cells [first, end) of the
// grid (indices row by row) just written (firstWasTail: whether the cell at
// first was a tail before the write): no character two cells wide is left
// without its second cell, and no second cell without its character. The
// cells that become blanks are marked changed.
void MendWideCharacters(int64_t first, int64_t end, bool firstWasTail);
