#include "viewer/scroll.h"

#include <algorithm>

#include "linestore/lines.h"

namespace {

// Only the first list's marks are looked at: a row is lmSame in both lists
// or in neither.
TLineMark TopMark(TViewer& viewer) { return CurrentLine(viewer.File1Lines).Mark; }

// 1 for a line of the file, 0 for a filler.
int32_t RealLine(TRecordList& list) { return IsFiller(CurrentLine(list)) ? 0 : 1; }

bool IsEmpty(const TViewer& viewer) {
  return viewer.File1Lines.Count == 0 || viewer.File2Lines.Count == 0;
}

}  // namespace

bool ScrollDown(TViewer& viewer, int32_t n) {
  if (IsEmpty(viewer)) return false;
  TRecordList& File1Lines = viewer.File1Lines;
  TRecordList& File2Lines = viewer.File2Lines;
  TViewState& view = viewer.State;
  // The last entry stops on the bottom row. A pane of no rows (a screen too
  // small for one, or before the first drawing) stops it on the top row, so
  // a step always has an entry to go to.
  const int32_t rows = std::max<int32_t>(view.PaneRows, 1);
  bool moved = false;
  int32_t carry1 = RealLine(File1Lines);
  int32_t carry2 = RealLine(File2Lines);
  while (n > 0) {
    if (rows + File1Lines.Index < File1Lines.Count) {
      Next(File1Lines);
      view.LinesAbove1 += carry1;
      carry1 = RealLine(File1Lines);
      Next(File2Lines);
      view.LinesAbove2 += carry2;
      carry2 = RealLine(File2Lines);
      moved = true;
    } else {
      n = 0;
    }
    --n;
  }
  return moved;
}

bool ScrollUp(TViewer& viewer, int32_t n) {
  if (IsEmpty(viewer)) return false;
  TRecordList& File1Lines = viewer.File1Lines;
  TRecordList& File2Lines = viewer.File2Lines;
  TViewState& view = viewer.State;
  bool moved = false;
  while (n > 0) {
    if (File1Lines.Index > 0) {
      Prev(File1Lines);
      view.LinesAbove1 -= RealLine(File1Lines);
      Prev(File2Lines);
      view.LinesAbove2 -= RealLine(File2Lines);
      moved = true;
    } else {
      n = 0;
    }
    --n;
  }
  return moved;
}

bool NextDifference(TViewer& viewer) {
  if (IsEmpty(viewer)) return false;
  bool moved = false;
  // Leave the block at the top, if any.
  while (TopMark(viewer) != lmSame) {
    if (!ScrollDown(viewer, 1)) break;
    moved = true;
  }
  // Go down the matched rows to the next block.
  while (TopMark(viewer) == lmSame) {
    if (!ScrollDown(viewer, 1)) break;
    moved = true;
  }
  return moved;
}

bool PrevDifference(TViewer& viewer) {
  if (IsEmpty(viewer)) return false;
  bool moved = false;
  // Leave the block at the top upwards, whatever row of it is on top.
  while (TopMark(viewer) != lmSame) {
    if (!ScrollUp(viewer, 1)) break;
    moved = true;
  }
  // Up the matched rows to the last row of the previous block.
  while (TopMark(viewer) == lmSame) {
    if (!ScrollUp(viewer, 1)) break;
    moved = true;
  }
  // Up to that block's first row.
  if (TopMark(viewer) != lmSame) {
    while (TopMark(viewer) != lmSame) {
      if (!ScrollUp(viewer, 1)) break;
      moved = true;
    }
    // One row too far: back down onto the block's first row.
    if (TopMark(viewer) == lmSame && ScrollDown(viewer, 1)) moved = true;
  }
  return moved;
}

void ScrollToRow(TViewer& viewer, int32_t row) {
  First(viewer.File1Lines);
  First(viewer.File2Lines);
  viewer.State.LinesAbove1 = 0;
  viewer.State.LinesAbove2 = 0;
  ScrollDown(viewer, row);
}
