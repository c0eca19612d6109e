// The frame, file-name shortening and the help pages.
#include "viewer/frame.h"

#include <gtest/gtest.h>

#include <random>

#include "driver/banner.h"
#include "viewer_env.h"

namespace {

struct TShortenCase {
  std::string Path;
  int32_t Max;
  std::string Expected;
};

void CheckShorten(const TShortenCase* cases, size_t count, char separator, bool colon) {
  for (size_t i = 0; i < count; ++i) {
    const TShortenCase& c = cases[i];
    const std::string got = ShortenPathFor(c.Path, c.Max, separator, colon);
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
  CheckShorten(cases, std::size(cases), '/', false);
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
  CheckShorten(cases, std::size(cases), '\\', true);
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
      const std::string got = ShortenPathFor(path, m, drive ? '\\' : '/', drive);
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
    {5, "ESC        exit with errorlevel 1 (for stopping batch files)", 0x07},
    {6, "ENTER      exit with errorlevel 0 (for continuing batch files)", 0x07},
    {7, "ARROWS     scroll up, down, left, right, etc", 0x07},
    {8, "SPACE, +   scroll to next difference", 0x07},
    {9, "-          scroll to previous difference", 0x07},
    {10, "1,2 .. 9   set matching line count", 0x07},
    {11, "C          case sensitivity on/off", 0x08},
    {12, "D          toggle differing chars highlighting mode", 0x07},
    {13, "H          toggle vertical/horizontal split screen", 0x07},
    {14, "M          toggle mask mode on/off", 0x07},
    {15, "N          toggle line numbers on/off", 0x07},
    {16, "P          reverse the polarity of the file sync logic", 0x07},
    {17, "R          toggle rulers on/off", 0x07},
    {18, "S          toggle re-sync scan from 100 to 500 lines", 0x07},
};

const char* const kPage1End[] = {
    "W          white space compression on/off",
    "X          toggle HEX mode on/off",
    "F2,F3      call editor for first,second file (set EDITOR= )",
    "A-F2,A-F3  call KEDIT (or internal HEX editor) for both files",
};
const uint8_t kPage1EndAttrs[] = {0x07, 0x08, 0x08, 0x08};

void CheckBannerAndFooter(const std::string& footer, int footerRow) {
  const std::string banner(BannerText());
  EXPECT_EQ(RowAt(2, 1, banner.size()), banner);
  EXPECT_EQ(MemCellAttr(1, 2), 0x07);
  EXPECT_EQ(MemRowText(footerRow), footer + std::string(80 - footer.size(), ' '));
  EXPECT_EQ(MemRowText(1), std::string(80, ' '));
  EXPECT_EQ(MemRowText(3), std::string(80, ' '));
}

TEST_F(FrameTest, HelpPage1Texts) {
  for (const bool codePages : {false, true}) {
    SCOPED_TRACE(codePages ? "several code pages" : "one code page");
    Viewer.SeveralCodePages = codePages ? 1 : 0;
    Reset(80, 25);
    DrawHelpPage(1, 25);
    CheckHelpRows(kPage1Start, std::size(kPage1Start));
    int row = 19;
    if (codePages) {
      const THelpRow t = {19, "T          switch between file code page", 0x08};
      CheckHelpRows(&t, 1);
      row = 20;
    }
    for (size_t i = 0; i < std::size(kPage1End); ++i) {
      const THelpRow r = {row + static_cast<int>(i), kPage1End[i], kPage1EndAttrs[i]};
      CheckHelpRows(&r, 1);
    }
    // The last command line is on row 22 (23 with the T line); the footer on row 24.
    if (!codePages) {
      EXPECT_EQ(MemRowText(23), std::string(80, ' '));
    }
    CheckBannerAndFooter("ESC cancel     F1 more help", 24);
  }
}

TEST_F(FrameTest, HelpPage2Texts) {
  DrawHelpPage(2, 25);
  const THelpRow rows[] = {
      {4, "Alt-C      color setup", 0x08},
      {5, "", 0x07},
      {6, "ERRORLEVEL returned to batch files", 0x07},
      {7, "0      files are identical -or- ENTER was pressed", 0x07},
      {8, "1      files are not identical -or- ESC was pressed", 0x07},
      {9, "2      can't find file", 0x07},
      {10, "3      out of memory", 0x07},
  };
  CheckHelpRows(rows, std::size(rows));
  CheckBannerAndFooter("ESC cancel", 24);
}

// On a short screen the footer covers the last command lines.
TEST_F(FrameTest, HelpFooterOverShortScreen) {
  Reset(80, 20);
  DrawHelpPage(1, 20);
  EXPECT_EQ(RowAt(19, 1, 27), "ESC cancel     F1 more help");
  EXPECT_EQ(RowAt(18, 10, 10), "S         ");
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
