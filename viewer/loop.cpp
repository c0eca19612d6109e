#include "viewer/loop.h"

#include <functional>
#include <utility>
#include <vector>

#include "compare/sync.h"
#include "linestore/lines.h"
#include "viewer/clip.h"
#include "viewer/color_setup.h"
#include "viewer/colors.h"
#include "viewer/compare_coming.h"
#include "viewer/file_keys.h"
#include "viewer/fold_map.h"
#include "viewer/frame.h"
#include "viewer/help.h"
#include "viewer/hex_keys.h"
#include "viewer/hex_moves.h"
#include "viewer/hex_view.h"
#include "viewer/layout.h"
#include "viewer/panes.h"
#include "viewer/prompt.h"
#include "viewer/rows.h"
#include "viewer/rulers.h"
#include "viewer/scroll.h"
#include "viewer/work.h"

namespace {

constexpr int32_t kToTheEnd = 2147483647;
// Right goes on until the first column shown lies this far past the end of
// the longest line on screen.
constexpr int64_t kPastTheEnd = 2;
// Rows a notch of the mouse wheel scrolls, as terminals scroll their own.
constexpr int32_t kWheelRows = 3;
constexpr std::string_view kComparing = " Please wait, loading and comparing... ";
constexpr std::string_view kComparingLong = " Comparing... ESC stops ";
constexpr std::string_view kNoBytes =
    "The bytes cannot be read again: use -x for standard input or a pipe";

void Toggle(uint8_t& flag) { flag = flag ? 0 : 1; }

// W's three settings in turn: off, runs of blanks squeezed, every blank
// ignored.
void StepWhiteSpace(TCompareOptions& options) {
  if (!options.CompressWhite) {
    options.CompressWhite = 1;
    options.IgnoreAllWhite = 0;
  } else if (!options.IgnoreAllWhite) {
    options.IgnoreAllWhite = 1;
  } else {
    options.CompressWhite = 0;
    options.IgnoreAllWhite = 0;
  }
}

// Covers drawing only; a new comparison has its own flag.
void AllDue(TViewerLoop& loop) {
  loop.FrameDue = 1;
  loop.RulerDue = 1;
  loop.PanesDue = 1;
}

void ToggleHex(TViewer& viewer);

// The first key table: letters and main-keyboard digits by scan code alone,
// whatever the character, case, layout or modifier (Alt+C, the colour
// setup, aside).
void ActOnScanCode(TViewer& viewer, TKeyCode key) {
  TViewerLoop& loop = viewer.Loop;
  TViewOptions& options = viewer.Options;
  const uint8_t scan = ScanCode(key);
  switch (scan) {
    case kScanC:
      if (key == kKeyAltC) {
        ShowColorSetup(viewer);
        AllDue(loop);
        break;
      }
      Toggle(options.Compare.IgnoreCase);
      loop.CompareDue = 1;
      break;
    case kScanD:
      Toggle(options.Highlight);
      loop.PanesDue = 1;
      break;
    case kScanH:
      Toggle(options.Horizontal);
      AllDue(loop);
      break;
    case kScanM:
      Toggle(options.Compare.Mask);
      loop.CompareDue = 1;
      break;
    case kScanN:
      Toggle(options.LineNumbers);
      loop.RulerDue = 1;
      loop.PanesDue = 1;
      break;
    case kScanR:
      Toggle(options.Rulers);
      loop.RulerDue = 1;
      break;
    case kScanS:
      options.Compare.SyncWindow =
          options.Compare.SyncWindow == kWideSyncWindow ? kSyncWindow : kWideSyncWindow;
      loop.CompareDue = 1;
      break;
    case kScanW:
      StepWhiteSpace(options.Compare);
      loop.CompareDue = 1;
      break;
    case kScanB:
      Toggle(options.Compare.IgnoreBlankLines);
      loop.CompareDue = 1;
      break;
    case kScanO:
      Toggle(options.Compare.Obtuse);
      loop.CompareDue = 1;
      break;
    case kScanP:
      Toggle(loop.Polarity);
      loop.CompareDue = 1;
      break;
    case kScanT:
      StepTextView(viewer.Text);
      // Case folds by each pane's form: a new form may make other lines equal.
      if (TakeTextForms(viewer.Text, options.Compare) && options.Compare.IgnoreCase) {
        loop.CompareDue = 1;
      }
      loop.FrameDue = 1;
      loop.RulerDue = 1;
      loop.PanesDue = 1;
      break;
    case kScanQ:
      loop.Key = kKeyEsc;  // leaves as ESC does
      break;
    case kScanX:
      ToggleHex(viewer);
      break;
    case kScanZ:
      // On: the same rows fold afresh; off: every fold opens.
      Toggle(options.Fold);
      RemakeFolds(viewer);
      loop.RulerDue = 1;
      loop.PanesDue = 1;
      break;
    default:
      if (scan >= kScanDigit1 && scan <= kScanDigit9) {
        const auto count = static_cast<uint8_t>(scan - 1);
        if (count != options.Compare.MatchCount) {
          options.Compare.MatchCount = count;
          loop.CompareDue = 1;
        }
      }
      break;
  }
}

// The second key table: movement keys and F1 by their whole code.
void ActOnKeyCode(TViewer& viewer, TKeyCode key) {
  TViewerLoop& loop = viewer.Loop;
  TViewState& view = viewer.State;
  bool moved = false;
  switch (key) {
    case kKeyHome:
      if (viewer.File1Lines.Index > 0) {
        BothToFirst(viewer);
        view.FirstColumn = 1;
        loop.PanesDue = 1;
        loop.RulerDue = 1;
      }
      return;
    case kKeyEnd:
      moved = ScrollDown(viewer, kToTheEnd);
      break;
    case kKeySpace:
    case kKeyPadPlus:
    case kKeyMainPlus:
    case kKeyMainEquals:
      if (!NextDifferenceComing(viewer, moved)) return;
      break;
    case kKeyPadMinus:
    case kKeyMainMinus:
      moved = PrevDifference(viewer);
      break;
    case kKeySlash:
    case kKeyPadSlash:
      OpenPrompt(viewer, TPromptKind::Forward);
      return;
    case kKeyQuestion:
      OpenPrompt(viewer, TPromptKind::Backward);
      return;
    case kKeyColon:
      OpenPrompt(viewer, TPromptKind::Line);
      return;
    case kKeyF3:
      RepeatSearch(viewer, true);
      return;
    case kKeyShiftF3:
      RepeatSearch(viewer, false);
      return;
    case kKeyUp:
      moved = ScrollUp(viewer, 1);
      break;
    case kKeyPgUp:
      moved = ScrollUp(viewer, view.PaneRows);
      break;
    case kKeyDown:
      moved = ScrollDown(viewer, 1);
      break;
    case kKeyPgDn:
      moved = ScrollDown(viewer, view.PaneRows);
      break;
    case kKeyLeft:
      if (view.FirstColumn > 2) {
        view.FirstColumn -= 2;
        loop.RulerDue = 1;
        loop.PanesDue = 1;
      }
      return;
    case kKeyRight:
      if (LineOnScreenReaches(viewer, int64_t{view.FirstColumn} + 2 - kPastTheEnd)) {
        view.FirstColumn += 2;
        loop.RulerDue = 1;
        loop.PanesDue = 1;
      }
      return;
    case kKeyF1:
      ShowHelp(viewer);
      AllDue(loop);
      return;
    case kKeyF2:
      ActOnFiles(viewer, TFileAction::faEdit1);
      return;
    case kKeyF4:
      ActOnFiles(viewer, TFileAction::faEdit2);
      return;
    case kKeyF5:
      ActOnFiles(viewer, TFileAction::faReload);
      return;
    case kKeyWheelUp:
      moved = ScrollUp(viewer, kWheelRows);
      break;
    case kKeyWheelDown:
      moved = ScrollDown(viewer, kWheelRows);
      break;
    default:
      return;
  }
  if (moved) loop.PanesDue = 1;
}

// The entries of a list in order, to put back when a comparison is stopped.
std::vector<TLineEntry> EntriesOf(TRecordList& list) {
  std::vector<TLineEntry> entries;
  if (list.Count == 0) return entries;
  entries.reserve(static_cast<size_t>(list.Count));
  const TListPos keep = Here(list);
  First(list);
  do {
    entries.push_back(CurrentLine(list));
  } while (Next(list));
  GoTo(list, keep);
  return entries;
}

// The list made of the entries again; false when memory ran out.
bool PutBack(TRecordList& list, const std::vector<TLineEntry>& entries) {
  Clear(list);
  for (const TLineEntry& entry : entries) {
    if (!Append(list, &entry)) return false;
  }
  return true;
}

// Both lists prepared and compared again in the order the polarity gives;
// the view comes back to the same row index. ESC stops a long comparison:
// the options before the key (before, polarity) come back, and so do the
// rows as they were.
void CompareAgain(TViewer& viewer, const TViewOptions& before, uint8_t polarity) {
  TViewerLoop& loop = viewer.Loop;
  TRecordList& File1Lines = viewer.File1Lines;
  TRecordList& File2Lines = viewer.File2Lines;
  AllDue(loop);
  ClipPutString(kComparing, 3, 2, RoleColor(viewer.Options.Colors, clFrame));
  FlushOutput();  // the notice shows during the work
  if (loop.SavedRow < 0) loop.SavedRow = File1Lines.Index;
  const std::vector<TLineEntry> kept1 = EntriesOf(File1Lines);
  const std::vector<TLineEntry> kept2 = EntriesOf(File2Lines);
  ClearFolds(viewer.Folds);  // its places are in the rows about to be made again
  PrepareForCompare(File1Lines);
  PrepareForCompare(File2Lines);
  TLongWork work = StartWork(viewer, kComparingLong);
  TCompareOptions options = viewer.Options.Compare;
  options.Stop = TStopCheck{AskWorkStopped, &work};
  if (loop.Polarity)
    std::swap(options.Utf8First, options.Utf8Second);  // the second file goes first
  TCompareResult result = loop.Polarity ? CompareFiles(File2Lines, File1Lines, options)
                                        : CompareFiles(File1Lines, File2Lines, options);
  if (result == TCompareResult::Stopped) {
    viewer.Options = before;
    loop.Polarity = polarity;
    if (!PutBack(File1Lines, kept1) || !PutBack(File2Lines, kept2)) {
      result = TCompareResult::NoMem;
    }
  }
  if (result == TCompareResult::NoMem) {
    loop.Result = TViewEnd::NoMem;
    loop.Key = kKeyEsc;
    return;
  }
  BothToFirst(viewer);
  RemakeFolds(viewer);  // the rows are made again
  ScrollToRow(viewer, loop.SavedRow);
  loop.SavedRow = -1;
  if (result != TCompareResult::Stopped) viewer.Search.Found = TFoundText{};  // the rows are new
}

// Real lines of a list: its entries without the fillers.
int64_t RealLines(TRecordList& list) {
  if (list.Count == 0) return 0;
  int64_t count = 0;
  const TListPos keep = Here(list);
  First(list);
  do {
    if (!IsFiller(CurrentLine(list))) ++count;
  } while (Next(list));
  GoTo(list, keep);
  return count;
}

// The lines for a viewer that opened in the byte view without them: loaded
// and compared once, the number field and the text forms taken from them.
// False when memory ran out (the viewer then ends so).
bool LinesAtHand(TViewer& viewer) {
  if (!viewer.LoadLines) return true;
  ClipPutString(kComparing, 3, 2, RoleColor(viewer.Options.Colors, clFrame));
  FlushOutput();  // the notice shows during the work
  const std::function<bool()> load = std::move(viewer.LoadLines);
  viewer.LoadLines = nullptr;
  if (!load()) {
    viewer.Loop.Result = TViewEnd::NoMem;
    viewer.Loop.Key = kKeyEsc;
    return false;
  }
  viewer.State.NumberWidth =
      NumberWidthFor(RealLines(viewer.File1Lines), RealLines(viewer.File2Lines));
  const int32_t step = viewer.Text.Step;
  DecideTextViews(viewer.Text, {viewer.File1Lines, viewer.Utf8File1},
                  {viewer.File2Lines, viewer.Utf8File2}, viewer.CodePages);
  while (viewer.Text.Step != step) StepTextView(viewer.Text);
  BothToFirst(viewer);
  return true;
}

// X: between the byte view and the lines, at the same place in the files.
void ToggleHex(TViewer& viewer) {
  if (viewer.Hex.On) {
    if (!LinesAtHand(viewer)) return;
    LeaveHex(viewer);
  } else if (!EnterHex(viewer)) {
    // Standard input and pipes were read as lines and cannot be read again;
    // a file may have gone since.
    viewer.Search.Message = kNoBytes;
    viewer.Loop.RulerDue = 1;
    viewer.Loop.PanesDue = 1;
    return;
  }
  AllDue(viewer.Loop);
}

}  // namespace

bool StartView(TViewer& viewer) {
  TViewerLoop& loop = viewer.Loop;
  loop = TViewerLoop{};
  SetColorless(viewer.Options.Colors.Plain != 0);
  if (!BeginFullScreen()) return false;
  SaveCursor(loop.CursorPosition, loop.CursorShape);
  HideCursor();

  TViewState& view = viewer.State;
  view = TViewState{};
  viewer.Search = TViewerSearch{};
  // A million lines take a while to count: the driver tells how many it loaded.
  const int64_t lines1 = viewer.File1Count ? *viewer.File1Count : RealLines(viewer.File1Lines);
  const int64_t lines2 = viewer.File2Count ? *viewer.File2Count : RealLines(viewer.File2Lines);
  view.NumberWidth = NumberWidthFor(lines1, lines2);
  view.ScreenRows = ConsoleHeight;
  view.ScreenCols = ConsoleWidth;
  view.HalfCols = ConsoleWidth / 2;
  view.SplitRow = SplitRowFor(view.ScreenRows);
  SetTextWindow(1, 1, view.ScreenCols, view.ScreenRows);
  DecideTextViews(viewer.Text, {viewer.File1Lines, viewer.Utf8File1},
                  {viewer.File2Lines, viewer.Utf8File2}, viewer.CodePages);
  TakeTextForms(viewer.Text, viewer.Options.Compare);
  BothToFirst(viewer);
  RemakeFolds(viewer);
  AllDue(loop);
  viewer.Hex = THexState{};
  if (viewer.Options.Hex && EnterHex(viewer)) {
    // The first differing row on top, as the lines start at their first
    // difference.
    if (!HexTopDiffers(viewer)) {
      HexNextDifference(viewer);
    }
    return true;
  }
  if (viewer.File1Lines.Count > 0 && viewer.File2Lines.Count > 0 &&
      RowIsSame(CurrentLine(viewer.File1Lines), CurrentLine(viewer.File2Lines)) &&
      !viewer.Identical) {
    bool moved = false;
    NextDifferenceComing(viewer, moved);
  }
  return true;
}

void DropTypeAhead() {
  while (KeyWaiting()) ReadChar();
}

bool KeysWaiting(const TViewer& viewer) { return !viewer.Loop.Waiting.empty() || KeyWaiting(); }

TWaitingKey NextKey(TViewer& viewer) {
  std::deque<TWaitingKey>& waiting = viewer.Loop.Waiting;
  if (!waiting.empty()) {
    TWaitingKey key = std::move(waiting.front());
    waiting.pop_front();
    return key;
  }
  const TKeyCode code = ReadKeyCode();
  return TWaitingKey{code, std::string(KeyText())};
}

void DrawDue(TViewer& viewer) {
  TViewerLoop& loop = viewer.Loop;
  // The rows on screen are there before they are drawn (unless ESC stopped
  // the wait: the rows there are are drawn, the rest come with a later key).
  RowsForScreen(viewer);
  if (loop.Result == TViewEnd::NoMem) return;
  KeepFolds(viewer);  // rows may have arrived since the last key
  if (ChangeNoticeDue(viewer)) loop.RulerDue = 1;
  if (loop.FrameDue) DrawFrame(viewer, false);
  if (loop.RulerDue) {
    if (viewer.Options.Rulers && !viewer.Hex.On) {
      DrawRulers(viewer);
    } else {
      DrawFrame(viewer, true);
    }
  }
  if (loop.PanesDue || loop.RulerDue) {
    if (viewer.Hex.On) {
      DrawHexPanes(viewer);
    } else {
      DrawPanes(viewer, viewer.State.LinesAbove1, viewer.State.LinesAbove2);
    }
  }
  DrawBottomRow(viewer);
  loop.FrameDue = 0;
  loop.RulerDue = 0;
  loop.PanesDue = 0;
  loop.CompareDue = 0;
}

void ActOnKey(TViewer& viewer, TKeyCode key, std::string_view text) {
  TViewerLoop& loop = viewer.Loop;
  loop.Key = key;
  if (key == kKeyResize) {
    // The same top row, everything drawn afresh for the new size.
    TakeScreenSize(viewer.State, viewer.Options, ConsoleWidth, ConsoleHeight);
    AllDue(loop);
    return;
  }
  KeepFolds(viewer);
  CheckDisk(viewer);
  TViewerSearch& search = viewer.Search;
  if (!search.Message.empty()) {
    // The message of the last key goes with the next one.
    search.Message.clear();
    loop.FrameDue = 1;  // the cells between the panes on the bottom row too
    loop.RulerDue = 1;
    loop.PanesDue = 1;
  }
  if (search.Prompt != TPromptKind::None) {
    // A search or a line number runs over every row there will be.
    const bool submits = key == kKeyEnter || key == kKeyPadEnter;
    if (submits && !NeedRows(viewer, kAllRows)) {
      if (loop.Result != TViewEnd::NoMem) loop.Key = 0;
      return;
    }
    ActOnPromptKey(viewer, key, text);
    return;
  }
  if (viewer.Hex.On) {
    switch (ActOnHexKey(viewer, key)) {
      case THexKeyUse::Toggle:
        ToggleHex(viewer);
        break;
      case THexKeyUse::Shared:
        ActOnScanCode(viewer, key);
        ActOnKeyCode(viewer, key);
        break;
      case THexKeyUse::Taken:
        break;
    }
    return;
  }
  if (!RowsForKey(viewer, key)) return;
  const TViewOptions before = viewer.Options;
  const uint8_t polarity = loop.Polarity;
  ActOnScanCode(viewer, key);
  ActOnKeyCode(viewer, key);
  if (loop.CompareDue) {
    if (CanCompareComing(viewer) && CompareComing(viewer, before, polarity)) return;
    // The comparison again is of the whole lists: the rest of the first
    // comparison is waited for. Stopped, the key is undone.
    if (!NeedRows(viewer, kAllRows)) {
      if (loop.Result == TViewEnd::NoMem) return;
      viewer.Options = before;
      loop.Polarity = polarity;
      loop.CompareDue = 0;
      AllDue(loop);
      return;
    }
    CompareAgain(viewer, before, polarity);
  }
}

bool LoopEnds(const TViewer& viewer) {
  const TKeyCode key = viewer.Loop.Key;
  return key == kKeyEsc || key == kKeyEnter || key == kKeyPadEnter;
}

TViewEnd EndView(TViewer& viewer) {
  TViewerLoop& loop = viewer.Loop;
  if (loop.Key == kKeyEnter || loop.Key == kKeyPadEnter) loop.Result = TViewEnd::Enter;
  SetTextWindow(1, 1, ConsoleWidth, ConsoleHeight);
  ClearTextWindow();
  RestoreCursor(loop.CursorPosition, loop.CursorShape);
  EndFullScreen();
  SetColorless(false);
  return loop.Result;
}
