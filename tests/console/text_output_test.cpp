// Console text output: CR, LF, BS and BEL, wrapping and scrolling inside the
// text window, and standard output that is not the console.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/memory_console.h"

namespace {

struct TOutputCase {
  const char* Name;
  std::string Bytes;
  std::vector<std::string> Rows;  // the 6 x 3 screen afterwards
  int CursorCol, CursorRow;
};

// Runs each case on a fresh 6 x 3 screen with the window the whole screen.
void RunOutputCases(const std::vector<TOutputCase>& cases) {
  for (const auto& c : cases) {
    MemReset(6, 3);
    WriteText(c.Bytes);
    for (int row = 1; row <= 3; ++row) {
      EXPECT_EQ(MemRowText(row), c.Rows[row - 1]) << c.Name << " row " << row;
    }
    EXPECT_EQ(MemCursorCol(), c.CursorCol) << c.Name;
    EXPECT_EQ(MemCursorRow(), c.CursorRow) << c.Name;
  }
}

TEST(TextOutput, ControlCharactersAndWrapping) {
  RunOutputCases({
      {"plain", "abc", {"abc   ", "      ", "      "}, 4, 1},
      {"CR back to column 1", "abc\rX", {"Xbc   ", "      ", "      "}, 2, 1},
      {"LF keeps the column", "ab\ncd", {"ab    ", "  cd  ", "      "}, 5, 2},
      {"BS does not erase", "abc\b", {"abc   ", "      ", "      "}, 3, 1},
      {"BS then overwrite", "abc\b\bZ", {"aZc   ", "      ", "      "}, 3, 1},
      {"BS at column 1 stays", "\b\bq", {"q     ", "      ", "      "}, 2, 1},
      {"wrap at the right edge", "abcdefgh", {"abcdef", "gh    ", "      "}, 3, 2},
      {"exactly a row wraps at once", "abcdef", {"abcdef", "      ", "      "}, 1, 2},
      {"wrap then CR LF leaves a blank row", "abcdef\r\nx", {"abcdef", "      ", "x     "}, 2, 3},
      {"BS after a wrap stays in column 1", "abcdef\bz", {"abcdef", "z     ", "      "}, 2, 2},
      {"LF on the bottom row scrolls", "1\r\n2\r\n3\r\n4", {"2     ", "3     ", "4     "}, 2, 3},
      {"wrap on the bottom row scrolls", "\n\nabcdefg", {"      ", "abcdef", "g     "}, 2, 3},
      {"bytes below 20h and 7Fh-FFh are glyphs",
       std::string("\x1b\x01\x7f\x9b\xff\x00", 6),
       {std::string("\x1b\x01\x7f\x9b\xff\x00", 6), "      ", "      "},
       1,
       2},
      {"BEL writes nothing", "a\ab", {"ab    ", "      ", "      "}, 3, 1},
  });
}

TEST(TextOutput, UsesPlainAttr) {
  MemReset(10, 2, 0x1E);
  PutRepeated(20, '.', 1, 1, 0x4F);
  WriteText("ab\r\n");
  EXPECT_EQ(MemCellAttr(1, 1), 0x1E);
  EXPECT_EQ(MemCellAttr(2, 1), 0x1E);
  EXPECT_EQ(MemCellAttr(3, 1), 0x4F);
}

TEST(TextOutput, BellBeeps) {
  MemReset(10, 2);
  WriteText("\a\ax\a");
  EXPECT_EQ(MemBeepCount(), 3u);
}

TEST(TextOutput, LineFeedOnTheBottomRowScrollsOnlyTheWindow) {
  MemReset(8, 5);
  for (int row = 1; row <= 5; ++row) PutRepeated(8, static_cast<uint8_t>('0' + row), row, 1, 0x4F);
  SetTextWindow(3, 2, 6, 4);  // 4 x 3, rows 2-4
  WriteText("ab\r\ncd\r\nef\r\ngh");
  EXPECT_EQ(MemRowText(1), "11111111");
  EXPECT_EQ(MemRowText(2), "22cd3322");  // the window's rows moved up
  EXPECT_EQ(MemRowText(3), "33ef4433");
  EXPECT_EQ(MemRowText(4), "44gh  44");
  EXPECT_EQ(MemRowText(5), "55555555");
  // The new bottom row is blank in PlainAttr; cells outside keep theirs.
  EXPECT_EQ(MemCellAttr(5, 4), 0x07);
  EXPECT_EQ(MemCellAttr(2, 4), 0x4F);
  EXPECT_EQ(MemCellAttr(7, 2), 0x4F);
  EXPECT_EQ(MemCursorCol(), 5);
  EXPECT_EQ(MemCursorRow(), 4);
  EXPECT_EQ(CursorRow(), 3);
}

TEST(TextOutput, WrapsAtTheWindowsRightEdge) {
  MemReset(8, 3);
  SetTextWindow(3, 1, 5, 3);
  WriteText("abcdefg");
  EXPECT_EQ(MemRowText(1), "  abc   ");
  EXPECT_EQ(MemRowText(2), "  def   ");
  EXPECT_EQ(MemRowText(3), "  g     ");
  WriteText("\r\b\bX");
  EXPECT_EQ(MemRowText(3), "  X     ");  // CR and BS stop at the window's left edge
}

TEST(TextOutput, PageBreakOfTheUsageScreen) {
  // Clear, write a page and a prompt, then move back to column 1 of the
  // cursor's row so that the next page overwrites the prompt.
  MemReset(40, 5);
  ClearTextWindow();
  WriteText("page 1");
  WriteLineEnd();
  WriteText("Press any key to continue . . .");
  MemPushKey(kKeySpace);
  EXPECT_EQ(ReadKeyCode(), kKeySpace);
  MoveCursor(1, CursorRow());
  WriteText("page 2");
  const std::string prompt = "Press any key to continue . . .";
  EXPECT_EQ(MemRowText(2), "page 2" + prompt.substr(6) + std::string(40 - prompt.size(), ' '));
  EXPECT_EQ(MemRowText(1).substr(0, 6), "page 1");
}

TEST(TextOutput, IntoAPipeBytesGoUnchanged) {
  MemReset(10, 3, 0x07, false);
  WriteText(std::string("a\rb\nc\bd\a\x1b[0m\xff", 13));
  WriteLineEnd();
  EXPECT_EQ(MemRawOutput(), std::string("a\rb\nc\bd\a\x1b[0m\xff\n", 14));
  EXPECT_EQ(MemBeepCount(), 0u);
  // Nothing reaches the screen, and cursor operations do nothing visible.
  ClearTextWindow();
  EXPECT_EQ(MemRowText(1), std::string(10, ' '));
}

TEST(TextOutput, WriteLineEndOnTheConsoleIsCrLf) {
  MemReset(10, 3);
  WriteText("abc");
  WriteLineEnd();
  WriteText("d");
  EXPECT_EQ(MemRowText(2), "d         ");
  EXPECT_EQ(MemRawOutput(), "");
}

}  // namespace
