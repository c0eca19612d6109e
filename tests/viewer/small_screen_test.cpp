// Screens of every size, and changes of size while the viewer runs: the
// layout follows the new size at the same top row, and nothing is ever
// written outside the screen (the fixture's tear-down checks the count).
#include <gtest/gtest.h>

#include "viewer/frame.h"
#include "viewer_env.h"

namespace {

std::vector<std::string> Lines(bool second) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 60; ++i) {
    lines.push_back("line " + std::to_string(i) + std::string(i % 7 * 20, '.'));
  }
  if (second) {
    lines[3] = "changed";
    lines.insert(lines.begin() + 10, "inserted");
    lines.erase(lines.begin() + 30);
    lines[45] = std::string(255, '#');
  }
  return lines;
}

// Every key of both tables, F1 included (its pages end at the script's
// end, which reads as ESC).
const std::vector<TKeyCode> kAllKeys = {
    keys::Space, keys::Down,     keys::Right,    keys::Right, keys::R,     keys::N,
    keys::PgDn,  keys::H,        keys::PadPlus,  keys::R,     keys::D,     keys::End,
    keys::Up,    keys::PadMinus, keys::F1,       keys::PgUp,  keys::N,     keys::W,
    keys::M,     keys::Digit(2), keys::P,        keys::H,     keys::Left,  keys::Home,
    keys::R,     keys::End,      keys::Digit(9), keys::P,     keys::Space, keys::H};

class SmallScreenTest : public ViewerTest {
 protected:
  // A resize as the console reports it, acted on and drawn.
  void Resize(int32_t width, int32_t height) {
    MemPushResize(width, height);
    const TKeyCode key = ReadKeyCode();
    ASSERT_EQ(key, kKeyResize);
    Press(key);
  }

  void CheckInStep() {
    EXPECT_EQ(File1Lines.Count, File2Lines.Count);
    EXPECT_EQ(File1Lines.Index, File2Lines.Index);
    EXPECT_EQ(MemOutOfBoundsWrites(), 0u);
  }
};

TEST_F(SmallScreenTest, EverySizeShowsWhatFits) {
  const std::pair<int32_t, int32_t> sizes[] = {
      {1, 1},  {2, 2},  {3, 1},  {1, 30}, {5, 3},  {10, 4}, {11, 5}, {16, 6},
      {21, 5}, {22, 5}, {22, 4}, {30, 3}, {40, 7}, {80, 4}, {80, 5}, {300, 80},
  };
  for (const auto& [width, height] : sizes) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    Options = TViewOptions{};
    Reset(width, height);
    Load(Lines(false), Lines(true));
    Open();
    for (const TKeyCode key : kAllKeys) {
      Press(key);
      CheckInStep();
    }
    EXPECT_EQ(EndView(), TViewEnd::Esc);
    CheckInStep();
  }
}

TEST_F(SmallScreenTest, ResizesWhileViewing) {
  Load(Lines(false), Lines(true));
  Open();
  const std::pair<int32_t, int32_t> sizes[] = {{1, 1},   {120, 40}, {2, 9},  {21, 4},
                                               {300, 3}, {7, 7},    {80, 25}};
  for (const auto& [width, height] : sizes) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    const int32_t top = TopRow();
    Resize(width, height);
    EXPECT_EQ(TopRow(), top) << "the same top row";
    EXPECT_EQ(ViewState.ScreenCols, width);
    EXPECT_EQ(ViewState.ScreenRows, height);
    EXPECT_EQ(HalfCols, width / 2);
    for (const TKeyCode key : {keys::Space, keys::H, keys::R, keys::Down, keys::H, keys::N}) {
      Press(key);
      CheckInStep();
    }
  }
}

TEST_F(SmallScreenTest, ResizeRedrawsTheWholeLayout) {
  Load(Lines(false), Lines(true));
  Open();
  Press(keys::Space);
  const int32_t top = TopRow();
  ASSERT_EQ(top, 10);
  Resize(120, 40);
  EXPECT_EQ(TopRow(), top);
  EXPECT_EQ(ViewState.PaneRows, 37);
  EXPECT_EQ(ViewState.SplitRow, 22);
  EXPECT_EQ(MemRowText(1).substr(109, 7), "F1=Help");
  EXPECT_EQ(MemRowText(2).substr(61, 19), "/work/new/alpha.txt");
  EXPECT_EQ(MemCellChar(120, 1), 0xBF);
  EXPECT_EQ(MemCellChar(120, 3), 0xD9);
  // The second pane starts at HalfCols + 2 = 62; row 4 is the top row.
  EXPECT_EQ(MemRowText(4).substr(61, 13), "  11 inserted");
  EXPECT_EQ(MemRowText(40).substr(0, 5), "  46 ") << "the filler on top is not counted";
  // Smaller again, in the horizontal split: the separator moves with it.
  Press(keys::H);
  Resize(60, 15);
  EXPECT_EQ(ViewState.SplitRow, 9);
  EXPECT_EQ(ViewState.PaneRows, 5);
  EXPECT_EQ(MemRowText(9).substr(0, 3), "\xC4 /");
  EXPECT_EQ(TopRow(), top);
}

TEST_F(SmallScreenTest, WideScreenRulers) {
  Reset(600, 10);
  Options.Rulers = 1;
  Load(Lines(false), Lines(true));
  Open();
  EXPECT_EQ(HalfCols, 300);
  // A ruler is at most the 255 positions long: from column 6 to 260.
  EXPECT_EQ(MemCellChar(260, 3), 0xC2);
  EXPECT_EQ(MemCellChar(261, 3), 0xC4);
  EXPECT_EQ(MemRowText(2).substr(301, 19), "/work/new/alpha.txt");
  Press(keys::H);
  EXPECT_EQ(MemCellChar(260, 3), 0xC2);
  EXPECT_EQ(MemCellChar(261, 3), 0xC4);
}

}  // namespace
