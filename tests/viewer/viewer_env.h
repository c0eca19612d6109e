// Shared set-up of the viewer tests: two line lists filled from texts and
// compared as the driver does before the viewer opens, a fresh memory
// console, default options and colours, and the viewer's steps driven one
// key at a time.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "compare/codepages.h"
#include "compare/sync.h"
#include "console/memory_console.h"
#include "driver/globals.h"
#include "driver/heap.h"
#include "driver/lines.h"
#include "driver/options.h"
#include "viewer/colors.h"
#include "viewer/loop.h"
#include "viewer/panes.h"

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

class ViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HeapSetBudget(-1);
    ResetOptions();
    ColorTable = kDefaultColors;
    ViewState = TViewState{};
    ViewerLoop = TViewerLoop{};
    ASSERT_TRUE(InitCodePages(""));  // the built-in display table only
    Reset(80, 25);
    File1Name = "/work/old/alpha.txt";
    File2Name = "/work/new/alpha.txt";
  }

  void TearDown() override {
    EXPECT_EQ(MemOutOfBoundsWrites(), 0u) << "writes outside the screen";
    FreeTestLines(File1Lines);
    FreeTestLines(File2Lines);
    DoneCodePages();
    HeapSetBudget(-1);
    ResetOptions();
  }

  // A fresh console of that size; HalfCols as the driver sets it.
  static void Reset(int width, int height) {
    MemReset(width, height);
    HalfCols = ConsoleWidth / 2;
  }

  // Fills both lists and compares them, first file first.
  static void Load(const std::vector<std::string>& first, const std::vector<std::string>& second) {
    FillTestLines(File1Lines, first);
    FillTestLines(File2Lines, second);
    ASSERT_EQ(CompareFiles(File1Lines, File2Lines), Ok);
  }

  // The viewer's start and its first drawing.
  static void Open() {
    ASSERT_TRUE(StartView());
    DrawDue();
  }

  // Each key acted on and what it made due drawn, as one pass of the loop.
  static void Press(std::initializer_list<TKeyCode> codes) {
    for (const TKeyCode code : codes) Press(code);
  }
  static void Press(TKeyCode code) {
    ActOnKey(code);
    DrawDue();
  }

  static int32_t TopRow() { return File1Lines.Index; }
};
