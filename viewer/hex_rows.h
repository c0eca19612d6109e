// The rows of the byte view, made from the alignment's runs when they are
// needed (never kept a row each): the one rule of their layout (how many
// bytes a row holds, the offsets' digits), places in the rows, and the
// steps between rows.
#pragma once

#include <cstdint>

#include "compare/byte_align.h"

// Bytes a row may hold: the most of these that fits the pane.
constexpr int32_t kRowBytes[] = {16, 8, 4};
constexpr int32_t kOffsetDigits = 8;

// How a row is laid out: the offset field (its digits and a blank, none
// without offsets), n bytes in hex (two digits and a blank each), a blank
// and the n bytes as characters.
struct THexLayout {
  int32_t Digits = kOffsetDigits;  // hex digits of an offset; 0 without offsets
  int32_t PerRow = 16;             // bytes a row holds
};

// The hex digits the larger file's last offset needs, at least eight.
int32_t OffsetDigitsFor(int64_t size1, int64_t size2);

// The cells a row of n bytes takes: digits + 1 + 3n + 1 + n (no offset
// field when digits is 0).
int32_t HexRowWidth(int32_t digits, int32_t n);

// The layout for a pane width: the most of 16, 8 or 4 bytes that fits (4
// when none does); both panes take the same.
THexLayout HexLayoutFor(int32_t paneWidth, int64_t size1, int64_t size2, bool offsets);

// A row's place: its run and where in the run it starts (a multiple of the
// row's bytes).
struct THexPlace {
  int32_t Run = 0;
  int64_t Into = 0;
  friend auto operator<=>(const THexPlace&, const THexPlace&) = default;
};

// What a row shows of each file: where its bytes start, and how many it
// has (0: none; the file stands at Offset).
struct THexSide {
  int64_t Offset = 0;
  int32_t Count = 0;
};

struct THexRow {
  THexSide Side1;
  THexSide Side2;
};

// The row at a place (which must lie in a run found; the run is found as
// far as the row reaches).
THexRow RowAt(TByteAlign& align, THexPlace place, int32_t perRow);

// True when a row differs: a byte of one file only, or two bytes at the
// same position that are not equal.
bool RowDiffers(const TByteAlign& align, const THexRow& row);

// Whether a run holds the place's row, finding more runs as needed.
bool HasRow(TByteAlign& align, THexPlace place);

// The place one row on; false (place unchanged) at the last row.
bool NextRow(TByteAlign& align, THexPlace& place, int32_t perRow);

// The place one row back; false at the first row.
bool PrevRow(const TByteAlign& align, THexPlace& place, int32_t perRow);

// The place put on a row start of the layout: a row that started elsewhere
// (the bytes a row holds changed) goes to the row that holds its first byte.
THexPlace SnapPlace(THexPlace place, int32_t perRow);

// The last row (every run found first).
THexPlace LastRow(TByteAlign& align, int32_t perRow);

// The row that holds the file's byte at offset (file 1 or 2): a run found
// as far as needed; past the file's end, the last row.
THexPlace RowOfOffset(TByteAlign& align, int file, int64_t offset, int32_t perRow);

// The first differing row after the place, skipping rows that are the same
// a stretch at a time; false when none follows.
bool NextDifferingRow(TByteAlign& align, THexPlace& place, int32_t perRow);

// Where a search in the bytes found its text: in each file, the offset of
// the match and its length in bytes (Length 0: that file does not hold it
// on the row found).
struct THexFound {
  int64_t Offset1 = 0;
  int64_t Length1 = 0;
  int64_t Offset2 = 0;
  int64_t Length2 = 0;
};

// The byte view's state: whether it shows, the files' bytes and their
// alignment, the top row, and the last find.
struct THexState {
  uint8_t On = 0;
  uint8_t HaveBytes = 0;  // the files' bytes are at hand
  TByteAlign Align;
  THexPlace Top;
  THexFound Found;
};
