// Batch mode's verdict read side by side from both files, against the same
// run that loads both files in full and compares them: standard output byte
// for byte (progress lines, spinner steps, messages, verdict), exit code and
// closing, on a table of pairs, on random pairs and in every failure case;
// and what only the streamed verdict does: it runs in constant memory.
#include "driver/batch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "compare/codepages.h"
#include "console/memory_console.h"
#include "driver/run_args.h"
#include "driver/run_helpers.h"
#include "linestore/heap.h"
#include "linestore/longlines.h"
#include "linestore/model_lines.h"
#include "temp_dir.h"

namespace {

const std::string kOutOfMemory = "\nOut of memory !\n\n";

std::string Repeat(char c, size_t count) { return std::string(count, c); }

std::string Verdict(const std::string& a, const std::string& b, bool identical) {
  return "\n\"" + a + "\" and \"" + b + "\" are " + (identical ? "" : "not ") + "identical\n";
}

class BatchTest : public ::testing::Test {
 protected:
  void SetUp() override { HeapSetBudget(-1); }
  void TearDown() override { HeapSetBudget(-1); }

  TTempDir dir_;
};

std::string Copies(const std::string& text, int count) {
  std::string copies;
  for (int i = 0; i < count; ++i) copies += text;
  return copies;
}

// Lines of 99 characters up to byte 32767 (counting from 1), then `tail`,
// whose first byte is the block's last one.
std::string UpToTheBlockEnd(const std::string& tail) {
  std::string bytes;
  while (bytes.size() + 100 <= 32767) bytes += Repeat('p', 99) + "\n";
  bytes += Repeat('e', 32767 - bytes.size());
  return bytes + tail;
}

// The same lines with a line feed after each, line ends read as the rules
// say (for pairs that must be equal line by line).
std::string WithLineFeeds(const std::string& bytes) {
  std::string out;
  for (const std::string& line : ModelLines(bytes)) out += line + "\n";
  // A last line without a line end keeps going without one.
  if (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r') out.pop_back();
  return out;
}

struct TPair {
  const char* Name;
  std::string One;
  std::string Two;
  std::vector<std::string> Switches;
  uint8_t Code;  // 0 identical, 1 not
};

std::vector<TPair> Pairs() {
  const std::string abc = "a\nb\nc\n";
  const std::string head = Repeat('h', 300);
  const std::string split = UpToTheBlockEnd("\r\nb\n");
  return {
      {"identical", abc, abc, {}, 0},
      {"identical, other line ends", abc, "a\r\nb\n\rc", {}, 0},
      {"first line differs", abc, "x\nb\nc\n", {}, 1},
      {"middle line differs", abc, "a\nx\nc\n", {}, 1},
      {"last line differs", abc, "a\nb\nx\n", {}, 1},
      {"last line differs, no line end", "a\nb\nc", "a\nb\nd", {}, 1},
      {"second file one line longer", "a\nb\n", abc, {}, 1},
      {"first file one line longer", abc, "a\nb\n", {}, 1},
      {"one more empty line", "a\n", "a\n\n", {}, 1},
      {"both empty", "", "", {}, 0},
      {"empty against one empty line", "", "\n", {}, 1},
      {"one empty line against empty", "\r\n", "", {}, 1},
      {"empty against a line", "", "x", {}, 1},
      {"a line against empty", "x", "", {}, 1},
      {"line ends only", "\r\n\r\n", "\n\n", {}, 0},
      {"lone returns against line feeds", "a\rb\r", "a\nb\n", {}, 0},
      {"cr cr against cr lf", "a\r\rb", "a\r\nb", {}, 1},
      {"lf cr lf against lf lf", "a\n\r\nb", "a\n\nb", {}, 0},
      {"control bytes", std::string("\0\x1a\x7f\n", 4), std::string("\0\x1a\x7f\n", 4), {}, 0},
      {"control bytes differ", std::string("\0\n", 2), std::string("\x01\n", 2), {}, 1},
      {"tab against eight blanks", "\tx\n", "        x\n", {}, 1},
      {"tab against seven blanks", "\tx\n", "       x\n", {}, 1},
      {"tab against one blank", "\tx\n", " x\n", {}, 1},
      {"tab against a tab", "a\tx\n", "a\tx\n", {}, 0},
      {"the make pair", "all:\n\techo hi\n", "all:\n        echo hi\n", {}, 1},
      {"-c: a tab against a tab", "A\tX\n", "a\tx\n", {"-c"}, 0},
      {"-c: a tab against blanks", "A\tX\n", "a        x\n", {"-c"}, 1},
      {"-m: a tab stays a tab", "a\tb\n", "a\x01b\n", {"-m"}, 1},
      {"-m: tabs kept, other bytes masked", "\t\xe9\n", "\t\x02\n", {"-m"}, 0},
      {"long lines equal in the first 255 only", head + "one\n", head + "two\n", {}, 1},
      {"long lines, a tab against blanks past 255", head + "\tend\n", head + "        end", {}, 1},
      {"long lines, a tab against a tab past 255", head + "\tend\n", head + "\tend", {}, 0},
      {"-w: long lines, a tab against blanks past 255",
       head + "\tend\n",
       head + "  end",
       {"-w"},
       0},
      {"a cut line against its first 255", head + "\n", Repeat('h', 255) + "\n", {}, 1},
      {"255 characters each", Repeat('r', 255), Repeat('r', 255) + "\n", {}, 0},
      {"a line of 70000", Repeat('w', 70000), Repeat('w', 70000), {}, 0},
      {"a line of 70000, last byte differs",
       Repeat('w', 70000) + "x",
       Repeat('w', 70000) + "y",
       {},
       1},
      {"-w: blanks compressed", " a  b \n", "a b\n", {"-w"}, 0},
      {"without -w: blanks count", " a  b \n", "a b\n", {}, 1},
      {"-w: a tab against a blank", "a\tb\n", "a b\n", {"-w"}, 0},
      {"-w: a tab against eight blanks", "\tx\n", "        x\n", {"-w"}, 0},
      {"-w: tabs and blanks squeeze as one run", "a \t \tb\t\n", "a b\n", {"-w"}, 0},
      {"-w: a tab is no letter", "a\tb\n", "ab\n", {"-w"}, 1},
      {"-w -m: a tab against a blank", "a\t\x01\n", "a \x02\n", {"-w", "-m"}, 0},
      {"-w: blanks only against an empty line", "   \nz\n", "\nz\n", {"-w"}, 0},
      {"-w: a blank line against no line", "   \n", "", {"-w"}, 1},
      {"-w: long lines differing in blanks past 255", head + "  y\n", head + " y\n", {"-w"}, 0},
      {"-m: control bytes masked",
       "a\x01"
       "b\n",
       "a\x02"
       "b\n",
       {"-m"},
       0},
      {"-m: high bytes masked", "\xe9t\xe9\n", "\xe8t\x80\n", {"-m"}, 0},
      {"-m: a masked byte is no blank",
       "a\x01"
       "b\n",
       "a b\n",
       {"-m"},
       1},
      {"-w -m", " \x01  a\n", "\x02 a \n", {"-w", "-m"}, 0},
      {"-wm: still different", "\x01 a\n", "\x02 b\n", {"-wm"}, 1},
      {"cr | lf split between reads", split, WithLineFeeds(split), {}, 0},
      {"lf | cr split between reads",
       UpToTheBlockEnd("\n\rb"),
       WithLineFeeds(UpToTheBlockEnd("\n\rb")),
       {},
       0},
      {"cr | cr split between reads",
       UpToTheBlockEnd("\r\rb"),
       WithLineFeeds(UpToTheBlockEnd("\r\rb")),
       {},
       0},
      {"cr | lf split, against a line more", split, WithLineFeeds(split) + "\n", {}, 1},
      {"a line across the reads differs after the boundary",
       UpToTheBlockEnd("xyz\n"),
       UpToTheBlockEnd("xyw\n"),
       {},
       1},
      {"a tab across the reads against blanks",
       UpToTheBlockEnd("\tq\n"),
       UpToTheBlockEnd(Repeat(' ', 8) + "q"),
       {},
       1},
      {"a tab across the reads against a tab",
       UpToTheBlockEnd("\tq\n"),
       UpToTheBlockEnd("\tq"),
       {},
       0},
      {"-w: a tab across the reads against a blank",
       UpToTheBlockEnd("\tq\n"),
       UpToTheBlockEnd(" q"),
       {"-w"},
       0},
      {"99 lines", Numbered(99), Numbered(99), {}, 0},
      {"100 lines", Numbered(100), Numbered(100), {}, 0},
      {"1000 lines", Numbered(1000), Numbered(1000), {}, 0},
      {"1000 lines, line 150 differs",
       Numbered(1000),
       Numbered(149) + "other\n" + Numbered(850, 150),
       {},
       1},
      // Lines after the first difference are only counted; a miscount
      // shows in the spinner step at line 100.
      {"100 lines, the first differs, the last without a line end",
       Numbered(99) + "end",
       "other\n" + Numbered(98, 1) + "end",
       {},
       1},
      {"100 lines, the first differs, the last a tab without a line end",
       Numbered(99) + "\t",
       "other\n" + Numbered(98, 1) + "\t",
       {},
       1},
      {"300 lines, the first differs, the last across the reads without a line end",
       "other\n" + Copies(Repeat('p', 99) + "\n", 298) + Repeat('z', 5000),
       Copies(Repeat('p', 99) + "\n", 299) + Repeat('z', 5000),
       {},
       1},
      {"350 lines against 420", Numbered(350), Numbered(420), {}, 1},
      {"420 lines against 350", Numbered(420), Numbered(350), {}, 1},
      {"250 lines against 5000", Numbered(250), Numbered(5000), {}, 1},
      {"all different, 3000 lines each", Numbered(3000), Numbered(3000, 5000), {}, 1},
  };
}

TEST_F(BatchTest, PairsGiveTheSameRunBothWays) {
  for (const TPair& pair : Pairs()) {
    SCOPED_TRACE(pair.Name);
    std::string one = dir_.Write("one.txt", pair.One);
    std::string two = dir_.Write("two.txt", pair.Two);
    std::vector<std::string> arguments = {"-b"};
    arguments.insert(arguments.end(), pair.Switches.begin(), pair.Switches.end());
    arguments.push_back(one);
    arguments.push_back(two);
    TOutcome outcome = RunBothWays(arguments);
    EXPECT_EQ(outcome.Code, pair.Code);
    EXPECT_TRUE(outcome.Closing);
    // The same with the quiet and the pause switch: no prompt in batch mode.
    arguments.insert(arguments.begin(), "-zp");
    EXPECT_EQ(RunBothWays(arguments).Code, pair.Code);
    // Without batch mode and without a budget: the pair read side by side
    // first, then loaded together on two threads, against the plain load.
    arguments.erase(arguments.begin(), arguments.begin() + 2);
    EXPECT_EQ(RunBothWays(arguments, kNoBudget).Code, pair.Code);
  }
}

// The progress lines themselves, written out: file 1's as it is read, file
// 2's once file 1's is complete; into a pipe without spinner steps or
// backspaces, however many lines were read.
TEST_F(BatchTest, ProgressLinesAndVerdict) {
  std::string one = dir_.Write("one.txt", Numbered(250));
  std::string two = dir_.Write("two.txt", Numbered(1020));
  TOutcome outcome = RunOnce({"-b", one, two}, true);
  EXPECT_EQ(outcome.Code, 1);
  EXPECT_EQ(outcome.Output, kWait + Progress(one) + Progress(two) + Verdict(one, two, false));
  EXPECT_EQ(outcome.Output.find('\b'), std::string::npos);
}

// Lines of random length (past 255 and past the fixed builder too), tabs,
// control bytes and every kind of line end; the second file is the first,
// or the first with its line ends rewritten, with one change, or another
// file altogether; with and without -w and -m.
TEST_F(BatchTest, RandomPairsGiveTheSameRunBothWays) {
  std::mt19937 random(20251222);
  const std::vector<std::string> ends = {"\n", "\r", "\r\n", "\n\r"};
  const std::vector<std::vector<std::string>> switches = {{}, {"-w"}, {"-m"}, {"-wm"}};
  auto randomLine = [&] {
    std::string line;
    size_t length = random() % 8 == 0 ? random() % 700 : random() % 60;
    while (line.size() < length) {
      switch (random() % 12) {
        case 0:
          line += '\t';
          break;
        case 1:
          line += "  ";
          break;
        case 2:
          line += static_cast<char>(1 + random() % 8);
          break;
        case 3:
          line += static_cast<char>(0x80 + random() % 128);
          break;
        default:
          line += static_cast<char>('a' + random() % 4);
          break;
      }
    }
    return line;
  };
  int identical = 0, differing = 0;
  for (int round = 0; round < 80; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<std::string> lines;
    size_t count = random() % (round % 4 == 0 ? 3000 : 300);
    for (size_t i = 0; i < count; ++i) lines.push_back(randomLine());
    std::vector<std::string> other = lines;
    switch (random() % 6) {
      case 0:  // the same lines
        break;
      case 1:  // one line changed
        if (!other.empty()) other[random() % other.size()] += "x";
        break;
      case 2:  // one line more
        other.insert(other.begin() + random() % (other.size() + 1), randomLine());
        break;
      case 3:  // one line fewer
        if (!other.empty()) other.erase(other.begin() + random() % other.size());
        break;
      case 4:  // a blank more somewhere, which -w may forgive
        if (!other.empty()) other[random() % other.size()] += " ";
        break;
      default:  // another file
        other.clear();
        for (size_t i = 0; i < count; ++i) other.push_back(randomLine());
        break;
    }
    // Each line gets a line end of its own; an empty line after a lone CR or
    // LF gets the same end again, so that no two ends pair up.
    auto join = [&](const std::vector<std::string>& text) {
      std::string bytes;
      std::string last;
      for (const std::string& line : text) {
        std::string end = ends[random() % ends.size()];
        if (line.empty() && last.size() == 1) end = last;
        bytes += line + end;
        last = end;
      }
      if (!text.empty() && !text.back().empty() && random() % 3 == 0) {
        bytes.resize(bytes.size() - last.size());  // no line end after the last line
      }
      return bytes;
    };
    std::string one = dir_.Write("one.txt", join(lines));
    std::string two = dir_.Write("two.txt", join(other));
    std::vector<std::string> arguments = {"-b"};
    const std::vector<std::string>& extra = switches[random() % switches.size()];
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    arguments.push_back(one);
    arguments.push_back(two);
    TOutcome outcome = RunBothWays(arguments);
    ASSERT_LE(outcome.Code, 1) << outcome.Output;
    (outcome.Code == 0 ? identical : differing)++;
  }
  // Both verdicts came up often.
  EXPECT_GT(identical, 15);
  EXPECT_GT(differing, 15);
}

// Every way a load fails, both ways, with the output written out: the order
// of the messages shows which file was read when.
// A folder with a file: the refusal's lines.
std::string FolderRefused(const std::string& file) {
  return "\nA folder is compared with a folder, not with a file: \"" + file + "\"\n\n";
}

TEST_F(BatchTest, FailuresGiveTheSameRunBothWays) {
  std::string a = dir_.Write("a.txt", Numbered(250));
  std::string empty = dir_.Write("empty.txt", "");
  std::string missing = (dir_.Path / "missing.txt").string();
  std::string folder = dir_.MakeDir("folder");
  // A second name that is a directory is completed with the first name: a
  // directory of that name there is a directory as the second file.
  std::string holder = dir_.MakeDir("holder");
  dir_.MakeDir("holder/a.txt");
  std::string folderA = holder + "/a.txt";
  const std::vector<TRunCase> cases = {
      {"first file missing", {"-b", missing, a}, 2, kWait + CantLoad(1, missing, kNoSuchFile)},
      {"first file missing, quiet", {"-bz", missing, a}, 2, kWait},
      {"both missing", {"-b", missing, missing}, 2, kWait + CantLoad(1, missing, kNoSuchFile)},
      // A folder as first name is compared with a second folder only.
      {"first file a directory", {"-b", folder, a}, 2, FolderRefused(a)},
      {"first file a directory, second missing",
       {"-b", folder, missing},
       2,
       FolderRefused(missing)},
      {"first file a directory, quiet", {"-bz", folder, a}, 2, ""},
      {"second file missing",
       {"-b", a, missing},
       2,
       kWait + Progress(a) + CantLoad(2, missing, kNoSuchFile)},
      {"second file missing, quiet", {"-bz", a, missing}, 2, kWait + Progress(a)},
      {"second file missing, pause",
       {"-bp", a, missing},
       2,
       kWait + Progress(a) + CantLoad(2, missing, kNoSuchFile) +
           "Press any key to continue . . .\n"},
      {"second file missing, first empty",
       {"-b", empty, missing},
       2,
       kWait + Progress(empty) + CantLoad(2, missing, kNoSuchFile)},
      {"second file a directory",
       {"-b", a, holder},
       2,
       kWait + Progress(a) + Progress(folderA, " Error(21)") + CantLoad(2, folderA, kIsDirectory)},
      {"second file a directory, quiet",
       {"-bz", a, holder},
       2,
       kWait + Progress(a) + Progress(folderA, " Error(21)")},
      // Two folders: the same tree twice is identical.
      {"the same directory twice", {"-b", folder, folder}, 0, kWait},
  };
  for (const TRunCase& test : cases) {
    SCOPED_TRACE(test.Name);
    TOutcome outcome = RunBothWays(test.Arguments);
    EXPECT_EQ(outcome.Code, test.Code);
    EXPECT_TRUE(outcome.Closing);
    EXPECT_EQ(outcome.Output, test.Output);
  }
}

// Two pipes fed in pieces, at their writers' own pace: both are read to
// their real ends.
TEST_F(BatchTest, PipesFedInPieces) {
  std::string fifo1 = (dir_.Path / "fifo1").string();
  std::string fifo2 = (dir_.Path / "fifo2").string();
  ASSERT_EQ(::mkfifo(fifo1.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(fifo2.c_str(), 0600), 0);
  auto feed = [](const std::string& name, const std::vector<std::string>& pieces) {
    int fd = ::open(name.c_str(), O_WRONLY);
    for (const std::string& piece : pieces) {
      (void)!::write(fd, piece.data(), piece.size());
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::close(fd);
  };
  std::thread writer1(feed, fifo1, std::vector<std::string>{"one\ntw", "o\r", "\nthree"});
  std::thread writer2(feed, fifo2, std::vector<std::string>{"one", "\ntwo\nth", "ree\n"});
  TOutcome outcome = RunOnce({"-b", fifo1, fifo2}, true);
  writer1.join();
  writer2.join();
  EXPECT_EQ(outcome.Code, 0);
  EXPECT_EQ(outcome.Output,
            kWait + Progress(fifo1) + Progress(fifo2) + Verdict(fifo1, fifo2, true));
}

// The code pages' share of memory.
int64_t CodePageBytes() {
  HeapSetBudget(kPlenty);
  int64_t used = 0;
  {
    const std::optional<TCodePages> pages = LoadCodePages();
    EXPECT_TRUE(pages.has_value());
    used = kPlenty - HeapBudgetLeft();
  }
  HeapSetBudget(-1);
  return used;
}

// Files far larger than the memory allowed: the streamed verdict needs only
// its two read buffers (and a line being put together), so it still finds
// the right verdict; loading them in full runs out, as it must.
TEST_F(BatchTest, StreamedVerdictNeedsNoMoreMemoryForBiggerFiles) {
  std::string text;
  for (int i = 0; i < 40000; ++i) text += "line " + std::to_string(i) + "\tof many\n";
  std::string one = dir_.Write("one.txt", text);
  std::string same = dir_.Write("same.txt", text);
  std::string last = dir_.Write("last.txt", text + "one more\n");
  const int64_t budget = CodePageBytes() + 2 * 32768 + 2048;
  TOutcome outcome = RunOnce({"-b", one, same}, true, budget);
  EXPECT_EQ(outcome.Code, 0);
  EXPECT_EQ(outcome.Output, kWait + Progress(one) + Progress(same) + Verdict(one, same, true));
  outcome = RunOnce({"-b", one, last}, true, budget);
  EXPECT_EQ(outcome.Code, 1);
  EXPECT_EQ(outcome.Output, kWait + Progress(one) + Progress(last) + Verdict(one, last, false));
  outcome = RunOnce({"-b", one, same}, false, budget);
  EXPECT_EQ(outcome.Code, 3);
  EXPECT_EQ(outcome.Output, kWait + Progress(one, "") + kOutOfMemory);
}

// Every budget from nothing to plenty, streamed: the run ends with code 3
// after the step that ran out (the code pages, the first read buffer, the
// second, a long line of either file), or with the verdict; every byte
// comes back.
TEST_F(BatchTest, EveryShortageOfMemoryEndsWithCodeThree) {
  // A line of 3000 characters with a tab, across the first two reads: the
  // line being put together grows on the heap.
  std::string text =
      Copies(Repeat('p', 99) + "\n", 320) + Repeat('x', 1000) + "\t" + Repeat('y', 2000) + "\n";
  std::string a = dir_.Write("a.txt", text);
  std::string b = dir_.Write("b.txt", text);
  const std::vector<std::string> outcomes = {
      kWait + "Out of memory !\n",  // the code-page list
      kWait + kOutOfMemory,         // before the first file
      // A file whose reading ran out ends its progress line without "Ok".
      kWait + Progress(a, "") + kOutOfMemory,                // the long line of a
      kWait + Progress(a) + kOutOfMemory,                    // the second read buffer
      kWait + Progress(a) + Progress(b, "") + kOutOfMemory,  // the long line of b
      kWait + Progress(a) + Progress(b) + Verdict(a, b, true),
  };
  std::vector<int> seen(outcomes.size(), 0);
  const int64_t enough = CodePageBytes() + 2 * 32768 + 20000;
  for (int64_t budget = 0; budget < enough; budget += 61) {
    TOutcome outcome = RunOnce({"-b", a, b}, true, budget);
    size_t found = 0;
    std::string output = outcome.Output;
    while (found < outcomes.size() && output != outcomes[found]) ++found;
    ASSERT_LT(found, outcomes.size()) << budget << ": " << outcome.Output;
    ++seen[found];
    ASSERT_EQ(outcome.Code, found + 1 == outcomes.size() ? 0 : 3) << budget;
    ASSERT_EQ(outcome.Closing, found != 0) << budget;
  }
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_GT(seen[i], 0) << "outcome " << i;
}

}  // namespace
