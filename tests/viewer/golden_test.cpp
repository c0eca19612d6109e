// Whole screens on an 80 x 25 memory console against fixture files of
// characters and attributes (see screen_text.h).
#include <gtest/gtest.h>

#include "screen_text.h"
#include "viewer/frame.h"
#include "viewer_env.h"

namespace {

// A small program and its edited copy: a changed line with a few changed
// characters, a line only in the second file (a filler row in the first
// pane), a long line that differs only beyond the visible columns, and a line
// only in the first file.
const std::vector<std::string> kOld = {
    "#include <stdio.h>",
    "",
    "/* greeting */",
    "static int count = 3;",
    "",
    "int main(void) {",
    "  int i;",
    "  for (i = 0; i < count; i++)",
    "    printf(\"hello, world\\n\");",
    "  fflush(stdout);",
    "  puts(\"one\");",
    "  puts(\"two\");",
    "  puts(\"three\");",
    "  puts(\"four\");",
    "  puts(\"five\");",
    "  puts(\"six\");",
    "  puts(\"seven\");",
    "  puts(\"a long line that runs past the right edge of the pane, changed at its end\");",
    "  puts(\"eight\");",
    "  puts(\"nine\");",
    "  puts(\"ten\");",
    "  puts(\"eleven\");",
    "  puts(\"twelve\");",
    "  puts(\"thirteen\");",
    "  puts(\"fourteen\");",
    "  puts(\"fifteen\");",
    "  puts(\"sixteen\");",
    "  return 0;",
    "}",
};

const std::vector<std::string> kNew = {
    "#include <stdio.h>",
    "",
    "/* greeting */",
    "static int count = 3;",
    "",
    "int main(void) {",
    "  int i;",
    "  for (i = 0; i < count; i++)",
    "    printf(\"Hello, World!\\n\");",
    "  fflush(stdout);",
    "  puts(\"one\");",
    "  puts(\"two\");",
    "  puts(\"three\");",
    "  puts(\"three and a half\");",
    "  puts(\"four\");",
    "  puts(\"five\");",
    "  puts(\"six\");",
    "  puts(\"seven\");",
    "  puts(\"a long line that runs past the right edge of the pane, changed at its END\");",
    "  puts(\"eight\");",
    "  puts(\"nine\");",
    "  puts(\"ten\");",
    "  puts(\"eleven\");",
    "  puts(\"thirteen\");",
    "  puts(\"fourteen\");",
    "  puts(\"fifteen\");",
    "  puts(\"sixteen\");",
    "  return 0;",
    "}",
};

class GoldenTest : public ViewerTest {};

TEST_F(GoldenTest, VerticalSplitWithLineNumbers) {
  Load(kOld, kNew);
  Open();
  Press({keys::Up, keys::Up, keys::Up});
  EXPECT_EQ(
      CompareWithFixture("vertical_numbers",
                         "vertical split, line numbers, three rows above the first difference"),
      "");
}

TEST_F(GoldenTest, HorizontalSplitWithRulersOddRows) {
  Load(kOld, kNew);
  Open();
  Press({keys::Up, keys::Up, keys::H, keys::R, keys::Right});
  EXPECT_EQ(
      CompareWithFixture("horizontal_rulers", "horizontal split, rulers, 25 rows, FirstColumn 3"),
      "");
}

// Two changed lines against one: the second faces a filler row.
const std::vector<std::string> kBlockOld = {"same 1", "same 2", "alpha one", "alpha two",
                                            "same 3", "same 4", "same 5",    "same 6"};
const std::vector<std::string> kBlockNew = {"same 1", "same 2", "alpha 1", "same 3",
                                            "same 4", "same 5", "same 6"};

TEST_F(GoldenTest, DifferingRowOppositeFillerHighlighted) {
  Load(kBlockOld, kBlockNew);
  Open();
  Press(keys::Up);
  EXPECT_EQ(CompareWithFixture("filler_highlight_on", "a differing row opposite a filler row"), "");
}

TEST_F(GoldenTest, DifferingRowOppositeFillerNotHighlighted) {
  Load(kBlockOld, kBlockNew);
  Open();
  Press({keys::Up, keys::D});
  EXPECT_EQ(CompareWithFixture("filler_highlight_off",
                               "a differing row opposite a filler row, highlighting off"),
            "");
}

TEST_F(GoldenTest, TopLineLabelsPastLine99999) {
  std::vector<std::string> first = NumberedLines("line ", 100010);
  std::vector<std::string> second = first;
  second[100004] = "changed line";
  second.insert(second.begin() + 100007, "inserted line");
  // The viewer counts the lines itself, or is told them as the driver
  // tells it: the number field is as wide either way.
  for (const bool told : {false, true}) {
    Load(first, second);
    if (told) {
      Viewer.File1Count = static_cast<int64_t>(first.size());
      Viewer.File2Count = static_cast<int64_t>(second.size());
    }
    Open();
    Press(keys::Up);
    EXPECT_EQ(CompareWithFixture("labels_past_99999",
                                 "100003 lines above the top row: labels on the frame"),
              "")
        << (told ? "told the line counts" : "counting them");
  }
}

// C on (the top edge shows "4 C"), a search that found "PUTS(\"T" without
// regard to case on screen row 7 (marked in both panes; the view stands at
// its end limit), and the line prompt open below.
TEST_F(GoldenTest, SearchFoundAndLinePrompt) {
  Load(kOld, kNew);
  Open();
  Press(keys::C);
  Press(Typed("/PUTS(\"T"));
  Press(keys::Enter);
  Press(Typed(":12"));
  EXPECT_EQ(CompareWithFixture("search_found",
                               "C on, \"puts(\"t\" found on screen row 7, the line prompt open"),
            "");
}

// Help page 1 with one code page and with several: the T line is there
// either way, as the list always holds Auto, Default and UTF-8.
TEST_F(GoldenTest, HelpPage1) {
  const struct {
    const char* Fixture;
    const char* Title;
    size_t Pages;
  } cases[] = {
      {"help_page1", "help page 1, one code page", 1},
      {"help_page1_codepages", "help page 1, several code pages", 2},
  };
  for (const auto& c : cases) {
    CodePages.resize(c.Pages, CodePages.front());
    Reset(80, 25);
    DrawHelpPage(1, 25);
    EXPECT_EQ(CompareWithFixture(c.Fixture, c.Title), "");
  }
}

TEST_F(GoldenTest, HelpPage2) {
  DrawHelpPage(2, 25);
  EXPECT_EQ(CompareWithFixture("help_page2", "help page 2"), "");
}

}  // namespace

namespace {

class PlainGoldenTest : public ViewerTest {};

// Without colours: the marks column after the numbers tells same (blank),
// differing ('|'), first file only ('<') and second file only ('>') rows in
// both panes; differing characters show in reverse video (0x70) and found
// text underlined (0x01), everything else plain.
TEST_F(PlainGoldenTest, MarksColumnWithAFind) {
  Options.Colors.Plain = 1;
  Load(kOld, kNew);
  Open();
  Press(Typed("/puts(\"t"));
  Press(keys::Enter);
  Press({keys::Up, keys::Up, keys::Up, keys::Up, keys::Up, keys::Up, keys::Up});
  EXPECT_EQ(
      CompareWithFixture("plain_marks", "no colours: same, differing and filler rows, a find"), "");
  // What the fixture's '?' stands for, cell by cell.
  const struct {
    int Col;
    int Row;
    uint8_t Attr;
    const char* What;
  } cells[] = {
      {6, 11, 0x07, "the '|' of a differing row"},
      {19, 11, 0x70, "its differing 'h'"},
      {20, 11, 0x07, "an equal character of it"},
      {9, 14, 0x01, "the found text's first character"},
      {15, 14, 0x01, "its last"},
      {16, 14, 0x07, "after it"},
      {47, 16, 0x07, "the '>' of a line only the second file has"},
      {48, 16, 0x70, "that line, all of it differing"},
  };
  for (const auto& cell : cells) {
    EXPECT_EQ(MemCellAttr(cell.Col, cell.Row), cell.Attr) << cell.What;
  }
  EXPECT_TRUE(MemColorless()) << "the console shows the cells without colours";
}

// Without colours, numbers off, one file above the other, rulers on: the
// marks stand at each pane's edge and the rulers count from the column
// after them.
TEST_F(PlainGoldenTest, MarksAtThePaneEdgeWithRulers) {
  Options.Colors.Plain = 1;
  Load(kBlockOld, kBlockNew);
  Open();
  Press({keys::Up, keys::N, keys::H, keys::R});
  EXPECT_EQ(CompareWithFixture("plain_marks_horizontal",
                               "no colours, no numbers, horizontal split, rulers"),
            "");
}

}  // namespace
