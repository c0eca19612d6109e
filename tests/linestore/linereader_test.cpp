// Going on from the middle of a file: the last line start that counting
// the lines of the bytes fed so far leaves (whatever bytes come next), and
// the line reader started there on an open file.
#include "linestore/linereader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "linestore/heap.h"
#include "linestore/model_lines.h"
#include "temp_dir.h"

namespace {

using TLines = std::vector<std::string>;

// The lines a reader gives from the start on, as the rules give them: the
// first byte goes with the line end before it when it is its pending half.
TLines ModelLinesFrom(const std::string& bytes, const TLineStart& start) {
  std::string rest = bytes.substr(static_cast<size_t>(start.Offset));
  if (start.Pending != 0 && !rest.empty() && static_cast<uint8_t>(rest[0]) == start.Pending) {
    rest.erase(0, 1);
  }
  return ModelLines(rest);
}

// For every count of bytes fed (in pieces of several sizes), and for every
// kind of byte that may follow them: the lines before the start are those
// of the whole file, the lines from it on are the rest of them, and no
// line starts between it and the end of what was fed.
TEST(LineStart, CountingLeavesTheLastLineStartWhateverFollows) {
  std::mt19937 random(4411);
  const std::vector<std::string> pieces = {"\r", "\n", "\r\n", "\n\r", "\t", "\r\r", "\n\n"};
  std::vector<std::string> files = {"",         "\r",         "\n",       "a\r\nb",
                                    "a\n\rb",   "\r\n\r\n\r", "a\r\rb\n", "\n\r\n\r\n",
                                    "abc\tdef", "a\nbcdefgh"};
  for (int round = 0; round < 60; ++round) {
    std::string bytes;
    const size_t size = random() % 120;
    while (bytes.size() < size) {
      bytes += random() % 2 ? pieces[random() % pieces.size()] : std::string(random() % 12, 'q');
    }
    files.push_back(bytes);
  }
  const std::vector<std::string> follows = {"", "\n", "\r", "\r\n", "\n\r", "x", "\tx\n"};
  for (const std::string& bytes : files) {
    for (size_t fed = 0; fed <= bytes.size(); ++fed) {
      for (size_t piece : {size_t{1}, size_t{3}, size_t{1000}}) {
        TLineCounter counter;
        for (size_t at = 0; at < fed; at += piece) {
          const size_t count = std::min(piece, fed - at);
          CountLines(counter, reinterpret_cast<const uint8_t*>(bytes.data()) + at, count);
        }
        const TLineStart start = counter.Start;
        SCOPED_TRACE(::testing::PrintToString(bytes.substr(0, fed)) + " in pieces of " +
                     std::to_string(piece));
        ASSERT_LE(start.Offset, static_cast<int64_t>(fed));
        const std::string after = bytes.substr(0, fed).substr(static_cast<size_t>(start.Offset));
        ASSERT_EQ(after.find_first_of("\r\n"), std::string::npos) << "a later line start";
        for (const std::string& next : follows) {
          const std::string whole = bytes.substr(0, fed) + next;
          const TLines model = ModelLines(whole);
          ASSERT_LE(start.Lines, static_cast<int64_t>(model.size()));
          const TLines rest(model.begin() + start.Lines, model.end());
          ASSERT_EQ(ModelLinesFrom(whole, start), rest)
              << "followed by " << ::testing::PrintToString(next);
        }
      }
    }
  }
}

class StartLinesTest : public ::testing::Test {
 protected:
  void SetUp() override { HeapSetBudget(-1); }
  void TearDown() override { HeapSetBudget(-1); }

  // The lines the reader gives from the start on, read from the file.
  TLines ReadFrom(const std::string& name, const TLineStart& start) {
    TFile file;
    uint32_t error = 0;
    EXPECT_EQ(OpenFile(name, file, error), TOpenResult::Opened);
    TLineReader reader;
    EXPECT_EQ(StartLines(reader, file, start), TResult::Ok);
    EXPECT_EQ(file.Handle, -1);  // the reader has it
    TLines lines;
    std::string_view line;
    while (NextLine(reader, line) == lsLine) lines.emplace_back(line);
    CloseLines(reader);
    return lines;
  }

  TTempDir dir_;
};

// Started at a line start the reader gives the lines from there, its first
// byte taken as the pending half of a line end when it is one, also where
// the pair and the lines run across its reads.
TEST_F(StartLinesTest, ReadsOnFromTheStart) {
  const std::string bytes = "a\r\nb\tc\n\rd";
  const std::string name = dir_.Write("file.txt", bytes);
  const std::string long8 = std::string(kReadBlock - 1, 'p') + "\r\n" + std::string(40000, 'q');
  const std::string across = dir_.Write("across.txt", long8 + "\r\nz");
  struct TCase {
    const char* Name;
    std::string File;
    TLineStart Start;
    TLines Lines;
  };
  const std::vector<TCase> cases = {
      {"the beginning", name, {0, 0, 0}, {"a", "b\tc", "d"}},
      {"after cr, lf pending", name, {2, 1, '\n'}, {"b\tc", "d"}},
      {"after cr, nothing pending", name, {2, 1, 0}, {"", "b\tc", "d"}},
      {"after cr lf", name, {3, 1, 0}, {"b\tc", "d"}},
      {"after lf, cr pending", name, {7, 2, '\r'}, {"d"}},
      {"after lf cr", name, {8, 2, 0}, {"d"}},
      {"lf pending, another byte first", name, {3, 1, '\n'}, {"b\tc", "d"}},
      {"the end", name, {9, 3, 0}, {}},
      {"past the end", name, {25, 3, 0}, {}},
      {"a line across two reads", across, {0, 0, 0}, ModelLines(long8 + "\r\nz")},
      {"lf pending, then a line longer than a read",
       across,
       {static_cast<int64_t>(kReadBlock), 1, '\n'},
       {std::string(40000, 'q'), "z"}},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Name);
    EXPECT_EQ(ReadFrom(test.File, test.Start), test.Lines);
  }
}

// A file the reader cannot start on (a pipe cannot go to an offset) or no
// memory for the read buffer: the file is closed and nothing is held.
TEST_F(StartLinesTest, FailureClosesTheFile) {
  for (const bool memory : {true, false}) {
    SCOPED_TRACE(memory ? "a pipe" : "no memory");
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    TFile file;
    file.Handle = ends[0];
    HeapSetBudget(memory ? int64_t{1} << 30 : 100);
    const int64_t budget = HeapBudgetLeft();
    TLineReader reader;
    EXPECT_EQ(StartLines(reader, file, TLineStart{5, 1, 0}),
              memory ? TResult::LdErr : TResult::NoMem);
    EXPECT_EQ(reader.Block, nullptr);
    EXPECT_EQ(HeapBudgetLeft(), budget);
    EXPECT_EQ(::fcntl(ends[0], F_GETFD), -1);  // closed
    ::close(ends[1]);
    HeapSetBudget(-1);
  }
}

}  // namespace
