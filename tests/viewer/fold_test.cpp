// Folding: the fold map on rows of chosen marks (made at once and grown row
// by row), scrolling over fold rows, and the screens and keys of the viewer
// with Z and --fold on the memory console.
#include <gtest/gtest.h>

#include "screen_text.h"
#include "viewer/fold_map.h"
#include "viewer/search.h"
#include "viewer_env.h"

namespace {

// Both lists from a row pattern: s matched, d differing in both, f a filler
// in the first list opposite a differing line, g a differing line of the
// first list opposite a filler.
void AppendRows(TRecordList& list1, TRecordList& list2, std::string_view pattern) {
  for (const char c : pattern) {
    TLineEntry a{c == 's' ? lmSame : lmDiffers, nullptr};
    TLineEntry b = a;
    if (c == 'f') a.Mark = lmFiller;
    if (c == 'g') b.Mark = lmFiller;
    Last(list1);
    Last(list2);
    ASSERT_TRUE(Append(list1, &a));
    ASSERT_TRUE(Append(list2, &b));
  }
  First(list1);
  First(list2);
}

// The screen rows the map makes of the pattern: a row's letter, a fold as
// "(count)". Every fold's places are checked against its rows.
std::string Shown(const TFoldMap& map, std::string_view pattern) {
  std::string shown;
  for (int32_t row = 0; row < static_cast<int32_t>(pattern.size());) {
    const TFold* fold = FoldStartingAt(map, row);
    if (fold == nullptr) {
      EXPECT_EQ(FoldHolding(map, row), nullptr) << row;
      shown.push_back(pattern[static_cast<size_t>(row)]);
      ++row;
      continue;
    }
    EXPECT_EQ(fold->From1.Index, row);
    EXPECT_EQ(fold->From2.Index, row);
    const int32_t after = row + fold->Count;
    if (after < static_cast<int32_t>(pattern.size())) {
      EXPECT_EQ(fold->After1.Index, after);
      EXPECT_EQ(fold->After2.Index, after);
    } else {
      EXPECT_EQ(fold->After1.Node, nullptr);
    }
    EXPECT_EQ(FoldHolding(map, after - 1), fold);
    shown += "(" + std::to_string(fold->Count) + ")";
    row = after;
  }
  return shown;
}

// The screen rows of the map: a row's letter, or one mark for a fold, as
// many as ScreenRowCount gives.
std::string ScreenLetters(const TFoldMap& map, std::string_view pattern) {
  std::string letters;
  for (int32_t row = 0; row < static_cast<int32_t>(pattern.size()); ++row) {
    if (ScreenRowOf(map, row) == static_cast<int64_t>(letters.size())) {
      letters.push_back(FoldHolding(map, row) ? '#' : pattern[static_cast<size_t>(row)]);
    }
  }
  return letters;
}

struct TFoldCase {
  const char* Pattern;
  int32_t Context;
  const char* Shown;
};

const TFoldCase kFoldCases[] = {
    // Context 3: a stretch folds past 7 rows between differences, past 4
    // at the start or the end, keeping 3 rows next to each difference.
    {"sssssdsssssssssdsssss", 3, "(2)sssdsss(3)sssdsss(2)"},
    {"dsssssssd", 3, "dsssssssd"},
    {"dssssssssd", 3, "dsss(2)sssd"},
    {"ssssd", 3, "ssssd"},
    {"sssssd", 3, "(2)sssd"},
    {"dssss", 3, "dssss"},
    {"dsssss", 3, "dsss(2)"},
    // Differences at the first and the last line.
    {"dssssssssssd", 3, "dsss(4)sssd"},
    {"dd", 3, "dd"},
    // No difference at all: the first rows stay.
    {"ssssssssss", 3, "sss(7)"},
    {"ssss", 3, "ssss"},
    {"sssss", 3, "sss(2)"},
    // Context 0: a lone same row stays (a fold of it would be no shorter).
    {"ssdsdssds", 0, "(2)dsd(2)ds"},
    {"sss", 0, "(3)"},
    {"s", 0, "s"},
    // Context 1.
    {"sssdsssdsss", 1, "(2)sdsssds(2)"},
    {"sdssssd", 1, "sds(2)sd"},
    // Fillers are differences too.
    {"sssssfgsssss", 1, "(4)sfgs(4)"},
    {"", 3, ""},
};

class FoldMapTest : public ViewerTest {
 protected:
  void Rows(std::string_view pattern) {
    FreeTestLines(File1Lines);
    FreeTestLines(File2Lines);
    ASSERT_TRUE(FillTestLines(File1Lines, {}));
    ASSERT_TRUE(FillTestLines(File2Lines, {}));
    AppendRows(File1Lines, File2Lines, pattern);
  }
};

TEST_F(FoldMapTest, FoldsOfEachStretch) {
  for (const TFoldCase& c : kFoldCases) {
    SCOPED_TRACE(c.Pattern);
    Rows(c.Pattern);
    TFoldMap map;
    MakeFolds(map, File1Lines, File2Lines, c.Context);
    EXPECT_EQ(Shown(map, c.Pattern), c.Shown);
    // One screen row for each fold and each row outside the folds, in order.
    const std::string letters = ScreenLetters(map, c.Pattern);
    EXPECT_EQ(ScreenRowCount(map, File1Lines.Count), static_cast<int64_t>(letters.size()));
    std::string expected;
    for (const char ch : std::string(c.Shown)) {
      if (ch == '(') expected.push_back('#');
      if (ch == 's' || ch == 'd' || ch == 'f' || ch == 'g') expected.push_back(ch);
    }
    EXPECT_EQ(letters, expected);
    // The lists stay where they were.
    EXPECT_EQ(File1Lines.Index, File1Lines.Count > 0 ? 0 : -1);
  }
}

// Rows that arrive after the map was made, one at a time or in a block:
// extending gives the map a fresh one would, also where a difference ends
// the stretch that was folded at the end.
TEST_F(FoldMapTest, GrowsWithTheRows) {
  for (const TFoldCase& c : kFoldCases) {
    const std::string pattern = c.Pattern;
    for (const size_t block : {size_t{1}, size_t{4}}) {
      SCOPED_TRACE(pattern + " by " + std::to_string(block));
      Rows("");
      TFoldMap grown;
      MakeFolds(grown, File1Lines, File2Lines, c.Context);
      for (size_t at = 0; at < pattern.size(); at += block) {
        AppendRows(File1Lines, File2Lines, pattern.substr(at, block));
        ExtendFolds(grown, File1Lines, File2Lines);
        const std::string prefix = pattern.substr(0, std::min(pattern.size(), at + block));
        TFoldMap fresh;
        MakeFolds(fresh, File1Lines, File2Lines, c.Context);
        ASSERT_EQ(Shown(grown, prefix), Shown(fresh, prefix)) << prefix;
      }
      EXPECT_EQ(Shown(grown, pattern), c.Shown);
    }
  }
}

// Rows that arrive while more may come: every row the map calls final has
// the screen row it has on the whole pattern, a growing fold (only the last
// one) starts where the whole one does and holds no more rows or lines;
// once no more come, the map is the whole one.
TEST_F(FoldMapTest, GrowingFoldsAgreeWithTheWholeRows) {
  for (const TFoldCase& c : kFoldCases) {
    const std::string pattern = c.Pattern;
    Rows(pattern);
    TFoldMap whole;
    MakeFolds(whole, File1Lines, File2Lines, c.Context);
    std::vector<TFold> wholeFolds = whole.Folds;
    for (const size_t block : {size_t{1}, size_t{3}}) {
      SCOPED_TRACE(pattern + " by " + std::to_string(block));
      Rows("");
      TFoldMap grown;
      MakeFolds(grown, File1Lines, File2Lines, c.Context, 1);
      for (size_t at = 0; at < pattern.size(); at += block) {
        AppendRows(File1Lines, File2Lines, pattern.substr(at, block));
        ExtendFolds(grown, File1Lines, File2Lines, 1);
        SCOPED_TRACE(pattern.substr(0, at + block));
        ASSERT_LE(grown.Final, File1Lines.Count);
        for (int32_t row = 0; row < grown.Final; row++) {
          const TFold* fold = FoldStartingAt(grown, row);
          const TFold* full = FoldStartingAt(whole, row);
          ASSERT_EQ(fold != nullptr, full != nullptr) << row;
          if (fold == nullptr) {
            ASSERT_EQ(FoldHolding(grown, row) != nullptr, FoldHolding(whole, row) != nullptr);
            continue;
          }
          if (fold->Growing) {
            EXPECT_EQ(fold, &grown.Folds.back());
            EXPECT_EQ(grown.Final, fold->First + fold->Count);
            EXPECT_LE(fold->Count, full->Count);
            EXPECT_LE(fold->Lines1, full->Lines1);
            EXPECT_LE(fold->Lines2, full->Lines2);
          } else {
            EXPECT_EQ(fold->Count, full->Count);
            EXPECT_EQ(fold->Lines1, full->Lines1);
            EXPECT_EQ(fold->Lines2, full->Lines2);
            EXPECT_EQ(fold->After1.Index, full->After1.Index);
          }
          EXPECT_EQ(ScreenRowOf(grown, row), ScreenRowOf(whole, row));
        }
      }
      // The end: nothing grows, every row is final.
      ExtendFolds(grown, File1Lines, File2Lines, 0);
      EXPECT_EQ(Shown(grown, pattern), c.Shown);
      EXPECT_EQ(grown.Final, File1Lines.Count);
      for (const TFold& fold : grown.Folds) EXPECT_EQ(fold.Growing, 0);
    }
  }
}

TEST_F(FoldMapTest, OpenedFoldsStayOpenAsRowsArrive) {
  Rows("dsssssssssdssssss");
  TFoldMap map;
  MakeFolds(map, File1Lines, File2Lines, 1);
  ASSERT_EQ(Shown(map, "dsssssssssdssssss"), "ds(7)sds(5)");
  EXPECT_FALSE(OpenFoldAt(map, 1));
  EXPECT_TRUE(OpenFoldAt(map, 8));
  EXPECT_EQ(Shown(map, "dsssssssssdssssss"), "dsssssssssds(5)");
  // The fold at the end, opened, stays open while its stretch grows.
  EXPECT_TRUE(OpenFoldAt(map, 16));
  AppendRows(File1Lines, File2Lines, "sss");
  ExtendFolds(map, File1Lines, File2Lines);
  EXPECT_EQ(Shown(map, "dsssssssssdsssssssss"), "dsssssssssdsssssssss");
  // Made again, every fold is back.
  MakeFolds(map, File1Lines, File2Lines, 1);
  EXPECT_EQ(Shown(map, "dsssssssssdsssssssss"), "ds(7)sds(8)");
}

TEST(FoldLabelTest, CountsWithGroupedDigits) {
  const std::string line = "\xC4\xC4\xC4\xC4";
  EXPECT_EQ(FoldLabel(2), line + " 2 same lines " + line);
  EXPECT_EQ(FoldLabel(999), line + " 999 same lines " + line);
  EXPECT_EQ(FoldLabel(12345), line + " 12,345 same lines " + line);
  EXPECT_EQ(FoldLabel(1000000), line + " 1,000,000 same lines " + line);
  EXPECT_EQ(FoldLabel(12345, 1), line + " 12,345+ same lines " + line);
}

// Scrolling over fold rows: each counts as one screen row, the real lines
// above the top rows stay counted, and the top is always the first row of
// its screen row. The pattern's screen rows: (2)sssfsss(3)sssgsss(2), rows
// 0, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 16, 17, 18, 19.
TEST_F(FoldMapTest, ScrollingCountsAFoldAsOneRow) {
  struct TCase {
    const char* Name;
    int32_t Start;
    TMove Move;
    int32_t Count;
    bool Moved;
    int32_t Top;
  };
  const TCase cases[] = {
      {"down over the first fold", 0, kDown, 1, true, 2},
      {"down onto a fold", 0, kDown, 8, true, 9},
      {"down over a fold", 9, kDown, 1, true, 12},
      {"down to the end limit", 0, kDown, 100, true, 17},
      {"down at the end limit", 17, kDown, 1, false, 17},
      {"up onto a fold", 12, kUp, 1, true, 9},
      {"up over a fold", 12, kUp, 2, true, 8},
      {"up onto the first fold", 2, kUp, 1, true, 0},
      {"up at the first row", 0, kUp, 1, false, 0},
      {"next over the first fold", 0, kNext, 0, true, 5},
      {"next over a fold", 5, kNext, 0, true, 15},
      {"prev over a fold", 15, kPrev, 0, true, 5},
      {"prev to the first row", 5, kPrev, 0, true, 0},
  };
  const std::string pattern = "sssssfsssssssssgsssss";
  Options.Fold = 1;
  Options.FoldContext = 3;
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
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Rows(pattern);
    RemakeFolds(Viewer);
    ASSERT_EQ(Shown(Viewer.Folds, pattern), "(2)sssfsss(3)sssgsss(2)");
    ViewState.LinesAbove1 = 0;
    ViewState.LinesAbove2 = 0;
    ViewState.PaneRows = 0;
    ScrollToRow(Viewer, c.Start);
    ASSERT_EQ(TopRow(), c.Start);
    ViewState.PaneRows = 3;
    const bool moved = Move(c.Move, c.Count);
    EXPECT_EQ(moved, c.Moved);
    EXPECT_EQ(TopRow(), c.Top);
    EXPECT_EQ(File2Lines.Index, c.Top);
    EXPECT_EQ(ViewState.LinesAbove1, realAbove(File1Lines));
    EXPECT_EQ(ViewState.LinesAbove2, realAbove(File2Lines));
  }
}

// "line 1" .. "line 40" against the same with line 20 changed: with the
// context of 3, a fold of 16 rows, rows 17 to 23 and a fold of 17 rows.
class FoldViewTest : public ViewerTest {
 protected:
  void LoadSmallPair() {
    std::vector<std::string> second = NumberedLines("line ", 40);
    second[19] = "line 20 changed";
    Load(NumberedLines("line ", 40), second);
  }

  // The row of the first pane from column 1 and of the second from its
  // place, each a pane wide, as code page 866 text.
  std::string PaneRowText(int pane, int32_t i) {
    const TPlace place = pane == 1 ? TPlace{3 + i, 1} : SecondPaneRow(ViewState, Options, i);
    return MemRowText(place.Row).substr(static_cast<size_t>(place.Col - 1),
                                        static_cast<size_t>(PaneWidth()));
  }
  std::string PaneRowAttrs(int pane, int32_t i) {
    const TPlace place = pane == 1 ? TPlace{3 + i, 1} : SecondPaneRow(ViewState, Options, i);
    return MemRowAttrs(place.Row).substr(static_cast<size_t>(place.Col - 1),
                                         static_cast<size_t>(PaneWidth()));
  }

  // A fold row as a pane shows it: the label, then blanks, in the frame's
  // colour.
  void ExpectFoldRow(int32_t i, int32_t count) {
    for (const int pane : {1, 2}) {
      SCOPED_TRACE("pane " + std::to_string(pane) + ", row " + std::to_string(i));
      std::string label = FoldLabel(count);
      label.resize(static_cast<size_t>(PaneWidth()), ' ');
      EXPECT_EQ(PaneRowText(pane, i), label);
      EXPECT_EQ(PaneRowAttrs(pane, i),
                std::string(static_cast<size_t>(PaneWidth()), static_cast<char>(0x07)));
    }
  }

  // A line's row: its number (the file's) and its text.
  void ExpectLineRow(int32_t i, int32_t number, const std::string& text1,
                     const std::string& text2) {
    for (const int pane : {1, 2}) {
      SCOPED_TRACE("pane " + std::to_string(pane) + ", row " + std::to_string(i));
      std::string shown = NumberLabel(number) + (pane == 1 ? text1 : text2);
      shown.resize(static_cast<size_t>(PaneWidth()), ' ');
      EXPECT_EQ(PaneRowText(pane, i), shown);
    }
  }

  void ExpectSmallPairRows() {
    ExpectFoldRow(1, 16);
    for (int32_t line = 17; line <= 23; ++line) {
      const std::string text = "line " + std::to_string(line);
      ExpectLineRow(line - 15, line, text, line == 20 ? "line 20 changed" : text);
    }
    ExpectFoldRow(9, 17);
    const std::string blank(static_cast<size_t>(PaneWidth()), ' ');
    EXPECT_EQ(PaneRowText(1, 10), blank);
    EXPECT_EQ(PaneRowText(2, 10), blank);
  }
};

TEST_F(FoldViewTest, FoldRowsCellByCell) {
  LoadSmallPair();
  Options.Fold = 1;
  Open();
  // The viewer opens on the difference, as without folding; Home shows
  // every screen row.
  EXPECT_EQ(TopRow(), 19);
  EXPECT_EQ(ViewState.LinesAbove1, 19);
  ExpectLineRow(1, 20, "line 20", "line 20 changed");
  ExpectFoldRow(5, 17);
  Press(keys::Home);
  EXPECT_EQ(TopRow(), 0);
  ExpectSmallPairRows();
  // The row of the difference in the differing colours, the others in the
  // same-row colour.
  for (const char attr : PaneRowAttrs(1, 5).substr(5, 15)) EXPECT_EQ(attr & 0xF0, 0x40);
  for (const char attr : PaneRowAttrs(1, 4).substr(5, 10)) EXPECT_EQ(attr, 0x1F);
  EXPECT_NE(MemRowText(1).find(" 4 Z "), std::string::npos) << MemRowText(1);
  EXPECT_EQ(CompareWithFixture("fold_vertical", "folds in the vertical split, context 3"), "");
}

TEST_F(FoldViewTest, FoldRowsInTheHorizontalSplit) {
  LoadSmallPair();
  Options.Fold = 1;
  Options.Horizontal = 1;
  Open();
  Press(keys::Home);
  // 10 rows a pane: the fold, rows 17 to 23 and the second fold.
  ExpectSmallPairRows();
  EXPECT_EQ(CompareWithFixture("fold_horizontal", "folds in the horizontal split, context 3"), "");
}

TEST_F(FoldViewTest, ZFoldsAndOpensTheRows) {
  LoadSmallPair();
  Open();
  EXPECT_EQ(TopRow(), 19);
  EXPECT_EQ(MemRowText(1).find(" Z "), std::string::npos);
  Press({keys::Home, KeyWithChar(kScanZ, 'z')});
  EXPECT_EQ(TopRow(), 0);
  ExpectSmallPairRows();
  EXPECT_NE(MemRowText(1).find(" 4 Z "), std::string::npos) << MemRowText(1);
  Press(KeyWithChar(kScanZ, 'Z'));
  EXPECT_EQ(Options.Fold, 0);
  EXPECT_EQ(Viewer.Folds.Folds.size(), 0u);
  ExpectLineRow(1, 1, "line 1", "line 1");
  ExpectLineRow(20, 20, "line 20", "line 20 changed");
}

// Rows that arrive while the viewer runs (both lists grow at their end):
// the fold at the end grows with them, and a difference among them ends it.
TEST_F(FoldViewTest, RowsArrivingWhileShown) {
  LoadSmallPair();
  Options.Fold = 1;
  Open();
  Press(keys::Home);
  static const char kGrown[] = "grown";
  static const char kOther[] = "other";
  auto append = [&](TLineMark mark, int count) {
    const TLineText text{reinterpret_cast<const uint8_t*>(kGrown), 5};
    const TLineText other{reinterpret_cast<const uint8_t*>(kOther), 5};
    for (int k = 0; k < count; ++k) {
      const TListPos keep1 = Here(File1Lines);
      const TListPos keep2 = Here(File2Lines);
      const TLineEntry entry1{mark, text};
      const TLineEntry entry2{mark, mark == lmSame ? text : other};
      Last(File1Lines);
      Last(File2Lines);
      ASSERT_TRUE(Append(File1Lines, &entry1));
      ASSERT_TRUE(Append(File2Lines, &entry2));
      ::GoTo(File1Lines, keep1);
      ::GoTo(File2Lines, keep2);
    }
  };
  append(lmSame, 30);
  Press(keys::D);
  ExpectFoldRow(9, 47);
  append(lmDiffers, 1);
  append(lmSame, 10);
  Press(keys::D);
  ExpectFoldRow(9, 44);
  ExpectLineRow(10, 68, "grown", "grown");
  ExpectLineRow(13, 71, "grown", "other");
  ExpectLineRow(16, 74, "grown", "grown");
  ExpectFoldRow(17, 7);
  // On 7 rows a pane, Space and End go over the new rows as over the
  // others: 17 screen rows, the last 7 from row 68 on.
  MemPushResize(80, 10);
  Press(ReadKeyCode());
  Press(keys::Space);
  EXPECT_EQ(TopRow(), 19);
  Press(keys::End);
  EXPECT_EQ(TopRow(), 68);
  EXPECT_EQ(ViewState.LinesAbove1, 68);
  EXPECT_EQ(ViewState.LinesAbove2, 68);
  ExpectFoldRow(7, 7);
}

// Line numbers stay the files' own past a fold and beside fillers.
TEST_F(FoldViewTest, LineNumbersPastAFold) {
  std::vector<std::string> first = NumberedLines("line ", 30);
  std::vector<std::string> second = first;
  second.insert(second.begin() + 2, "inserted");
  Load(first, second);
  Options.Fold = 1;
  Options.FoldContext = 1;
  Open();
  Press(keys::Home);
  // Rows: line 1 and 2, the filler against "inserted", line 3, a fold of 27.
  ExpectLineRow(1, 1, "line 1", "line 1");
  EXPECT_EQ(PaneRowText(2, 3).substr(0, 13), NumberLabel(3) + "inserted");
  EXPECT_EQ(PaneRowText(1, 4).substr(0, 11), NumberLabel(3) + "line 3");
  EXPECT_EQ(PaneRowText(2, 4).substr(0, 11), NumberLabel(4) + "line 3");
  ExpectFoldRow(5, 27);
}

// Without colours a fold row keeps the marks column, blank as for same rows.
TEST_F(FoldViewTest, FoldRowWithoutColours) {
  LoadSmallPair();
  Options.Fold = 1;
  Options.Colors.Plain = 1;
  Open();
  Press(keys::Home);
  for (const int pane : {1, 2}) {
    std::string label = " " + FoldLabel(16);
    label.resize(static_cast<size_t>(PaneWidth()), ' ');
    EXPECT_EQ(PaneRowText(pane, 1), label) << "pane " << pane;
  }
}

// Blank lines that count as equal to nothing stand against fillers inside
// a fold, in either file: each pane's label counts its file's lines, and so
// do the line numbers after the fold, also on top after scrolling past it
// and back. Lines "line 1" .. "line 30" in both files, blank lines inserted
// into one, a line changed in the second.
TEST_F(FoldViewTest, BlankLinesAgainstFillersInAFold) {
  const struct {
    const char* Name;
    std::vector<int> Blanks1;  // where blank lines go into the first file
    std::vector<int> Blanks2;  // ... into the second, last first
    int Changed;               // the changed line's index in the second
    int32_t Label1, Label2;    // the fold's lines of each file
    const char* After;         // the line after the fold
    int32_t Number1, Number2;  // its number in each file
  } cases[] = {
      {"blank lines in the second file", {}, {12, 10}, 27, 26, 28, "line 27", 27, 29},
      {"blank lines in the first file", {10, 10}, {}, 24, 25, 23, "line 24", 26, 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    std::vector<std::string> first = NumberedLines("line ", 30);
    std::vector<std::string> second = first;
    second[static_cast<size_t>(c.Changed)] += " changed";
    for (const int at : c.Blanks1) first.insert(first.begin() + at, "");
    for (const int at : c.Blanks2) second.insert(second.begin() + at, "");
    Reset(80, 7);  // three rows a pane: the rows after the fold scroll
    Options = TViewOptions{};
    Options.Compare.IgnoreBlankLines = 1;
    Load(first, second);
    Options.Fold = 1;
    Options.FoldContext = 1;
    Open();
    Press(keys::Home);
    const std::string after = c.After;
    EXPECT_EQ(PaneRowText(1, 1).substr(0, 20), FoldLabel(c.Label1).substr(0, 20));
    EXPECT_EQ(PaneRowText(2, 1).substr(0, 20), FoldLabel(c.Label2).substr(0, 20));
    EXPECT_EQ(PaneRowText(1, 2).substr(0, 12), NumberLabel(c.Number1) + after);
    EXPECT_EQ(PaneRowText(2, 2).substr(0, 12), NumberLabel(c.Number2) + after);
    Press(keys::Down);
    EXPECT_EQ(PaneRowText(1, 1).substr(0, 12), NumberLabel(c.Number1) + after);
    EXPECT_EQ(PaneRowText(2, 1).substr(0, 12), NumberLabel(c.Number2) + after);
    Press(keys::Up);
    EXPECT_EQ(PaneRowText(2, 1).substr(0, 20), FoldLabel(c.Label2).substr(0, 20));
    EXPECT_EQ(ViewState.LinesAbove1, 0);
    EXPECT_EQ(ViewState.LinesAbove2, 0);
  }
}

// "record 1" .. "record 1000", the second file with rows 99, 499 and 899
// changed, on a screen of 10 rows (7 a pane). The screen rows with the
// context of 3: a fold of 96, rows 96 to 102, a fold of 393, rows 496 to
// 502, a fold of 393, rows 896 to 902 and a fold of 97.
class FoldKeysTest : public FoldViewTest {
 protected:
  void SetUp() override {
    FoldViewTest::SetUp();
    Reset(80, 10);
    std::vector<std::string> second = NumberedLines("record ", 1000);
    for (const int row : {99, 499, 899}) second[static_cast<size_t>(row)] += " changed";
    Load(NumberedLines("record ", 1000), second);
    Options.Fold = 1;
    Open();
  }
};

TEST_F(FoldKeysTest, KeysOverFolds) {
  const TKeyCode z = KeyWithChar(kScanZ, 'z');
  struct TCase {
    const char* Name;
    std::vector<std::vector<TTypedKey>> Keys;
    int32_t Top;
    size_t Folds;
  };
  const std::vector<TTypedKey> enter = {keys::Enter};
  const std::vector<TTypedKey> home = {keys::Home};
  const TCase cases[] = {
      {"opens on the first difference", {}, 99, 4},
      {"PgDn counts a fold row as one", {{keys::PgDn}}, 498, 4},
      {"Space goes to the next difference", {{keys::Space}}, 499, 4},
      {"Space stops at the end limit", {{keys::Space, keys::Space}}, 897, 4},
      {"minus goes back", {{keys::Space, keys::MainMinus}}, 99, 4},
      {"Down over the first fold", {home, {keys::Down}}, 96, 4},
      {"Up onto the first fold", {home, {keys::Down, keys::Up}}, 0, 4},
      {"PgDn from the first row", {home, {keys::PgDn}}, 102, 4},
      {"PgDn twice", {home, {keys::PgDn, keys::PgDn}}, 501, 4},
      {"PgUp back", {home, {keys::PgDn, keys::PgDn, keys::PgUp}}, 102, 4},
      {"End", {{keys::End}}, 897, 4},
      {": into a fold opens it", {Typed(":300"), enter}, 299, 3},
      {": to a row that shows", {Typed(":97"), enter}, 96, 4},
      {": into the first fold", {Typed(":50"), enter}, 49, 3},
      {": into the last fold", {Typed(":950"), enter}, 949, 3},
      {"a search landing in a fold opens it", {Typed("/record 700"), enter}, 699, 3},
      {"a search landing on a row that shows", {Typed("/record 500"), enter}, 499, 4},
      {"Z opens every fold", {{z}}, 99, 0},
      {"Z again folds again", {{z, z}}, 99, 4},
      {"Z on a row inside a fold takes the fold's first row",
       {{z}, Typed(":300"), enter, {z}},
       103,
       4},
      {"an opened fold stays open for PgUp", {Typed(":300"), enter, {keys::PgUp}}, 292, 3},
      {"a comparison again makes the folds again", {{keys::W, keys::PgDn}}, 498, 4},
      {"and closes the opened ones", {Typed(":300"), enter, {keys::W}}, 103, 4},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Options.Fold = 1;
    ASSERT_TRUE(StartView());
    DrawDue();
    for (const auto& keys : c.Keys) Press(keys);
    EXPECT_EQ(TopRow(), c.Top);
    EXPECT_EQ(File2Lines.Index, c.Top);
    EXPECT_EQ(ViewState.LinesAbove1, c.Top);
    EXPECT_EQ(ViewState.LinesAbove2, c.Top);
    EXPECT_EQ(Viewer.Folds.Folds.size(), c.Folds);
    // The top row's number on the first pane's top row, as the file counts.
    if (FoldHolding(Viewer.Folds, c.Top) == nullptr) {
      EXPECT_EQ(MemRowText(4).substr(0, 5), NumberLabel(c.Top + 1)) << MemRowText(4);
    }
  }
}

// A search lands in a fold: the find is marked on its row at the top.
TEST_F(FoldKeysTest, SearchFindInAFoldIsShown) {
  Press(Typed("/record 700"));
  Press(keys::Enter);
  EXPECT_EQ(Viewer.Search.Found.Row, 699);
  EXPECT_EQ(MemRowText(4).substr(0, 15), NumberLabel(700) + "record 700");
  EXPECT_EQ(MemRowAttrs(4).substr(5, 10), std::string(10, static_cast<char>(0x70)));
  // The rows after it show up to the fold that is left after the difference.
  EXPECT_EQ(MemRowText(5).substr(0, 15), NumberLabel(701) + "record 701");
}

// A resize keeps the top row and draws the screen rows at the new size.
TEST_F(FoldKeysTest, ResizeKeepsTheTopAndRedrawsTheFolds) {
  Press({keys::Home});
  MemPushResize(80, 30);
  const TKeyCode key = ReadKeyCode();
  ASSERT_EQ(key, kKeyResize);
  Press(key);
  EXPECT_EQ(TopRow(), 0);
  // 27 rows a pane: every screen row, then blanks.
  const std::string line(4, '\xC4');
  auto label = [&](int32_t count) { return line + " " + std::to_string(count) + " same lines "; };
  const int32_t folds[] = {1, 9, 17, 25};
  const int32_t counts[] = {96, 393, 393, 97};
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(MemRowText(3 + folds[k]).substr(0, label(counts[k]).size()), label(counts[k]))
        << folds[k];
    EXPECT_EQ(MemRowText(3 + folds[k]).substr(41, label(counts[k]).size()), label(counts[k]))
        << folds[k];
  }
  EXPECT_EQ(MemRowText(3 + 2).substr(0, 14), NumberLabel(97) + "record 97");
  EXPECT_EQ(MemRowText(3 + 26), std::string(80, ' '));
  // Back to 10 rows: PgDn goes on from the same top as before.
  MemPushResize(80, 10);
  Press(ReadKeyCode());
  Press(keys::PgDn);
  EXPECT_EQ(TopRow(), 102);
}

}  // namespace
