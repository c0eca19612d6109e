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
       // 00h's glyph is a blank, so its cell reads as 20h.
       {std::string("\x1b\x01\x7f\x9b\xff ", 6), "      ", "      "},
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

// A name in UTF-8 shows as its characters; its controls and invisible
// characters as visible marks; a name that is not UTF-8 byte by byte as code
// page 866 glyphs, as before.
TEST(TextOutput, NamesShowAsTheirCharacters) {
  struct TNameCase {
    const char* Name;
    std::string Bytes;
    std::string Row1;  // row 1 as UTF-8, 8 cells wide
    int CursorCol;
  };
  const std::vector<TNameCase> cases = {
      {"accents", "caf\xc3\xa9.c", "caf\xc3\xa9.c  ", 7},
      {"Cyrillic", "\xd0\x9f\xd1\x80\xd0\xb8", "\xd0\x9f\xd1\x80\xd0\xb8     ", 4},
      {"wide characters take two cells", "\xe8\xa1\xa8\xe7\xa4\xba", "\xe8\xa1\xa8\xe7\xa4\xba    ",
       5},
      {"a combining mark on its character", "e\xcc\x81x", "e\xcc\x81x      ", 3},
      {"right-to-left override as a mark",
       "a\xe2\x80\xae"
       "b",
       "a\xef\xbf\xbd"
       "b     ",
       4},
      {"C1 control as a mark",
       "\xc2\x9b"
       "2J",
       "\xef\xbf\xbd"
       "2J     ",
       4},
      {"C0 controls keep their glyphs", "\x1b\r", "\xe2\x86\x90\xe2\x99\xaa      ", 3},
      {"not UTF-8: code page 866 glyphs", "caf\xe9", "caf\xd1\x89    ", 5},
  };
  for (const TNameCase& c : cases) {
    MemReset(8, 3);
    WriteGlyphs(c.Bytes);
    EXPECT_EQ(MemRowUtf8(1), c.Row1) << c.Name;
    EXPECT_EQ(MemCursorCol(), c.CursorCol) << c.Name;
    EXPECT_EQ(MemCursorRow(), 1) << c.Name;
  }
}

// A wide character that does not fit before the right edge starts the next
// line; the cell it leaves is blank.
TEST(TextOutput, WideCharacterAtTheRightEdgeWraps) {
  MemReset(4, 3);
  WriteGlyphs("abc\xe8\xa1\xa8");
  EXPECT_EQ(MemRowUtf8(1), "abc ");
  EXPECT_EQ(MemRowUtf8(2), "\xe8\xa1\xa8  ");
  EXPECT_EQ(MemCursorCol(), 3);
}
