// Direct writes, boxes and the text window on the memory console.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/memory_console.h"

namespace {

// A row of the screen as text, with the frame characters drawn as letters:
// corners as 1 2 3 4 (upper-left, lower-left, upper-right, lower-right),
// edges as - and |.
std::string Sketch(int row) {
  // The reader returns one byte per cell, so replacing bytes in place keeps string index plus 1
  // equal to the screen column.
  std::string text = MemRowText(row);
  for (char& c : text) {
    // The cast matters where char is signed: 0xD5 would then be a negative value and match no case
    // label.
    switch (static_cast<uint8_t>(c)) {
      case 0xD5:
        c = '1';
        break;
      case 0xD4:
        c = '2';
        break;
      case 0xB8:
        c = '3';
        break;
      case 0xBE:
        c = '4';
        break;
      case 0xCD:
        c = '-';
        break;
      case 0xB3:
        c = '|';
        break;
      default:
        break;
    }
  }
  return text;
}

TEST(DrawBox, FullWidthBoxWithoutTitleKeepsTheInterior) {
  MemReset(80, 25);
  // PutString takes the row before the column, while DrawBox, MoveCursor and MemCellAttr take the
  // column first. This text therefore lies on row 2, columns 10 to 15.
  PutString("inside", 2, 10, 0x4E);
  DrawBox(1, 1, 80, 3, 0x1F, 0x1E, "");
  EXPECT_EQ(Sketch(1), "1" + std::string(78, '-') + "3");
  // The cells add up to the full row: 1 edge + 8 blanks + 6 letters + 64 blanks + 1 edge = 80.
  EXPECT_EQ(Sketch(2), "|        inside" + std::string(64, ' ') + "|");
  EXPECT_EQ(Sketch(3), "2" + std::string(78, '-') + "4");
  EXPECT_EQ(MemCellAttr(1, 1), 0x1F);
  EXPECT_EQ(MemCellAttr(80, 2), 0x1F);
  EXPECT_EQ(MemCellAttr(40, 3), 0x1F);
  EXPECT_EQ(MemCellAttr(10, 2), 0x4E);  // interior untouched
  EXPECT_EQ(MemCellAttr(20, 2), 0x07);
  EXPECT_EQ(Sketch(4), std::string(80, ' '));
}

// One box on a 20-column screen and the top edge it must give, in the letters of Sketch. The room
// for a title is Right - Left - 1 cells, as both corners are kept.
struct TTitleCase {
  int Left, Right;
  std::string Title;
  std::string TopRow;  // columns Left..Right of row 1
};

TEST(DrawBox, TitlesAreCutAndCentredWithTheOddBlankOnTheRight) {
  const TTitleCase cases[] = {
      {1, 10, "ab", "1---ab---3"},            // inner 8: (8-2)/2 = 3 edges before
      {1, 10, "abc", "1--abc---3"},           // odd blank on the right
      {1, 10, "12345678", "1123456783"},      // exactly inner
      {1, 10, "123456789XYZ", "1123456783"},  // cut to inner, from left + 1
      {5, 7, "long", "1l3"},                  // inner 1
      {5, 6, "x", "13"},                      // inner 0: no title room
  };
  for (const auto& c : cases) {
    MemReset(20, 5);
    DrawBox(c.Left, 1, c.Right, 3, 0x1F, 0x1E, c.Title);
    // Columns count from 1 and string indexes from 0. Left 5, Right 7 takes 3 characters from
    // index 4.
    EXPECT_EQ(Sketch(1).substr(c.Left - 1, c.Right - c.Left + 1), c.TopRow) << c.Title;
    // Finds a cell that surely belongs to the title by skipping frame letters. A title of digits
    // starts with letters that Sketch also uses, so for "1123456783" the search stops at index 4,
    // the '4', and not at the title's first cell. "13" has no such cell and skips the colour
    // check.
    const size_t start = c.TopRow.find_first_not_of("123-");
    if (start != std::string::npos) {
      EXPECT_EQ(MemCellAttr(c.Left + static_cast<int>(start), 1), 0x1E) << c.Title;
    }
  }
}

TEST(DrawBox, RightNotBeyondLeftDrawsOnlyCorners) {
  MemReset(10, 4);
  DrawBox(5, 1, 5, 3, 0x1F, 0x1E, "title");
  EXPECT_EQ(Sketch(1), "    3     ");  // the upper-right corner overwrites the upper-left
  EXPECT_EQ(Sketch(2), "    |     ");
  EXPECT_EQ(Sketch(3), "    4     ");
  MemReset(10, 4);
  // With Right below Left the corners change sides: the right ones land in column 3, the left ones
  // in column 5, and column 4 between them stays blank.
  DrawBox(5, 1, 3, 2, 0x1F, 0x1E, "");
  EXPECT_EQ(Sketch(1), "  3 1     ");
  EXPECT_EQ(Sketch(2), "  4 2     ");
}

TEST(DrawBox, UsesTheFrameCharactersSetLast) {
  MemReset(10, 4);
  // The arguments run vertical, horizontal, lower-right, upper-right, lower-left, upper-left, as
  // the rows below show. Six different letters make a swapped pair visible.
  SetBoxChars('v', 'h', 'd', 'c', 'b', 'a');
  DrawBox(1, 1, 4, 3, 0x07, 0x07, "");
  EXPECT_EQ(MemRowText(1).substr(0, 4), "ahhc");
  EXPECT_EQ(MemRowText(2).substr(0, 4), "v  v");
  EXPECT_EQ(MemRowText(3).substr(0, 4), "bhhd");
  EXPECT_EQ(BoxChars[fcUpperLeft], 'a');
  EXPECT_EQ(BoxChars[fcVertical], 'v');
}

// The attribute string holds one byte per character. On a length mismatch nothing is written, not
// even the part that would match.
TEST(PutStringAttrs, LengthsMustMatch) {
  struct TCase {
    std::string Text, Attrs;
    bool Written;
  };
  const TCase cases[] = {
      {"abc", "\x11\x22\x33", true},
      {"abc", "\x11\x22", false},          // one short
      {"abc", "\x11\x22\x33\x44", false},  // one long
      {"", "", true},
  };
  for (const auto& c : cases) {
    MemReset(10, 2);
    PutStringAttrs(c.Text, 1, 2, c.Attrs);
    // The empty pair is accepted but leaves no text, so it shares the blank-row check with the
    // refused cases.
    if (c.Written && !c.Text.empty()) {
      EXPECT_EQ(MemRowText(1), " abc      ");
      EXPECT_EQ(MemRowAttrs(1).substr(1, 3), "\x11\x22\x33");
    } else {
      EXPECT_EQ(MemRowText(1), std::string(10, ' ')) << c.Attrs.size();
    }
  }
}

TEST(DirectWrites, RunOnIntoTheNextRowAndDropWhatFallsOffTheScreen) {
  MemReset(5, 3);
  // Cells are addressed as one run: a and b fill columns 4 and 5, and the other five letters fill
  // row 2. This is no out-of-bounds write.
  PutString("abcdefg", 1, 4, 0x07);  // runs into row 2
  EXPECT_EQ(MemRowText(1), "   ab");
  EXPECT_EQ(MemRowText(2), "cdefg");
  EXPECT_EQ(MemOutOfBoundsWrites(), 0u);

  PutString("xyz", 3, 4, 0x07);  // z would be beyond the last cell
  EXPECT_EQ(MemRowText(3), "   xy");
  EXPECT_EQ(MemOutOfBoundsWrites(), 1u);

  // Row 0, column 4 is two cells before the start of a 5-column screen, so the third '*' lands in
  // row 1, column 1.
  PutRepeated(3, '*', 0, 4, 0x07);  // before the first cell: two dropped
  EXPECT_EQ(MemRowText(1), "*  ab");
  PutRepeated(2, '#', 9, 1, 0x07);  // entirely below the screen
  PutString("q", -3, 1, 0x07);
  // The counter goes up once per call that loses cells, not once per cell. Four such calls dropped
  // 1 + 2 + 2 + 1 = 6 cells, and the count is 4.
  EXPECT_EQ(MemOutOfBoundsWrites(), 4u);
  EXPECT_EQ(MemRowText(3), "   xy");
  // Zero-length writes leave both the screen and the counter alone.
  PutRepeated(0, '#', 1, 1, 0x07);
  PutString("", 1, 1, 0x07);
  EXPECT_EQ(MemRowText(1), "*  ab");
  EXPECT_EQ(MemOutOfBoundsWrites(), 4u);
}

TEST(DirectWrites, DoNotMoveTheCursor) {
  MemReset(10, 3);
  MoveCursor(3, 2);
  PutString("hello", 1, 1, 0x07);
  DrawBox(1, 1, 10, 3, 0x07, 0x07, "t");
  EXPECT_EQ(MemCursorCol(), 3);
  EXPECT_EQ(MemCursorRow(), 2);
}

TEST(TextWindow, InvalidRectanglesAreIgnored) {
  struct TCase {
    int Left, Top, Right, Bottom;
  };
  const TCase refused[] = {
      {1, 1, 81, 25},  // right = ConsoleWidth + 1
      {1, 1, 80, 26},  // bottom beyond
      {10, 1, 9, 25},  // left > right
      {1, 10, 80, 9},  // top > bottom
      {0, 1, 80, 25},  // left 0
  };
  for (const auto& c : refused) {
    MemReset(80, 25);
    // A small window away from the screen's corner makes a wrongly accepted rectangle show up. Its
    // cell 2,2 is screen column 12, row 7.
    SetTextWindow(11, 6, 20, 8);
    MoveCursor(2, 2);
    SetTextWindow(c.Left, c.Top, c.Right, c.Bottom);
    // Window and cursor stay as they were.
    EXPECT_EQ(CursorRow(), 2);
    EXPECT_EQ(MemCursorCol(), 12);
    // Clearing moves the cursor to the window's top left, so the 'x' shows where the window really
    // is.
    ClearTextWindow();
    WriteText("x");
    EXPECT_EQ(MemCellChar(11, 6), 'x') << c.Left << "," << c.Top << "," << c.Right;
  }
}

TEST(TextWindow, AcceptedWindowMovesTheCursorToItsTopLeft) {
  MemReset(80, 25);
  MoveCursor(5, 5);
  SetTextWindow(3, 4, 80, 25);
  EXPECT_EQ(MemCursorCol(), 3);
  EXPECT_EQ(MemCursorRow(), 4);
  // CursorRow counts from the window's top, MemCursorRow from the screen's: screen row 4 is window
  // row 1 here.
  EXPECT_EQ(CursorRow(), 1);
}

TEST(TextWindow, MoveCursorIgnoresZeroAndPositionsBeyondTheWindow) {
  MemReset(80, 25);
  SetTextWindow(11, 6, 20, 8);  // 10 x 3
  MoveCursor(10, 3);
  EXPECT_EQ(MemCursorCol(), 20);
  EXPECT_EQ(MemCursorRow(), 8);
  // Each pair breaks one limit of the 10 x 3 window: zero, one past the right edge, one past the
  // bottom, or negative. A refused move is dropped whole and not clamped to the edge.
  const int ignored[][2] = {{0, 1}, {1, 0}, {11, 1}, {1, 4}, {-1, 2}};
  for (const auto& p : ignored) {
    MoveCursor(p[0], p[1]);
    EXPECT_EQ(MemCursorCol(), 20) << p[0] << "," << p[1];
    EXPECT_EQ(MemCursorRow(), 8) << p[0] << "," << p[1];
  }
  EXPECT_EQ(CursorRow(), 3);
}

TEST(TextWindow, ClearFillsOnlyTheWindowInPlainAttr) {
  MemReset(6, 4, 0x1E);
  // 24 cells from the first one fill the whole 6 x 4 screen by running on from row to row.
  PutRepeated(24, '#', 1, 1, 0x4F);
  SetTextWindow(2, 2, 4, 3);
  // Moves the cursor off the window's corner, to screen column 3, row 3, so that the final checks
  // prove that clearing brings it back.
  MoveCursor(2, 2);
  ClearTextWindow();
  EXPECT_EQ(MemRowText(1), "######");
  EXPECT_EQ(MemRowText(2), "#   ##");
  EXPECT_EQ(MemRowText(3), "#   ##");
  EXPECT_EQ(MemRowText(4), "######");
  EXPECT_EQ(MemCellAttr(2, 2), 0x1E);
  EXPECT_EQ(MemCellAttr(5, 2), 0x4F);
  EXPECT_EQ(MemCursorCol(), 2);
  EXPECT_EQ(MemCursorRow(), 2);
}

TEST(Cursor, SaveHideRestore) {
  MemReset(80, 25);
  MoveCursor(7, 9);
  uint32_t position = 0;
  uint32_t shape = 0;
  // Saved while the cursor is still visible, because restoring this shape is what shows it again.
  SaveCursor(position, shape);
  HideCursor();
  EXPECT_FALSE(MemCursorVisible());
  MoveCursor(1, 1);
  RestoreCursor(position, shape);
  EXPECT_TRUE(MemCursorVisible());
  EXPECT_EQ(MemCursorCol(), 7);
  EXPECT_EQ(MemCursorRow(), 9);
}

TEST(PlainAttr, TakenFromTheCellUnderTheCursorWithoutBit7) {
  MemReset(80, 25, 0x9E);
  // 0x9E without its top bit is 0x1E.
  EXPECT_EQ(PlainAttr, 0x1E);
  WriteText("a");
  EXPECT_EQ(MemCellAttr(1, 1), 0x1E);
}

TEST(FullScreen, OnlyWhenOutputIsTheConsole) {
  MemReset(80, 25, 0x07, false);
  EXPECT_FALSE(ConsoleCanView());
  EXPECT_FALSE(BeginFullScreen());
  MemReset(80, 25, 0x07, true);
  EXPECT_TRUE(ConsoleCanView());
  EXPECT_TRUE(BeginFullScreen());
  EXPECT_TRUE(MemFullScreen());
  EndFullScreen();
  EXPECT_FALSE(MemFullScreen());
}

TEST(Resize, ReportedAsAnEventWithTheNewSize) {
  MemReset(80, 25);
  PutString("keep", 1, 1, 0x07);
  MemPushKey(KeyWithChar(kScanA, 'a'));
  MemPushResize(100, 30);
  MemPushKey(KeyWithChar(kScanB, 'b'));
  EXPECT_EQ(ReadKeyCode(), KeyWithChar(kScanA, 'a'));
  // A queued resize takes effect when ReadKeyCode reaches it, so the size is still the old one
  // after the key before it.
  EXPECT_EQ(ConsoleWidth, 80);
  EXPECT_EQ(ReadKeyCode(), kKeyResize);
  EXPECT_EQ(ConsoleWidth, 100);
  EXPECT_EQ(ConsoleHeight, 30);
  // The grid grew: the last cell can be written and the old content stays.
  PutString("z", 30, 100, 0x07);
  EXPECT_EQ(MemCellChar(100, 30), 'z');
  EXPECT_EQ(MemRowText(1).substr(0, 4), "keep");
  EXPECT_EQ(MemOutOfBoundsWrites(), 0u);
  // A whole-screen window follows the screen.
  MoveCursor(100, 30);
  // A move outside the window is ignored, so reaching column 100 proves that the window grew with
  // the screen.
  EXPECT_EQ(MemCursorCol(), 100);
  EXPECT_EQ(ReadKeyCode(), KeyWithChar(kScanB, 'b'));
}

TEST(Resize, InFullScreenModeEverythingIsShownAfresh) {
  MemReset(20, 5);
  ASSERT_TRUE(BeginFullScreen());
  PutString("abc", 5, 18, 0x1F);
  MemPushResize(30, 8);
  EXPECT_EQ(ReadKeyCode(), kKeyResize);
  PutString("xyz", 8, 28, 0x4E);
  // The old text keeps its columns 18 to 20, and the ten added columns are blank: 17 + 3 + 10 =
  // 30.
  EXPECT_EQ(MemRowText(5), std::string(17, ' ') + "abc" + std::string(10, ' '));
  EXPECT_EQ(MemCellChar(30, 8), 'z');
  EXPECT_EQ(MemCellAttr(30, 8), 0x4E);
  EndFullScreen();
}

TEST(Resize, ShrinkingDropsWritesBeyondTheNewScreen) {
  MemReset(80, 25);
  MemPushResize(40, 10);
  EXPECT_EQ(ReadKeyCode(), kKeyResize);
  // Column 40 of row 10 is now the last cell: 'a' fits and 'b' is dropped, although both would
  // have fitted on the 80 x 25 screen.
  PutString("ab", 10, 40, 0x07);
  EXPECT_EQ(MemCellChar(40, 10), 'a');
  EXPECT_EQ(MemOutOfBoundsWrites(), 1u);
}

}  // namespace
