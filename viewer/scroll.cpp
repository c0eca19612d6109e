#include "viewer/scroll.h"

#include <algorithm>

#include "driver/globals.h"
#include "driver/lines.h"
#include "viewer/panes.h"

namespace {

// Only the first list's marks are looked at: a row is lmSame in both lists
// or in neither.
TLineMark TopMark() { return CurrentLine(File1Lines).Mark; }

int32_t RealLine(TRecordList& list) { return CurrentLine(list).Mark != lmFiller ? 1 : 0; }

bool IsEmpty() { return File1Lines.Count == 0 || File2Lines.Count == 0; }

}  // namespace

bool ScrollDown(int32_t n) {
  if (IsEmpty()) return false;
  // The last entry stops on the bottom row. A pane of no rows (a screen too
  // small for one, or before the first drawing) stops it on the top row, so
  // a step always has an entry to go to.
  const int32_t rows = std::max<int32_t>(ViewState.PaneRows, 1);
  bool moved = false;
  int32_t carry1 = RealLine(File1Lines);
  int32_t carry2 = RealLine(File2Lines);
  while (n > 0) {
    if (rows + File1Lines.Index < File1Lines.Count) {
      Next(File1Lines);
      ViewState.LinesAbove1 += carry1;
      carry1 = RealLine(File1Lines);
      Next(File2Lines);
      ViewState.LinesAbove2 += carry2;
      carry2 = RealLine(File2Lines);
      moved = true;
    } else {
      n = 0;
    }
    --n;
  }
  return moved;
}

bool ScrollUp(int32_t n) {
  if (IsEmpty()) return false;
  bool moved = false;
  while (n > 0) {
    if (File1Lines.Index > 0) {
      Prev(File1Lines);
      ViewState.LinesAbove1 -= RealLine(File1Lines);
      Prev(File2Lines);
      ViewState.LinesAbove2 -= RealLine(File2Lines);
      moved = true;
    } else {
      n = 0;
    }
    --n;
  }
  return moved;
}

bool NextDifference() {
  if (IsEmpty()) return false;
  bool moved = false;
  // Leave the block at the top, if any.
  while (TopMark() != lmSame) {
    if (!ScrollDown(1)) break;
    moved = true;
  }
  // Go down the matched rows to the next block.
  while (TopMark() == lmSame) {
    if (!ScrollDown(1)) break;
    moved = true;
  }
  return moved;
}

bool PrevDifference() {
  if (IsEmpty()) return false;
  bool moved = false;
  // Leave the block at the top upwards, whatever row of it is on top.
  while (TopMark() != lmSame) {
    if (!ScrollUp(1)) break;
    moved = true;
  }
  // Up the matched rows to the last row of the previous block.
  while (TopMark() == lmSame) {
    if (!ScrollUp(1)) break;
    moved = true;
  }
  // Up to that block's first row.
  if (TopMark() != lmSame) {
    while (TopMark() != lmSame) {
      if (!ScrollUp(1)) break;
      moved = true;
    }
    // One row too far: back down onto the block's first row.
    if (TopMark() == lmSame && ScrollDown(1)) moved = true;
  }
  return moved;
}
