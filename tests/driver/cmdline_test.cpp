// The command line: name parts, the second name derived from the first, the
// switches, and the usage screen.
#include "driver/cmdline.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <string>
#include <vector>

#include "console/memory_console.h"
#include "driver/banner.h"
#include "driver/longoptions.h"
#include "driver/options.h"
#include "driver/usage.h"
#include "temp_dir.h"

namespace {

// Runs ParseCommandLine on the arguments (after a program name).
TParsedCommandLine ParseLine(const std::vector<std::string>& arguments) {
  return ParseCommandLine(arguments);
}

// The options as the single-letter switches set them from the defaults.
TOptions LettersOptions(std::string_view letters) {
  TOptions options;
  TSwitchUses uses(ProgramSwitches());
  EXPECT_EQ(ApplyLetters(ProgramSwitches(), letters, options, uses), TCommandLine::Names);
  return options;
}

// Every field of actual as in expected.
void ExpectOptions(const TOptions& actual, const TOptions& expected) {
  EXPECT_EQ(actual.View.Compare.MatchCount, expected.View.Compare.MatchCount);
  EXPECT_EQ(actual.Batch, expected.Batch);
  EXPECT_EQ(actual.View.Highlight, expected.View.Highlight);
  EXPECT_EQ(actual.View.Horizontal, expected.View.Horizontal);
  EXPECT_EQ(actual.View.LineNumbers, expected.View.LineNumbers);
  EXPECT_EQ(actual.View.Compare.SyncWindow, expected.View.Compare.SyncWindow);
  EXPECT_EQ(actual.View.Compare.CompressWhite, expected.View.Compare.CompressWhite);
  EXPECT_EQ(actual.Quiet, expected.Quiet);
  EXPECT_EQ(actual.Pause, expected.Pause);
  EXPECT_EQ(actual.View.Rulers, expected.View.Rulers);
  EXPECT_EQ(actual.View.Compare.Mask, expected.View.Compare.Mask);
  EXPECT_EQ(actual.View.Compare.IgnoreCase, expected.View.Compare.IgnoreCase);
  EXPECT_EQ(actual.View.Compare.Obtuse, expected.View.Compare.Obtuse);
  EXPECT_EQ(actual.View.Hex, expected.View.Hex);
  EXPECT_EQ(actual.View.Fold, expected.View.Fold);
  EXPECT_EQ(actual.View.FoldContext, expected.View.FoldContext);
  EXPECT_EQ(actual.View.Compare.IgnoreAllWhite, expected.View.Compare.IgnoreAllWhite);
  EXPECT_EQ(actual.View.Compare.IgnoreBlankLines, expected.View.Compare.IgnoreBlankLines);
  EXPECT_EQ(actual.Mouse, expected.Mouse);
}

TEST(NameParts, SplitAtTheLastSlashAndTheLastDot) {
  struct TCase {
    std::string Name, Dir, Part, Ext;
  };
  // A dot counts only after the last slash and not as the first character of the name:
  // "dir.d/file" has no extension and ".profile" is all name, but ".bashrc.old" splits at its
  // second dot. A dot at the very end is an extension of its own, so "/x/a." gives ".", which
  // differs from no extension at all.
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
    // The parts joined again must give the name back, so a split may not drop or add a character,
    // not even a lone final dot.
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
      // The first name as it is: no dot added when it has no extension.
      {"a", "", "", "", "a", ""},
      {"a", ".", "", "", "a", "."},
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
    dir_.MakeDir("y");
    dir_.Write("q?.txt", "");
    dir_.Write("st*r", "");
  }

  // "{d}" in a text stands for the scratch directory.
  std::string Expand(std::string text) const {
    // Each pass searches from the start again, so the loop ends only because the scratch path
    // itself holds no "{d}".
    for (size_t at; (at = text.find("{d}")) != text.npos;) text.replace(at, 3, dir_.Path.string());
    return text;
  }

  TTempDir dir_;
};

TEST_F(CommandLineTest, FileNames) {
  struct TCase {
    std::vector<std::string> Arguments;
    bool Result;
    std::string File1, File2;
    bool Built = true;  // the second name comes from the name rules
  };
  const std::string long300(300, 'n');
  // The longest name the system takes, and the name that has one byte more.
  const std::string longest(PATH_MAX - 1, 'n');
  const std::vector<TCase> cases = {
      {{"/x/a.txt"}, true, "/x/a.txt", "/x/a.BAK"},
      {{"a.txt"}, true, "a.txt", "a.BAK"},
      {{"/x/a.b.c"}, true, "/x/a.b.c", "/x/a.b.BAK"},
      // A plain second name is in the current directory, as the shell means it.
      {{"/x/a.txt", "b.txt"}, true, "/x/a.txt", "b.txt", false},
      {{"/etc/sysctl.conf", "sysctl.conf"}, true, "/etc/sysctl.conf", "sysctl.conf", false},
      {{"/dev/fd/63", "a.txt"}, true, "/dev/fd/63", "a.txt", false},
      {{"/x/a.txt", "*.old"}, true, "/x/a.txt", "/x/a.old"},
      {{"/x/a.txt", "b.*"}, true, "/x/a.txt", "/x/b.txt"},
      {{"/x/a.txt", "*"}, true, "/x/a.txt", "/x/a"},
      {{"/x/a.txt", "sub/b.txt"}, true, "/x/a.txt", "sub/b.txt", false},
      {{"/x/a.txt", "{d}/y/"}, true, "/x/a.txt", "{d}/y/a.txt"},
      {{"/x/a.txt", "{d}/y"}, true, "/x/a.txt", "{d}/y/a.txt"},
      {{"/x/a.txt", "{d}/missing"}, true, "/x/a.txt", "{d}/missing", false},
      // A directory takes the first file's name as it is: no dot added.
      {{"/x/a", "{d}/y/"}, true, "/x/a", "{d}/y/a"},
      {{"/x/a", "{d}/y"}, true, "/x/a", "{d}/y/a"},
      {{"Makefile", "{d}/y/"}, true, "Makefile", "{d}/y/Makefile"},
      {{"/x/.bashrc", "{d}/y"}, true, "/x/.bashrc", "{d}/y/.bashrc"},
      {{"/x/a.", "{d}/y"}, true, "/x/a.", "{d}/y/a."},
      {{"{d}/a.txt", "."}, true, "{d}/a.txt", "./a.txt"},
      // An empty second name still takes the first name.
      {{"/x/a.txt", ""}, true, "/x/a.txt", "/x/a.txt"},
      {{"/x/a.txt", "b?.txt"}, true, "/x/a.txt", "/x/b?.txt"},
      {{"/x/a.txt", "b", "c"}, true, "/x/a.txt", "b", false},
      // "-" is standard input, as either name; after "--" every argument is
      // a name.
      {{"-", "/x/a.txt"}, true, "-", "/x/a.txt", false},
      {{"/x/a.txt", "-"}, true, "/x/a.txt", "-", false},
      {{"--", "-b"}, true, "-b", "-b.BAK"},
      {{"--", "-b", "--x"}, true, "-b", "--x", false},
      {{"-b", "--", "--", "a"}, true, "--", "a", false},
      {{".profile"}, true, ".profile", ".profile.BAK"},
      {{"/x/.profile", "*.old"}, true, "/x/.profile", "/x/.profile.old"},
      {{"x:a.txt"}, true, "x:a.txt", "x:a.BAK"},
      // Names are kept whole: a name longer than 255 bytes is not cut.
      {{long300}, true, long300, long300 + ".BAK"},
      {{"/x/" + long300 + ".txt", "*.old"},
       true,
       "/x/" + long300 + ".txt",
       "/x/" + long300 + ".old"},
      {{longest, "b"}, true, longest, "b", false},
      {{"*.txt"}, false, "", ""},
      {{"a?.txt", "b.txt"}, false, "", ""},
      // A first name with a wildcard that names an existing file is taken.
      {{"{d}/q?.txt"}, true, "{d}/q?.txt", "{d}/q?.BAK"},
      {{"{d}/q?.txt", "b"}, true, "{d}/q?.txt", "b", false},
      {{"{d}/st*r"}, true, "{d}/st*r", "{d}/st*r.BAK"},
      {{"{d}/q*.txt"}, false, "", ""},
      // Standard input needs one other file: "-" twice, or a second name
      // built from "-", is refused.
      {{"-", "-"}, false, "", ""},
      {{"-"}, false, "", ""},
      {{"-", "{d}/y"}, false, "", ""},
      {{"-", "*.old"}, false, "", ""},
      {{"-", "{d}/y/b.txt"}, true, "-", "{d}/y/b.txt", false},
      {{"/x/"}, false, "", ""},
      {{""}, false, "", ""},
      {{}, false, "", ""},
  };
  for (const TCase& test : cases) {
    std::vector<std::string> arguments;
    for (const std::string& argument : test.Arguments) arguments.push_back(Expand(argument));
    SCOPED_TRACE(arguments.empty() ? "(none)" : arguments[0] + " " + arguments.back());
    TParsedCommandLine parsed = ParseLine(arguments);
    EXPECT_EQ(parsed.Outcome == TCommandLine::Names, test.Result);
    EXPECT_EQ(parsed.File1Name, Expand(test.File1));
    EXPECT_EQ(parsed.File2Name, Expand(test.File2));
    if (test.Result) {
      EXPECT_EQ(parsed.SecondBuilt, test.Built);
    }
  }
}

// The Win32 name rules, run here as the Win32 build runs them: '\\', '/' and
// a drive's ':' separate, built names use '\\', the \\?\ and \\.\ prefixes
// are no pattern, and a leading dot starts the extension.
TEST_F(CommandLineTest, Win32NameRules) {
  struct TCase {
    std::vector<std::string> Arguments;
    TCommandLine Outcome;
    std::string File1, File2;
  };
  const std::vector<TCase> cases = {
      {{"Z:\\r\\a.txt"}, TCommandLine::Names, "Z:\\r\\a.txt", "Z:\\r\\a.BAK"},
      {{"dir.x/file"}, TCommandLine::Names, "dir.x/file", "dir.x/file.BAK"},
      {{"x/a.txt", "*.old"}, TCommandLine::Names, "x/a.txt", "x/a.old"},
      {{"Z:\\r\\a.txt", "b.txt"}, TCommandLine::Names, "Z:\\r\\a.txt", "b.txt"},
      {{"Z:\\r\\a.txt", "*.old"}, TCommandLine::Names, "Z:\\r\\a.txt", "Z:\\r\\a.old"},
      {{"Z:a.txt"}, TCommandLine::Names, "Z:a.txt", "Z:a.BAK"},
      {{"src/f.txt", "{d}/y"}, TCommandLine::Names, "src/f.txt", "{d}/y\\f.txt"},
      {{"src\\f.txt", "{d}/y/"}, TCommandLine::Names, "src\\f.txt", "{d}/y/f.txt"},
      {{"\\\\?\\Z:\\tmp\\p.txt"},
       TCommandLine::Names,
       "\\\\?\\Z:\\tmp\\p.txt",
       "\\\\?\\Z:\\tmp\\p.BAK"},
      {{"\\\\.\\COM1", "b"}, TCommandLine::Names, "\\\\.\\COM1", "b"},
      {{"\\\\?\\Z:\\tmp\\p?.txt"}, TCommandLine::FirstIsPattern, "", ""},
      {{"x\\a*.txt"}, TCommandLine::FirstIsPattern, "", ""},
      // No Win32 name holds a wildcard: refused even where a file has one.
      {{"{d}/q?.txt"}, TCommandLine::FirstIsPattern, "", ""},
      {{"Z:\\"}, TCommandLine::FirstNoName, "", ""},
      {{"adir/"}, TCommandLine::FirstNoName, "", ""},
      {{".profile"}, TCommandLine::FirstNoName, "", ""},
  };
  for (const TCase& test : cases) {
    std::vector<std::string> arguments;
    for (const std::string& argument : test.Arguments) arguments.push_back(Expand(argument));
    SCOPED_TRACE(arguments[0]);
    TParsedCommandLine parsed = ParseCommandLine(arguments, kWin32NameRules);
    EXPECT_EQ(parsed.Outcome, test.Outcome);
    EXPECT_EQ(parsed.File1Name, Expand(test.File1));
    EXPECT_EQ(parsed.File2Name, Expand(test.File2));
  }
  TNameParts parts = SplitName("dir.x/file", kWin32NameRules);
  EXPECT_EQ(parts.Dir, "dir.x/");
  EXPECT_EQ(parts.Ext, "");
  parts = SplitName("\\\\?\\Z:\\p.txt", kWin32NameRules);
  EXPECT_EQ(parts.Dir, "\\\\?\\Z:\\");
  EXPECT_EQ(parts.Name, "p");
}

// A first name that cannot be used says why, and which name it was.
TEST_F(CommandLineTest, RefusedFirstNames) {
  struct TCase {
    std::vector<std::string> Arguments;
    TCommandLine Outcome;
    std::string Argument;
  };
  const std::vector<TCase> cases = {
      {{}, TCommandLine::NoFirstName, ""},
      {{"-b", "-w"}, TCommandLine::NoFirstName, ""},
      {{"*.txt", "b"}, TCommandLine::FirstIsPattern, "*.txt"},
      {{"-b", "/x/a?.txt"}, TCommandLine::FirstIsPattern, "/x/a?.txt"},
      {{"/x/"}, TCommandLine::FirstNoName, "/x/"},
      {{""}, TCommandLine::FirstNoName, ""},
      {{"-b", "-", "-"}, TCommandLine::InputAlone, "-"},
      {{"-"}, TCommandLine::InputAlone, "-"},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Argument);
    TParsedCommandLine parsed = ParseLine(test.Arguments);
    EXPECT_EQ(parsed.Outcome, test.Outcome);
    EXPECT_EQ(parsed.Argument, test.Argument);
  }
}

// A name the system cannot open, typed or built, is refused as a whole:
// never cut to a name that fits.
TEST_F(CommandLineTest, NamesTooLongForTheSystem) {
  struct TCase {
    std::vector<std::string> Arguments;
    std::string Named;
  };
  const std::string longest(PATH_MAX - 1, 'n');
  const std::string tooLong(PATH_MAX, 'n');
  const std::string nearly(PATH_MAX - 4, 'n');
  const std::vector<TCase> cases = {
      {{tooLong}, tooLong},
      {{"a.txt", tooLong}, tooLong},
      {{nearly}, nearly + ".BAK"},  // the built name is one byte too long
      {{longest, "/x/" + longest}, "/x/" + longest},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Named.size());
    TParsedCommandLine parsed = ParseLine(test.Arguments);
    EXPECT_EQ(parsed.Outcome, TCommandLine::NameTooLong);
    EXPECT_EQ(parsed.Argument, test.Named);
    EXPECT_EQ(parsed.File1Name, "");
    EXPECT_EQ(parsed.File2Name, "");
  }
}

// Long options in the GNU form set the same fields as their letters; a lone
// "--" ends the options.
TEST_F(CommandLineTest, LongOptions) {
  struct TCase {
    std::vector<std::string> Arguments;
    TCommandLine Outcome;
    std::string Letters;  // the switches the long options stand for
    std::string Argument = "";
  };
  const std::vector<TCase> cases = {
      {{"--batch", "a"}, TCommandLine::Names, "-b"},
      {{"--lines=3", "a"}, TCommandLine::Names, "-3"},
      {{"--lines", "7", "a"}, TCommandLine::Names, "-7"},
      {{"--match=2", "a"}, TCommandLine::Names, "-2"},
      {{"--ignore-case", "a"}, TCommandLine::Names, "-c"},
      {{"--highlight", "a"}, TCommandLine::Names, "-d"},
      {{"--horizontal", "a"}, TCommandLine::Names, "-h"},
      {{"--mask", "a"}, TCommandLine::Names, "-m"},
      {{"--no-numbers", "a"}, TCommandLine::Names, "-n"},
      {{"--obtuse", "a"}, TCommandLine::Names, "-o"},
      {{"--pause", "a"}, TCommandLine::Names, "-p"},
      {{"--rulers", "a"}, TCommandLine::Names, "-r"},
      {{"--sync500", "a"}, TCommandLine::Names, "-s"},
      {{"--white", "a"}, TCommandLine::Names, "-w"},
      {{"a", "--quiet"}, TCommandLine::Names, "-z"},
      // Before long options were known, these letters were taken one by one.
      {{"--ignore-blanks", "a", "b"}, TCommandLine::UnknownOption, "-", "--ignore-blanks"},
      {{"--b", "a"}, TCommandLine::UnknownOption, "-", "--b"},
      {{"--Batch", "a"}, TCommandLine::UnknownOption, "-", "--Batch"},
      {{"--lines=0", "a"}, TCommandLine::BadValue, "-", "--lines=0"},
      {{"--lines=10", "a"}, TCommandLine::BadValue, "-", "--lines=10"},
      {{"a", "--lines"}, TCommandLine::BadValue, "-", "--lines"},
      // A bad value from the next argument is named with its option.
      {{"--lines", "old.txt", "new.txt"}, TCommandLine::BadValue, "-", "--lines old.txt"},
      {{"--match", "0", "a"}, TCommandLine::BadValue, "-", "--match 0"},
      {{"--batch=yes", "a"}, TCommandLine::BadValue, "-", "--batch=yes"},
      {{"--help", "a", "b"}, TCommandLine::Help, "-", "--help"},
      {{"-b", "--version"}, TCommandLine::Version, "-b", "--version"},
      {{"--", "--batch", "--white"}, TCommandLine::Names, "-"},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Arguments[0]);
    const TOptions expected = LettersOptions(test.Letters);
    TParsedCommandLine parsed = ParseLine(test.Arguments);
    EXPECT_EQ(parsed.Outcome, test.Outcome);
    if (test.Outcome != TCommandLine::Names) {
      EXPECT_EQ(parsed.Argument, test.Argument);
    }
    ExpectOptions(parsed.Options, expected);
  }
  const TParsedCommandLine parsed = ParseLine({"--", "--batch", "--white"});
  ASSERT_EQ(parsed.Outcome, TCommandLine::Names);
  EXPECT_EQ(parsed.File1Name, "--batch");
  EXPECT_EQ(parsed.File2Name, "--white");
}

// The long options without a letter of their own: what each sets, and the
// letters that stay as they were (-B is -b, a repeated w is still -w).
TEST_F(CommandLineTest, LongOptionsWithoutLetters) {
  struct TCase {
    std::vector<std::string> Arguments;
    uint8_t Batch, CompressWhite, IgnoreAllWhite, IgnoreBlankLines;
  };
  const std::vector<TCase> cases = {
      {{"--ignore-blank-lines", "a"}, 0, 0, 0, 1},
      {{"--ignore-all-space", "a"}, 0, 1, 1, 0},
      {{"--ignore-all-space", "-w", "a"}, 0, 1, 1, 0},
      {{"-ww", "a"}, 0, 1, 0, 0},
      {{"-B", "a"}, 1, 0, 0, 0},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Arguments[0]);
    const TParsedCommandLine parsed = ParseLine(test.Arguments);
    ASSERT_EQ(parsed.Outcome, TCommandLine::Names);
    const TCompareOptions& compare = parsed.Options.View.Compare;
    EXPECT_EQ(parsed.Options.Batch, test.Batch);
    EXPECT_EQ(compare.CompressWhite, test.CompressWhite);
    EXPECT_EQ(compare.IgnoreAllWhite, test.IgnoreAllWhite);
    EXPECT_EQ(compare.IgnoreBlankLines, test.IgnoreBlankLines);
  }
}

TEST_F(CommandLineTest, Switches) {
  struct TCase {
    std::vector<std::string> Arguments;
    bool Result;
    TOptions Expected;
  };
  auto with = [](auto change) {
    TOptions expected;
    change(expected);
    return expected;
  };
  const std::vector<TCase> cases = {
      {{"-3", "-5", "a", "b"}, true, with([](TOptions& o) { o.View.Compare.MatchCount = 5; })},
      // 0 sets nothing; x is HEX mode, o obtuse compare.
      {{"-x", "-o", "-0", "a", "b"}, true, with([](TOptions& o) {
         o.View.Hex = 1;
         o.View.Compare.Obtuse = 1;
       })},
      {{"-xO", "a"}, true, with([](TOptions& o) {
         o.View.Hex = 1;
         o.View.Compare.Obtuse = 1;
       })},
      {{"--hex", "a"}, true, with([](TOptions& o) { o.View.Hex = 1; })},
      {{"-s", "a", "b"}, true, with([](TOptions& o) { o.View.Compare.SyncWindow = 500; })},
      {{"-Sb", "-s", "a"}, true, with([](TOptions& o) {
         o.View.Compare.SyncWindow = 500;
         o.Batch = 1;
       })},
      {{"-c", "a", "b"}, true, with([](TOptions& o) { o.View.Compare.IgnoreCase = 1; })},
      {{"-xCw", "a"}, true, with([](TOptions& o) {
         o.View.Hex = 1;
         o.View.Compare.IgnoreCase = 1;
         o.View.Compare.CompressWhite = 1;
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
      // "-" alone is a name (standard input), no switch.
      {{"-n", "-n", "-", "a"}, true, with([](TOptions& o) { o.View.LineNumbers = 0; })},
      {{"-b"}, false, with([](TOptions& o) { o.Batch = 1; })},
      {{"-z", "*.txt", "-b"}, false, with([](TOptions& o) { o.Quiet = 1; })},
      // --fold takes its value only after "=": a next argument is a name.
      {{"--fold", "a"}, true, with([](TOptions& o) { o.View.Fold = 1; })},
      {{"--fold", "5", "a"}, true, with([](TOptions& o) { o.View.Fold = 1; })},
      {{"--fold=0", "a"}, true, with([](TOptions& o) {
         o.View.Fold = 1;
         o.View.FoldContext = 0;
       })},
      {{"a", "--fold=12"}, true, with([](TOptions& o) {
         o.View.Fold = 1;
         o.View.FoldContext = 12;
       })},
      {{"--fold=", "a"}, true, with([](TOptions& o) { o.View.Fold = 1; })},
      {{"--fold=-1", "a"}, false, TOptions{}},
      {{"--fold=x", "a"}, false, TOptions{}},
      // The mouse: as the console has it unless asked; the last word counts.
      {{"--no-mouse", "a"}, true, with([](TOptions& o) { o.Mouse = TMouseChoice::mcOff; })},
      {{"a", "--mouse"}, true, with([](TOptions& o) { o.Mouse = TMouseChoice::mcOn; })},
      {{"--mouse", "--no-mouse", "a"}, true, with([](TOptions& o) {
         o.Mouse = TMouseChoice::mcOff;
       })},
  };
  int number = 0;
  for (const TCase& test : cases) {
    SCOPED_TRACE("case " + std::to_string(++number));
    const TParsedCommandLine parsed = ParseLine(test.Arguments);
    EXPECT_EQ(parsed.Outcome == TCommandLine::Names, test.Result);
    ExpectOptions(parsed.Options, test.Expected);
  }
}

TEST(Options, Defaults) {
  const TOptions Options;
  EXPECT_EQ(Options.View.Compare.MatchCount, 4);
  EXPECT_EQ(Options.View.Highlight, 1);
  EXPECT_EQ(Options.View.LineNumbers, 1);
  EXPECT_EQ(Options.View.Compare.SyncWindow, 100);
  EXPECT_EQ(Options.Batch + Options.View.Horizontal + Options.View.Compare.CompressWhite +
                Options.Quiet + Options.Pause + Options.View.Rulers + Options.View.Compare.Mask +
                Options.View.Compare.Obtuse,
            0);
}

// The parser takes any table of switches: the value kinds, a switch given
// once only, a letter of a switch with a long name only, and what a switch's
// setter says, on a table of this test's own (the kinds the program's table
// does not use yet included).
TEST(SwitchTable, ValueKindsAndRepeats) {
  using V = TSwitchValue;
  // Each setter keeps its value in the options' match count: the value's
  // length, so that the test sees which value a switch was given.
  static constexpr TSwitch kTable[] = {
      {'a', "alone", V::None, "", 1, "",
       [](TOptions& o, std::string_view v) {
         o.View.Compare.MatchCount = static_cast<uint8_t>(10 + v.size());
         return TCommandLine::Names;
       }},
      {0, "attached", V::Attached, "X", 1, "",
       [](TOptions& o, std::string_view v) {
         o.View.Compare.MatchCount = static_cast<uint8_t>(20 + v.size());
         return v == "bad" ? TCommandLine::BadValue : TCommandLine::Names;
       }},
      {0, "either", V::AttachedOrNext, "X", 1, "",
       [](TOptions& o, std::string_view v) {
         o.View.Compare.MatchCount = static_cast<uint8_t>(30 + v.size());
         return TCommandLine::Names;
       }},
      {'o', "once", V::None, "", 0, "",
       [](TOptions& o, std::string_view) {
         o.Batch = 1;
         return TCommandLine::Names;
       }},
      {0, "stop", V::None, "", 1, "",
       [](TOptions&, std::string_view) { return TCommandLine::Version; }},
  };
  struct TCase {
    std::vector<std::string> Arguments;
    TCommandLine Outcome;
    int Count;  // the match count afterwards (4: untouched)
    std::string Argument = "";
  };
  const std::vector<TCase> cases = {
      {{"--alone", "f"}, TCommandLine::Names, 10},
      {{"-A", "f"}, TCommandLine::Names, 10},
      {{"--alone=x", "f"}, TCommandLine::BadValue, 4, "--alone=x"},
      {{"--attached=abc", "f"}, TCommandLine::Names, 23},
      {{"--attached=", "f"}, TCommandLine::Names, 20},
      // Without "=" the next argument is no value of it: it stays a name.
      {{"--attached", "abc"}, TCommandLine::BadValue, 4, "--attached"},
      {{"--attached=bad", "f"}, TCommandLine::BadValue, 23, "--attached=bad"},
      {{"--either=ab", "f"}, TCommandLine::Names, 32},
      {{"--either", "abcd", "f"}, TCommandLine::Names, 34},
      {{"f", "--either"}, TCommandLine::Names, 30},
      // Given twice: a switch that may repeat takes the later use.
      {{"--either=a", "--either=abc", "f"}, TCommandLine::Names, 33},
      {{"--once", "f"}, TCommandLine::Names, 4},
      {{"--once", "--once", "f"}, TCommandLine::BadValue, 4, "--once"},
      {{"-o", "--once", "f"}, TCommandLine::BadValue, 4, "--once"},
      {{"-oO", "f"}, TCommandLine::BadValue, 4, "-oO"},
      // A digit is a switch only where the table has the digits' switch.
      {{"-3", "f"}, TCommandLine::Names, 4},
      {{"--stop", "f"}, TCommandLine::Version, 4, "--stop"},
      {{"--batch", "f"}, TCommandLine::UnknownOption, 4, "--batch"},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Arguments[0] + " " + test.Arguments[1]);
    const TParsedCommandLine parsed = ParseCommandLine(test.Arguments, kPosixNameRules, kTable);
    EXPECT_EQ(parsed.Outcome, test.Outcome);
    EXPECT_EQ(parsed.Options.View.Compare.MatchCount, test.Count);
    if (test.Outcome != TCommandLine::Names) {
      EXPECT_EQ(parsed.Argument, test.Argument);
    }
  }
}

// The program's table: each long name and each letter names one switch (the
// digits' switch aside, which --lines and --match share), letters are lower
// case, a letter's switch takes no value, and every switch has its help.
TEST(SwitchTable, ProgramSwitchesAreDistinct) {
  const std::span<const TSwitch> table = ProgramSwitches();
  for (size_t i = 0; i < table.size(); ++i) {
    const TSwitch& a = table[i];
    SCOPED_TRACE(std::string(a.Name));
    EXPECT_FALSE(a.Help.empty());
    EXPECT_NE(a.Apply, nullptr);
    if (a.Letter != 0 && a.Letter != kDigitSwitch) {
      EXPECT_EQ(a.Letter, a.Letter | 0x20) << "letters are looked up in lower case";
      // A letter in a group takes no value: its switch has none, or one that
      // may be left out.
      EXPECT_TRUE(a.Value == TSwitchValue::None || a.Value == TSwitchValue::Optional)
          << "a letter in a group takes no value";
    }
    if (a.Value != TSwitchValue::None) {
      EXPECT_FALSE(a.ValueName.empty());
    }
    for (size_t k = i + 1; k < table.size(); ++k) {
      EXPECT_NE(a.Name, table[k].Name);
      if (a.Letter != 0 && a.Letter != kDigitSwitch) {
        EXPECT_NE(a.Letter, table[k].Letter);
      }
    }
  }
}

// The usage screen's two pages, as fixtures shared with the end-to-end table.
std::vector<std::string> FixtureLines(const std::string& name) {
  // A file that cannot be opened gives an empty list and no error, so the tests below check the
  // sizes or the contents.
  std::ifstream in(std::string(LTW_TEST_FIXTURES) + "/" + name);
  std::vector<std::string> lines;
  // The line ends are stripped here, so the expected texts add "\n" to each line again.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The fixtures are read during static initialization, before any test runs, and then shared by the
// tests.
const std::vector<std::string> kPage1 = FixtureLines("usage_page1.txt");
const std::vector<std::string> kPage2 = FixtureLines("usage_page2.txt");

const std::vector<std::string> kLongOptions = FixtureLines("long_options.txt");

// --help ends with the long options, each name listed, each line within 79
// columns; the fixture is shared with the end-to-end table.
TEST(Usage, LongOptionsListed) {
  MemReset(80, 25, 0x07, false);
  ShowLongOptions();
  std::string expected;
  for (const std::string& line : kLongOptions) {
    EXPECT_LE(line.size(), 79u) << line;
    expected += line + "\n";
  }
  EXPECT_EQ(MemRawOutput(), expected);
  for (std::string_view name : {"--batch",
                                "--lines=N",
                                "--match=N",
                                "--ignore-case",
                                "--highlight",
                                "--horizontal",
                                "--mask",
                                "--no-numbers",
                                "--obtuse",
                                "--pause",
                                "--rulers",
                                "--sync500",
                                "--white",
                                "--no-mouse",
                                "--mouse",
                                "--quiet",
                                "--ignore-blank-lines",
                                "--ignore-all-space",
                                "--help",
                                "--version"}) {
    EXPECT_NE(expected.find("    " + std::string(name) + " "), expected.npos) << name;
  }
}

TEST(Usage, FixturesHoldBothPages) {
  // The row numbers in the console test below depend on these sizes: 18 lines from row 4 end at
  // row 21, and 6 lines from row 23 end at row 28.
  ASSERT_EQ(kPage1.size(), 18u);
  ASSERT_EQ(kPage2.size(), 6u);
}

// Into a pipe the usage screen is its bytes, the prompt included on a line
// of its own: the cursor cannot go back over it there, and nobody could
// answer it.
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
  expected += "\nPress any key to continue . . .\n";
  for (const std::string& line : kPage2) expected += line + "\n";
  EXPECT_EQ(MemRawOutput(), expected);
}

// On the console the screen is cleared, and the second page overwrites the
// prompt once a key has been read.
TEST(Usage, SecondPageOverwritesThePrompt) {
  // With 50 rows the whole screen fits without scrolling, so the fixed row numbers below hold; the
  // 29 rows used would not fit into 25.
  MemReset(80, 50, 0x07, true);
  // Text left on row 1 shows whether the screen is cleared, as that row must be empty afterwards.
  WriteText("old text");
  // Two keys are queued and one must be left, which shows that the prompt reads exactly one.
  MemPushKeys({kKeyEnter, KeyWithChar(kScanS, 's')});
  ShowUsage();
  EXPECT_EQ(MemKeysLeft(), 1u);
  auto row = [](int r) {
    std::string text = MemRowText(r);
    // On a blank row find_last_not_of gives npos, and adding 1 wraps it to 0, so the result is an
    // empty string.
    return text.substr(0, text.find_last_not_of(' ') + 1);
  };
  EXPECT_EQ(row(1), "");
  std::string banner = CentredLine(BannerText());
  EXPECT_EQ(row(2), banner.substr(0, banner.find_last_not_of(' ') + 1));
  EXPECT_EQ(row(3), "");
  for (size_t i = 0; i < kPage1.size(); ++i) EXPECT_EQ(row(4 + static_cast<int>(i)), kPage1[i]);
  EXPECT_EQ(row(22), "");
  // The prompt stood on row 23, below the blank row 22. Comparing the whole row also catches an
  // end of the prompt sticking out behind a shorter line.
  for (size_t i = 0; i < kPage2.size(); ++i) EXPECT_EQ(row(23 + static_cast<int>(i)), kPage2[i]);
  EXPECT_EQ(row(29), "");
  EXPECT_EQ(CursorRow(), 29);
}

}  // namespace
