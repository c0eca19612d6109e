#include "viewer/compare_coming.h"

#include <algorithm>
#include <utility>

#include "compare/rowfeed.h"
#include "compare/sync.h"
#include "linestore/heap.h"
#include "viewer/rows.h"
#include "viewer/scroll.h"

bool CanCompareComing(const TViewer& viewer) {
  return viewer.Feed != nullptr && HeapBudgetLeft() < 0;
}

bool CompareComing(TViewer& viewer, const TViewOptions& before, uint8_t polarity) {
  TViewerLoop& loop = viewer.Loop;
  TRecordList& File1Lines = viewer.File1Lines;
  TRecordList& File2Lines = viewer.File2Lines;
  TRowFeed& feed = *viewer.Feed;
  loop.FrameDue = 1;
  loop.RulerDue = 1;
  loop.PanesDue = 1;
  // A comparison stopped with its blank lines set aside cannot begin again,
  // nor one whose files still load (their loads stop with it): the key
  // waits for the whole comparison first.
  const bool loading = feed.Loads() && !(feed.Seen(1).Whole && feed.Seen(2).Whole);
  if (feed.Running() && (before.Compare.IgnoreBlankLines || loading) &&
      !NeedRows(viewer, kAllRows)) {
    if (loop.Result == TViewEnd::NoMem) return true;
    viewer.Options = before;  // stopped, the key is undone
    loop.Polarity = polarity;
    return true;
  }
  const int32_t row = loop.SavedRow >= 0 ? loop.SavedRow : File1Lines.Index;
  feed.Stop();
  ClearFolds(viewer.Folds);  // its places are in the rows about to be made again
  PrepareForCompare(File1Lines);
  PrepareForCompare(File2Lines);
  TCompareOptions options = viewer.Options.Compare;
  if (loop.Polarity)
    std::swap(options.Utf8First, options.Utf8Second);  // the second file goes first
  const bool started = loop.Polarity ? feed.Start(File2Lines, File1Lines, options, feed.RowWays())
                                     : feed.Start(File1Lines, File2Lines, options, feed.RowWays());
  if (!started) {
    loop.SavedRow = row;
    return false;
  }
  loop.SavedRow = -1;
  viewer.Search.Found = TFoundText{};  // the rows are new
  BothToFirst(viewer);
  const int64_t rows = std::max<int32_t>(viewer.State.PaneRows, 1);
  bool moved = false;
  const bool placed = MoveComing(
      viewer, int64_t{row} + rows + 2,
      [row](TViewer& v) {
        BothToFirst(v);
        return ScrollToRow(v, row);
      },
      moved);
  if (!placed && loop.Result != TViewEnd::NoMem) {
    loop.Key = 0;  // the wait ends, not the viewer
    BothToFirst(viewer);
  }
  return true;
}
