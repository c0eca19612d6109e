// Shared set-up of the viewer tests: two line lists filled from texts and
// compared as the driver does before the viewer opens, a fresh memory
// console, default options and colours, and the viewer's steps driven one
// key at a time.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "compare/codepages.h"
#include "compare/sync.h"
#include "console/keydecode.h"
#include "console/memory_console.h"
#include "linestore/heap.h"
#include "linestore/lines.h"
#include "viewer/colors.h"
#include "viewer/frame.h"
#include "viewer/layout.h"
#include "viewer/loop.h"
#include "viewer/panes.h"
#include "viewer/scroll.h"
#include "viewer/session.h"
#include "viewer/viewer.h"

// Key codes the tests press.
namespace keys {
constexpr TKeyCode Esc = 0x011B;
constexpr TKeyCode Enter = 0x1C0D;
constexpr TKeyCode PadEnter = 0xE00D;
constexpr TKeyCode Space = 0x3920;
constexpr TKeyCode PadPlus = 0x4E2B;
constexpr TKeyCode PadMinus = 0x4A2D;
constexpr TKeyCode MainPlus = 0x0D2B;
constexpr TKeyCode MainMinus = 0x0C2D;
constexpr TKeyCode MainEquals = 0x0D3D;
constexpr TKeyCode Slash = 0x352F;
constexpr TKeyCode PadSlash = 0xE02F;
constexpr TKeyCode Question = 0x353F;
constexpr TKeyCode Colon = 0x273A;
constexpr TKeyCode Backspace = 0x0E08;
constexpr TKeyCode ShiftF3 = 0x5600;
constexpr TKeyCode Q = 0x1071;
constexpr TKeyCode ShiftQ = 0x1051;
constexpr TKeyCode Home = 0x4700;
constexpr TKeyCode End = 0x4F00;
constexpr TKeyCode Up = 0x4800;
constexpr TKeyCode Down = 0x5000;
constexpr TKeyCode PgUp = 0x4900;
constexpr TKeyCode PgDn = 0x5100;
constexpr TKeyCode Left = 0x4B00;
constexpr TKeyCode Right = 0x4D00;
constexpr TKeyCode F1 = 0x3B00;
constexpr TKeyCode F2 = 0x3C00;
constexpr TKeyCode F3 = 0x3D00;
constexpr TKeyCode AltF2 = 0x6900;
constexpr TKeyCode AltF3 = 0x6A00;
constexpr TKeyCode AltC = 0x2E00;
constexpr TKeyCode AltD = 0x2000;
constexpr TKeyCode C = 0x2E63;
constexpr TKeyCode D = 0x2064;
constexpr TKeyCode H = 0x2368;
constexpr TKeyCode M = 0x326D;
constexpr TKeyCode N = 0x316E;
constexpr TKeyCode P = 0x1970;
constexpr TKeyCode R = 0x1372;
constexpr TKeyCode S = 0x1F73;
constexpr TKeyCode T = 0x1474;
constexpr TKeyCode W = 0x1177;
constexpr TKeyCode X = 0x2D78;
constexpr TKeyCode ShiftR = 0x1352;
// The main keyboard's digit d: scan code d + 1, character '0' + d.
constexpr TKeyCode Digit(int d) { return static_cast<TKeyCode>(((d + 1) << 8) | ('0' + d)); }
constexpr TKeyCode Shift1 = 0x0221;  // '!'
constexpr TKeyCode PadDigit1 = 0x4F31;
constexpr TKeyCode PadDigit5 = 0x4C35;
}  // namespace keys

// The keys a terminal's bytes decode to, as the keyboard reads them (UTF-8
// characters as their code page 866 bytes).
inline std::vector<TKeyCode> Typed(std::string_view bytes) {
  std::vector<TKeyCode> codes;
  while (!bytes.empty()) {
    TKeyCode code = 0;
    size_t used = 0;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    if (DecodeKey(std::span<const uint8_t>(data, bytes.size()), true, code, used) == kmComplete) {
      codes.push_back(code);
    }
    bytes.remove_prefix(std::max<size_t>(used, 1));
  }
  return codes;
}

inline void FreeTestLines(TRecordList& list) {
  if (list.Valid) FreeLines(list);
}

inline void FillTestLines(TRecordList& list, const std::vector<std::string>& lines) {
  FreeTestLines(list);
  Init(list, sizeof(TLineEntry));
  for (const std::string& line : lines) {
    const size_t length = std::min<size_t>(line.size(), kMaxLine);
    uint8_t* text =
        NewText(reinterpret_cast<const uint8_t*>(line.data()), static_cast<uint8_t>(length));
    ASSERT_NE(text, nullptr);
    const TLineEntry entry{lmSame, text};
    ASSERT_TRUE(Append(list, &entry));
  }
}

// "prefix1" .. "prefixN".
inline std::vector<std::string> NumberedLines(const std::string& prefix, int count, int from = 1) {
  std::vector<std::string> lines;
  for (int i = from; i < from + count; ++i) lines.push_back(prefix + std::to_string(i));
  return lines;
}

inline constexpr std::string_view kTestBanner =
    "Linetwin 1.10  line-by-line text file compare, free to use and share";

// A viewer session on two lists of the fixture's own, as the driver hands
// them over, with the viewer's steps and parts called on it.
class ViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HeapSetBudget(-1);
    ASSERT_TRUE(InitCodePages(""));  // the built-in display table only
    Reset(80, 25);
  }

  void TearDown() override {
    EXPECT_EQ(MemOutOfBoundsWrites(), 0u) << "writes outside the screen";
    FreeTestLines(File1Lines);
    FreeTestLines(File2Lines);
    DoneCodePages();
    HeapSetBudget(-1);
  }

  // A fresh console of that size; HalfCols as the viewer's start sets it.
  void Reset(int width, int height) {
    MemReset(width, height);
    ViewState.HalfCols = ConsoleWidth / 2;
  }

  // Fills both lists and compares them, first file first.
  void Load(const std::vector<std::string>& first, const std::vector<std::string>& second) {
    FillTestLines(File1Lines, first);
    FillTestLines(File2Lines, second);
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
  void Press(const std::vector<TKeyCode>& codes) {
    for (const TKeyCode code : codes) Press(code);
  }

  int32_t TopRow() const { return File1Lines.Index; }

  // The viewer's steps and parts, on this test's session.
  bool StartView() { return ::StartView(Viewer); }
  void DrawDue() { ::DrawDue(Viewer); }
  void ActOnKey(TKeyCode key) { ::ActOnKey(Viewer, key); }
  bool LoopEnds() const { return ::LoopEnds(Viewer); }
  TViewEnd EndView() { return ::EndView(Viewer); }
  TViewEnd ViewFiles() {
    const TViewInput input{File1Lines,       File2Lines,  Viewer.File1Name,
                           Viewer.File2Name, kTestBanner, Viewer.SeveralCodePages,
                           Viewer.Identical};
    return ::ViewFiles(input, Options);
  }
  bool ScrollDown(int32_t n) { return ::ScrollDown(Viewer, n); }
  bool ScrollUp(int32_t n) { return ::ScrollUp(Viewer, n); }
  bool NextDifference() { return ::NextDifference(Viewer); }
  bool PrevDifference() { return ::PrevDifference(Viewer); }
  void DrawFrame(bool titlesOnly) { ::DrawFrame(Viewer, titlesOnly); }
  void DrawPanes(int32_t a1, int32_t a2) { ::DrawPanes(Viewer, a1, a2); }
  void DrawPaneRow(const TLineEntry& entry, const TLineEntry& partner, int row, int col,
                   int32_t width, int32_t number) {
    ::DrawPaneRow(Viewer, entry, partner, row, col, width, number);
  }
  std::string PaneText(const uint8_t* text, int32_t width) {
    return ::PaneText(Viewer, text, width);
  }
  int32_t PaneWidth() const { return ::PaneWidth(ViewState, Options); }
  int32_t PaneRowsFor(int32_t rows) const { return ::PaneRowsFor(rows, Options.Horizontal != 0); }
  void TakeScreenSize() { ::TakeScreenSize(ViewState, Options, ConsoleWidth, ConsoleHeight); }
  void BuildRuler() { ::BuildRuler(ViewState); }
  void DrawRulers() { ::DrawRulers(Viewer); }
  void DrawHelpPage(int page, int32_t rows) { ::DrawHelpPage(Viewer, page, rows); }
  void ShowHelp(int32_t rows) {
    ViewState.ScreenRows = rows;
    ::ShowHelp(Viewer);
  }

  TRecordList File1Lines;
  TRecordList File2Lines;
  TViewer Viewer{
      TViewInput{File1Lines, File2Lines, "/work/old/alpha.txt", "/work/new/alpha.txt", kTestBanner},
      TViewOptions{}};
  std::string_view& File1Name = Viewer.File1Name;
  std::string_view& File2Name = Viewer.File2Name;
  TViewOptions& Options = Viewer.Options;
  TViewState& ViewState = Viewer.State;
  TViewerLoop& ViewerLoop = Viewer.Loop;
  int32_t& HalfCols = Viewer.State.HalfCols;
};
