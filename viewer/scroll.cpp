#include "viewer/scroll.h"

#include <algorithm>

#include "compare/rowfeed.h"
#include "linestore/lines.h"

namespace {

// The top row as lmSame or lmDiffers: a row is lmSame in both lists or in
// neither, but for a blank line set against a filler (RowIsSame).
TLineMark TopMark(TViewer& viewer) {
  return RowIsSame(CurrentLine(viewer.File1Lines), CurrentLine(viewer.File2Lines)) ? lmSame
                                                                                   : lmDiffers;
}

// 1 for a line of the file, 0 for a filler.
int32_t RealLine(TRecordList& list) { return IsFiller(CurrentLine(list)) ? 0 : 1; }

bool IsEmpty(const TViewer& viewer) {
  return viewer.File1Lines.Count == 0 || viewer.File2Lines.Count == 0;
}

// Down by up to n rows where no row is folded: the difference keys step
// through a million rows one call at a time, so this stays a plain walk.
// The last entry stops on the bottom row. A pane of no rows (a screen too
// small for one, or before the first drawing) stops it on the top row, so
// a step always has an entry to go to.
bool RowsDown(TViewer& viewer, int32_t n) {
  TRecordList& File1Lines = viewer.File1Lines;
  TRecordList& File2Lines = viewer.File2Lines;
  TViewState& view = viewer.State;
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

// Up by up to n rows where no row is folded.
bool RowsUp(TViewer& viewer, int32_t n) {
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

// One screen row down: over a fold at the top (its lines of each file),
// else one row.
void StepDown(TViewer& viewer) {
  TViewState& view = viewer.State;
  if (const TFold* fold = FoldStartingAt(viewer.Folds, viewer.File1Lines.Index)) {
    GoTo(viewer.File1Lines, fold->After1);
    GoTo(viewer.File2Lines, fold->After2);
    view.LinesAbove1 += fold->Lines1;
    view.LinesAbove2 += fold->Lines2;
    return;
  }
  view.LinesAbove1 += RealLine(viewer.File1Lines);
  view.LinesAbove2 += RealLine(viewer.File2Lines);
  Next(viewer.File1Lines);
  Next(viewer.File2Lines);
}

// One screen row up: onto the first row of a fold above, else one row.
void StepUp(TViewer& viewer) {
  TViewState& view = viewer.State;
  Prev(viewer.File1Lines);
  Prev(viewer.File2Lines);
  if (const TFold* fold = FoldHolding(viewer.Folds, viewer.File1Lines.Index)) {
    GoTo(viewer.File1Lines, fold->From1);
    GoTo(viewer.File2Lines, fold->From2);
    view.LinesAbove1 -= fold->Lines1;
    view.LinesAbove2 -= fold->Lines2;
    return;
  }
  view.LinesAbove1 -= RealLine(viewer.File1Lines);
  view.LinesAbove2 -= RealLine(viewer.File2Lines);
}

}  // namespace

bool ScrollDown(TViewer& viewer, int32_t n) {
  if (IsEmpty(viewer)) return false;
  if (viewer.Options.Fold) KeepFolds(viewer);  // a fold that reached the end may have grown
  if (viewer.Folds.Folds.empty()) return RowsDown(viewer, n);
  // The same stop as RowsDown's, counted in screen rows.
  const int64_t rows = std::max<int32_t>(viewer.State.PaneRows, 1);
  const TFoldMap& folds = viewer.Folds;
  const int64_t room = ScreenRowCount(folds, viewer.File1Lines.Count) - rows -
                       ScreenRowOf(folds, viewer.File1Lines.Index);
  int64_t steps = std::min<int64_t>(n, room);
  const bool moved = steps > 0;
  for (; steps > 0; --steps) StepDown(viewer);
  return moved;
}

bool ScrollUp(TViewer& viewer, int32_t n) {
  if (IsEmpty(viewer)) return false;
  if (viewer.Options.Fold) KeepFolds(viewer);
  if (viewer.Folds.Folds.empty()) return RowsUp(viewer, n);
  int64_t steps = std::min<int64_t>(n, ScreenRowOf(viewer.Folds, viewer.File1Lines.Index));
  const bool moved = steps > 0;
  for (; steps > 0; --steps) StepUp(viewer);
  return moved;
}

bool ScrollToRow(TViewer& viewer, int32_t row) {
  if (IsEmpty(viewer)) return false;
  const int64_t target = ScreenRowOf(viewer.Folds, row);
  const int64_t top = ScreenRowOf(viewer.Folds, viewer.File1Lines.Index);
  if (target > top) return ScrollDown(viewer, static_cast<int32_t>(target - top));
  if (target < top) return ScrollUp(viewer, static_cast<int32_t>(top - target));
  return false;
}

void KeepFolds(TViewer& viewer) {
  TFoldMap& folds = viewer.Folds;
  if (!viewer.Options.Fold) {
    if (folds.Scanned > 0) ClearFolds(folds);
    return;
  }
  const int32_t count = std::min(viewer.File1Lines.Count, viewer.File2Lines.Count);
  const uint8_t more = viewer.Feed != nullptr && viewer.Feed->Running() ? 1 : 0;
  if (folds.Scanned == 0 || count < folds.Scanned) {
    MakeFolds(folds, viewer.File1Lines, viewer.File2Lines, viewer.Options.FoldContext, more);
  } else {
    ExtendFolds(folds, viewer.File1Lines, viewer.File2Lines, more);
  }
  // A growing fold on screen is drawn again as it grows, and the rows after
  // it once its stretch has ended.
  if (folds.GrowingDrawn >= 0 && folds.GrowingDrawn != folds.Changes) viewer.Loop.PanesDue = 1;
  const TFold* fold = FoldHolding(folds, viewer.File1Lines.Index);
  if (fold == nullptr || fold->First == viewer.File1Lines.Index) return;
  // Back to the fold's first row, less the lines of the rows passed (a
  // blank line set aside stands against a filler).
  while (viewer.File1Lines.Index > fold->First) {
    Prev(viewer.File1Lines);
    Prev(viewer.File2Lines);
    viewer.State.LinesAbove1 -= RealLine(viewer.File1Lines);
    viewer.State.LinesAbove2 -= RealLine(viewer.File2Lines);
  }
}

void BothToFirst(TViewer& viewer) {
  First(viewer.File1Lines);
  First(viewer.File2Lines);
  viewer.State.LinesAbove1 = 0;
  viewer.State.LinesAbove2 = 0;
}

void RemakeFolds(TViewer& viewer) {
  ClearFolds(viewer.Folds);
  KeepFolds(viewer);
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
