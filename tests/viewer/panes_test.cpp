// The panes cell by cell: number fields, top-line labels, rulers, the
// highlighting of differing characters, and the rows below the lists' end.
#include "viewer/panes.h"

#include <gtest/gtest.h>

#include <cstring>

#include "compare/unit_align.h"
#include "viewer/frame.h"
#include "viewer/inline_marks.h"
#include "viewer/layout.h"
#include "viewer/rulers.h"
#include "viewer_env.h"

namespace {

// The field is as wide as the larger file's line count needs (five columns
// at least); every number shows whole, right-aligned before a blank, or
// filling the field when it has as many digits.
TEST(PaneLabelsTest, NumberLabel) {
  const struct {
    int32_t Number;
    int32_t Width;
    const char* Label;
  } cases[] = {
      {1, 5, "   1 "},
      {42, 5, "  42 "},
      {9999, 5, "9999 "},
      {10000, 5, "10000"},
      {99999, 5, "99999"},
      {1, 6, "    1 "},
      {99999, 6, "99999 "},
      {110001, 6, "110001"},
      {123456, 7, "123456 "},
      {1234567, 7, "1234567"},
      {2147483647, 10, "2147483647"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberLabel(c.Number, c.Width), c.Label) << c.Number;
}

TEST(PaneLabelsTest, NumberWidthFromTheLargerFile) {
  const struct {
    int64_t Count1;
    int64_t Count2;
    int32_t Width;
  } cases[] = {
      {0, 0, 5},      {9999, 10, 5},        {99999, 99999, 5}, {100000, 3, 7},
      {3, 110001, 7}, {999999, 1000000, 8}, {12345678, 1, 9},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NumberWidthFor(c.Count1, c.Count2), c.Width) << c.Count1 << " " << c.Count2;
  }
}

TEST(PaneLabelsTest, TopLineLabel) {
  const std::pair<int32_t, const char*> cases[] = {
      {1, "\xB4       1\xC3"},
      {100000, "\xB4  100000\xC3"},
      {12345678,
       "\xB4"
       "12345678\xC3"},
  };
  for (const auto& [number, label] : cases) EXPECT_EQ(TopLineLabel(number), label) << number;
}

TEST(PaneLabelsTest, Ruler) {
  const std::string ruler = RulerSlice(1, 255);
  auto at = [&](int pos) { return static_cast<uint8_t>(ruler[pos - 1]); };
  std::string expected(255, '\xC2');
  for (int pos = 5; pos <= 255; pos += 10) expected[pos - 1] = '\xB3';
  for (int k = 10; k <= 250; k += 10) {
    const std::string digits = std::to_string(k);
    expected.replace(k - digits.size(), digits.size(), digits);
  }
  EXPECT_EQ(ruler, expected);
  EXPECT_EQ(at(4), 0xC2);
  EXPECT_EQ(at(5), 0xB3);
  EXPECT_EQ(at(9), '1');
  EXPECT_EQ(at(10), '0');
  EXPECT_EQ(at(98), '1');
  EXPECT_EQ(at(100), '0');
  EXPECT_EQ(at(245), 0xB3);
  EXPECT_EQ(at(248), '2');
  EXPECT_EQ(at(250), '0');
  for (int pos = 251; pos <= 254; ++pos) EXPECT_EQ(at(pos), 0xC2);
  // Past 255 it goes on: 260 ... 1000 ... 10000, the five marks between.
  EXPECT_EQ(RulerSlice(256, 5),
            "\xC2\xC2"
            "260");
  EXPECT_EQ(RulerSlice(995, 6),
            "\xB3\xC2"
            "1000");
  EXPECT_EQ(RulerSlice(9995, 6),
            "\xB3"
            "10000");
  EXPECT_EQ(RulerSlice(1001, 3), "\xC2\xC2\xC2");
  EXPECT_EQ(RulerSlice(7, 0), "");
}

class PanesTest : public ViewerTest {
 protected:
  // The attributes of a row's cells from col, length cells.
  static std::string Attrs(int row, int col, int length) {
    return MemRowAttrs(row).substr(col - 1, length);
  }
  static std::string Text(int row, int col, int length) {
    return MemRowText(row).substr(col - 1, length);
  }
  static bool RowHas(int row, uint8_t attr) {
    return MemRowAttrs(row).find(static_cast<char>(attr)) != std::string::npos;
  }
};

TEST_F(PanesTest, PaneTextSlices) {
  FillTestLines(File1Lines, {"abcdef", std::string(255, 'x') + "yz"});
  First(File1Lines);
  const TLineText text = CurrentLine(File1Lines).Text;
  ViewState.FirstColumn = 1;
  EXPECT_EQ(PaneText(text, 4), "abcd");
  EXPECT_EQ(PaneText(text, 8), "abcdef  ");
  ViewState.FirstColumn = 5;
  EXPECT_EQ(PaneText(text, 4), "ef  ");
  ViewState.FirstColumn = 7;
  EXPECT_EQ(PaneText(text, 3), "   ") << "beyond the end: blanks";
  EXPECT_EQ(PaneText(text, 0), "");
  Next(File1Lines);
  ViewState.FirstColumn = 255;
  EXPECT_EQ(PaneText(CurrentLine(File1Lines).Text, 3), "xyz") << "whole lines, past 255";
}

TEST_F(PanesTest, HighlightingOfDifferingCharacters) {
  Options.Compare.MatchCount = 1;
  Load({"same", "abcdef", "same"}, {"same", "abXdefgh", "same"});
  Open();
  Press(keys::Home);
  // Row 5 holds the differing pair: c and X are changed, "gh" is new; the
  // blanks past the first line's end mark nothing.
  EXPECT_EQ(Text(5, 6, 8), "abcdef  ");
  EXPECT_EQ(Attrs(5, 6, 10), "\x4F\x4F\x4E\x4F\x4F\x4F\x4F\x4F\x4F\x4F");
  EXPECT_EQ(Attrs(5, 47, 10), "\x4F\x4F\x4E\x4F\x4F\x4F\x4E\x4E\x4F\x4F");
  EXPECT_EQ(Attrs(5, 1, 5), std::string(5, '\x07')) << "number field in clNumberDiffers";
  // Shifted by two columns the slices are "cdef" and "Xdefgh".
  Press(keys::Right);
  EXPECT_EQ(Attrs(5, 6, 8), "\x4E\x4F\x4F\x4F\x4F\x4F\x4F\x4F");
  EXPECT_EQ(Attrs(5, 47, 8), "\x4E\x4F\x4F\x4F\x4E\x4E\x4F\x4F");
  // Shifted past both ends (FirstColumn 9): both slices are blank and equal.
  Press({keys::Right, keys::Right, keys::Right});
  EXPECT_EQ(ViewState.FirstColumn, 9);
  EXPECT_EQ(Text(5, 6, 4), "    ");
  EXPECT_FALSE(RowHas(5, 0x4E)) << "blanks beyond both ends compare equal";
  EXPECT_EQ(Attrs(5, 6, 34), std::string(34, '\x4F')) << "the row keeps its colours";
  // Highlighting off: no cell in clDiffersChar anywhere.
  Press({keys::Home, keys::D});
  for (int row = 4; row <= 25; ++row) EXPECT_FALSE(RowHas(row, 0x4E)) << row;
  EXPECT_EQ(Attrs(5, 6, 34), std::string(34, '\x4F'));
}

// The obtuse comparison keeps the positional marks: character i against
// character i, the blanks past a line's end against the other's characters.
TEST_F(PanesTest, ObtuseHighlightingIsPositional) {
  Options.Compare.MatchCount = 1;
  Options.Compare.Obtuse = 1;
  Load({"same", "abcdef", "same"}, {"same", "abXdefgh", "same"});
  Open();
  Press(keys::Home);
  EXPECT_EQ(Attrs(5, 6, 10), "\x4F\x4F\x4E\x4F\x4F\x4F\x4E\x4E\x4F\x4F");
  EXPECT_EQ(Attrs(5, 47, 10), "\x4F\x4F\x4E\x4F\x4F\x4F\x4E\x4E\x4F\x4F");
  Press(keys::Right);
  EXPECT_EQ(Attrs(5, 6, 8), "\x4E\x4F\x4F\x4F\x4E\x4E\x4F\x4F");
}

// In-line marks follow the change: each case is a differing pair on row 5
// of a 160-column screen, the marks of both panes' text from FirstColumn as
// pictures ('^' a cell in the differing-character colour, '.' one in the
// differing row's colour).
struct TMarkCase {
  const char* Title;
  std::string Line1;
  std::string Line2;
  const char* Marks1;
  const char* Marks2;
  uint8_t Compress = 0;
  uint8_t Mask = 0;
  uint8_t Fold = 0;
  uint8_t Obtuse = 0;
  uint8_t Highlight = 1;
  int32_t FirstColumn = 1;
};

std::vector<TMarkCase> MarkCases() {
  const std::string xs(300, 'x');
  const std::string ys(kMaxAlignUnits, 'y');
  return {
      {"a word inserted at the start", "the quick brown fox", "now the quick brown fox",
       "......................", "^^^^..................."},
      {"a word added at the end", "the quick brown", "the quick brown fox", "...................",
       "...............^^^^.."},
      {"a word inserted in the middle", "the quick fox", "the quick brown fox", "...............",
       "..........^^^^^^....."},
      {"a word changed for one of another length", "the quick brown fox", "the slow brown fox",
       "....^^^^^..........", "....^^^^..........."},
      {"a changed indent marks the blanks that changed", "        int x;", "    int x;",
       "....^^^^........", "............"},
      {"lines sharing little keep whole-line marks", "alpha one", "omega two", "^^^^^^^^^...",
       "^^^^^^^^^..."},
      {"a tab matches a tab", "x(1)\tend", "x(2)\tend", "..^..........", "..^.........."},
      {"W: compared and shown compressed", "a  b   c", "a b d", "....^..", "....^..", 1},
      {"M: masked bytes match", "a\x81xyz1", "a\x82xyz2", ".....^..", ".....^..", 0, 1},
      {"C: case folded", "Hello World", "hello world!", "............", "...........^.", 0, 0, 1},
      {"a UTF-8 word: characters and cells", "in M\xC3\xBCnchen today", "in Z\xC3\xBCrich today",
       "...^^^^^^^......", "...^^^^^^......."},
      {"a wide word: both cells of each character",
       "ab\xE4\xB8\xAD\xE6\x96\x87"
       "cd",
       "ab\xE4\xB8\xAD\xE5\x9B\xBD"
       "cd",
       "....^^....", "....^^...."},
      {"past column 255, the start inserted far left", xs + "tail", "now " + xs + "tail",
       "..........", "..........", 0, 0, 0, 0, 1, 297},
      {"past column 255, a change far right", xs + "tail", xs + "TAIL", "....^^^^..", "....^^^^..",
       0, 0, 0, 0, 1, 297},
      {"longer than the bound: positional", "Xabc" + ys, "abc" + ys, "^^^^..", "^^^^.."},
      {"D off: no marks", "the quick brown fox", "now the quick brown fox",
       "......................", "......................", 0, 0, 0, 0, 0},
      {"obtuse: positional", "the quick", "now the quick", "^^^.^^^^^^^^^.", "^^^.^^^^^^^^^.", 0, 0,
       0, 1},
  };
}

// The marks find where glyphs start without making them: the same places
// as LineGlyphs, in both forms, with and without the mask.
TEST(GlyphStartsTest, AsLineGlyphs) {
  const char* texts[] = {
      "plain",
      "K\xC3\xB6ln \xE4\xB8\xAD\xE6\x96\x87!",       // Köln 中文!
      "e\xCC\x81t\xCC\x81\xCC\x82\xCC\x83\xCC\x84",  // combining marks, more than a cell holds
      "\xCC\x81"
      "at the start",
      "bad \xFF\xC3 bytes \xE4\xB8",
      "controls \x01 \xC2\x85 \xE2\x80\x8B \xE2\x80\x8E",
      "\xF0\x9F\x98\x80 emoji",
  };
  for (const char* text : texts) {
    for (const TTextForm form : {TTextForm::Table, TTextForm::Utf8}) {
      for (const uint8_t mask : {uint8_t{0}, uint8_t{1}}) {
        TCompareOptions options;
        options.Mask = mask;
        std::vector<TGlyph> glyphs;
        LineGlyphs(text, form, kDefaultDisplay, options, glyphs);
        std::vector<uint32_t> expected;
        for (const TGlyph& g : glyphs) {
          if (expected.empty() || expected.back() != g.Byte) expected.push_back(g.Byte);
        }
        std::vector<uint32_t> starts;
        GlyphStarts(text, form, mask != 0, starts);
        EXPECT_EQ(starts, expected)
            << text << " form " << static_cast<int>(form) << " mask " << static_cast<int>(mask);
      }
    }
  }
}

class MarksTest : public PanesTest, public ::testing::WithParamInterface<TMarkCase> {};

TEST_P(MarksTest, CellByCell) {
  const TMarkCase& c = GetParam();
  Reset(160, 25);
  Options.Compare.MatchCount = 1;
  Options.Compare.CompressWhite = c.Compress;
  Options.Compare.Mask = c.Mask;
  Options.Compare.IgnoreCase = c.Fold;
  Options.Compare.Obtuse = c.Obtuse;
  Options.Highlight = c.Highlight;
  Load({"same", c.Line1, "same"}, {"same", c.Line2, "same"});
  Open();
  Press(keys::Home);
  while (ViewState.FirstColumn < c.FirstColumn) Press(keys::Right);
  ASSERT_EQ(ViewState.FirstColumn, c.FirstColumn);
  auto picture = [](int col, size_t length) {
    std::string marks;
    for (const char a : Attrs(5, col, static_cast<int>(length))) {
      marks += a == '\x4E' ? '^' : a == '\x4F' ? '.' : '?';
    }
    return marks;
  };
  const int text1 = 1 + ViewState.NumberWidth;
  const int text2 = SecondPaneRow(ViewState, Options, 2).Col + ViewState.NumberWidth;
  EXPECT_EQ(picture(text1, strlen(c.Marks1)), c.Marks1) << MemRowUtf8(5);
  EXPECT_EQ(picture(text2, strlen(c.Marks2)), c.Marks2) << MemRowUtf8(5);
}

INSTANTIATE_TEST_SUITE_P(PanesTest, MarksTest, ::testing::ValuesIn(MarkCases()),
                         [](const auto& param) { return std::to_string(param.index); });

TEST_F(PanesTest, MatchedRowsOnlyShowNoRed) {
  Load(NumberedLines("x", 40), NumberedLines("x", 39));
  Open();
  Press(keys::Home);
  for (int row = 4; row <= 25; ++row) {
    EXPECT_FALSE(RowHas(row, 0x4F) || RowHas(row, 0x4E)) << row;
  }
}

TEST_F(PanesTest, MaskedBytesAreNotHighlighted) {
  Options.Compare.Mask = 1;
  Options.Compare.MatchCount = 1;
  Load({"s",
        "a\x81"
        "c",
        "s"},
       {"s",
        "a\x82"
        "d",
        "s"});
  Open();
  EXPECT_EQ(TopRow(), 1);
  EXPECT_EQ(Text(4, 6, 3),
            "a\x07"
            "c");
  EXPECT_EQ(Attrs(4, 6, 3), "\x4F\x4F\x4E");
}

// With case ignored, a differing row marks its characters by the same case
// rule as the comparison: E against e is no difference, in either text
// form; letters beyond ASCII in UTF-8 text fold by Unicode's simple case
// folding (Ж against ж is none either), in the table form only through the
// fold table.
TEST_F(PanesTest, IgnoredCaseIsNoMarkedDifference) {
  const struct {
    const char* Name;
    std::string Line1, Line2;
    std::string Attrs;  // of the first pane's first five cells
  } cases[] = {
      {"ASCII in the table form", "Ex1", "ex2", "\x4F\x4F\x4E\x4F\x4F"},
      {"ASCII in UTF-8",
       "\xD0\x96"
       "Ex1",
       "\xD0\x96"
       "ex2",
       "\x4F\x4F\x4F\x4E\x4F"},
      {"letters beyond ASCII in UTF-8 fold too",
       "\xD0\x96"
       "E1",
       "\xD0\xB6"
       "e2",
       "\x4F\x4F\x4E\x4F\x4F"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    FreeTestLines(File1Lines);
    FreeTestLines(File2Lines);
    MemReset(80, 25);
    Options = TViewOptions{};
    Options.Compare.MatchCount = 1;
    Options.Compare.IgnoreCase = 1;
    // Positional marks (-o), where the case rule shows character by
    // character; the aligned marks compare by the same rule (their own table).
    Options.Compare.Obtuse = 1;
    Load({"same", c.Line1, "same"}, {"same", c.Line2, "same"});
    Open();
    ASSERT_EQ(TopRow(), 1);
    EXPECT_EQ(Attrs(4, 6, 5), c.Attrs);
    EXPECT_EQ(Attrs(4, 47, 5), c.Attrs);
  }
}

// A tab takes the cells up to the next stop, every 8 cells from the line's
// first: on screen "a\tb" puts b at column 9 of the text, "abc\td" puts d
// there too; the differing characters are marked where they show (a tab's
// blanks against blanks differ), also under M, where a tab stays blanks
// and is no masked byte; the ruler above counts the same columns.
TEST_F(PanesTest, TabsReachTheNextStop) {
  const struct {
    const char* Name;
    std::string One, Two;
    uint8_t Mask;
    std::string Text1, Text2;    // the first 12 text cells of row 5
    std::string Attrs1, Attrs2;  // Y for the differing characters' colour
  } cases[] = {
      {"a tab after one cell against one after three", "a\tb", "abc\td", 0, "a       b   ",
       "abc     d   ", "RYYRRRRRYRRR", "RYYRRRRRYRRR"},
      {"a tab against seven blanks", "a\tb", "a       b", 0, "a       b   ", "a       b   ",
       "RYYYYYYYRRRR", "RYYYYYYYRRRR"},
      {"tabs at stops", "\t\tx", "12345678\tx", 0, "                x   ", "12345678        x   ",
       "YYYYYYYYRRRRRRRRRRRR", "YYYYYYYYRRRRRRRRRRRR"},
      {"M: a tab stays blanks", "a\t\x81z", "a\t\x82y", 1, "a       \x07z  ", "a       \x07y  ",
       "RRRRRRRRRYRR", "RRRRRRRRRYRR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    MemReset(80, 25);
    Options = TViewOptions{};
    Options.Compare.MatchCount = 1;
    Options.Compare.Mask = c.Mask;
    // Positional marks (-o): each cell against the cell across, so the
    // marks show where a tab's blanks stand.
    Options.Compare.Obtuse = 1;
    Options.Rulers = 1;
    Load({"same", c.One, "same"}, {"same", c.Two, "same"});
    Open();
    Press(keys::Home);
    const int width = static_cast<int>(c.Text1.size());
    EXPECT_EQ(Text(5, 6, width), c.Text1);
    EXPECT_EQ(Text(5, 47, width), c.Text2);
    std::string attrs1;
    std::string attrs2;
    for (const char a : Attrs(5, 6, width)) attrs1.push_back(a == '\x4E' ? 'Y' : 'R');
    for (const char a : Attrs(5, 47, width)) attrs2.push_back(a == '\x4E' ? 'Y' : 'R');
    EXPECT_EQ(attrs1, c.Attrs1);
    EXPECT_EQ(attrs2, c.Attrs2);
    // The ruler's 9th and 17th columns stand over the cells after the
    // tabs: the "1" of 10, and a tick.
    EXPECT_EQ(Text(3, 6 + 8, 1), "1");
    EXPECT_EQ(Text(3, 47 + 8, 1), "1");
    EXPECT_EQ(Text(3, 6 + 16, 1), "\xC2");
  }
}

TEST_F(PanesTest, LineNumbersOffShowsLabels) {
  // Rows: 0-3 same, 4 a filler in the first list, then same.
  Options.Compare.MatchCount = 1;
  Load(NumberedLines("l", 30), [] {
    auto lines = NumberedLines("l", 30);
    lines.insert(lines.begin() + 4, "new");
    return lines;
  }());
  Open();
  ASSERT_EQ(TopRow(), 4);
  Press(keys::N);
  // Labels at column 30 and 71 of row 3; the first pane's top is a filler,
  // its label shows the next real line.
  EXPECT_EQ(Text(3, 30, 10), TopLineLabel(5));
  EXPECT_EQ(Text(3, 71, 10), TopLineLabel(5));
  Press(keys::Down);
  EXPECT_EQ(Text(3, 30, 10), TopLineLabel(5));
  EXPECT_EQ(Text(3, 71, 10), TopLineLabel(6));
  // The text area starts in the pane's first column; the filler row is blank.
  Press(keys::Up);
  EXPECT_EQ(Text(4, 1, 39), std::string(39, ' '));
  EXPECT_EQ(Text(5, 1, 3), "l5 ");
  EXPECT_EQ(Text(4, 42, 4), "new ");
}

TEST_F(PanesTest, LabelsGoAwayWithNineLines) {
  std::vector<std::string> first = NumberedLines("n", 100030);
  std::vector<std::string> second = first;
  second[100020] = "changed";
  Load(first, second);
  Open();
  ASSERT_EQ(TopRow(), 100020);
  EXPECT_EQ(Text(3, 30, 10), TopLineLabel(100021));
  EXPECT_EQ(Text(4, 1, 8), "100021 n") << "six digits shown whole, in a field of seven";
  // Scroll up by pages until fewer than 100000 lines are above.
  Press({keys::PgUp});
  ASSERT_EQ(ViewState.LinesAbove1, 99998);
  EXPECT_EQ(Text(3, 30, 9), std::string(9, '\xC4'));
  EXPECT_EQ(Text(3, 71, 9), std::string(9, '\xC4'));
  EXPECT_EQ(Text(3, 39, 1), "\xC3") << "the tenth cell is not rewritten";
  EXPECT_EQ(Text(3, 80, 1), "\xC3");
  EXPECT_EQ(Text(4, 1, 8), " 99999 n") << "the field keeps its width";
  // With rulers on, shown labels cover the rulers; once not needed, the
  // label cells are left alone until the rulers are drawn again.
  Press(keys::R);
  EXPECT_EQ(Text(3, 8, 1), "\xC2") << "the ruler starts over the text area";
  EXPECT_EQ(Text(3, 30, 10), Text(3, 8, 32).substr(22, 10)) << "the ruler under the label";
  Press({keys::PgDn});
  ASSERT_EQ(TopRow(), 100008) << "the end limit";
  EXPECT_EQ(Text(3, 30, 10), TopLineLabel(100009));
  EXPECT_EQ(Text(3, 71, 10), TopLineLabel(100009));
  Press({keys::PgUp});
  EXPECT_EQ(Text(3, 30, 10), TopLineLabel(100009)) << "left alone";
  Press(keys::Right);
  EXPECT_EQ(Text(3, 30, 10), Text(3, 8, 32).substr(22, 10)) << "the rulers drawn again";
}

TEST_F(PanesTest, RowsBelowTheEndAreBlankAcrossTheScreen) {
  Options.Horizontal = 1;
  Load({"a", "b", "c"}, {"a", "x", "c"});
  Open();
  Press(keys::Home);
  // PaneRows is 10: rows 7-13 and 18-24 are blank in clFiller.
  for (const int row : {7, 13, 18, 24}) {
    EXPECT_EQ(MemRowText(row), std::string(80, ' ')) << row;
    EXPECT_EQ(MemRowAttrs(row), std::string(80, '\x07')) << row;
  }
  EXPECT_EQ(Text(15, 1, 6), "   1 a");
}

TEST_F(PanesTest, HorizontalSplitEvenRowsHasNoSecondRuler) {
  Reset(80, 24);
  Options.Horizontal = 1;
  Options.Rulers = 1;
  std::vector<std::string> second = NumberedLines("a", 40);
  second[30] = "changed";
  Load(NumberedLines("a", 40), second);
  Open();
  Press(keys::Home);
  EXPECT_EQ(ViewState.PaneRows, 10);
  EXPECT_EQ(ViewState.SplitRow, 14);
  EXPECT_EQ(Text(3, 6, 4), "\xC2\xC2\xC2\xC2");
  EXPECT_EQ(Text(24, 1, 5), "  10 ") << "row 24 is the second pane's last row";
}

TEST_F(PanesTest, VerticalRulersOverBothTextAreas) {
  Options.Rulers = 1;
  Load({"a", "b"}, {"a", "c"});
  Open();
  // Line numbers on: the rulers start at columns 6 and 47, 34 characters each.
  EXPECT_EQ(Text(3, 1, 5), "\xC0\xC4\xC4\xC4\xC4");
  EXPECT_EQ(Text(3, 6, 5), "\xC2\xC2\xC2\xC2\xB3");
  EXPECT_EQ(Text(3, 47, 5), "\xC2\xC2\xC2\xC2\xB3");
  EXPECT_EQ(Text(3, 40, 7), "\xC4\xC4\xC4\xC4\xC4\xC4\xC4");
  Press(keys::N);
  // Line numbers off: columns 1 and 42, 39 characters each.
  EXPECT_EQ(Text(3, 1, 5), "\xC2\xC2\xC2\xC2\xB3");
  EXPECT_EQ(Text(3, 42, 5), "\xC2\xC2\xC2\xC2\xB3");
  EXPECT_EQ(Text(3, 30, 10), TopLineLabel(2)) << "labels cover the rulers";
}

TEST_F(PanesTest, OddWidthLeavesTheLastColumn) {
  Reset(81, 25);
  Load({"a", "b"}, {"a", "c"});
  PutString("Z", 10, 81, 0x07);
  Open();
  EXPECT_EQ(PaneWidth(), 39);
  EXPECT_EQ(Text(4, 42, 6), "   2 c");
  EXPECT_EQ(MemRowText(5).size(), 81u);
}

TEST_F(PanesTest, DrawPanesKeepsPositions) {
  Load(NumberedLines("a", 50), NumberedLines("b", 50));
  Open();
  Press(keys::Down);
  const int32_t index = TopRow();
  DrawPanes(ViewState.LinesAbove1, ViewState.LinesAbove2);
  EXPECT_EQ(File1Lines.Index, index);
  EXPECT_EQ(File2Lines.Index, index);
}

}  // namespace
