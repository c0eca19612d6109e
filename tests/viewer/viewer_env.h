// Shared set-up of the viewer tests: two line lists filled from texts and
// compared as the driver does before the viewer opens, a fresh memory
// console, default options and colours, and the viewer's steps driven one
// key at a time.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "compare/codepages.h"
#include "compare/sync.h"
#include "console/memory_console.h"
#include "driver/banner.h"
#include "linestore/heap.h"
#include "linestore/lines.h"
#include "linestore/loader.h"
#include "linestore/test_lines.h"
#include "viewer/colors.h"
#include "viewer/frame.h"
#include "viewer/help.h"
#include "viewer/layout.h"
#include "viewer/loop.h"
#include "viewer/panes.h"
#include "viewer/rulers.h"
#include "viewer/scroll.h"
#include "viewer/session.h"
#include "viewer/text_cells.h"
#include "viewer/text_views.h"
#include "viewer/viewer.h"

// Key codes the tests press.
namespace keys {
constexpr TKeyCode Esc = kKeyEsc;
constexpr TKeyCode Enter = kKeyEnter;
constexpr TKeyCode PadEnter = kKeyPadEnter;
constexpr TKeyCode Space = kKeySpace;
constexpr TKeyCode PadPlus = kKeyPadPlus;
constexpr TKeyCode PadMinus = kKeyPadMinus;
constexpr TKeyCode MainPlus = kKeyMainPlus;
constexpr TKeyCode MainMinus = kKeyMainMinus;
constexpr TKeyCode MainEquals = kKeyMainEquals;
constexpr TKeyCode Slash = kKeySlash;
constexpr TKeyCode PadSlash = kKeyPadSlash;
constexpr TKeyCode Question = kKeyQuestion;
constexpr TKeyCode Colon = kKeyColon;
constexpr TKeyCode Backspace = kKeyBackspace;
constexpr TKeyCode Q = KeyWithChar(kScanQ, 'q');
constexpr TKeyCode ShiftQ = KeyWithChar(kScanQ, 'Q');
constexpr TKeyCode Home = kKeyHome;
constexpr TKeyCode End = kKeyEnd;
constexpr TKeyCode Up = kKeyUp;
constexpr TKeyCode Down = kKeyDown;
constexpr TKeyCode PgUp = kKeyPgUp;
constexpr TKeyCode PgDn = kKeyPgDn;
constexpr TKeyCode Left = kKeyLeft;
constexpr TKeyCode Right = kKeyRight;
constexpr TKeyCode F1 = kKeyF1;
constexpr TKeyCode F2 = kKeyF2;
constexpr TKeyCode F3 = kKeyF3;
constexpr TKeyCode F4 = kKeyF4;
constexpr TKeyCode F5 = kKeyF5;
constexpr TKeyCode WheelUp = kKeyWheelUp;
constexpr TKeyCode WheelDown = kKeyWheelDown;
constexpr TKeyCode ShiftF3 = kKeyShiftF3;
constexpr TKeyCode AltF2 = kKeyAltF2;
constexpr TKeyCode AltF3 = kKeyAltF3;
constexpr TKeyCode AltC = KeyWithChar(kScanC, 0);
constexpr TKeyCode AltD = KeyWithChar(kScanD, 0);
constexpr TKeyCode B = KeyWithChar(kScanB, 'b');
constexpr TKeyCode C = KeyWithChar(kScanC, 'c');
constexpr TKeyCode D = KeyWithChar(kScanD, 'd');
constexpr TKeyCode H = KeyWithChar(kScanH, 'h');
constexpr TKeyCode M = KeyWithChar(kScanM, 'm');
constexpr TKeyCode N = KeyWithChar(kScanN, 'n');
constexpr TKeyCode O = KeyWithChar(kScanO, 'o');
constexpr TKeyCode P = KeyWithChar(kScanP, 'p');
constexpr TKeyCode R = KeyWithChar(kScanR, 'r');
constexpr TKeyCode S = KeyWithChar(kScanS, 's');
constexpr TKeyCode ShiftS = KeyWithChar(kScanS, 'S');
constexpr TKeyCode T = KeyWithChar(kScanT, 't');
constexpr TKeyCode W = KeyWithChar(kScanW, 'w');
constexpr TKeyCode X = KeyWithChar(kScanX, 'x');
constexpr TKeyCode ShiftR = KeyWithChar(kScanR, 'R');
// The main keyboard's digit d.
constexpr TKeyCode Digit(int d) { return DigitKey(d); }
constexpr TKeyCode Shift1 = KeyWithChar(kScanDigit1, '!');
constexpr TKeyCode PadDigit1 = kKeyPad1;
constexpr TKeyCode PadDigit5 = kKeyPad5;
}  // namespace keys

// The keys a terminal's bytes decode to (MemTypedKeys), under a name short
// enough for the tests' tables of keys.
inline std::vector<TTypedKey> Typed(std::string_view bytes) { return MemTypedKeys(bytes); }

inline void FreeTestLines(TRecordList& list) {
  if (list.Valid) FreeLines(list);
}

// "prefix1" .. "prefixN".
inline std::vector<std::string> NumberedLines(const std::string& prefix, int count, int from = 1) {
  std::vector<std::string> lines;
  for (int i = from; i < from + count; ++i) lines.push_back(prefix + std::to_string(i));
  return lines;
}

inline const std::string_view kTestBanner = BannerText();

// The moves of the scrolling tables: down or up by a count of rows, to the
// next or the previous difference.
enum TMove { kDown, kUp, kNext, kPrev };

// A viewer session on two lists of the fixture's own, as the driver hands
// them over, with the viewer's steps and parts called on it.
class ViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HeapSetBudget(-1);
    Reset(80, 25);
  }

  void TearDown() override {
    EXPECT_EQ(MemOutOfBoundsWrites(), 0u) << "writes outside the screen";
    FreeTestLines(File1Lines);
    FreeTestLines(File2Lines);
    HeapSetBudget(-1);
  }

  // A fresh console of that size; HalfCols as the viewer's start sets it.
  void Reset(int width, int height) {
    MemReset(width, height);
    ViewState.HalfCols = ConsoleWidth / 2;
  }

  // Fills both lists and compares them, first file first.
  void Load(const std::vector<std::string>& first, const std::vector<std::string>& second) {
    ASSERT_TRUE(FillTestLines(File1Lines, first));
    ASSERT_TRUE(FillTestLines(File2Lines, second));
    const TCompareResult result = CompareFiles(File1Lines, File2Lines, Options.Compare);
    ASSERT_NE(result, TCompareResult::NoMem);
    Viewer.Identical = result == TCompareResult::Identical;
  }

  // The viewer's start and its first drawing.
  void Open() {
    ASSERT_TRUE(StartView());
    DrawDue();
  }

  // Each key acted on and what it made due drawn, as one pass of the loop.
  void Press(std::initializer_list<TKeyCode> codes) {
    for (const TKeyCode code : codes) Press(code);
  }
  void Press(TKeyCode code) {
    ActOnKey(code);
    DrawDue();
  }
  void Press(const std::vector<TTypedKey>& keys) {
    for (const TTypedKey& key : keys) {
      ActOnKey(key.Code, key.Text);
      DrawDue();
    }
  }

  int32_t TopRow() const { return File1Lines.Index; }

  // The viewer's steps and parts, on this test's session.
  bool StartView() { return ::StartView(Viewer); }
  void DrawDue() { ::DrawDue(Viewer); }
  void ActOnKey(TKeyCode key, std::string_view text = {}) { ::ActOnKey(Viewer, key, text); }
  bool LoopEnds() const { return ::LoopEnds(Viewer); }
  TViewEnd EndView() { return ::EndView(Viewer); }
  TViewEnd ViewFiles() {
    const TViewInput input{.File1Lines = File1Lines,
                           .File2Lines = File2Lines,
                           .File1Name = Viewer.File1Name,
                           .File2Name = Viewer.File2Name,
                           .Banner = kTestBanner,
                           .CodePages = CodePages,
                           .Identical = Viewer.Identical,
                           .FileAction = Viewer.FileAction,
                           .DiskChanged = Viewer.DiskChanged};
    return ::ViewFiles(input, Options);
  }
  bool ScrollDown(int32_t n) { return ::ScrollDown(Viewer, n); }
  bool ScrollUp(int32_t n) { return ::ScrollUp(Viewer, n); }
  bool NextDifference() { return ::NextDifference(Viewer); }
  bool PrevDifference() { return ::PrevDifference(Viewer); }
  // One of the moves the scrolling tables name; whether the view moved.
  bool Move(TMove move, int32_t count) {
    switch (move) {
      case kDown:
        return ScrollDown(count);
      case kUp:
        return ScrollUp(count);
      case kNext:
        return NextDifference();
      case kPrev:
        return PrevDifference();
    }
    return false;
  }
  void DrawFrame(bool titlesOnly) { ::DrawFrame(Viewer, titlesOnly); }
  void DrawPanes(int32_t a1, int32_t a2) { ::DrawPanes(Viewer, a1, a2); }
  void DrawPaneRow(const TLineEntry& entry, const TLineEntry& partner, int row, int col,
                   int32_t width, int32_t number) {
    ::DrawPaneRow(Viewer, entry, partner, row, col, width, number);
  }
  // The text pane 1 shows from FirstColumn on, exactly width cells (blanks
  // past the end), as UTF-8: made as a pane row makes its cells.
  std::string PaneText(TLineText text, int32_t width) {
    std::vector<TGlyph> glyphs;
    if (text != nullptr) EntryGlyphs(Viewer.Text, 1, text, Options.Compare, glyphs);
    std::vector<TCell> cells;
    SliceCells(glyphs, ViewState.FirstColumn, width, TRowColors{}, cells);
    return CellsUtf8(cells);
  }
  int32_t PaneWidth() const { return ::PaneWidth(ViewState, Options); }
  int32_t PaneRowsFor(int32_t rows) const { return ::PaneRowsFor(rows, Options.Horizontal != 0); }
  void TakeScreenSize() { ::TakeScreenSize(ViewState, Options, ConsoleWidth, ConsoleHeight); }
  void DrawRulers() { ::DrawRulers(Viewer); }
  void DrawHelpPage(int page, int32_t rows) { ::DrawHelpPage(Viewer, page, rows); }
  void ShowHelp(int32_t rows) {
    ViewState.ScreenRows = rows;
    ::ShowHelp(Viewer);
  }

  TRecordList File1Lines;
  TRecordList File2Lines;
  // The built-in tables only, unless a test loads others.
  TCodePages CodePages = LoadCodePages("").value();
  TViewer Viewer{TViewInput{.File1Lines = File1Lines,
                            .File2Lines = File2Lines,
                            .File1Name = "/work/old/alpha.txt",
                            .File2Name = "/work/new/alpha.txt",
                            .Banner = kTestBanner,
                            .CodePages = CodePages},
                 TViewOptions{}};
  std::string_view& File1Name = Viewer.File1Name;
  std::string_view& File2Name = Viewer.File2Name;
  TViewOptions& Options = Viewer.Options;
  TViewState& ViewState = Viewer.State;
  TViewerLoop& ViewerLoop = Viewer.Loop;
  int32_t& HalfCols = Viewer.State.HalfCols;
};
