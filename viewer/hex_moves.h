// Movement in the byte view: by rows, to the next or previous differing
// row, to an offset of the first file, to a search's find; and the way in
// and out of the byte view at the same place in the files.
#pragma once

#include <cstdint>
#include <string_view>

#include "viewer/search.h"
#include "viewer/session.h"

// Whether the top row differs.
bool HexTopDiffers(TViewer& viewer);

// Down (up) by up to n rows; down stops once the last row is on the bottom
// row. True when the view moved.
bool HexScrollDown(TViewer& viewer, int32_t n);
bool HexScrollUp(TViewer& viewer, int32_t n);
bool HexHome(TViewer& viewer);
bool HexEnd(TViewer& viewer);

// To the first row of the next (previous) stretch of differing rows, as
// the difference keys go in the lines.
bool HexNextDifference(TViewer& viewer);
bool HexPrevDifference(TViewer& viewer);

// The offset typed at ":": hex after 0x, else decimal; -1 for anything else.
int64_t TypedOffset(std::string_view typed);

// Brings the row that holds the first file's byte at offset to the top (or
// as far down as the view goes). True when the view moved.
bool HexGoToOffset(TViewer& viewer, int64_t offset);

// The bytes searched for in pane 1 or 2 for a typed text: after "0x" and
// only pairs of hex digits, those bytes; after "\0x" the text itself from
// its "0x"; otherwise the text in the bytes of the pane's form.
std::string NeedleBytes(const TViewer& viewer, int pane, std::string_view typed);

// Searches Search.Last in each file's bytes across row boundaries,
// downwards from the top row (again: from the row after it) or upwards
// from before it; brings the first row holding a find to the top and
// keeps the find in Hex.Found.
TSearchEnd HexSearch(TViewer& viewer, bool forward, bool again);

// Into the byte view at the row holding the top line's first byte (the
// first file's; the second's when the top row is a filler in the first);
// false when the bytes cannot be had.
bool EnterHex(TViewer& viewer);

// Back to the lines (which must be at hand), at the line holding the top
// row's first byte (the first file's; the second's when the first has no
// byte on the row).
void LeaveHex(TViewer& viewer);

// Where line `line` (0-based) starts in the bytes; past the last line, the
// size.
int64_t LineStartOffset(TBytes bytes, int64_t line);

// The line (0-based) that holds the byte at offset.
int64_t LineOfOffset(TBytes bytes, int64_t offset);
