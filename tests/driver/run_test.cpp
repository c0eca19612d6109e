// Whole runs on the memory console: what goes to standard output, the exit
// code, the key prompts, and every way memory can run out.
#include "driver/run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "compare/codepages.h"
#include "console/memory_console.h"
#include "driver/banner.h"
#include "driver/closing.h"
#include "driver/linepair.h"
#include "driver/run_args.h"
#include "driver/run_helpers.h"
#include "linestore/heap.h"
#include "linestore/lines.h"
#include "linestore/loader.h"
#include "linestore/longlines.h"
#include "temp_dir.h"

namespace {

std::string Verdict(const std::string& a, const std::string& b, const std::string& word) {
  return "\n\"" + a + "\" and \"" + b + "\" are " + word + "identical\n";
}

// Built piece by piece: GCC 12 at -O3 warns (-Wrestrict) on "\n" + text.
std::string Closing() {
  std::string closing = "\n";
  closing += CentredLine(kClosingLine);
  closing += "\n\n";
  return closing;
}

const std::string kPrompt = "Press any key to continue . . .\n";
const std::string kInputAlone = "\nStandard input needs one other file to compare with\n\n";

class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HeapSetBudget(-1);
    same1_ = dir_.Write("same1.txt", "one\ntwo\nthree\n");
    same2_ = dir_.Write("same2.txt", "one\r\ntwo\r\nthree");
    other_ = dir_.Write("other.txt", "one\nTWO\nthree\n");
    missing_ = (dir_.Path / "missing.txt").string();
    subdir_ = dir_.MakeDir("sub");
    dir_.Write("sub/same1.txt", "one\ntwo\nthree\n");
    plain_ = dir_.Write("plain", "one\n");
    dir_.Write("sub/plain", "one\n");
    question_ = dir_.Write("what?.txt", "one\ntwo\nthree\n");
  }
  void TearDown() override { HeapSetBudget(-1); }

  // One run with standard output a pipe (or the console). Without a budget
  // of the test's own it runs under one, and every way out must give back
  // every byte.
  TRunEnd Run(const std::vector<std::string>& arguments, bool console = false) {
    const bool budgeted = HeapBudgetLeft() < 0;
    if (budgeted) HeapSetBudget(kPlenty);
    TRunEnd end = RunArguments(arguments, console);
    if (budgeted) {
      EXPECT_EQ(HeapBudgetLeft(), kPlenty);
      HeapSetBudget(-1);
    }
    EXPECT_EQ(WholeLinesKept(), 0u);
    return end;
  }

  TTempDir dir_;
  std::string same1_, same2_, other_, missing_, subdir_, plain_, question_;
};

TEST_F(RunTest, OutputAndExitCodes) {
  const std::vector<TRunCase> cases = {
      {"identical",
       {same1_, same2_},
       0,
       kWait + Progress(same1_) + Progress(same2_) + Verdict(same1_, same2_, "")},
      {"identical, batch",
       {"-b", same1_, same2_},
       0,
       kWait + Progress(same1_) + Progress(same2_) + Verdict(same1_, same2_, "")},
      {"identical, pause",
       {"-p", same1_, same2_},
       0,
       kWait + Progress(same1_) + Progress(same2_) + Verdict(same1_, same2_, "") + kPrompt},
      {"identical, batch and pause: no pause",
       {"-bp", same1_, same2_},
       0,
       kWait + Progress(same1_) + Progress(same2_) + Verdict(same1_, same2_, "")},
      {"differing, batch",
       {same1_, "-b", other_},
       1,
       kWait + Progress(same1_) + Progress(other_) + Verdict(same1_, other_, "not ")},
      {"differing, batch and pause: no pause",
       {"-p", "-b", same1_, other_},
       1,
       kWait + Progress(same1_) + Progress(other_) + Verdict(same1_, other_, "not ")},
      {"differing into a pipe: no viewer",
       {same1_, other_},
       1,
       kWait + Progress(same1_) + Progress(other_) + Verdict(same1_, other_, "not ")},
      {"compressed white space makes them equal",
       {"-w", same1_, dir_.Write("w.txt", " one\ntwo  \n three\n")},
       0,
       kWait + Progress(same1_) + Progress((dir_.Path / "w.txt").string()) +
           Verdict(same1_, (dir_.Path / "w.txt").string(), "")},
      {"missing second file",
       {same1_, missing_},
       2,
       kWait + Progress(same1_) + CantLoad(2, missing_, kNoSuchFile)},
      {"missing second file, pause",
       {"-p", same1_, missing_},
       2,
       kWait + Progress(same1_) + CantLoad(2, missing_, kNoSuchFile) + kPrompt},
      {"missing first file", {missing_, same1_}, 2, kWait + CantLoad(1, missing_, kNoSuchFile)},
      {"missing first file, quiet", {"-z", missing_, same1_}, 2, kWait},
      // A folder is compared with a second folder only.
      {"directory as first file",
       {subdir_, same1_},
       2,
       "\nA folder is compared with a folder, not with a file: \"" + same1_ + "\"\n\n"},
      {"directory as second name",
       {same1_, subdir_},
       0,
       kWait + Progress(same1_) + Progress(subdir_ + "/same1.txt") +
           Verdict(same1_, subdir_ + "/same1.txt", "")},
      {"directory as second name, no such file in it",
       {other_, subdir_},
       2,
       kWait + Progress(other_) + CantLoad(2, subdir_ + "/other.txt", kNoSuchFile)},
      // A first name without an extension is looked up in the directory as
      // it is, with no dot added.
      {"directory as second name, first name without an extension",
       {plain_, subdir_},
       0,
       kWait + Progress(plain_) + Progress(subdir_ + "/plain") +
           Verdict(plain_, subdir_ + "/plain", "")},
      // Batch mode shows no usage screen: a line says what was wrong.
      {"no file: batch", {"-b"}, 2, "\nNo file to compare\n\n"},
      {"no file: quiet", {"-z"}, 2, ""},
      {"a pattern as first name, batch before it",
       {"-b", "*.txt"},
       2,
       "\nA pattern can't be file 1: \"*.txt\"\n\n"},
      {"a pattern as first name, batch and quiet", {"-bz", "*.txt"}, 2, ""},
      {"no name part, batch", {"-b", "/x/"}, 2, "\nNo file name in file 1: \"/x/\"\n\n"},
      {"an empty first name, batch: shown as \"\"",
       {"-b", ""},
       2,
       "\nNo file name in file 1: \"\"\n\n"},
      // Standard input is compared with one other file: never with itself,
      // never with a name built from "-"; in every mode a line says so.
      {"standard input twice", {"-b", "-", "-"}, 2, kInputAlone},
      {"standard input twice, not batch", {"-", "-"}, 2, kInputAlone},
      {"standard input alone", {"-b", "-"}, 2, kInputAlone},
      {"standard input and a directory", {"-b", "-", subdir_}, 2, kInputAlone},
      {"standard input and a pattern", {"-b", "-", "*.old"}, 2, kInputAlone},
      {"standard input twice, quiet", {"-bz", "-", "-"}, 2, ""},
      // A first name holding '?' or '*' that names an existing file is that
      // file (POSIX); one that names nothing is still refused as a pattern.
      {"a first name with '?' that exists",
       {"-b", question_, same1_},
       0,
       kWait + Progress(question_) + Progress(same1_) + Verdict(question_, same1_, "")},
      {"a first name with '?' that does not exist",
       {"-b", dir_.Path.string() + "/sam?1.txt", same1_},
       2,
       "\nA pattern can't be file 1: \"" + dir_.Path.string() + "/sam?1.txt\"\n\n"},
  };
  for (const TRunCase& test : cases) {
    SCOPED_TRACE(test.Name);
    TRunEnd end = Run(test.Arguments);
    EXPECT_EQ(ExitCode(end.Code), test.Code);
    EXPECT_TRUE(end.Closing);
    EXPECT_EQ(MemRawOutput(), test.Output);
  }
}

// A process started without standard input: "-" is refused as either name
// (not read from the null device put in its place); other names still run.
TEST_F(RunTest, ClosedStandardInput) {
  const std::string closed = "\nStandard input is closed\n\n";
  const std::vector<TRunCase> cases = {
      {"first name", {"-b", "-", same1_}, 2, closed},
      {"second name", {same1_, "-"}, 2, closed},
      {"quiet", {"-bz", "-", same1_}, 2, ""},
      {"no standard input named",
       {"-b", same1_, same2_},
       0,
       kWait + Progress(same1_) + Progress(same2_) + Verdict(same1_, same2_, "")},
  };
  TRunConfig config;
  config.InputClosed = true;
  for (const TRunCase& test : cases) {
    SCOPED_TRACE(test.Name);
    TRunEnd end = RunArguments(test.Arguments, false, config);
    EXPECT_EQ(ExitCode(end.Code), test.Code);
    EXPECT_TRUE(end.Closing);
    EXPECT_EQ(MemRawOutput(), test.Output);
  }
}

TEST_F(RunTest, NoArgumentsShowTheUsageScreen) {
  TRunEnd end = Run({});
  EXPECT_EQ(ExitCode(end.Code), 2);
  EXPECT_NE(MemRawOutput().find("command line usage: LTW"), std::string::npos);
  EXPECT_NE(MemRawOutput().find("2: file not found"), std::string::npos);
  // A pattern placed before a switch: the switch is never seen.
  end = Run({"*.txt", "-b"});
  EXPECT_EQ(ExitCode(end.Code), 2);
  EXPECT_NE(MemRawOutput().find("command line usage: LTW"), std::string::npos);
}

TEST_F(RunTest, QuietRunStartsAtTheTopLeftCorner) {
  MemReset(80, 25, 0x07, true);
  TRunEnd end = Run({"-z", missing_, same1_}, true);
  EXPECT_EQ(ExitCode(end.Code), 2);
  EXPECT_EQ(MemRowText(1).substr(0, kWait.size() - 1), kWait.substr(0, kWait.size() - 1));
}

// On a console that can show it, differing files go to the viewer, which
// decides the exit code (here ESC: the scripted keyboard has no more keys)
// and leaves the screen to the closing line; batch mode reports instead.
TEST_F(RunTest, ViewerOpensOnlyOnAConsole) {
  TRunEnd end = Run({same1_, other_}, true);
  EXPECT_EQ(ExitCode(end.Code), 1);
  EXPECT_FALSE(MemFullScreen());
  std::string screen;
  for (int row = 1; row <= 25; ++row) screen += MemRowText(row);
  EXPECT_EQ(screen.find("identical"), std::string::npos);

  end = Run({"-b", same1_, other_}, true);
  EXPECT_EQ(ExitCode(end.Code), 1);
  screen.clear();
  for (int row = 1; row <= 25; ++row) screen += MemRowText(row);
  EXPECT_NE(screen.find("are not identical"), std::string::npos);
}

TEST_F(RunTest, NoMemoryForTheCodePages) {
  HeapSetBudget(100);
  TRunEnd end = Run({same1_, other_});
  EXPECT_EQ(ExitCode(end.Code), 3);
  EXPECT_FALSE(end.Closing);
  EXPECT_EQ(MemRawOutput(), kWait + "Out of memory !\n");
}

// True when the code pages and both files fit into the budget, so that a
// run with it can only have run out in the comparison.
bool LoadsFit(int64_t budget, const std::string& a, const std::string& b) {
  HeapSetBudget(budget);
  // The code pages stay while the files load, as in a run.
  const std::optional<TCodePages> pages = LoadCodePages();
  bool fit = pages.has_value();
  {
    TLinePair lines;
    fit = fit && LoadFile(lines.File1Lines, a) == TResult::Ok &&
          LoadFile(lines.File2Lines, b) == TResult::Ok;
  }
  HeapSetBudget(-1);
  return fit;
}

// Every budget from nothing to plenty: each run ends with code 3 and the
// message after the step that ran out, or with the verdict; nothing is lost.
// The runs go into a pipe without batch mode, so that both files are loaded
// in full and compared (batch mode reads them without keeping them; its
// shortages are in batch_test.cpp).
TEST_F(RunTest, EveryShortageOfMemoryEndsWithCodeThree) {
  // Lines of about 250 characters: each file's block is larger than the
  // 32768 bytes a load needs free to start, so that a load can run out.
  std::string text1, text2;
  const std::string tail(240, 'p');
  for (int i = 0; i < 140; ++i) {
    text1 += "line " + std::to_string(i) + tail + "\n";
    text2 += "line " + std::to_string(i) + tail + "\n";
    // Lines only the second file has: the first file needs filler rows.
    if (i == 70) {
      for (int k = 0; k < 1500; ++k) text2 += "extra\n";
    }
  }
  std::string a = dir_.Write("a.txt", text1), b = dir_.Write("b.txt", text2);
  const std::string oom = "\nOut of memory !\n\n";
  const std::vector<std::string> outcomes = {
      kWait + "Out of memory !\n",  // the code-page list
      kWait + oom,                  // before the first file
      // A load that ran out ends its progress line without "Ok".
      kWait + Progress(a, "") + oom,  // in the first file
      // Before the second file: file 1's block stays with its lines, and
      // what is left is no more than a load needs free to start.
      kWait + Progress(a) + oom,
      kWait + Progress(a) + Progress(b, "") + oom,  // in the second file
      kWait + Progress(a) + Progress(b) + oom,      // comparing
      kWait + Progress(a) + Progress(b) + Verdict(a, b, "not "),
  };
  std::vector<int> seen(outcomes.size(), 0);
  int comparisonShortages = 0;
  for (int64_t budget = 0; budget < 400'000; budget += 97) {
    HeapSetBudget(budget);
    TRunEnd end = Run({a, b});
    ASSERT_EQ(HeapBudgetLeft(), budget) << budget;
    size_t outcome = 0;
    std::string output = MemRawOutput();
    while (outcome < outcomes.size() && output != outcomes[outcome]) ++outcome;
    ASSERT_LT(outcome, outcomes.size()) << budget << ": " << MemRawOutput();
    ++seen[outcome];
    ASSERT_EQ(ExitCode(end.Code), outcome + 1 == outcomes.size() ? 1 : 3) << budget;
    ASSERT_EQ(end.Closing, outcome != 0) << budget;
    if (ExitCode(end.Code) == 3 && LoadsFit(budget, a, b)) {
      ++comparisonShortages;
      // Quiet does not hide a comparison that ran out.
      HeapSetBudget(budget);
      EXPECT_EQ(ExitCode(Run({"-z", a, b}).Code), 3);
      EXPECT_EQ(MemRawOutput(), kWait + Progress(a) + Progress(b) + oom);
    }
    if (outcome + 1 == outcomes.size()) break;
  }
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_GT(seen[i], 0) << "outcome " << i;
  EXPECT_GT(comparisonShortages, 0);
}

// Quiet hides a failed load, not a failed comparison.
TEST_F(RunTest, QuietHidesLoadShortagesOnly) {
  HeapSetBudget(32768 + 2000);
  // The file's block alone is larger than the budget.
  std::string big = dir_.Write("big.txt", std::string(40000, 'x') + "\n");
  TRunEnd end = Run({"-z", big, same1_});
  EXPECT_EQ(ExitCode(end.Code), 3);
  EXPECT_EQ(MemRawOutput(), kWait + Progress(big, ""));
}

// A library's allocation that fails (it throws) still ends the run as the
// program's own shortages do: the line lists released as the stack unwinds,
// the screen given back, the message (and the key prompt with -p), the
// closing block and exit code 3.
TEST(OutOfMemoryDeathTest, FailedLibraryAllocationEndsWithCodeThree) {
  TTempDir dir;
  std::string name = dir.Write("a.txt", "a\nb\n");
  for (const uint8_t pause : {uint8_t{0}, uint8_t{1}}) {
    SCOPED_TRACE(pause);
    EXPECT_EXIT(
        {
          MemReset(80, 25, 0x07, false);
          HeapSetBudget(kPlenty);
          std::atexit([] {
            std::string report = MemRawOutput();
            report += HeapBudgetLeft() == kPlenty ? "released" : "kept";
            std::fputs(report.c_str(), stderr);
          });
          try {
            TLinePair lines;
            LoadFile(lines.File1Lines, name);
            throw std::bad_alloc();
          } catch (const std::bad_alloc&) {
            std::exit(ExitCode(FinishOutOfMemory(pause)));
          }
        },
        ::testing::ExitedWithCode(3),
        std::string("^\nOut of memory !\n\n") +
            (pause ? "Press any key to continue \\. \\. \\.\n" : "") +
            "\n +Linetwin: two files, one view +\n\nreleased$");
  }
}

// Calls the function where no exception may leave.
void CallWithoutThrowing(void (*function)()) noexcept { function(); }

// std::terminate for want of memory (no exception at all: the one for a
// failed allocation could not be had; or a bad_alloc that left a function
// that may not throw) ends with exit code 3; any other reason as before.
TEST(OutOfMemoryDeathTest, TerminateForWantOfMemoryEndsWithCodeThree) {
  EXPECT_EXIT(
      {
        MemReset(80, 25, 0x07, false);
        InstallOutOfMemoryWayOut();
        std::terminate();
      },
      ::testing::ExitedWithCode(3), "");
  EXPECT_EXIT(
      {
        MemReset(80, 25, 0x07, false);
        InstallOutOfMemoryWayOut();
        CallWithoutThrowing([] { throw std::bad_alloc(); });
      },
      ::testing::ExitedWithCode(3), "");
  EXPECT_DEATH(
      {
        MemReset(80, 25, 0x07, false);
        InstallOutOfMemoryWayOut();
        CallWithoutThrowing([] { throw std::logic_error("a fault"); });
      },
      "a fault");
}

TEST(ClosingLine, TwentyNineCharactersCentred) {
  EXPECT_EQ(kClosingLine, "Linetwin: two files, one view");
  EXPECT_EQ(CentredLine(kClosingLine),
            std::string(25, ' ') + "Linetwin: two files, one view" + std::string(25, ' '));
  EXPECT_EQ(CentredLine(""), std::string(79, ' '));
  EXPECT_EQ(CentredLine(std::string(78, 'x')), std::string(78, 'x') + " ");
  EXPECT_EQ(CentredLine(std::string(79, 'x')), std::string(79, 'x'));
  EXPECT_EQ(CentredLine(std::string(90, 'x')), std::string(90, 'x'));
  MemReset(80, 25, 0x07, false);
  WriteClosing();
  EXPECT_EQ(MemRawOutput(), Closing());
}

// A name of more than 255 characters shows as its first and last 126
// around "...", counted in characters: a UTF-8 sequence, or a byte that
// starts none. No character is cut in two.
TEST(ShortenedName, CountsCharacters) {
  auto repeat = [](const std::string& piece, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += piece;
    return text;
  };
  const std::string zhe = "\xD0\xB6";  // two bytes, one character
  struct TCase {
    const char* Name;
    std::string Given, Shown;
  };
  const TCase cases[] = {
      {"255 ASCII: whole", repeat("a", 255), repeat("a", 255)},
      {"256 ASCII: shortened", repeat("a", 256), repeat("a", 126) + "..." + repeat("a", 126)},
      {"255 two-byte letters: whole", repeat(zhe, 255), repeat(zhe, 255)},
      {"256 two-byte letters: 126 of them each side", repeat(zhe, 256),
       repeat(zhe, 126) + "..." + repeat(zhe, 126)},
      {"bytes that start no character count one each", "x" + repeat("\xFF", 300) + "y",
       "x" + repeat("\xFF", 125) + "..." + repeat("\xFF", 125) + "y"},
  };
  for (const TCase& c : cases) EXPECT_EQ(ShortenedName(c.Given), c.Shown) << c.Name;
}

// A failed write to standard output turns any exit code into 2; a run whose
// writes all went through keeps its own.
TEST(ExitCode, FailedWriteToStandardOutputIsExitCode2) {
  MemReset(80, 25, 0x07, false);
  EXPECT_EQ(CheckedExitCode(TExitStatus::Differ), TExitStatus::Differ);
  EXPECT_EQ(CheckedExitCode(TExitStatus::Identical), TExitStatus::Identical);
  MemFailOutput(28);
  WriteText("verdict");
  EXPECT_EQ(OutputWriteError(), 28u);
  EXPECT_EQ(CheckedExitCode(TExitStatus::Differ), TExitStatus::BadInput);
  EXPECT_EQ(CheckedExitCode(TExitStatus::Identical), TExitStatus::BadInput);
  MemReset(80, 25, 0x07, false);
  EXPECT_EQ(OutputWriteError(), 0u);
}

}  // namespace
