// The viewer's key tables: sequences of keys against the top row index, the
// real-line counts above it, FirstColumn, the options they toggle and
// whether a comparison ran again.
#include <gtest/gtest.h>

#include "viewer/frame.h"
#include "viewer/viewer.h"
#include "viewer_env.h"

namespace {

// 80 rows: a changed line at index 2, a line inserted into the second file
// at index 20 (a filler in the first), changed lines at rows 40 and 41, one
// line of the first file missing from the second at row 50.
std::vector<std::string> First80() { return NumberedLines("line ", 79); }
std::vector<std::string> Second80() {
  std::vector<std::string> lines = NumberedLines("line ", 79);
  lines[2] = "line three";
  lines.insert(lines.begin() + 20, "new line");
  lines[40] = "line forty";
  lines[41] = "line forty-one";
  lines.erase(lines.begin() + 50);
  return lines;
}

struct TKeyCase {
  const char* Name;
  std::vector<TKeyCode> Keys;
  int32_t Top;          // File1Lines' index after the keys
  int32_t Above1;       // LinesAbove1
  int32_t Above2;       // LinesAbove2
  int32_t FirstColumn;  // FirstColumn
};

class KeysTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    Load(First80(), Second80());
    Open();
  }

  void Run(const TKeyCase& c) {
    for (const TKeyCode key : c.Keys) Press(key);
    EXPECT_EQ(TopRow(), c.Top) << c.Name;
    EXPECT_EQ(File2Lines.Index, c.Top) << c.Name;
    EXPECT_EQ(ViewState.LinesAbove1, c.Above1) << c.Name;
    EXPECT_EQ(ViewState.LinesAbove2, c.Above2) << c.Name;
    EXPECT_EQ(ViewState.FirstColumn, c.FirstColumn) << c.Name;
  }
};

TEST_F(KeysTest, RowsAfterKeySequences) {
  // The rows: 0-1 same, 2 differs, 3-19 same, 20 filler/new, 21-39 same,
  // 40-41 differ, 42-49 same, 50 "line 50" only in the first, 51-79 same; 80 rows.
  ASSERT_EQ(File1Lines.Count, 80);
  const TKeyCase cases[] = {
      {"opens on the first difference", {}, 2, 2, 2, 1},
      {"Home goes to the first row", {keys::Home}, 0, 0, 0, 1},
      {"Up and Down", {keys::Down, keys::Down, keys::Up}, 3, 3, 3, 1},
      {"Space to the inserted line", {keys::Space}, 20, 20, 20, 1},
      {"a filler row is not counted", {keys::Space, keys::Down}, 21, 20, 21, 1},
      {"keypad + like Space", {keys::PadPlus, keys::PadPlus}, 40, 39, 40, 1},
      {"keypad - goes back", {keys::Space, keys::Space, keys::PadMinus}, 20, 20, 20, 1},
      {"main + like Space", {keys::MainPlus}, 20, 20, 20, 1},
      {"main = (the unshifted + key) like Space",
       {keys::MainEquals, keys::MainEquals},
       40,
       39,
       40,
       1},
      {"main - goes back", {keys::Space, keys::Space, keys::MainMinus}, 20, 20, 20, 1},
      {"main - from the end to the last block", {keys::End, keys::MainMinus}, 50, 49, 50, 1},
      {"PgDn pages by the pane rows", {keys::PgDn}, 24, 23, 24, 1},
      {"PgUp stops at the first row", {keys::PgDn, keys::PgUp, keys::PgUp}, 0, 0, 0, 1},
      // PaneRows is 22: the last of 80 rows is on the bottom row at index 58.
      {"End stops with the last row at the bottom", {keys::End}, 58, 57, 57, 1},
      {"Down at the end does nothing", {keys::End, keys::Down}, 58, 57, 57, 1},
      {"Space near the end stops at the end limit",
       {keys::End, keys::Up, keys::Space},
       58,
       57,
       57,
       1},
      {"Space past the last block stops at the end limit",
       {keys::Space, keys::Space, keys::Space, keys::Space, keys::Space},
       58,
       57,
       57,
       1},
      {"keypad - from the end to the last block", {keys::End, keys::PadMinus}, 50, 49, 50, 1},
      {"Right twice", {keys::Right, keys::Right}, 2, 2, 2, 5},
      {"Left at 1 does nothing", {keys::Left}, 2, 2, 2, 1},
      {"Right and Left", {keys::Right, keys::Right, keys::Left}, 2, 2, 2, 3},
      {"Home resets FirstColumn", {keys::Right, keys::Down, keys::Home}, 0, 0, 0, 1},
      {"Home at the top does nothing, not even FirstColumn",
       {keys::Home, keys::Right, keys::Home},
       0,
       0,
       0,
       3},
      {"Up from the first row does nothing", {keys::Home, keys::Up}, 0, 0, 0, 1},
      {"keypad digit does not move", {keys::PadDigit1, keys::PadDigit5}, 2, 2, 2, 1},
      {"a notch of the wheel scrolls three rows", {keys::WheelDown}, 5, 5, 5, 1},
      {"the wheel across a filler row", {keys::Space, keys::WheelDown}, 23, 22, 23, 1},
      {"the wheel up", {keys::WheelDown, keys::WheelDown, keys::WheelUp}, 5, 5, 5, 1},
      {"the wheel up stops at the first row", {keys::Home, keys::Down, keys::WheelUp}, 0, 0, 0, 1},
      {"the wheel down stops at the end limit", {keys::End, keys::WheelDown}, 58, 57, 57, 1},
      {"unavailable commands do nothing",
       {keys::X, keys::F2, keys::AltF2, keys::AltF3, keys::AltC},
       2,
       2,
       2,
       1},
  };
  for (const TKeyCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    Run(c);
    FreeTestLines(File1Lines);
    FreeTestLines(File2Lines);
  }
}

// Right goes on to just past the end of the longest line on screen (in
// cells), not to a fixed column: here a line of 300 characters.
TEST_F(KeysTest, RightStopsPastTheLongestLineOnScreen) {
  std::vector<std::string> first = First80();
  std::vector<std::string> second = Second80();
  first[3] = std::string(300, 'x');
  second[3] = first[3];
  FreeTestLines(File1Lines);
  FreeTestLines(File2Lines);
  Load(first, second);
  Open();
  ASSERT_EQ(TopRow(), 2);
  for (int i = 0; i < 200; ++i) Press(keys::Right);
  EXPECT_EQ(ViewState.FirstColumn, 301) << "300 cells and a little";
  ViewerLoop.PanesDue = 0;
  ActOnKey(keys::Right);
  EXPECT_EQ(ViewState.FirstColumn, 301);
  EXPECT_FALSE(ViewerLoop.PanesDue || ViewerLoop.RulerDue) << "nothing to redraw";
  Press(keys::Left);
  EXPECT_EQ(ViewState.FirstColumn, 299);
  // With the long line scrolled off the top, the short lines left stop
  // Right at once.
  Press({keys::Home, keys::PgDn});
  for (int i = 0; i < 20; ++i) Press(keys::Right);
  EXPECT_EQ(ViewState.FirstColumn, 15) << "\"line forty-one\", 14 cells, the longest on screen";
}

// A key that changes nothing makes nothing due (Alt+C opens the colour
// setup, which covers the screen: see color_setup_test; X without bytes to
// show says why: see hex_test).
TEST_F(KeysTest, KeysThatChangeNothingDrawNothing) {
  const TKeyCode quiet[] = {keys::F2,        keys::AltF2,    keys::AltF3,
                            keys::PadDigit1, keys::Digit(4), keys::Left};
  for (const TKeyCode key : quiet) {
    ActOnKey(key);
    EXPECT_FALSE(ViewerLoop.FrameDue || ViewerLoop.RulerDue || ViewerLoop.PanesDue)
        << std::hex << key;
    EXPECT_FALSE(LoopEnds());
  }
  Press(keys::Home);
  ActOnKey(keys::Home);
  EXPECT_FALSE(ViewerLoop.PanesDue || ViewerLoop.RulerDue) << "Home at the top";
  ActOnKey(keys::Up);
  EXPECT_FALSE(ViewerLoop.PanesDue) << "Up at the top";
}

TEST_F(KeysTest, TogglesByScanCodeWhateverTheCharacter) {
  // d, D and Alt+D all toggle the highlighting.
  Press(keys::D);
  EXPECT_EQ(Options.Highlight, 0);
  Press(KeyWithChar(kScanD, 'D'));
  EXPECT_EQ(Options.Highlight, 1);
  Press(keys::AltD);
  EXPECT_EQ(Options.Highlight, 0);
  Press(keys::H);
  EXPECT_EQ(Options.Horizontal, 1);
  EXPECT_EQ(ViewState.PaneRows, 10);
  Press(keys::N);
  EXPECT_EQ(Options.LineNumbers, 0);
  Press(keys::ShiftR);
  EXPECT_EQ(Options.Rulers, 1);
  Press(keys::H);
  EXPECT_EQ(ViewState.PaneRows, 22);
  EXPECT_EQ(TopRow(), 2) << "toggles do not move the view";
}

// The loop compared again when the key left the whole screen due.
bool Compared(const TViewerLoop& loop) { return loop.FrameDue && loop.RulerDue && loop.PanesDue; }

TEST_F(KeysTest, MatchCountKeys) {
  ActOnKey(keys::Digit(4));
  EXPECT_FALSE(Compared(ViewerLoop)) << "4 at MatchCount 4";
  Press(keys::Space);
  ASSERT_EQ(TopRow(), 20);
  ActOnKey(keys::Digit(5));
  EXPECT_TRUE(Compared(ViewerLoop));
  EXPECT_EQ(Options.Compare.MatchCount, 5);
  EXPECT_EQ(TopRow(), 20) << "the same top row index";
  EXPECT_EQ(ViewState.LinesAbove1, 20);
  EXPECT_EQ(ViewState.LinesAbove2, 20);
  DrawDue();
  ActOnKey(keys::Shift1);
  EXPECT_TRUE(Compared(ViewerLoop));
  EXPECT_EQ(Options.Compare.MatchCount, 1) << "Shift+1 is 1 by its scan code";
  DrawDue();
  ActOnKey(keys::PadDigit1);
  EXPECT_FALSE(Compared(ViewerLoop));
  EXPECT_EQ(Options.Compare.MatchCount, 1);
  for (int d = 1; d <= 9; ++d) {
    Press(keys::Digit(d));
    EXPECT_EQ(Options.Compare.MatchCount, d);
  }
}

TEST_F(KeysTest, RecomparisonShowsNoticeAndKeepsRow) {
  Press(keys::Space);
  ActOnKey(keys::W);
  // The notice stays until the next drawing.
  const std::string notice = " Please wait, loading and comparing... ";
  EXPECT_EQ(MemRowText(3).substr(1, notice.size()), notice);
  for (int k = 0; k < static_cast<int>(notice.size()); ++k) EXPECT_EQ(MemCellAttr(2 + k, 3), 0x07);
  EXPECT_EQ(Options.Compare.CompressWhite, 1);
  EXPECT_EQ(TopRow(), 20);
  EXPECT_EQ(ViewerLoop.SavedRow, -1);
  DrawDue();
  EXPECT_EQ(MemRowText(3)[1], static_cast<char>(0xC4)) << "redrawn frame";
  Press(keys::M);
  EXPECT_EQ(Options.Compare.Mask, 1);
  EXPECT_EQ(TopRow(), 20);
}

// W steps through its three settings and back, comparing again each time;
// the top edge shows W, then W*.
TEST_F(KeysTest, WhiteSpaceKeyStepsThroughThreeSettings) {
  const struct {
    uint8_t Compress, All;
    const char* State;
  } steps[] = {{1, 0, "4 W"}, {1, 1, "4 W*"}, {0, 0, "4"}, {1, 0, "4 W"}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.State);
    ActOnKey(keys::W);
    EXPECT_TRUE(Compared(ViewerLoop));
    DrawDue();
    EXPECT_EQ(Options.Compare.CompressWhite, step.Compress);
    EXPECT_EQ(Options.Compare.IgnoreAllWhite, step.All);
    EXPECT_EQ(StateText(Viewer), step.State);
  }
}

// B compares again with blank lines counted as equal to nothing: a blank
// line opposite a filler is a same row, drawn in the same rows' colour
// (the filler too), and Space passes it.
TEST_F(KeysTest, BlankLinesKey) {
  FreeTestLines(File1Lines);
  FreeTestLines(File2Lines);
  Options.Compare.MatchCount = 1;
  std::vector<std::string> first = {"a", "b", "", "c", "x", "d"};
  std::vector<std::string> second = {"a", "", "b", "c", "y", "d"};
  for (const std::string& line : NumberedLines("line ", 40)) {
    first.push_back(line);
    second.push_back(line);
  }
  Load(first, second);
  Open();
  ActOnKey(keys::B);
  EXPECT_TRUE(Compared(ViewerLoop));
  DrawDue();
  EXPECT_EQ(Options.Compare.IgnoreBlankLines, 1);
  EXPECT_EQ(StateText(Viewer), "1 B");
  Press(keys::Home);
  // Rows a|a, -|"", b|b, ""|-, c|c, x|y, d|d from screen row 4: the fillers
  // opposite the blank lines in the same rows' colour, not the fillers'.
  EXPECT_EQ(MemRowAttrs(5).substr(0, 39), std::string(39, '\x1F'));
  EXPECT_EQ(MemRowAttrs(7).substr(47, 33), std::string(33, '\x1F'));
  EXPECT_EQ(MemRowAttrs(7).substr(5, 34), std::string(34, '\x1F'));
  EXPECT_EQ(MemRowText(7).substr(0, 5), "   3 ") << "the first file's blank line";
  EXPECT_NE(MemRowText(5).find("   2 ", 40), std::string::npos) << "the second file's";
  Press(keys::Space);
  EXPECT_EQ(TopRow(), 5) << "the row of x and y";
  ActOnKey(keys::B);
  DrawDue();
  EXPECT_EQ(Options.Compare.IgnoreBlankLines, 0);
  EXPECT_EQ(StateText(Viewer), "1");
}

// O toggles obtuse compare and compares again at the same row: the plain
// rows of the resynchronisation, then those lined up inside each difference.
// In "Q d e" against "R d Z" (after 40 equal lines, before 40) the search
// finds no run of four, and d stands level only when lined up again.
TEST_F(KeysTest, ObtuseKeyComparesAgain) {
  FreeTestLines(File1Lines);
  FreeTestLines(File2Lines);
  std::vector<std::string> first = NumberedLines("line ", 40);
  std::vector<std::string> second = first;
  for (const char* line : {"Q", "d", "e"}) first.push_back(line);
  for (const char* line : {"R", "d", "Z"}) second.push_back(line);
  for (const std::string& line : NumberedLines("line ", 40, 41)) {
    first.push_back(line);
    second.push_back(line);
  }
  Load(first, second);
  Open();
  auto marks = [&] {
    std::string text;
    const TListPos keep = Here(File1Lines);
    First(File1Lines);
    do {
      text += CurrentLine(File1Lines).Mark == lmSame ? '=' : '*';
    } while (Next(File1Lines));
    GoTo(File1Lines, keep);
    return text;
  };
  const std::string same(40, '=');
  EXPECT_EQ(marks(), same + "*=*" + same);
  Press(keys::Space);
  const int32_t top = TopRow();
  EXPECT_GT(top, 0);
  ActOnKey(keys::O);
  EXPECT_TRUE(Compared(ViewerLoop));
  EXPECT_EQ(Options.Compare.Obtuse, 1);
  EXPECT_EQ(TopRow(), top);
  DrawDue();
  EXPECT_EQ(marks(), same + "***" + same);
  EXPECT_NE(MemRowText(1).find(" 4 O "), std::string::npos) << MemRowText(1);
  Press(keys::O);
  EXPECT_EQ(Options.Compare.Obtuse, 0);
  EXPECT_EQ(TopRow(), top);
  EXPECT_EQ(marks(), same + "*=*" + same);
}

// P compares with the second file first; pressing it again gives the first
// order back. Each press compares again.
TEST_F(KeysTest, PolarityTwice) {
  // With the files passed the other way round, a block resynchronises
  // differently: "a b c" against "b c a" style moves.
  FreeTestLines(File1Lines);
  FreeTestLines(File2Lines);
  Options.Compare.MatchCount = 1;
  Load({"x", "a", "b", "y"}, {"a", "x", "b", "y"});
  Open();
  auto rows = [&] {
    std::string marks;
    const TListPos keep1 = Here(File1Lines);
    const TListPos keep2 = Here(File2Lines);
    First(File1Lines);
    First(File2Lines);
    do {
      marks += "=*-"[CurrentLine(File1Lines).Mark];
      marks += "=*-"[CurrentLine(File2Lines).Mark];
      marks += ' ';
    } while (Next(File1Lines) && Next(File2Lines));
    GoTo(File1Lines, keep1);
    GoTo(File2Lines, keep2);
    return marks;
  };
  const std::string firstOrder = rows();
  ActOnKey(keys::P);
  EXPECT_TRUE(Compared(ViewerLoop));
  EXPECT_EQ(ViewerLoop.Polarity, 1);
  DrawDue();
  const std::string reversed = rows();
  ActOnKey(keys::P);
  EXPECT_TRUE(Compared(ViewerLoop));
  EXPECT_EQ(ViewerLoop.Polarity, 0);
  DrawDue();
  EXPECT_EQ(rows(), firstOrder);
  EXPECT_NE(reversed, firstOrder) << "this pair resynchronises differently the other way";
  EXPECT_EQ(File1Lines.Count, File2Lines.Count);
}

// S switches the first reach of the search between 100 and 500 lines and
// compares again. A block of 150 lines only the second file has: with 500
// it is found at once; with 100 the window must grow first, and the first
// file's lines after the block stay different meanwhile.
// (Obtuse: the rows as the resynchronisation leaves them.)
TEST_F(KeysTest, SyncScanKey) {
  FreeTestLines(File1Lines);
  FreeTestLines(File2Lines);
  std::vector<std::string> second = NumberedLines("line ", 100);
  const std::vector<std::string> block = NumberedLines("block ", 150);
  second.insert(second.end(), block.begin(), block.end());
  const std::vector<std::string> after = NumberedLines("line ", 400, 101);
  second.insert(second.end(), after.begin(), after.end());
  // The rows of the resynchronisation itself: lined up again inside the
  // difference, both windows give the block's 150 rows.
  Options.Compare.Obtuse = 1;
  Load(NumberedLines("line ", 500), second);
  Open();
  auto differing = [&] {
    int32_t count = 0;
    const TListPos keep = Here(File1Lines);
    First(File1Lines);
    do {
      count += CurrentLine(File1Lines).Mark != lmSame;
    } while (Next(File1Lines));
    GoTo(File1Lines, keep);
    return count;
  };
  EXPECT_EQ(differing(), 350);
  ActOnKey(keys::S);
  EXPECT_TRUE(Compared(ViewerLoop));
  EXPECT_EQ(Options.Compare.SyncWindow, 500);
  DrawDue();
  EXPECT_EQ(differing(), 150);
  ActOnKey(keys::ShiftS);
  EXPECT_TRUE(Compared(ViewerLoop));
  EXPECT_EQ(Options.Compare.SyncWindow, 100);
  DrawDue();
  EXPECT_EQ(differing(), 350);
}

TEST_F(KeysTest, EndKeys) {
  ActOnKey(keys::Esc);
  EXPECT_TRUE(LoopEnds());
  ActOnKey(keys::Enter);
  EXPECT_TRUE(LoopEnds());
  EXPECT_EQ(EndView(), TViewEnd::Enter);
  Open();
  ActOnKey(keys::PadEnter);
  EXPECT_TRUE(LoopEnds());
  EXPECT_EQ(EndView(), TViewEnd::Enter);
  Open();
  ActOnKey(keys::Esc);
  EXPECT_EQ(EndView(), TViewEnd::Esc);
  EXPECT_FALSE(MemFullScreen());
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(MemRowText(row), std::string(80, ' '));
}

// q and Q (and the Q key whatever the modifier) leave as ESC does.
TEST_F(KeysTest, QLeavesAsEsc) {
  for (const TKeyCode key : {keys::Q, keys::ShiftQ, TKeyCode{0x1000}, TKeyCode{0x1011}}) {
    SCOPED_TRACE(std::to_string(key));
    Open();
    ActOnKey(key);
    EXPECT_TRUE(LoopEnds());
    EXPECT_EQ(EndView(), TViewEnd::Esc);
  }
  // ViewFiles ends on q with exit code 1, as with ESC.
  MemTypeWhileWaiting(true);
  MemPushKeys({keys::Space, keys::Q, keys::Enter});
  EXPECT_EQ(ViewFiles(), TViewEnd::Esc);
  EXPECT_EQ(MemKeysLeft(), 1u) << "nothing read after q";
}

// C folds case and compares again, keeping the top row; Alt+C does not.
TEST_F(KeysTest, CaseKeyComparesAgain) {
  FreeTestLines(File1Lines);
  FreeTestLines(File2Lines);
  Load({"Same", "One", "TWO", "three", "x", "y", "z", "w"},
       {"Same", "one", "two", "THREE", "x", "y", "z", "w"});
  Reset(80, 6);  // three rows a pane, so that the view can stand on row 1
  Open();
  ASSERT_EQ(TopRow(), 1);
  ActOnKey(keys::C);
  EXPECT_TRUE(Compared(ViewerLoop));
  EXPECT_EQ(Options.Compare.IgnoreCase, 1);
  EXPECT_EQ(TopRow(), 1) << "the same top row index";
  DrawDue();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(MemCellAttr(10, 4 + i), 0x1F) << "row " << i << " matches without regard to case";
  }
  ActOnKey(keys::AltC);  // the colour setup, left at once with ESC
  EXPECT_FALSE(ViewerLoop.CompareDue);
  EXPECT_EQ(Options.Compare.IgnoreCase, 1);
  Press(0x2E43);  // C
  EXPECT_EQ(Options.Compare.IgnoreCase, 0);
  EXPECT_EQ(MemCellAttr(10, 4), 0x4F) << "differs again";
}

TEST_F(KeysTest, RecomparisonOutOfMemoryEndsWithThree) {
  HeapSetBudget(0);
  ActOnKey(keys::Digit(2));
  HeapSetBudget(-1);
  EXPECT_TRUE(LoopEnds());
  EXPECT_EQ(EndView(), TViewEnd::NoMem);
}

// ViewFiles acts on every key, also on keys that arrive together (a paste,
// a slow link: scripted keys are all waiting at once), and draws once none
// is left waiting. Keys typed before it showed are dropped: here the first
// key (F2, which does nothing) is typed alone, and the case's keys arrive
// together once it is read.
TEST_F(KeysTest, ViewFilesActsOnKeysTogether) {
  EndView();
  const struct {
    const char* Name;
    std::vector<TKeyCode> Keys;
    TViewEnd End;
    int32_t Top;  // the top row index at the end
  } cases[] = {
      {"three + move three differences",
       {keys::MainPlus, keys::MainPlus, keys::MainPlus},
       TViewEnd::Esc,
       50},
      {"five Downs move five lines",
       {keys::Down, keys::Down, keys::Down, keys::Down, keys::Down},
       TViewEnd::Esc,
       7},
      {"a move, then ENTER", {keys::Space, keys::Enter, keys::Space}, TViewEnd::Enter, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    MemReset(80, 25);
    MemTypeWhileWaiting(true);
    MemPushKeyThen(keys::F2, [&c] {
      MemTypeWhileWaiting(false);
      for (const TKeyCode key : c.Keys) MemPushKey(key);
    });
    EXPECT_EQ(ViewFiles(), c.End);
    EXPECT_EQ(TopRow(), c.Top);
    EXPECT_EQ(MemKeysLeft(), c.End == TViewEnd::Enter ? 1u : 0u) << "nothing read after ENTER";
  }
}

// The marks and texts of a list's rows, in order.
std::vector<std::pair<TLineMark, const uint8_t*>> RowsOf(TRecordList& list) {
  std::vector<std::pair<TLineMark, const uint8_t*>> rows;
  const TListPos keep = Here(list);
  if (First(list)) {
    do {
      rows.emplace_back(CurrentLine(list).Mark, TLineText(CurrentLine(list).Text).Chars);
    } while (Next(list));
  }
  GoTo(list, keep);
  return rows;
}

// ESC stops a comparison again that runs long: each option key's option
// comes back, the rows stay as they were (marks, fillers, the top row), and
// the viewer goes on. Here the work tells at once that it runs, so that the
// ESC waiting is read at the comparison's first question.
TEST_F(KeysTest, EscStopsALongComparison) {
  // 10,000 lines, every 50th with a double blank in the first file: without
  // W they differ, with W the files are the same; a line of its own in the
  // second file puts fillers into the first.
  std::vector<std::string> first = NumberedLines("line  ", 10000);
  std::vector<std::string> second = first;
  for (size_t i = 0; i < first.size(); i += 50) first[i] = "double  blank " + std::to_string(i);
  for (size_t i = 0; i < second.size(); i += 50) second[i] = "double blank " + std::to_string(i);
  second.insert(second.begin() + 5000, "own line");
  const struct {
    const char* Name;
    TKeyCode Key;
  } cases[] = {{"W", keys::W}, {"C", keys::C}, {"M", keys::M}, {"digit 2", keys::Digit(2)},
               {"S", keys::S}, {"P", keys::P}, {"B", keys::B}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    FreeTestLines(File1Lines);
    FreeTestLines(File2Lines);
    MemReset(80, 25);
    Options = TViewOptions{};
    Load(first, second);
    Open();
    Press(keys::Space);
    const int32_t top = TopRow();
    const auto rows1 = RowsOf(File1Lines);
    const auto rows2 = RowsOf(File2Lines);
    const TViewOptions before = Options;
    ViewerLoop.WorkNoticeMs = 0;
    MemPushKey(keys::Down);  // typed during the work: acted on afterwards
    MemPushKey(keys::Esc);
    ActOnKey(c.Key);
    EXPECT_FALSE(LoopEnds());
    EXPECT_EQ(MemRowText(25).substr(0, 24), " Comparing... ESC stops ");
    EXPECT_EQ(MemKeysLeft(), 0u);
    EXPECT_EQ(Options.Compare.CompressWhite, before.Compare.CompressWhite);
    EXPECT_EQ(Options.Compare.IgnoreCase, before.Compare.IgnoreCase);
    EXPECT_EQ(Options.Compare.Mask, before.Compare.Mask);
    EXPECT_EQ(Options.Compare.MatchCount, before.Compare.MatchCount);
    EXPECT_EQ(Options.Compare.SyncWindow, before.Compare.SyncWindow);
    EXPECT_EQ(Options.Compare.IgnoreBlankLines, before.Compare.IgnoreBlankLines);
    EXPECT_EQ(ViewerLoop.Polarity, 0);
    EXPECT_EQ(TopRow(), top);
    EXPECT_EQ(File2Lines.Index, top);
    EXPECT_TRUE(RowsOf(File1Lines) == rows1) << "the first file's rows as they were";
    EXPECT_TRUE(RowsOf(File2Lines) == rows2) << "the second file's rows as they were";
    ASSERT_TRUE(KeysWaiting(Viewer));
    const TWaitingKey next = NextKey(Viewer);
    EXPECT_EQ(next.Code, keys::Down);
    Press(next.Code);
    EXPECT_EQ(TopRow(), top + 1);
    EXPECT_EQ(MemOutOfBoundsWrites(), 0u);
  }
}

}  // namespace
