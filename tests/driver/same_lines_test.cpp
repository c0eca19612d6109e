// Two regular files read side by side before the viewer loads them: their
// bytes compared piece by piece, then their lines from the last line start
// before the first byte that differs. The verdict and the count of lines
// (what both progress lines show) against the line rules, for first
// differences in every kind of place: in the first piece, at a piece
// boundary, just after half of a line-end pair, at the very end, in a line
// that spans pieces; and the whole run against the full load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compare/equality.h"
#include "driver/batch.h"
#include "driver/run_helpers.h"
#include "linestore/heap.h"
#include "linestore/model_lines.h"
#include "temp_dir.h"

namespace {

std::string Repeat(char c, size_t count) { return std::string(count, c); }

// Lines of 99 characters and a line feed, then a shorter one, to exactly
// `size` bytes: the text ends with a line end at byte `size` - 1.
std::string LinesUpTo(size_t size) {
  std::string text;
  while (text.size() + 100 <= size) text += Repeat('p', 99) + "\n";
  if (text.size() < size) text += Repeat('s', size - text.size() - 1) + "\n";
  return text;
}

// The same text with one line (counted from 0) put in place of line `at`.
std::string WithLine(int lines, int at, const std::string& line) {
  return Numbered(at) + line + Numbered(lines - at - 1, at + 1);
}

// What the rules say: the same number of lines and every pair equal.
bool ModelIdentical(const std::string& one, const std::string& two,
                    const TCompareOptions& options) {
  const std::vector<std::string> lines1 = ModelLines(one);
  const std::vector<std::string> lines2 = ModelLines(two);
  if (lines1.size() != lines2.size()) return false;
  for (size_t i = 0; i < lines1.size(); ++i) {
    if (WholeTextsDiffer(lines1[i], lines2[i], options)) return false;
  }
  return true;
}

struct TSameCase {
  const char* Name;
  std::string One;
  std::string Two;
  std::string Switch;  // "", "-w", "-m" or "-c"
  bool Identical;
};

std::vector<TSameCase> SameCases() {
  const std::string piece = LinesUpTo(kSamePiece);  // the first piece, ending with a line end
  // The first piece ending with a line's cr, and with an lf cr pair.
  const std::string crPiece = LinesUpTo(kSamePiece - 2) + "x\r";
  const std::string lfCrPiece = LinesUpTo(kSamePiece - 1) + "\r";
  const std::string head = Numbered(300);
  const std::string tail = Numbered(300, 1000);
  const std::string longLine = Repeat('w', 2 * kSamePiece);
  return {
      {"the first byte: a tab against eight blanks", "\tx\n" + tail, "        x\n" + tail, "",
       false},
      {"the first byte: -w, a tab against eight blanks", "\tx\n" + tail, "        x\n" + tail, "-w",
       true},
      {"the first byte: a tab against a tab", "\tx\n" + tail, "\tx\n" + tail, "", true},
      {"first piece: a line differs", WithLine(900, 450, "other\n"), Numbered(900), "", false},
      {"first piece: cr lf against lf", WithLine(900, 450, "line 450\r\n"), Numbered(900), "",
       true},
      {"first piece: lf cr against lf", WithLine(900, 450, "line 450\n\r"), Numbered(900), "",
       true},
      {"first piece: a lone cr against lf", WithLine(900, 450, "line 450\r"), Numbered(900), "",
       true},
      {"after a cr that pairs with the lf of the other file", head + "a\r\nb\n" + tail,
       head + "a\rb\n" + tail, "", true},
      {"after an lf that pairs with the cr of the other file", head + "a\n\rb\n" + tail,
       head + "a\nb\n" + tail, "", true},
      {"after a cr lf, an empty line more", head + "a\r\n\nb\n" + tail, head + "a\r\nb\n" + tail,
       "", false},
      {"cr lf against cr cr", head + "a\r\nb\n" + tail, head + "a\r\rb\n" + tail, "", false},
      {"at a piece boundary: lines differ", piece + "x\n" + tail, piece + "y\n" + tail, "", false},
      {"at a piece boundary: a tab against blanks", piece + "\tx\n" + tail,
       piece + "        x\n" + tail, "", false},
      {"at a piece boundary: -w, a tab against a blank", piece + "a\tx\n" + tail,
       piece + "a x\n" + tail, "-w", true},
      {"at a piece boundary: lf after the cr ending the first piece", crPiece + "\nz\n" + tail,
       crPiece + "z\n" + tail, "", true},
      {"at a piece boundary: cr lf against cr cr", crPiece + "\nz\n" + tail,
       crPiece + "\rz\n" + tail, "", false},
      {"at a piece boundary: lf cr ending the first piece, then an empty line more",
       lfCrPiece + "\nz\n" + tail, lfCrPiece + "z\n" + tail, "", false},
      {"a tab line against a blank line", head + "\t\n" + tail, head + "        \n" + tail, "",
       false},
      {"a tab line against a shorter blank line", head + "\t\n" + tail, head + "       \n" + tail,
       "", false},
      {"-w: a tab line against a blank line", head + "\t\n" + tail, head + " \n" + tail, "-w",
       true},
      {"-w: tabs and blanks squeeze as one run", head + "a \t\t b\t\n" + tail,
       head + "a b\n" + tail, "-w", true},
      {"-m: a tab stays a tab", head + "a\tb\n" + tail, head + "a\x01b\n" + tail, "-m", false},
      {"-m: a tab against a tab", head + "a\t\xe9\n" + tail, head + "a\t\x01\n" + tail, "-m", true},
      {"-c: tabs kept, case folded", head + "A\tB\n" + tail, head + "a\tb\n" + tail, "-c", true},
      {"-c: a tab against blanks", head + "A\tB\n" + tail, head + "a        b\n" + tail, "-c",
       false},
      {"-w: later lines equal", head + "a  b\n" + tail + " c\n" + tail,
       head + "a b\n" + tail + "c \n" + tail, "-w", true},
      {"without -w: the same lines differ", head + "a  b\n" + tail, head + "a b\n" + tail, "",
       false},
      {"-m: bytes outside 20h..7Fh masked", piece + "a\x01\n" + tail, piece + "a\xe9\n" + tail,
       "-m", true},
      {"the end: a line end only more", tail + "end", tail + "end\n", "", true},
      {"the end: cr against cr lf", tail + "end\r", tail + "end\r\n", "", true},
      {"the end: an empty line more", tail, tail + "\n", "", false},
      {"the end of a whole piece: a line end only more", LinesUpTo(kSamePiece - 2) + "ab",
       LinesUpTo(kSamePiece - 2) + "ab\n", "", true},
      {"the end of a whole piece: lf after cr", crPiece, crPiece + "\n", "", true},
      {"a long line across pieces: a tab against blanks in its last piece",
       head + longLine + "\tq\n" + tail, head + longLine + "        q\n" + tail, "", false},
      {"a long line across pieces: a tab against a tab in its last piece",
       head + longLine + "\tq\n" + tail, head + longLine + "\tq\n" + tail, "", true},
      {"a long line across pieces: its last byte differs", head + longLine + "a\n" + tail,
       head + longLine + "b\n" + tail, "", false},
      // The rest of the line alone would compare equal.
      {"a long line across pieces: -w, a blank in one only", head + longLine + "a b\n" + tail,
       head + longLine + "ab\n" + tail, "-w", false},
      {"a long line from a piece boundary: -w", piece + longLine + "  q\n" + tail,
       piece + longLine + " q \n" + tail, "-w", true},
  };
}

class SameLinesTest : public ::testing::Test {
 protected:
  void SetUp() override { HeapSetBudget(-1); }

  TTempDir dir_;
};

TEST_F(SameLinesTest, VerdictAndCountAgreeWithTheRules) {
  for (const TSameCase& test : SameCases()) {
    SCOPED_TRACE(test.Name);
    TCompareOptions options;
    options.CompressWhite = test.Switch == "-w";
    options.Mask = test.Switch == "-m";
    options.IgnoreCase = test.Switch == "-c";
    ASSERT_EQ(ModelIdentical(test.One, test.Two, options), test.Identical);
    const std::string one = dir_.Write("one.txt", test.One);
    const std::string two = dir_.Write("two.txt", test.Two);
    // Both ways round: the longer file may be either.
    for (const bool turned : {false, true}) {
      const TSameLines read = StreamSameLines(turned ? two : one, turned ? one : two, options);
      EXPECT_EQ(read.Same, test.Identical) << (turned ? "turned" : "");
      EXPECT_EQ(read.Read, TResult::Ok);
      if (test.Identical) {
        EXPECT_EQ(read.Lines, static_cast<int64_t>(ModelLines(test.One).size()));
      }
    }
    // The whole run, into a pipe: the verdict and both progress lines as
    // the full load gives them.
    std::vector<std::string> arguments = {one, two};
    if (!test.Switch.empty()) arguments.insert(arguments.begin(), test.Switch);
    EXPECT_EQ(RunBothWays(arguments, kNoBudget).Code, test.Identical ? 0 : 1);
  }
}

}  // namespace
