#include "viewer/loop.h"

#include "compare/sync.h"
#include "driver/globals.h"
#include "driver/lines.h"
#include "driver/options.h"
#include "viewer/clip.h"
#include "viewer/colors.h"
#include "viewer/frame.h"
#include "viewer/panes.h"
#include "viewer/scroll.h"

TViewerLoop ViewerLoop;

namespace {

constexpr TKeyCode kKeyEsc = 0x011B;
constexpr TKeyCode kKeyEnter = 0x1C0D;
constexpr TKeyCode kKeyPadEnter = 0xE00D;
constexpr TKeyCode kKeyHome = 0x4700;
constexpr TKeyCode kKeyEnd = 0x4F00;
constexpr TKeyCode kKeySpace = 0x3920;
constexpr TKeyCode kKeyPadPlus = 0x4E2B;
constexpr TKeyCode kKeyPadMinus = 0x4A2D;
constexpr TKeyCode kKeyUp = 0x4800;
constexpr TKeyCode kKeyPgUp = 0x4900;
constexpr TKeyCode kKeyDown = 0x5000;
constexpr TKeyCode kKeyPgDn = 0x5100;
constexpr TKeyCode kKeyLeft = 0x4B00;
constexpr TKeyCode kKeyRight = 0x4D00;
constexpr TKeyCode kKeyF1 = 0x3B00;

constexpr uint8_t kScanD = 0x20;
constexpr uint8_t kScanH = 0x23;
constexpr uint8_t kScanM = 0x32;
constexpr uint8_t kScanN = 0x31;
constexpr uint8_t kScanR = 0x13;
constexpr uint8_t kScanW = 0x11;
constexpr uint8_t kScanP = 0x19;
constexpr uint8_t kScanDigit1 = 0x02;
constexpr uint8_t kScanDigit9 = 0x0A;

constexpr int32_t kToTheEnd = 2147483647;
constexpr std::string_view kComparing = " Please wait, loading and comparing... ";

void Toggle(uint8_t& flag) { flag = flag ? 0 : 1; }

void AllDue() {
  ViewerLoop.FrameDue = 1;
  ViewerLoop.RulerDue = 1;
  ViewerLoop.PanesDue = 1;
}

void BothToFirst() {
  First(File1Lines);
  First(File2Lines);
  ViewState.LinesAbove1 = 0;
  ViewState.LinesAbove2 = 0;
}

// The first key table: letters and main-keyboard digits by scan code alone,
// whatever the character, case, layout or modifier.
void ActOnScanCode(uint8_t scan) {
  TViewerLoop& loop = ViewerLoop;
  switch (scan) {
    case kScanD:
      Toggle(Options.Highlight);
      loop.PanesDue = 1;
      break;
    case kScanH:
      Toggle(Options.Horizontal);
      AllDue();
      break;
    case kScanM:
      Toggle(Options.Mask);
      loop.CompareDue = 1;
      break;
    case kScanN:
      Toggle(Options.LineNumbers);
      loop.RulerDue = 1;
      loop.PanesDue = 1;
      break;
    case kScanR:
      Toggle(Options.Rulers);
      loop.RulerDue = 1;
      break;
    case kScanW:
      Toggle(Options.CompressWhite);
      loop.CompareDue = 1;
      break;
    case kScanP:
      Toggle(loop.Polarity);
      loop.CompareDue = 1;
      break;
    default:
      if (scan >= kScanDigit1 && scan <= kScanDigit9) {
        const auto count = static_cast<uint8_t>(scan - 1);
        if (count != Options.MatchCount) {
          Options.MatchCount = count;
          loop.CompareDue = 1;
        }
      }
      break;
  }
}

// The second key table: movement keys and F1 by their whole code.
void ActOnKeyCode(TKeyCode key) {
  TViewerLoop& loop = ViewerLoop;
  TViewState& view = ViewState;
  bool moved = false;
  switch (key) {
    case kKeyHome:
      if (File1Lines.Index > 0) {
        BothToFirst();
        view.FirstColumn = 1;
        loop.PanesDue = 1;
        loop.RulerDue = 1;
      }
      return;
    case kKeyEnd:
      moved = ScrollDown(kToTheEnd);
      break;
    case kKeySpace:
    case kKeyPadPlus:
      moved = NextDifference();
      break;
    case kKeyPadMinus:
      moved = PrevDifference();
      break;
    case kKeyUp:
      moved = ScrollUp(1);
      break;
    case kKeyPgUp:
      moved = ScrollUp(view.PaneRows);
      break;
    case kKeyDown:
      moved = ScrollDown(1);
      break;
    case kKeyPgDn:
      moved = ScrollDown(view.PaneRows);
      break;
    case kKeyLeft:
      if (view.FirstColumn > 2) {
        view.FirstColumn -= 2;
        loop.RulerDue = 1;
        loop.PanesDue = 1;
      }
      return;
    case kKeyRight:
      if (view.FirstColumn < 254) {
        view.FirstColumn += 2;
        loop.RulerDue = 1;
        loop.PanesDue = 1;
      }
      return;
    case kKeyF1:
      ShowHelp(view.ScreenRows);
      AllDue();
      return;
    default:
      return;
  }
  if (moved) loop.PanesDue = 1;
}

// Both lists prepared and compared again in the order the polarity gives;
// the view comes back to the same row index.
void CompareAgain() {
  TViewerLoop& loop = ViewerLoop;
  AllDue();
  ClipPutString(kComparing, 3, 2, RoleColor(clFrame));
  FlushOutput();  // the notice shows during the work
  if (loop.SavedRow < 0) loop.SavedRow = File1Lines.Index;
  PrepareForCompare(File1Lines);
  PrepareForCompare(File2Lines);
  const TResult result =
      loop.Polarity ? CompareFiles(File2Lines, File1Lines) : CompareFiles(File1Lines, File2Lines);
  if (result == NoMem) {
    loop.Result = 3;
    loop.Key = kKeyEsc;
    return;
  }
  BothToFirst();
  ScrollDown(loop.SavedRow);
  loop.SavedRow = -1;
}

}  // namespace

bool StartView() {
  TViewerLoop& loop = ViewerLoop;
  loop = TViewerLoop{};
  loop.Result = 1;
  if (!BeginFullScreen()) return false;
  SaveCursor(loop.CursorPosition, loop.CursorShape);
  HideCursor();

  TViewState& view = ViewState;
  view = TViewState{};
  view.ScreenRows = ConsoleHeight;
  view.ScreenCols = ConsoleWidth;
  view.SplitRow = SplitRowFor(view.ScreenRows);
  SetTextWindow(1, 1, view.ScreenCols, view.ScreenRows);
  BuildRuler();
  view.FirstColumn = 1;
  view.LinesAbove1 = 0;
  view.LinesAbove2 = 0;
  First(File1Lines);
  First(File2Lines);
  AllDue();
  loop.Polarity = 0;
  loop.SavedRow = -1;
  if (File1Lines.Count > 0 && CurrentLine(File1Lines).Mark == lmSame && FilesIdentical == 0) {
    NextDifference();
  }
  return true;
}

void DropTypeAhead() {
  while (KeyWaiting()) ReadChar();
}

void DrawDue() {
  TViewerLoop& loop = ViewerLoop;
  if (loop.FrameDue) DrawFrame(false);
  if (loop.RulerDue) {
    if (Options.Rulers) {
      DrawRulers();
    } else {
      DrawFrame(true);
    }
  }
  if (loop.PanesDue || loop.RulerDue) DrawPanes(ViewState.LinesAbove1, ViewState.LinesAbove2);
  loop.FrameDue = 0;
  loop.RulerDue = 0;
  loop.PanesDue = 0;
  loop.CompareDue = 0;
}

void ActOnKey(TKeyCode key) {
  TViewerLoop& loop = ViewerLoop;
  loop.Key = key;
  if (key == kKeyResize) {
    // The same top row, everything drawn afresh for the new size.
    TakeScreenSize();
    AllDue();
    return;
  }
  ActOnScanCode(static_cast<uint8_t>(key >> 8));
  ActOnKeyCode(key);
  if (loop.CompareDue) CompareAgain();
}

bool LoopEnds() {
  const TKeyCode key = ViewerLoop.Key;
  return key == kKeyEsc || key == kKeyEnter || key == kKeyPadEnter;
}

uint8_t EndView() {
  TViewerLoop& loop = ViewerLoop;
  if (loop.Key == kKeyEnter || loop.Key == kKeyPadEnter) loop.Result = 0;
  SetTextWindow(1, 1, ConsoleWidth, ConsoleHeight);
  ClearTextWindow();
  RestoreCursor(loop.CursorPosition, loop.CursorShape);
  EndFullScreen();
  return loop.Result;
}
