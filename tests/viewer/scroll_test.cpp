// Vertical movement on line lists with chosen marks, against the top row
// index, the real-line counts above it and the reported movement.
#include "viewer/scroll.h"

#include <gtest/gtest.h>

#include "viewer_env.h"

namespace {

struct TScrollCase {
  const char* Name;
  const char* Pattern;
  int32_t PaneRows;
  int32_t Start;
  TMove Move;
  int32_t Count;  // rows for kDown and kUp
  bool Moved;
  int32_t Top;
  int32_t Above1;
  int32_t Above2;
};

class ScrollTest : public ViewerTest {
 protected:
  // Builds both lists from a row pattern: s matched, d differing in both,
  // f a filler in the first list opposite a differing line, g a differing
  // line of the first list opposite a filler.
  void BuildRows(const std::string& pattern) {
    std::vector<std::string> texts;
    for (size_t i = 0; i < pattern.size(); ++i) texts.push_back("row " + std::to_string(i));
    FillTestLines(File1Lines, texts);
    FillTestLines(File2Lines, texts);
    First(File1Lines);
    First(File2Lines);
    for (const char c : pattern) {
      TLineEntry& a = CurrentLine(File1Lines);
      TLineEntry& b = CurrentLine(File2Lines);
      a.Mark = b.Mark = c == 's' ? lmSame : lmDiffers;
      if (c == 'f') a = {lmFiller, nullptr};
      if (c == 'g') b = {lmFiller, nullptr};
      Next(File1Lines);
      Next(File2Lines);
    }
    First(File1Lines);
    First(File2Lines);
    ViewState.LinesAbove1 = 0;
    ViewState.LinesAbove2 = 0;
  }

  // Goes to the row by ScrollDown from the first row, as the viewer does.
  void GoTo(int32_t row) {
    First(File1Lines);
    First(File2Lines);
    ViewState.LinesAbove1 = 0;
    ViewState.LinesAbove2 = 0;
    const int32_t rows = ViewState.PaneRows;
    ViewState.PaneRows = 0;
    ScrollDown(row);
    ViewState.PaneRows = rows;
  }
};

TEST_F(ScrollTest, Movements) {
  const TScrollCase cases[] = {
      {"down one", "ssssss", 3, 0, kDown, 1, true, 1, 1, 1},
      {"down stops at the end limit", "ssssss", 3, 0, kDown, 100, true, 3, 3, 3},
      {"down at the end limit", "ssssss", 3, 3, kDown, 1, false, 3, 3, 3},
      {"to the end", "ssssss", 3, 1, kDown, 2147483647, true, 3, 3, 3},
      {"no more rows than the pane", "sss", 3, 0, kDown, 1, false, 0, 0, 0},
      {"fewer rows than the pane", "sd", 3, 0, kNext, 0, false, 0, 0, 0},
      {"up at the first row", "ssssss", 3, 0, kUp, 1, false, 0, 0, 0},
      {"up stops at the first row", "ssssss", 3, 2, kUp, 5, true, 0, 0, 0},
      {"down over fillers", "sfgsss", 1, 0, kDown, 3, true, 3, 2, 2},
      {"down onto a filler", "sfgsss", 1, 0, kDown, 1, true, 1, 1, 1},
      {"down past one filler", "sfgsss", 1, 0, kDown, 2, true, 2, 1, 2},
      {"up over fillers", "sfgsss", 1, 4, kUp, 3, true, 1, 1, 1},
      {"up onto the first row", "fgsss", 1, 3, kUp, 3, true, 0, 0, 0},
      {"next from the top", "ssdddsssdsss", 3, 0, kNext, 0, true, 2, 2, 2},
      {"next leaves the block first", "ssdddsssdsss", 3, 2, kNext, 0, true, 8, 8, 8},
      {"next towards the end stops at the limit", "ssdddsssdsss", 3, 8, kNext, 0, true, 9, 9, 9},
      {"next with nothing below and at the limit", "ssdddsssdsss", 3, 9, kNext, 0, false, 9, 9, 9},
      {"next to a block within the last pane rows", "sssssssds", 3, 0, kNext, 0, true, 6, 6, 6},
      {"next with no block below", "dssssss", 3, 0, kNext, 0, true, 4, 4, 4},
      {"prev to the block before", "ssdddsssdsss", 3, 9, kPrev, 0, true, 8, 8, 8},
      {"prev from a block's first row", "ssdddsssdsss", 3, 8, kPrev, 0, true, 2, 2, 2},
      {"prev inside a block to the block before", "sddsdddss", 3, 5, kPrev, 0, true, 1, 1, 1},
      {"prev to a block at the first row", "ddssddss", 3, 4, kPrev, 0, true, 0, 0, 0},
      {"prev inside the first block", "ddddssss", 3, 2, kPrev, 0, true, 0, 0, 0},
      {"prev with no block above", "sssdsss", 3, 3, kPrev, 0, true, 0, 0, 0},
      {"prev at the first row", "sssdsss", 3, 0, kPrev, 0, false, 0, 0, 0},
      {"prev over fillers", "ssfgssdss", 3, 6, kPrev, 0, true, 2, 2, 2},
      {"next over fillers", "ssfgssdssss", 3, 2, kNext, 0, true, 6, 5, 5},
  };
  for (const TScrollCase& c : cases) {
    SCOPED_TRACE(c.Name);
    BuildRows(c.Pattern);
    ViewState.PaneRows = c.PaneRows;
    GoTo(c.Start);
    ASSERT_EQ(TopRow(), c.Start);
    const bool moved = Move(c.Move, c.Count);
    EXPECT_EQ(moved, c.Moved);
    EXPECT_EQ(TopRow(), c.Top);
    EXPECT_EQ(File2Lines.Index, c.Top);
    EXPECT_EQ(ViewState.LinesAbove1, c.Above1);
    EXPECT_EQ(ViewState.LinesAbove2, c.Above2);
  }
}

// Any walk keeps the counts equal to the real lines above the top rows.
TEST_F(ScrollTest, CountsFollowTheRealLines) {
  BuildRows("sfgfsdgsfffsggsdsfs");
  ViewState.PaneRows = 2;
  auto realAbove = [](TRecordList& list) {
    const TListPos keep = Here(list);
    const int32_t top = list.Index;
    int32_t count = 0;
    First(list);
    for (int32_t i = 0; i < top; ++i) {
      if (CurrentLine(list).Mark != lmFiller) ++count;
      Next(list);
    }
    ::GoTo(list, keep);
    return count;
  };
  const int steps[] = {1, 3, -2, 5, -1, 7, -9, 2, 2, 2, -3, 100, -100, 4};
  for (const int step : steps) {
    if (step > 0) {
      ScrollDown(step);
    } else {
      ScrollUp(-step);
    }
    NextDifference();
    EXPECT_EQ(ViewState.LinesAbove1, realAbove(File1Lines)) << "after " << step;
    EXPECT_EQ(ViewState.LinesAbove2, realAbove(File2Lines)) << "after " << step;
    PrevDifference();
    EXPECT_EQ(ViewState.LinesAbove1, realAbove(File1Lines)) << "after " << step;
    EXPECT_EQ(ViewState.LinesAbove2, realAbove(File2Lines)) << "after " << step;
    EXPECT_EQ(File1Lines.Index, File2Lines.Index);
  }
}

// A pane of no rows (a screen of fewer than 4 rows) stops the view with the
// last entry on top: no step past the end, no line counted that is not there.
TEST_F(ScrollTest, PaneOfNoRows) {
  for (const int32_t rows : {0, -1, -3}) {
    BuildRows("sssdss");
    ViewState.PaneRows = rows;
    EXPECT_TRUE(ScrollDown(2147483647));
    EXPECT_EQ(TopRow(), 5);
    EXPECT_EQ(ViewState.LinesAbove1, 5);
    EXPECT_FALSE(ScrollDown(1));
    EXPECT_FALSE(NextDifference());
    EXPECT_EQ(ViewState.LinesAbove1, 5);
    EXPECT_TRUE(PrevDifference());
    EXPECT_EQ(TopRow(), 3);
  }
}

TEST_F(ScrollTest, EmptyListsDoNotMove) {
  FillTestLines(File1Lines, {});
  FillTestLines(File2Lines, {});
  EXPECT_FALSE(ScrollDown(5));
  EXPECT_FALSE(ScrollUp(5));
  EXPECT_FALSE(NextDifference());
  EXPECT_FALSE(PrevDifference());
}

}  // namespace
