// The command line: name parts, the second name derived from the first, the
// switches, and the usage screen.
#include "driver/cmdline.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "console/memory_console.h"
#include "driver/banner.h"
#include "driver/globals.h"
#include "driver/options.h"
#include "driver/scratch_dir.h"

namespace {

// Runs ParseCommandLine on the arguments (after a program name).
bool Parse(const std::vector<std::string>& arguments) {
  std::vector<std::string> owned = {"ltw"};
  owned.insert(owned.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : owned) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return ParseCommandLine(static_cast<int>(owned.size()), argv.data());
}

TEST(NameParts, SplitAtTheLastSlashAndTheLastDot) {
  struct TCase {
    std::string Name, Dir, Part, Ext;
  };
  const std::vector<TCase> cases = {
      {"/x/a.txt", "/x/", "a", ".txt"},
      {"a.b.c", "", "a.b", ".c"},
      {"dir.d/file", "dir.d/", "file", ""},
      {"/x/a.", "/x/", "a", "."},
      {".profile", "", ".profile", ""},
      {"/home/u/.bashrc.old", "/home/u/", ".bashrc", ".old"},
      {"..", "", "..", ""},
      {"/x/", "/x/", "", ""},
      {"c:\\x\\a.txt", "", "c:\\x\\a", ".txt"},  // neither colon nor backslash separates
      {"", "", "", ""},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Name);
    TNameParts parts = SplitName(test.Name);
    EXPECT_EQ(parts.Dir, test.Dir);
    EXPECT_EQ(parts.Name, test.Part);
    EXPECT_EQ(parts.Ext, test.Ext);
    EXPECT_EQ(parts.Dir + parts.Name + parts.Ext, test.Name);
  }
}

TEST(NamePattern, StarsStandForTheFirstName) {
  struct TCase {
    std::string N1, E1, N2, E2, Name, Ext;
  };
  const std::vector<TCase> cases = {
      {"a", ".txt", "*", ".old", "a", ".old"},
      {"a", ".txt", "b", ".*", "b", ".txt"},
      {"a", ".txt", "x*y", ".*.*", "xay", ".txt.txt"},
      {"a", ".txt", "", "", "a", ".txt"},
      {"a", "", "", "", "a", "."},
      {"a", ".txt", "", ".bak", "a", ".bak"},
      {"a", ".txt", "b?", "", "b?", ""},
      {"a", ".txt", "*", "", "a", ""},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.N2 + test.E2);
    std::string ext = test.E2;
    EXPECT_EQ(ApplyNamePattern(test.N1, test.E1, test.N2, ext), test.Name);
    EXPECT_EQ(ext, test.Ext);
  }
}

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetOptions();
    dir_.MakeDir("y");
  }
  void TearDown() override { ResetOptions(); }

  // "{d}" in a text stands for the scratch directory.
  std::string Expand(std::string text) const {
    for (size_t at; (at = text.find("{d}")) != text.npos;) text.replace(at, 3, dir_.Path.string());
    return text;
  }

  TScratchDir dir_;
};

TEST_F(CommandLineTest, FileNames) {
  struct TCase {
    std::vector<std::string> Arguments;
    bool Result;
    std::string File1, File2;
  };
  const std::string long300(300, 'n');
  const std::vector<TCase> cases = {
      {{"/x/a.txt"}, true, "/x/a.txt", "/x/a.BAK"},
      {{"a.txt"}, true, "a.txt", "a.BAK"},
      {{"/x/a.b.c"}, true, "/x/a.b.c", "/x/a.b.BAK"},
      {{"/x/a.txt", "b.txt"}, true, "/x/a.txt", "/x/b.txt"},
      {{"/x/a.txt", "*.old"}, true, "/x/a.txt", "/x/a.old"},
      {{"/x/a.txt", "b.*"}, true, "/x/a.txt", "/x/b.txt"},
      {{"/x/a.txt", "*"}, true, "/x/a.txt", "/x/a"},
      {{"/x/a.txt", "sub/b.txt"}, true, "/x/a.txt", "sub/b.txt"},
      {{"/x/a.txt", "{d}/y/"}, true, "/x/a.txt", "{d}/y/a.txt"},
      {{"/x/a.txt", "{d}/y"}, true, "/x/a.txt", "{d}/y/a.txt"},
      {{"/x/a.txt", "{d}/missing"}, true, "/x/a.txt", "{d}/missing"},
      {{"/x/a", "{d}/y/"}, true, "/x/a", "{d}/y/a."},
      {{"/x/a", "{d}/y"}, true, "/x/a", "{d}/y/a."},
      {{"{d}/a.txt", "."}, true, "{d}/a.txt", "{d}/./a.txt"},
      {{"/x/a.txt", "b?.txt"}, true, "/x/a.txt", "/x/b?.txt"},
      {{"/x/a.txt", "b", "c"}, true, "/x/a.txt", "/x/b"},
      {{".profile"}, true, ".profile", ".profile.BAK"},
      {{"/x/.profile", "*.old"}, true, "/x/.profile", "/x/.profile.old"},
      {{"x:a.txt"}, true, "x:a.txt", "x:a.BAK"},
      // The derived name is cut back to the first name itself.
      {{long300}, true, long300.substr(0, 255), long300.substr(0, 255)},
      {{"*.txt"}, false, "", ""},
      {{"a?.txt", "b.txt"}, false, "", ""},
      {{"/x/"}, false, "", ""},
      {{""}, false, "", ""},
      {{}, false, "", ""},
  };
  for (const TCase& test : cases) {
    std::vector<std::string> arguments;
    for (const std::string& argument : test.Arguments) arguments.push_back(Expand(argument));
    SCOPED_TRACE(arguments.empty() ? "(none)" : arguments[0] + " " + arguments.back());
    EXPECT_EQ(Parse(arguments), test.Result);
    EXPECT_EQ(File1Name, Expand(test.File1));
    EXPECT_EQ(File2Name, Expand(test.File2));
  }
}

// The second name is cut to 255 characters after it is put together.
TEST_F(CommandLineTest, DerivedNamesAreCut) {
  std::string dir = "/" + std::string(250, 'd') + "/";
  ASSERT_TRUE(Parse({dir + "a.txt", "b.txt"}));
  EXPECT_EQ(File1Name, (dir + "a.txt").substr(0, 255));
  EXPECT_EQ(File2Name, (dir + "b.txt").substr(0, 255));
}

TEST_F(CommandLineTest, Switches) {
  struct TCase {
    std::vector<std::string> Arguments;
    bool Result;
    TOptions Expected;
  };
  auto with = [](auto change) {
    ResetOptions();
    change(Options);
    TOptions expected = Options;
    ResetOptions();
    return expected;
  };
  const std::vector<TCase> cases = {
      {{"-3", "-5", "a", "b"}, true, with([](TOptions& o) { o.View.Compare.MatchCount = 5; })},
      {{"-x", "-c", "-o", "-0", "a", "b"}, true, with([](TOptions&) {})},
      {{"-s", "a", "b"}, true, with([](TOptions& o) { o.View.Compare.SyncWindow = 500; })},
      {{"-Sb", "-s", "a"}, true, with([](TOptions& o) {
         o.View.Compare.SyncWindow = 500;
         o.Batch = 1;
       })},
      {{"a", "-b", "b"}, true, with([](TOptions& o) { o.Batch = 1; })},
      {{"a", "b", "-p"}, true, with([](TOptions& o) { o.Pause = 1; })},
      {{"-bw3", "a"}, true, with([](TOptions& o) {
         o.Batch = 1;
         o.View.Compare.CompressWhite = 1;
         o.View.Compare.MatchCount = 3;
       })},
      {{"-BWZ", "a"}, true, with([](TOptions& o) {
         o.Batch = 1;
         o.View.Compare.CompressWhite = 1;
         o.Quiet = 1;
       })},
      {{"-39", "-90", "a"}, true, with([](TOptions& o) { o.View.Compare.MatchCount = 9; })},
      {{"-ndhmpr", "a"}, true, with([](TOptions& o) {
         o.View.LineNumbers = 0;
         o.View.Highlight = 1;
         o.View.Horizontal = 1;
         o.View.Compare.Mask = 1;
         o.Pause = 1;
         o.View.Rulers = 1;
       })},
      {{"-n", "-n", "--b", "-", "a"}, true, with([](TOptions& o) {
         o.View.LineNumbers = 0;
         o.Batch = 1;
       })},
      {{"-b"}, false, with([](TOptions& o) { o.Batch = 1; })},
      {{"-z", "*.txt", "-b"}, false, with([](TOptions& o) { o.Quiet = 1; })},
  };
  int number = 0;
  for (const TCase& test : cases) {
    SCOPED_TRACE("case " + std::to_string(++number));
    ResetOptions();
    EXPECT_EQ(Parse(test.Arguments), test.Result);
    EXPECT_EQ(Options.View.Compare.MatchCount, test.Expected.View.Compare.MatchCount);
    EXPECT_EQ(Options.Batch, test.Expected.Batch);
    EXPECT_EQ(Options.View.Highlight, test.Expected.View.Highlight);
    EXPECT_EQ(Options.View.Horizontal, test.Expected.View.Horizontal);
    EXPECT_EQ(Options.View.LineNumbers, test.Expected.View.LineNumbers);
    EXPECT_EQ(Options.View.Compare.SyncWindow, test.Expected.View.Compare.SyncWindow);
    EXPECT_EQ(Options.View.Compare.CompressWhite, test.Expected.View.Compare.CompressWhite);
    EXPECT_EQ(Options.Quiet, test.Expected.Quiet);
    EXPECT_EQ(Options.Pause, test.Expected.Pause);
    EXPECT_EQ(Options.View.Rulers, test.Expected.View.Rulers);
    EXPECT_EQ(Options.View.Compare.Mask, test.Expected.View.Compare.Mask);
  }
}

TEST(Options, DefaultsBeforeAnyReset) {
  ResetOptions();
  EXPECT_EQ(Options.View.Compare.MatchCount, 4);
  EXPECT_EQ(Options.View.Highlight, 1);
  EXPECT_EQ(Options.View.LineNumbers, 1);
  EXPECT_EQ(Options.View.Compare.SyncWindow, 100);
  EXPECT_EQ(Options.Batch + Options.View.Horizontal + Options.View.Compare.CompressWhite +
                Options.Quiet + Options.Pause + Options.View.Rulers + Options.View.Compare.Mask,
            0);
}

// The usage screen's two pages, as fixtures shared with the end-to-end table.
std::vector<std::string> FixtureLines(const std::string& name) {
  std::ifstream in(std::string(LTW_TEST_FIXTURES) + "/" + name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

const std::vector<std::string> kPage1 = FixtureLines("usage_page1.txt");
const std::vector<std::string> kPage2 = FixtureLines("usage_page2.txt");

TEST(Usage, FixturesHoldBothPages) {
  ASSERT_EQ(kPage1.size(), 18u);
  ASSERT_EQ(kPage2.size(), 6u);
}

// Into a pipe the usage screen is its bytes, the prompt included: the
// cursor cannot go back over it there, and nobody could answer it.
TEST(Usage, BytesIntoAPipe) {
  MemReset(80, 25, 0x07, false);
  MemPushKey(kKeyEnter);
  ShowUsage();
  EXPECT_EQ(MemKeysLeft(), 1u);  // no key is waited for
  // Built piece by piece: GCC 12 at -O3 warns (-Wrestrict) on "\n" + text.
  std::string expected = "\n";
  expected += CentredLine(BannerText());
  expected += "\n\n";
  for (const std::string& line : kPage1) expected += line + "\n";
  expected += "\nPress any key to continue . . .";
  for (const std::string& line : kPage2) expected += line + "\n";
  EXPECT_EQ(MemRawOutput(), expected);
}

// On the console the screen is cleared, and the second page overwrites the
// prompt once a key has been read.
TEST(Usage, SecondPageOverwritesThePrompt) {
  MemReset(80, 50, 0x07, true);
  WriteText("old text");
  MemPushKeys({kKeyEnter, KeyWithChar(kScanS, 's')});
  ShowUsage();
  EXPECT_EQ(MemKeysLeft(), 1u);
  auto row = [](int r) {
    std::string text = MemRowText(r);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  };
  EXPECT_EQ(row(1), "");
  std::string banner = CentredLine(BannerText());
  EXPECT_EQ(row(2), banner.substr(0, banner.find_last_not_of(' ') + 1));
  EXPECT_EQ(row(3), "");
  for (size_t i = 0; i < kPage1.size(); ++i) EXPECT_EQ(row(4 + static_cast<int>(i)), kPage1[i]);
  EXPECT_EQ(row(22), "");
  for (size_t i = 0; i < kPage2.size(); ++i) EXPECT_EQ(row(23 + static_cast<int>(i)), kPage2[i]);
  EXPECT_EQ(row(29), "");
  EXPECT_EQ(CursorRow(), 29);
}

}  // namespace
