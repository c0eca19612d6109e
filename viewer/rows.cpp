#include "viewer/rows.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "compare/rowfeed.h"
#include "console/console.h"
#include "viewer/clip.h"
#include "viewer/colors.h"
#include "viewer/fold_map.h"
#include "viewer/layout.h"
#include "viewer/scroll.h"
#include "viewer/text_views.h"

namespace {

// How long one look at the comparison waits before the keys are read again.
constexpr int32_t kLookMs = 20;
// A growing fold on screen (and the top edge while the load goes on) is
// drawn again this often.
constexpr int32_t kGrowingLookMs = 50;
// Where the share goes on the top edge: before the help hint.
constexpr int32_t kShareFromRight = 17;

bool Growing(const TViewer& viewer) { return viewer.Feed != nullptr && viewer.Feed->Running(); }

void ShowShare(TViewer& viewer) {
  const int32_t cols = viewer.State.ScreenCols;
  if (cols <= kShareFromRight || viewer.State.ScreenRows <= 0) return;
  char share[16];
  std::snprintf(share, sizeof(share), " %d%% ", static_cast<int>(viewer.Feed->Percent()));
  ClipPutString(share, 1, cols - kShareFromRight, RoleColor(viewer.Options.Colors, clFrame));
  FlushOutput();
  // The top edge is drawn afresh once the wait is over.
  viewer.Loop.FrameDue = 1;
  viewer.Loop.RulerDue = 1;
}

int64_t ScreenRows(const TViewer& viewer) {
  return PaneRowsFor(viewer.State.ScreenRows, viewer.Options.Horizontal);
}

// Whether the `rows` screen rows from the top are those of the whole
// rows: every row on them final, a fold still growing on the last one only
// (its count is all that may change).
bool ScreenFinal(const TViewer& viewer, int64_t rows) {
  if (!Growing(viewer)) return true;
  const int32_t count = std::min(viewer.File1Lines.Count, viewer.File2Lines.Count);
  const int32_t finalRows = FinalRows(viewer.Folds, count);
  int64_t row = viewer.File1Lines.Index;
  for (int64_t i = 0; i < rows; i++) {
    if (row >= finalRows) return false;
    const TFold* fold = FoldStartingAt(viewer.Folds, static_cast<int32_t>(row));
    if (fold == nullptr) {
      row++;
    } else if (fold->Growing) {
      return i == rows - 1;
    } else {
      row = int64_t{fold->First} + fold->Count;
    }
  }
  return true;
}

// Whether a move that left the view where it stands made the move it makes
// on the whole rows: its screen final, and a screen row below it, so that
// the end of the rows there are did not stop it.
bool MoveFinal(const TViewer& viewer) {
  if (!Growing(viewer)) return true;
  const int64_t rows = std::max<int64_t>(viewer.State.PaneRows, 1);
  const int32_t count = std::min(viewer.File1Lines.Count, viewer.File2Lines.Count);
  const int64_t room = ScreenRowCount(viewer.Folds, count) - rows -
                       ScreenRowOf(viewer.Folds, viewer.File1Lines.Index);
  return room > 0 && ScreenFinal(viewer, rows);
}

// The rows a move needs, waited for; the move itself is left to the key.
bool RowsForMove(TViewer& viewer, int64_t want, const std::function<bool(TViewer&)>& move) {
  KeepFolds(viewer);
  const TViewState state = viewer.State;
  const TListPos keep1 = Here(viewer.File1Lines);
  const TListPos keep2 = Here(viewer.File2Lines);
  bool moved = false;
  const bool ready = MoveComing(viewer, want, move, moved);
  viewer.State = state;
  GoTo(viewer.File1Lines, keep1);
  GoTo(viewer.File2Lines, keep2);
  return ready;
}

bool SameScan(const std::optional<TUtf8Scan>& kept, const TUtf8Scan& seen) {
  return kept.has_value() && kept->Valid == seen.Valid && kept->Multibyte == seen.Multibyte;
}

// While the files still load, what depends on the whole of them follows
// what is loaded so far: the number field widens once the lines expected
// need a wider one, and a file's text form, undecided while its bytes are ASCII
// (it shows alike either way), is decided at its first multi-byte sequence
// and may change once more, at an invalid byte. Each change is one redraw.
void FollowLoad(TViewer& viewer) {
  const TStreamSeen seen1 = viewer.Feed->Seen(1);
  const TStreamSeen seen2 = viewer.Feed->Seen(2);
  // Sized by the lines expected, it widens when they grow past it; once
  // both files are whole, it is what their counts need (it may narrow).
  const bool whole = seen1.Whole && seen2.Whole;
  const int32_t width = NumberWidthFor(LinesExpected(seen1), LinesExpected(seen2));
  bool due = false;
  if (width > viewer.State.NumberWidth || (whole && width != viewer.State.NumberWidth)) {
    viewer.State.NumberWidth = width;
    due = true;
  }
  if (!SameScan(viewer.Utf8File1, seen1.Utf8) || !SameScan(viewer.Utf8File2, seen2.Utf8)) {
    viewer.Utf8File1 = seen1.Utf8;
    viewer.Utf8File2 = seen2.Utf8;
    const int32_t step = viewer.Text.Step;
    DecideTextViews(viewer.Text, {viewer.File1Lines, viewer.Utf8File1},
                    {viewer.File2Lines, viewer.Utf8File2}, viewer.CodePages);
    while (viewer.Text.Step != step) StepTextView(viewer.Text);
    TakeTextForms(viewer.Text, viewer.Options.Compare);
    due = true;
  }
  if (due) {
    viewer.Loop.FrameDue = 1;
    viewer.Loop.RulerDue = 1;
    viewer.Loop.PanesDue = 1;
  }
}

}  // namespace

bool TakeRows(TViewer& viewer) {
  if (viewer.Feed == nullptr) return true;
  viewer.Feed->Take();
  if (viewer.Loop.LoadShown && !Growing(viewer)) {
    // The load has ended: the top edge drops its mark (the titles drawn
    // again over what the panes show, not the whole frame).
    viewer.Loop.LoadShown = 0;
    viewer.Loop.RulerDue = 1;
  }
  if (viewer.Feed->Loads() && !viewer.LoadFollowed) {
    FollowLoad(viewer);
    // Once the comparison has ended the files are whole (or it failed):
    // nothing follows any more, whatever a reload makes of the lists.
    if (!viewer.Feed->Running()) viewer.LoadFollowed = 1;
  }
  if (!viewer.Feed->Running() && viewer.Feed->Result() == TCompareResult::NoMem) {
    viewer.Loop.Result = TViewEnd::NoMem;
    viewer.Loop.Key = kKeyEsc;
    return false;
  }
  if (!viewer.Feed->Running() && viewer.Feed->LoadFailed() != 0) {
    // A read failed after the first screen: the viewer ends, and the
    // driver tells which file failed.
    viewer.Loop.Result = TViewEnd::LoadError;
    viewer.Loop.Key = kKeyEsc;
    return false;
  }
  return true;
}

bool NeedRows(TViewer& viewer, int64_t rows) {
  if (!TakeRows(viewer)) return false;
  // The folds follow the rows taken (and their end, once there is one).
  KeepFolds(viewer);
  if (!Growing(viewer) || viewer.File1Lines.Count >= rows) return true;
  const auto start = std::chrono::steady_clock::now();
  while (true) {
    viewer.Feed->WaitFor(rows, kLookMs);
    if (!TakeRows(viewer)) return false;
    KeepFolds(viewer);
    if (!Growing(viewer) || viewer.File1Lines.Count >= rows) return true;
    const auto waited = std::chrono::steady_clock::now() - start;
    if (waited >= std::chrono::milliseconds(viewer.Loop.ShareAfterMs)) ShowShare(viewer);
    while (KeyWaiting()) {
      const TKeyCode key = ReadKeyCode();
      if (key == kKeyEsc) {
        viewer.Loop.Key = 0;  // the wait ends, not the viewer
        return false;
      }
      viewer.Loop.Waiting.push_back(TWaitingKey{key, std::string(KeyText())});
    }
  }
}

bool RowsForKey(TViewer& viewer, TKeyCode key) {
  const int64_t top = viewer.File1Lines.Index;
  const int64_t rows = std::max<int64_t>(ScreenRows(viewer), 1);
  bool ready = true;
  switch (key) {
    case kKeyEnd:
    case kKeyF3:
    case kKeyShiftF3:
      ready = NeedRows(viewer, kAllRows);
      break;
    case kKeyPgDn:
      // Folded, a screen row may stand for any number of rows: the move is
      // tried on the rows there are until more would not change it.
      ready = viewer.Options.Fold
                  ? RowsForMove(viewer, top + 2 * rows + 1,
                                [](TViewer& v) { return ScrollDown(v, v.State.PaneRows); })
                  : NeedRows(viewer, top + 2 * rows + 1);
      break;
    case kKeyDown:
      ready = viewer.Options.Fold
                  ? RowsForMove(viewer, top + rows + 2, [](TViewer& v) { return ScrollDown(v, 1); })
                  : NeedRows(viewer, top + rows + 2);
      break;
    default:
      break;
  }
  if (!ready && viewer.Loop.Result != TViewEnd::NoMem) viewer.Loop.Key = 0;
  return ready;
}

bool RowsForScreen(TViewer& viewer) {
  const int64_t rows = ScreenRows(viewer);
  int64_t want = viewer.File1Lines.Index + rows + 1;
  if (!viewer.Options.Fold) return NeedRows(viewer, want);
  // Folded, until the screen rows are final.
  while (true) {
    if (!NeedRows(viewer, want)) return false;
    KeepFolds(viewer);
    if (ScreenFinal(viewer, rows)) return true;
    want = std::max<int64_t>(want, viewer.File1Lines.Count) * 2;
  }
}

bool NextDifferenceComing(TViewer& viewer, bool& moved) {
  const int64_t rows = std::max<int64_t>(viewer.State.PaneRows, 1);
  return MoveComing(viewer, viewer.File1Lines.Index + rows + 2, NextDifference, moved);
}

bool MoveComing(TViewer& viewer, int64_t want, const std::function<bool(TViewer&)>& move,
                bool& moved) {
  moved = false;
  while (true) {
    if (!NeedRows(viewer, want)) return false;
    KeepFolds(viewer);
    if (!Growing(viewer)) {
      moved = move(viewer);
      return true;
    }
    const TViewState state = viewer.State;
    const TListPos keep1 = Here(viewer.File1Lines);
    const TListPos keep2 = Here(viewer.File2Lines);
    moved = move(viewer);
    if (MoveFinal(viewer)) return true;
    viewer.State = state;
    GoTo(viewer.File1Lines, keep1);
    GoTo(viewer.File2Lines, keep2);
    moved = false;
    want = std::max<int64_t>(want, viewer.File1Lines.Count) * 2;
  }
}

int32_t IdleWaitMs(const TViewer& viewer, int32_t usual) {
  const bool looks = viewer.Folds.GrowingDrawn >= 0 || viewer.Loop.LoadShown != 0;
  return looks ? std::min(usual, kGrowingLookMs) : usual;
}
