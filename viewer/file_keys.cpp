#include "viewer/file_keys.h"

#include "linestore/lines.h"
#include "viewer/layout.h"
#include "viewer/rows.h"
#include "viewer/scroll.h"

namespace {

// The 1-based number of the list's first real line at or below the top row
// (the top row may be a filler on this side); past the last line, the last
// line; 0 for an empty list.
int64_t LineAtTop(TRecordList& list) {
  if (list.Count == 0) return 0;
  const TListPos keep = Here(list);
  const int32_t top = list.Index;
  int64_t above = 0;
  First(list);
  while (list.Index < top) {
    if (!IsFiller(CurrentLine(list))) ++above;
    Next(list);
  }
  bool below = false;
  do {
    below = !IsFiller(CurrentLine(list));
  } while (!below && Next(list));
  GoTo(list, keep);
  return below ? above + 1 : above;
}

}  // namespace

void ActOnFiles(TViewer& viewer, TFileAction action) {
  if (!viewer.FileAction) return;
  // The files are loaded again into the lists the comparison still fills:
  // its rows are waited for first (ESC stops the wait and the key).
  if (!NeedRows(viewer, kAllRows)) return;
  TViewerLoop& loop = viewer.Loop;
  TFileActionRequest request;
  request.Action = action;
  request.KeepLine1 = LineAtTop(viewer.File1Lines);
  request.EditLine =
      action == TFileAction::faEdit2 ? LineAtTop(viewer.File2Lines) : request.KeepLine1;
  request.Compare = viewer.Options.Compare;
  request.Polarity = loop.Polarity;
  if (action == TFileAction::faReload) loop.DiskChanged = 0;  // the notice goes with F5
  const TFileActionDone done = viewer.FileAction(request);
  loop.FrameDue = 1;
  loop.RulerDue = 1;
  loop.PanesDue = 1;
  viewer.Search.Message = done.Message;
  if (done.End == TFileActionEnd::faeNoMem) {
    loop.Result = TViewEnd::NoMem;
    loop.Key = kKeyEsc;
    return;
  }
  if (done.End != TFileActionEnd::faeReloaded) return;
  loop.DiskChanged = 0;
  viewer.Identical = done.Identical;
  viewer.File1Count = done.File1Count;
  viewer.File2Count = done.File2Count;
  viewer.State.NumberWidth = NumberWidthFor(done.File1Count, done.File2Count);
  // The files' text may have changed form: Auto decides again, the step
  // through the forms stays, and under C a new form compares again.
  if (done.Utf8File1) viewer.Utf8File1 = done.Utf8File1;
  if (done.Utf8File2) viewer.Utf8File2 = done.Utf8File2;
  const int32_t step = viewer.Text.Step;
  DecideTextViews(viewer.Text, {viewer.File1Lines, viewer.Utf8File1},
                  {viewer.File2Lines, viewer.Utf8File2}, viewer.CodePages);
  while (viewer.Text.Step != step) StepTextView(viewer.Text);
  if (TakeTextForms(viewer.Text, viewer.Options.Compare) && viewer.Options.Compare.IgnoreCase) {
    loop.CompareDue = 1;
  }
  viewer.Search.Found = TFoundText{};  // the rows are new
  BothToFirst(viewer);
  RemakeFolds(viewer);
  ScrollToRow(viewer, done.TopRow);
}

void CheckDisk(TViewer& viewer) {
  TViewerLoop& loop = viewer.Loop;
  if (loop.DiskChanged || !viewer.DiskChanged || !viewer.DiskChanged()) return;
  loop.DiskChanged = 1;
  loop.RulerDue = 1;
}
