// The frame, file-name shortening and the help pages.
#include "viewer/frame.h"

#include <gtest/gtest.h>

#include <random>

#include "driver/banner.h"
#include "viewer/help.h"
#include "viewer/short_names.h"
#include "viewer_env.h"

namespace {

struct TShortenCase {
  std::string Path;
  int32_t Max;
  std::string Expected;
};

void CheckShorten(const TShortenCase* cases, size_t count, const TNameRules& rules) {
  for (size_t i = 0; i < count; ++i) {
    const TShortenCase& c = cases[i];
    const std::string got = ShortenPathFor(c.Path, c.Max, rules);
    EXPECT_EQ(got, c.Expected) << c.Path << " to " << c.Max;
    EXPECT_LE(got.size(), static_cast<size_t>(c.Max)) << c.Path << " to " << c.Max;
  }
}

const std::string kLongName(70, 'x');
const std::string kLongPath = "/a/" + kLongName;
const std::string kLongNameCut = "/a/" + kLongName.substr(0, 64);

TEST(ShortenPathTest, PosixForm) {
  const TShortenCase cases[] = {
      {"/WORK/PROJECTS/SOURCE/MAIN.PAS", 31, "/WORK/PROJECTS/SOURCE/MAIN.PAS"},
      {"/WORK/PROJECTS/SOURCE/MAIN.PAS", 30, "/WORK/PROJECTS/SOURCE/MAIN.PAS"},
      {"/WORK/PROJECTS/SOURCE/MAIN.PAS", 29, "/.../PROJECTS/SOURCE/MAIN.PAS"},
      {"/WORK/PROJECTS/SOURCE/MAIN.PAS", 28, "/.../SOURCE/MAIN.PAS"},
      {"/WORK/PROJECTS/SOURCE/MAIN.PAS", 20, "/.../SOURCE/MAIN.PAS"},
      {"/WORK/PROJECTS/SOURCE/MAIN.PAS", 19, "/.../MAIN.PAS"},
      {"/WORK/PROJECTS/SOURCE/MAIN.PAS", 13, "/.../MAIN.PAS"},
      {"/WORK/PROJECTS/SOURCE/MAIN.PAS", 12, "MAIN.PAS"},
      {"/WORK/PROJECTS/SOURCE/MAIN.PAS", 10, "MAIN.PAS"},
      {"/WORK/PROJECTS/SOURCE/MAIN.PAS", 8, "MAIN.PAS"},
      {"/WORK/PROJECTS/SOURCE/MAIN.PAS", 7, "MAIN..."},
      {"/WORK/PROJECTS/SOURCE/MAIN.PAS", 5, "MA..."},
      {"/WORK/PROJECTS/SOURCE/MAIN.PAS", 3, "..."},
      {"/WORK/PROJECTS/SOURCE/MAIN.PAS", 2, ".."},
      {"/WORK/PROJECTS/SOURCE/MAIN.PAS", 0, ""},
      // A colon is an ordinary character.
      {"D:/WORK/PROJECTS/SOURCE/MAIN.PAS", 31, "/.../PROJECTS/SOURCE/MAIN.PAS"},
      {"A:B:CDEFGHIJ", 8, "A:B:C..."},
      // The name part is cut to 64 characters first.
      {kLongPath, 70, kLongNameCut},
      {kLongPath, 64, kLongName.substr(0, 64)},
      {kLongPath, 63, kLongName.substr(0, 60) + "..."},
      // No separator at all.
      {"ABCDEFGHIJKL", 8, "ABCDE..."},
      {"ABCDEFGHIJKL", 12, "ABCDEFGHIJKL"},
      // A short directory part goes whole before the name is cut.
      {"/ABC/FILENAME.TXT", 16, "FILENAME.TXT"},
      {"/ABC/FILENAME.TXT", 11, "FILENAME..."},
      // A leading "//" gains the marker in the first pass.
      {"//SERVER/SHARE/DIR/FILE.TXT", 26, "/.../SHARE/DIR/FILE.TXT"},
      {"//SERVER/SHARE/DIR/FILE.TXT", 20, "/.../DIR/FILE.TXT"},
      {"/", 0, ""},
      {"/a", 1, "a"},
  };
  CheckShorten(cases, std::size(cases), kPosixNameRules);
}

// The same code with backslash, colon and drive, as the Win32 build runs it.
TEST(ShortenPathTest, DriveForm) {
  const TShortenCase cases[] = {
      {"D:\\WORK\\PROJECTS\\SOURCE\\MAIN.PAS", 33, "D:\\WORK\\PROJECTS\\SOURCE\\MAIN.PAS"},
      {"D:\\WORK\\PROJECTS\\SOURCE\\MAIN.PAS", 31, "D:\\...\\PROJECTS\\SOURCE\\MAIN.PAS"},
      {"D:\\WORK\\PROJECTS\\SOURCE\\MAIN.PAS", 20, "D:\\...\\MAIN.PAS"},
      {"D:\\WORK\\PROJECTS\\SOURCE\\MAIN.PAS", 10, "D:MAIN.PAS"},
      {"D:\\WORK\\PROJECTS\\SOURCE\\MAIN.PAS", 8, "D:MAI..."},
      {"D:\\WORK\\PROJECTS\\SOURCE\\MAIN.PAS", 5, "D:..."},
      {"D:\\WORK\\PROJECTS\\SOURCE\\MAIN.PAS", 4, "D:.."},
      {"\\\\SERVER\\SHARE\\DIR\\FILE.TXT", 20, "\\...\\DIR\\FILE.TXT"},
      {"\\ABC\\FILENAME.TXT", 16, "FILENAME.TXT"},
      {"C:NAME-WITHOUT-DIRECTORY.TXT", 12, "C:NAME-WI..."},
      {"ABCDEFGHIJKL", 8, "ABCDE..."},
  };
  CheckShorten(cases, std::size(cases), kWin32NameRules);
}

// Under the Win32 rules '/' separates as '\\' does (the system takes both):
// a name written with slashes, or with both, is shortened at its directories
// too, and the marker takes the separator it stands before.
TEST(ShortenPathTest, DriveFormTakesSlashes) {
  const TShortenCase cases[] = {
      {"D:/WORK/PROJECTS/SOURCE/MAIN.PAS", 31, "D:/.../PROJECTS/SOURCE/MAIN.PAS"},
      {"D:/WORK/PROJECTS/SOURCE/MAIN.PAS", 20, "D:/.../MAIN.PAS"},
      {"D:/WORK/PROJECTS/SOURCE/MAIN.PAS", 10, "D:MAIN.PAS"},
      {"D:/WORK/MAIN.PAS", 10, "D:MAIN.PAS"},
      {"D:\\WORK/PROJECTS\\SOURCE/MAIN.PAS", 20, "D:/.../MAIN.PAS"},
      {"D:\\WORK/PROJECTS\\SOURCE/MAIN.PAS", 26, "D:\\...\\SOURCE/MAIN.PAS"},
      {"//SERVER/SHARE/DIR/FILE.TXT", 20, "/.../DIR/FILE.TXT"},
      {"/ABC/FILENAME.TXT", 16, "FILENAME.TXT"},
  };
  CheckShorten(cases, std::size(cases), kWin32NameRules);
}

// Any path and any length: the result fits, a path that fits comes back
// unchanged, and the shortening always ends.
TEST(ShortenPathTest, AnyPathFits) {
  std::mt19937 random(7);
  const std::string alphabet = "ab/\\:.";
  for (int round = 0; round < 20000; ++round) {
    std::string path(random() % 90, ' ');
    for (char& c : path) c = alphabet[random() % alphabet.size()];
    const auto m = static_cast<int32_t>(random() % 95);
    for (const bool drive : {false, true}) {
      const std::string got = ShortenPathFor(path, m, drive ? kWin32NameRules : kPosixNameRules);
      ASSERT_LE(got.size(), static_cast<size_t>(m)) << path << " to " << m;
      if (path.size() <= static_cast<size_t>(m)) {
        ASSERT_EQ(got, path);
      }
    }
  }
}

TEST(ShortenPathTest, PlatformFormOnThisBuild) {
  EXPECT_EQ(ShortenPath("/WORK/PROJECTS/SOURCE/MAIN.PAS", 29), "/.../PROJECTS/SOURCE/MAIN.PAS");
  EXPECT_EQ(ShortenPath("short", 5), "short");
}

class FrameTest : public ViewerTest {};

// Row text from a column, as far as the text goes.
std::string RowAt(int row, int col, size_t length) {
  return MemRowText(row).substr(static_cast<size_t>(col - 1), length);
}

struct THelpRow {
  int Row;
  const char* Text;
  uint8_t Attr;
};

void CheckHelpRows(const THelpRow* rows, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const THelpRow& r = rows[i];
    const std::string text = r.Text;
    EXPECT_EQ(MemRowText(r.Row), std::string(9, ' ') + text + std::string(71 - text.size(), ' '))
        << "row " << r.Row;
    for (size_t k = 0; k < text.size(); ++k) {
      ASSERT_EQ(MemCellAttr(static_cast<int>(10 + k), r.Row), r.Attr) << "row " << r.Row;
    }
  }
}

const THelpRow kPage1Start[] = {
    {4, "KEY        DESCRIPTION", 0x07},
    {5, "ESC, Q     exit with errorlevel 1 (for stopping batch files)", 0x07},
    {6, "ENTER      exit with errorlevel 0 (for continuing batch files)", 0x07},
    {7, "ARROWS     scroll up, down, left, right, etc", 0x07},
    {8, "SPACE,+,=  scroll to next difference", 0x07},
    {9, "-          scroll to previous difference", 0x07},
    {10, "/, ?       search forward, backward (F3, Shift-F3 search again)", 0x07},
    {11, ":          go to a line of the first file", 0x07},
    {12, "1,2 .. 9   set matching line count", 0x07},
    {13, "B          ignore blank lines on/off", 0x07},
    {14, "C          case sensitivity on/off", 0x07},
    {15, "D          toggle differing chars highlighting mode", 0x07},
    {16, "H          toggle vertical/horizontal split screen", 0x07},
    {17, "M          toggle mask mode on/off", 0x07},
    {18, "N          toggle line numbers on/off", 0x07},
    {19, "O          obtuse compare (rows of the first alignment) on/off", 0x07},
    {20, "P          reverse the polarity of the file sync logic", 0x07},
    {21, "R          toggle rulers on/off", 0x07},
    {22, "S          toggle re-sync scan from 100 to 500 lines", 0x07},
};

void CheckBannerAndFooter(const std::string& footer, int footerRow) {
  const std::string banner(BannerText());
  EXPECT_EQ(RowAt(2, 1, banner.size()), banner);
  EXPECT_EQ(MemCellAttr(1, 2), 0x07);
  EXPECT_EQ(MemRowText(footerRow), footer + std::string(80 - footer.size(), ' '));
  EXPECT_EQ(MemRowText(1), std::string(80, ' '));
  EXPECT_EQ(MemRowText(3), std::string(80, ' '));
}

// The T line is always there and available: the code-page list always holds
// Auto, Default and UTF-8.
TEST_F(FrameTest, HelpPage1Texts) {
  for (const bool codePages : {false, true}) {
    SCOPED_TRACE(codePages ? "several code pages" : "one code page");
    CodePages.resize(codePages ? 2 : 1, CodePages.front());
    Reset(80, 25);
    DrawHelpPage(1, 25);
    CheckHelpRows(kPage1Start, std::size(kPage1Start));
    const THelpRow t = {23, "T          switch between file code page", 0x07};
    CheckHelpRows(&t, 1);
    // The last command line is on row 23, the page's 20th; the footer on
    // row 24.
    for (const std::string gone : {"F2,F3 ", "X    ", "A-F2"}) {
      for (int r = 4; r <= 25; ++r) EXPECT_NE(MemRowText(r).substr(9, gone.size()), gone) << r;
    }
    CheckBannerAndFooter("ESC cancel     F1 more help", 24);
  }
}

// The help's lines laid out onto pages: a subject follows the one before
// after a blank line where both fit, starts a page where not, and runs on
// over the next pages where it is longer than a page.
TEST(HelpLayoutTest, SubjectsOntoPages) {
  constexpr THelpSubject k = THelpSubject::Keys;
  constexpr THelpSubject u = THelpSubject::Unavailable;
  constexpr THelpSubject e = THelpSubject::ExitCodes;
  const struct {
    const char* Name;
    std::vector<THelpSubject> Lines;  // each line's subject, in order
    size_t PageLines;
    std::vector<std::string> Pages;  // each page: its lines' subjects, "-" for a blank line
  } cases[] = {
      {"two subjects and the blank fit one page", {k, k, u}, 4, {"kk-u"}},
      {"the blank would fill the page: the next subject starts a page", {k, k, u}, 3, {"kk", "u"}},
      {"a subject that does not fit what is left starts a page", {k, k, u, u}, 4, {"kk", "uu"}},
      {"a subject longer than a page runs on", {k, k, k, k, k, u}, 2, {"kk", "kk", "k", "u"}},
      {"a third page where two do not hold the lines", {k, k, u, u, e, e}, 3, {"kk", "uu", "ee"}},
      {"lines, blank and the next subject one more than a page", {k, k, k, u}, 4, {"kkk", "u"}},
      {"after a long subject the next follows on its last page",
       {k, k, k, k, k, u},
       4,
       {"kkkk", "k-u"}},
  };
  for (const auto& c : cases) {
    std::vector<THelpLine> lines;
    for (const THelpSubject subject : c.Lines) lines.push_back({"x", clHelp, subject});
    std::vector<std::string> pages;
    for (const std::vector<THelpLine>& page : LayOutHelp(lines, c.PageLines)) {
      std::string kinds;
      for (const THelpLine& line : page) {
        kinds += line.Text.empty() ? '-' : "kue"[static_cast<int>(line.Subject)];
      }
      pages.push_back(kinds);
    }
    EXPECT_EQ(pages, c.Pages) << c.Name;
  }
  // The help itself: its two pages of 20 and 14 lines (the keys that run
  // over from page 1, then a blank line before the unavailable keys and
  // one before the exit codes).
  const std::vector<std::vector<THelpLine>> pages = LayOutHelp(HelpLines(), kHelpPageLines);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].size(), 20u);
  EXPECT_EQ(pages[1].size(), 14u);
}

TEST_F(FrameTest, HelpPage2Texts) {
  DrawHelpPage(2, 25);
  const THelpRow rows[] = {
      {4, "W          white space: compressed, all ignored (W*), off", 0x07},
      {5, "F2,F4      call editor for first,second file (set EDITOR= )", 0x07},
      {6, "F5         load both files again", 0x07},
      {7, "Z          only the differences: fold the same rows on/off", 0x07},
      {8, "X          toggle HEX mode on/off", 0x07},
      {9, "", 0x07},
      {10, "A-F2,A-F3  call KEDIT (or internal HEX editor) for both files", 0x08},
      {11, "Alt-C      color setup", 0x07},
      {12, "", 0x07},
      {13, "ERRORLEVEL returned to batch files", 0x07},
      {14, "0      files are identical -or- ENTER was pressed", 0x07},
      {15, "1      files are not identical -or- ESC was pressed", 0x07},
      {16, "2      can't find file", 0x07},
      {17, "3      out of memory", 0x07},
  };
  CheckHelpRows(rows, std::size(rows));
  CheckBannerAndFooter("ESC cancel", 24);
}

// The first 11 characters of every help line but the empty one, in order:
// page 1, then page 2.
const std::vector<std::string> kHelpLineStarts = {
    "KEY        ", "ESC, Q     ", "ENTER      ", "ARROWS     ", "SPACE,+,=  ", "-          ",
    "/, ?       ", ":          ", "1,2 .. 9   ", "B          ", "C          ", "D          ",
    "H          ", "M          ", "N          ", "O          ", "P          ", "R          ",
    "S          ", "T          ", "W          ", "F2,F4      ", "F5         ", "Z          ",
    "X          ", "A-F2,A-F3  ", "Alt-C      ", "ERRORLEVEL ", "0      file", "1      file",
    "2      can'", "3      out "};

// On a short screen a page runs on over more screens: the footer stays
// whole on its own row, with the page's lines on the rows above it.
TEST_F(FrameTest, HelpFooterStaysWholeOnShortScreens) {
  for (const int rows : {23, 20, 12, 7}) {
    SCOPED_TRACE(std::to_string(rows) + " rows");
    Reset(80, rows);
    DrawHelpPage(1, rows);
    EXPECT_EQ(MemRowText(rows - 1), "ESC cancel     F1 more help" + std::string(53, ' '));
    EXPECT_EQ(MemRowText(rows), std::string(80, ' '));
    for (int r = 4; r <= rows - 2; ++r) {
      EXPECT_EQ(MemRowText(r).substr(9, 11), kHelpLineStarts[static_cast<size_t>(r - 4)]) << r;
    }
  }
}

// ShowHelp on a 12-row screen (7 lines a screen): F1 goes through the three
// screens of page 1, then the two of page 2 (the second of four lines); every help line shows once,
// and the last screen has no "F1 more help" and ignores F1.
TEST_F(FrameTest, HelpScreensOnAShortScreenShowEveryLine) {
  Reset(80, 12);
  std::vector<std::string> lines;
  std::vector<std::string> footers;
  // What the screen shows as each key is read.
  auto take = [&] {
    for (int r = 4; r <= 10; ++r) {
      const std::string text = MemRowText(r).substr(9, 11);
      if (text != std::string(11, ' ')) lines.push_back(text);
    }
    footers.push_back(MemRowText(11).substr(0, 27));
  };
  for (int k = 0; k < 5; ++k) MemPushKeyThen(keys::F1, take);
  MemPushKeyThen(keys::Esc, take);
  ShowHelp(12);
  EXPECT_EQ(MemKeysLeft(), 0u);
  ASSERT_EQ(footers.size(), 6u);
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(footers[k], "ESC cancel     F1 more help") << k;
  EXPECT_EQ(footers[4], "ESC cancel" + std::string(17, ' ')) << "the last screen";
  EXPECT_EQ(footers[5], footers[4]) << "F1 on the last screen does nothing";
  std::vector<std::string> expected = kHelpLineStarts;
  // The last screen (page 2 from its eighth line: Alt-C and the exit codes),
  // read twice.
  expected.insert(expected.end(), kHelpLineStarts.end() - 6, kHelpLineStarts.end());
  EXPECT_EQ(lines, expected);
}

TEST_F(FrameTest, ShowHelpKeys) {
  // Page 1 ignores all but F1 and ESC; page 2 all but ESC.
  MemPushKeys({keys::Space, keys::Enter, keys::Digit(2), keys::F1, keys::F1, keys::Enter, keys::Esc,
               keys::Down});
  ShowHelp(25);
  EXPECT_EQ(MemKeysLeft(), 1u) << "ShowHelp returned at the ESC of page 2";
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(MemRowText(row), std::string(80, ' '));

  MemPushKeys({keys::Esc, keys::Down});
  ShowHelp(25);
  EXPECT_EQ(MemKeysLeft(), 1u) << "ESC on page 1 leaves at once";
}

TEST_F(FrameTest, ResizeRedrawsTheHelpPage) {
  // Resizes on both pages take the new geometry (HalfCols too) and the page
  // is drawn again inside the new screen: no write falls outside it.
  Load({"a"}, {"b"});
  ASSERT_TRUE(StartView());
  MemPushResize(100, 30);
  MemPushKeys({keys::F1});
  MemPushResize(70, 12);
  MemPushKeys({keys::Esc});
  ShowHelp(25);
  EXPECT_EQ(MemKeysLeft(), 0u);
  EXPECT_EQ(ViewState.ScreenCols, 70);
  EXPECT_EQ(ViewState.ScreenRows, 12);
  EXPECT_EQ(HalfCols, 35);
  EXPECT_EQ(ViewState.PaneRows, 9);
}

// The top edge shows the matching line count and which of W, M, C, S and P
// are on, from column 3, in both splits; the help hint stays where it is.
TEST_F(FrameTest, StateOnTheTopEdge) {
  const struct {
    uint8_t Count;
    bool Compress, Mask, Fold, Polarity;
    const char* Text;
  } cases[] = {
      {4, false, false, false, false, "4"},     {4, true, false, true, false, "4 W C"},
      {1, false, true, false, false, "1 M"},    {7, false, false, false, true, "7 P"},
      {9, true, true, true, true, "9 W M C P"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    Options.Compare.MatchCount = c.Count;
    Options.Compare.CompressWhite = c.Compress;
    Options.Compare.Mask = c.Mask;
    Options.Compare.IgnoreCase = c.Fold;
    ViewerLoop.Polarity = c.Polarity;
    EXPECT_EQ(StateText(Viewer), c.Text);
    for (const uint8_t horizontal : {uint8_t{0}, uint8_t{1}}) {
      Options.Horizontal = horizontal;
      Reset(80, 25);
      TakeScreenSize();
      DrawFrame(false);
      const std::string shown = std::string(" ") + c.Text + " ";
      EXPECT_EQ(RowAt(1, 3, shown.size()), shown);
      EXPECT_EQ(RowAt(1, 2, 1), "\xC4");
      EXPECT_EQ(RowAt(1, 3 + static_cast<int>(shown.size()), 1), "\xC4");
      EXPECT_EQ(RowAt(1, 70, 7), "F1=Help");
    }
  }
  // S: the search window of 500 lines, in its place among the others.
  Options.Compare.SyncWindow = kWideSyncWindow;
  EXPECT_EQ(StateText(Viewer), "9 W M C S P");
  Options.Compare.CompressWhite = Options.Compare.Mask = Options.Compare.IgnoreCase = 0;
  ViewerLoop.Polarity = 0;
  EXPECT_EQ(StateText(Viewer), "9 S");
  // O: obtuse compare, after P.
  Options.Compare.Obtuse = 1;
  EXPECT_EQ(StateText(Viewer), "9 S O");
  ViewerLoop.Polarity = 1;
  EXPECT_EQ(StateText(Viewer), "9 S P O");
  Options.Compare.Obtuse = 0;
  Options.Compare.SyncWindow = kSyncWindow;
  Options.Compare.CompressWhite = Options.Compare.Mask = Options.Compare.IgnoreCase = 1;
  ViewerLoop.Polarity = 1;
  // A screen too narrow for both ("9 W M C P" and the hint) keeps the hint
  // and as much of the state as fits beside it, from its left.
  Reset(20, 10);
  TakeScreenSize();
  DrawFrame(false);
  EXPECT_EQ(RowAt(1, 10, 7), "F1=Help");
  EXPECT_EQ(RowAt(1, 2, 8), "\xC4 9 W \xC4\xC4");
}

// As the screen narrows, the text form's name leaves the top edge first,
// then the state's letters one at a time from the right, the matching count
// last; the help hint stays. Each width is the narrowest or widest of its
// outcome.
TEST_F(FrameTest, TopEdgeAtNarrowWidths) {
  const struct {
    int32_t Cols;
    bool AllOn;         // "9 W M C S P" rather than "4"
    const char* State;  // what the top edge shows of it from column 3 ("": nothing)
    int32_t FormAt;     // where " Auto " starts; 0: not shown
  } cases[] = {
      {16, false, "", 0},
      {17, false, " 4 ", 0},
      {23, false, " 4 ", 0},
      {24, false, " 4 ", 7},
      {16, true, "", 0},
      {17, true, " 9 ", 0},
      {18, true, " 9 ", 0},
      {19, true, " 9 W ", 0},
      {20, true, " 9 W ", 0},
      {21, true, " 9 W M ", 0},
      {23, true, " 9 W M C ", 0},
      {25, true, " 9 W M C S ", 0},
      {26, true, " 9 W M C S ", 0},
      {27, true, " 9 W M C S P ", 0},
      {33, true, " 9 W M C S P ", 0},
      {34, true, " 9 W M C S P ", 17},
  };
  for (const auto& c : cases) {
    const std::string state = c.State;
    SCOPED_TRACE(std::to_string(c.Cols) + " columns," + state);
    Options.Compare.MatchCount = c.AllOn ? 9 : 4;
    Options.Compare.CompressWhite = Options.Compare.Mask = Options.Compare.IgnoreCase = c.AllOn;
    Options.Compare.SyncWindow = c.AllOn ? kWideSyncWindow : kSyncWindow;
    ViewerLoop.Polarity = c.AllOn;
    Reset(c.Cols, 10);
    TakeScreenSize();
    DrawFrame(false);
    std::string edge = "\xDA" + std::string(static_cast<size_t>(c.Cols - 2), '\xC4') + "\xBF";
    edge.replace(static_cast<size_t>(c.Cols - 11), 7, "F1=Help");
    edge.replace(2, state.size(), state);
    if (c.FormAt > 0) edge.replace(static_cast<size_t>(c.FormAt - 1), 6, " Auto ");
    EXPECT_EQ(MemRowText(1), edge);
  }
}

// The frame's top edge as DrawFrame leaves it on a screen of cols columns
// with the default options: the corners, the help hint where it lies
// between them, and " 4 " where it fits beside the hint.
std::string DefaultTopEdge(int32_t cols) {
  std::string edge = "\xDA" + std::string(static_cast<size_t>(cols - 2), '\xC4') + "\xBF";
  if (cols >= 12) edge.replace(static_cast<size_t>(cols - 11), 7, "F1=Help");
  if (cols >= 17) edge.replace(2, 3, " 4 ");
  return edge;
}

// On every narrow screen, in both splits, with and without line numbers,
// the header box's corners and sides stand at its corners and sides, or
// (one column) no cell of it is drawn: no text of the frame lands on a
// corner, and no row of a pane on the box.
TEST_F(FrameTest, BoxHoldsItsCornersOnNarrowScreens) {
  Load({"alpha", "beta", "gamma"}, {"alpha", "delta", "gamma"});
  for (const uint8_t horizontal : {uint8_t{0}, uint8_t{1}}) {
    for (const uint8_t numbers : {uint8_t{1}, uint8_t{0}}) {
      for (int32_t cols = 1; cols <= 20; ++cols) {
        for (const int32_t rows : {1, 2, 3, 4, 5, 6, 7, 10}) {
          SCOPED_TRACE(std::to_string(cols) + "x" + std::to_string(rows) +
                       (horizontal ? " one above the other" : " side by side") +
                       (numbers ? "" : ", no line numbers"));
          Options.Horizontal = horizontal;
          Options.LineNumbers = numbers;
          Reset(cols, rows);
          Open();
          const int boxRows = std::min(rows, 3);
          if (cols < 2) {
            for (int row = 1; row <= boxRows; ++row) EXPECT_EQ(MemRowText(row), " ") << row;
            continue;
          }
          EXPECT_EQ(MemRowText(1), DefaultTopEdge(cols));
          for (int row = 2; row <= boxRows; ++row) {
            const uint8_t left = row == 2 ? 0xB3 : 0xC0;
            // The second label's right end stands on the bottom right corner
            // without line numbers, as on every screen.
            const uint8_t right = row == 2 ? 0xB3 : numbers ? 0xD9 : 0xC3;
            EXPECT_EQ(MemCellChar(1, row), left) << "row " << row;
            EXPECT_EQ(MemCellChar(cols, row), right) << "row " << row;
            for (int col = 2; col < cols; ++col) {
              const uint8_t c = MemCellChar(col, row);
              EXPECT_TRUE(c != 0xDA && c != 0xBF && c != 0xC0 && c != 0xD9 && c != 0xB3)
                  << "a corner or side inside the box at " << col << "," << row;
            }
          }
          ASSERT_TRUE(EndView() == TViewEnd::Esc);
        }
      }
    }
  }
}

// A name that does not fit is shortened, its cut marked with "...", in both
// splits: one above the other the second name on the separator row stays
// clear of the top-line label's place at its right end.
TEST_F(FrameTest, LongSecondNameShortenedInBothSplits) {
  const std::string name = "/work/new/a-rather-long-second-file-name.txt";
  File2Name = name;
  const struct {
    bool Horizontal;
    int32_t Cols;
    const char* Shown;
  } cases[] = {
      {true, 80, "/work/new/a-rather-long-second-file-name.txt"},
      {true, 50, "a-rather-long-second-file-name.txt"},
      {true, 40, "a-rather-long-second-fi..."},
      {true, 20, "a-r..."},
      {false, 80, "a-rather-long-second-file-name.txt"},
      {false, 50, "a-rather-long-secon..."},
      {false, 40, "a-rather-long-..."},
  };
  Load({"alpha"}, {"beta"});
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Cols) +
                 (c.Horizontal ? " one above the other" : " side by side"));
    Options.Horizontal = c.Horizontal;
    Reset(c.Cols, 12);
    Open();
    const std::string shown = c.Shown;
    if (c.Horizontal) {
      // The separator row whole: the name between blanks, the line (and the
      // label's place, a line with line numbers on) around it.
      std::string row = "\xC4 " + shown + " ";
      row += std::string(static_cast<size_t>(c.Cols) - row.size(), '\xC4');
      EXPECT_EQ(MemRowText(ViewState.SplitRow), row);
    } else {
      EXPECT_EQ(RowAt(2, HalfCols + 2, shown.size() + 1), shown + " ");
    }
    ASSERT_TRUE(EndView() == TViewEnd::Esc);
  }
}

// Whether the test's files changed on disk, as the session asks it.
bool gFilesChanged = false;

// When a file changed on disk, the top edge says so after the state and
// the text form's name, in the prompt's colour, in both splits; where not
// all fit, the form's name and the state's letters go before the notice.
TEST_F(FrameTest, TopEdgeSaysAFileChangedOnDisk) {
  Viewer.FilesChanged = [] { return true; };
  const struct {
    int32_t Cols;
    bool AllOn;
    const char* State;  // from column 3 ("": none)
    int32_t FormAt;     // where " Auto " starts (0: not shown)
    int32_t NoticeAt;   // where " File changed on disk " starts (0: not shown)
  } cases[] = {
      {80, false, " 4 ", 7, 14},
      {80, true, " 9 W M C S P ", 17, 24},
      {40, true, " 9 ", 0, 7},
      {39, true, "", 0, 3},
      {36, true, "", 0, 3},
      // Too narrow for the notice: the state and the form's name as before.
      {35, true, " 9 W M C S P ", 17, 0},
  };
  const std::string notice = " File changed on disk ";
  for (const auto& c : cases) {
    for (const uint8_t horizontal : {uint8_t{0}, uint8_t{1}}) {
      SCOPED_TRACE(std::to_string(c.Cols) + " columns, " + c.State +
                   (horizontal ? ", one above the other" : ""));
      Options.Horizontal = horizontal;
      Options.Compare.MatchCount = c.AllOn ? 9 : 4;
      Options.Compare.CompressWhite = Options.Compare.Mask = Options.Compare.IgnoreCase = c.AllOn;
      Options.Compare.SyncWindow = c.AllOn ? kWideSyncWindow : kSyncWindow;
      ViewerLoop.Polarity = c.AllOn;
      Reset(c.Cols, 10);
      TakeScreenSize();
      DrawFrame(false);
      const std::string state = c.State;
      std::string edge = "\xDA" + std::string(static_cast<size_t>(c.Cols - 2), '\xC4') + "\xBF";
      edge.replace(static_cast<size_t>(c.Cols - 11), 7, "F1=Help");
      edge.replace(2, state.size(), state);
      if (c.FormAt > 0) edge.replace(static_cast<size_t>(c.FormAt - 1), 6, " Auto ");
      if (c.NoticeAt > 0) edge.replace(static_cast<size_t>(c.NoticeAt - 1), notice.size(), notice);
      EXPECT_EQ(MemRowText(1), edge);
      for (int col = 1; col <= c.Cols; ++col) {
        const bool inNotice = c.NoticeAt > 0 && col >= c.NoticeAt &&
                              col < c.NoticeAt + static_cast<int>(notice.size());
        EXPECT_EQ(MemCellAttr(col, 1), inNotice ? DefaultColor(clChanged) : 0x07)
            << "column " << col;
      }
    }
  }
}

// The viewer asks at each drawing: a file that changes on disk while the
// viewer shows it has the notice on the next key's screen, whatever the key
// made due; it stays on later screens.
TEST_F(FrameTest, ChangeOnDiskShowsOnTheNextDrawing) {
  gFilesChanged = false;
  Viewer.FilesChanged = [] { return gFilesChanged; };
  Load(NumberedLines("line ", 60), NumberedLines("line ", 60));
  for (const uint8_t rulers : {uint8_t{0}, uint8_t{1}}) {
    SCOPED_TRACE(rulers ? "rulers" : "no rulers");
    gFilesChanged = false;
    Options.Rulers = rulers;
    Reset(80, 25);
    Open();
    EXPECT_EQ(RowAt(1, 14, 22), std::string(22, '\xC4'));
    gFilesChanged = true;
    Press(keys::Down);
    EXPECT_EQ(RowAt(1, 14, 22), " File changed on disk ");
    EXPECT_EQ(MemRowText(4).substr(0, 11), "   2 line 2") << "the panes as the key left them";
    Press(keys::Down);
    EXPECT_EQ(RowAt(1, 14, 22), " File changed on disk ");
    ASSERT_TRUE(EndView() == TViewEnd::Esc);
  }
  gFilesChanged = false;
}

TEST_F(FrameTest, VerticalFrame) {
  File1Name = "/home/user/projects/linetwin/tests/data/first-file-with-a-long-name.txt";
  File2Name = "second.txt";
  ViewState.ScreenCols = 80;
  ViewState.ScreenRows = 25;
  DrawFrame(false);
  EXPECT_EQ(ViewState.PaneRows, 22);
  EXPECT_EQ(RowAt(1, 70, 7), "F1=Help");
  const std::string first = ShortenPath(File1Name, 37);
  EXPECT_EQ(first, "/.../first-file-with-a-long-name.txt");
  EXPECT_EQ(RowAt(2, 3, first.size()), first);
  EXPECT_EQ(RowAt(2, 42, 10), "second.txt");
  EXPECT_EQ(MemCellChar(1, 1), 0xDA);
  EXPECT_EQ(MemCellChar(80, 1), 0xBF);
  EXPECT_EQ(MemCellChar(1, 3), 0xC0);
  EXPECT_EQ(MemCellChar(80, 3), 0xD9);
  EXPECT_EQ(MemCellChar(1, 2), 0xB3);
  EXPECT_EQ(MemCellChar(80, 2), 0xB3);
  EXPECT_EQ(MemCellChar(2, 1), 0xC4);
  for (int row = 4; row <= 25; ++row) EXPECT_EQ(MemRowText(row), std::string(80, ' '));
}

TEST_F(FrameTest, HorizontalTitlesOnlyKeepsRowTwo) {
  Options.Horizontal = 1;
  ViewState.ScreenCols = 80;
  ViewState.ScreenRows = 24;
  ViewState.SplitRow = SplitRowFor(24);
  ASSERT_EQ(ViewState.SplitRow, 14);
  DrawFrame(false);
  EXPECT_EQ(ViewState.PaneRows, 10);
  EXPECT_EQ(RowAt(14, 1, 23), "\xC4 /work/new/alpha.txt \xC4");
  EXPECT_EQ(RowAt(2, 3, 19), "/work/old/alpha.txt");
  // A titles-only draw rewrites the separator but leaves row 2's interior.
  PutString("XXXX", 2, 3, 0x07);
  PutString("YYYY", 14, 30, 0x07);
  PutString("ZZZZ", 5, 3, 0x07);
  DrawFrame(true);
  EXPECT_EQ(RowAt(2, 3, 4), "XXXX");
  EXPECT_EQ(RowAt(14, 30, 4), "\xC4\xC4\xC4\xC4");
  EXPECT_EQ(RowAt(5, 3, 4), "ZZZZ");
}

}  // namespace
