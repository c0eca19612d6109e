// Batch mode's streamed verdict against the full load, on files held in
// memory (the fuzz targets' file layer): reads that give any number of
// bytes, and read errors at any place in either file, which real files do
// not give on demand. Standard output, exit code and closing must agree
// byte for byte.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "compare/codepages.h"
#include "console/memory_console.h"
#include "driver/batch.h"
#include "driver/folder_compare.h"
#include "driver/run_helpers.h"
#include "fuzz/fake_files.h"
#include "linestore/heap.h"
#include "linestore/lines.h"
#include "linestore/loader.h"
#include "linestore/longlines.h"
#include "linestore/model_lines.h"

namespace {

class BatchFakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFakeFiles();
    HeapSetBudget(-1);
  }
  void TearDown() override { ResetFakeFiles(); }
};

// Read errors in the middle of a file, written out: the progress line ends
// in the error's number, and a failing first file leaves the second's
// progress line alone even when the second was already being read.
TEST_F(BatchFakeTest, ReadErrorsInTheMiddle) {
  const std::string text = Numbered(5000);  // about 50,000 bytes: two reads
  const size_t errorAt = 40000;             // the read after 40,000 bytes fails
  struct TCase {
    const char* Name;
    size_t FailOne;
    size_t FailTwo;
    std::string Two;
    std::vector<std::string> Switches;
    uint8_t Code;
    std::string Output;
  };
  const std::vector<TCase> cases = {
      {"the first file fails, lines equal so far",
       errorAt,
       SIZE_MAX,
       text,
       {"-b"},
       2,
       kWait + Progress("/one", " Error(5)") + CantLoad(1, "/one", "Input/output error")},
      {"the first file fails after a difference",
       errorAt,
       SIZE_MAX,
       "other\n" + text,
       {"-b"},
       2,
       kWait + Progress("/one", " Error(5)") + CantLoad(1, "/one", "Input/output error")},
      {"the first file fails, quiet",
       errorAt,
       SIZE_MAX,
       text,
       {"-bz"},
       2,
       kWait + Progress("/one", " Error(5)")},
      {"both fail: the first is reported",
       errorAt,
       100,
       text,
       {"-b"},
       2,
       kWait + Progress("/one", " Error(5)") + CantLoad(1, "/one", "Input/output error")},
      {"the second file fails",
       SIZE_MAX,
       errorAt,
       text,
       {"-b"},
       2,
       kWait + Progress("/one") + Progress("/two", " Error(5)") +
           CantLoad(2, "/two", "Input/output error")},
      {"the second file fails after a difference",
       SIZE_MAX,
       errorAt,
       "x\n" + text,
       {"-b"},
       2,
       kWait + Progress("/one") + Progress("/two", " Error(5)") +
           CantLoad(2, "/two", "Input/output error")},
      {"the second file fails at its first read",
       SIZE_MAX,
       0,
       text,
       {"-b"},
       2,
       kWait + Progress("/one") + Progress("/two", " Error(5)") +
           CantLoad(2, "/two", "Input/output error")},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Name);
    FakeFiles["/one"] = TFakeFile{text, {}, test.FailOne};
    FakeFiles["/two"] = TFakeFile{test.Two, {}, test.FailTwo};
    std::vector<std::string> arguments = test.Switches;
    arguments.push_back("/one");
    arguments.push_back("/two");
    TOutcome outcome = RunBothWays(arguments, kNoBudget);
    EXPECT_EQ(outcome.Code, test.Code);
    EXPECT_EQ(outcome.Output, test.Output);
    // Without batch mode: the files read side by side, then loaded on two
    // threads, against the plain load; file 2's progress line only once
    // file 1 has loaded.
    arguments[0].erase(1, 1);
    if (arguments[0] == "-") arguments.erase(arguments.begin());
    EXPECT_EQ(RunBothWays(arguments, kNoBudget).Code, test.Code);
  }
}

// A regular file cut short by another program while it is loaded: the load
// gives the lines of the bytes it did read (the size the file had when it
// was opened promises nothing), and a whole run on it ends normally.
TEST_F(BatchFakeTest, FileCutWhileLoading) {
  const std::string text = Numbered(5000);
  struct TCut {
    const char* Name;
    size_t AfterReads;
    size_t To;
    size_t Read;  // the bytes the load gets
  };
  const std::vector<TCut> cuts = {
      {"cut to nothing before the first read", 0, 0, 0},
      {"cut in the middle of a line after two reads", 2, 1500, 2000},
      {"cut to less than was read", 3, 10, 3000},
  };
  for (const TCut& cut : cuts) {
    SCOPED_TRACE(cut.Name);
    TFakeFile file{text, {1000}, SIZE_MAX};
    file.CutAfterReads = cut.AfterReads;
    file.CutTo = cut.To;
    FakeFiles["/cut"] = file;
    TRecordList list;
    Init(list, sizeof(TLineEntry));
    ASSERT_EQ(LoadFile(list, "/cut"), TResult::Ok);
    std::vector<std::string> lines;
    if (First(list)) {
      do lines.emplace_back(TextView(CurrentLine(list).Text));
      while (Next(list));
    }
    EXPECT_EQ(lines, ModelLines(text.substr(0, cut.Read)));
    FreeLines(list);

    FakeFiles["/cut"] = file;
    FakeFiles["/two"] = TFakeFile{"other\n" + text, {}, SIZE_MAX};
    TOutcome outcome = RunOnce({"/cut", "/two"}, true);
    EXPECT_EQ(outcome.Code, 1);
    EXPECT_TRUE(outcome.Output.ends_with("\"/cut\" and \"/two\" are not identical\n"));
  }
}

// File 1 that cannot be opened: file 2 is neither read nor reported, also
// where the two would load at the same time.
TEST_F(BatchFakeTest, FileTwoIsLeftAloneWhenFileOneCannotBeOpened) {
  for (const bool streamed : {true, false}) {
    SCOPED_TRACE(streamed ? "side by side first, two threads" : "one after the other");
    FakeFiles["/two"] = TFakeFile{Numbered(300), {}, SIZE_MAX};
    TOutcome outcome = RunOnce({"/one", "/two"}, streamed, kNoBudget);
    EXPECT_EQ(outcome.Code, 2);
    EXPECT_EQ(outcome.Output, kWait + CantLoad(1, "/one", "No such file or directory"));
    EXPECT_EQ(FakeFiles["/two"].Delivered, 0u);
  }
}

// Random pairs read in random pieces, some of them with a read error at a
// random place in one file or both; in batch mode and without it.
TEST_F(BatchFakeTest, RandomPairsInPiecesWithReadErrors) {
  std::mt19937 random(7351);
  const std::vector<std::string> pieces = {"\r", "\n", "\r\n", "\n\r", "\t", " ", "\x01", "ab"};
  auto randomText = [&](size_t size) {
    std::string bytes;
    while (bytes.size() < size) {
      if (random() % 3 == 0) {
        bytes += pieces[random() % pieces.size()];
      } else {
        bytes += std::string(random() % 90, static_cast<char>('a' + random() % 3));
      }
    }
    return bytes;
  };
  auto randomBlocks = [&] {
    std::vector<size_t> blocks;
    for (int n = static_cast<int>(random() % 4); n > 0; --n) {
      blocks.push_back(random() % 2 == 0 ? 1 + random() % 8 : 1 + random() % 40000);
    }
    return blocks;
  };
  // Without -b the pair is read side by side first, from where the bytes
  // part on, and then loaded.
  const std::vector<std::vector<std::string>> switches = {{"-b"},  {"-bw"}, {"-bm"},
                                                          {"-bz"}, {"-w"},  {}};
  int codes[4] = {0, 0, 0, 0};
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::string one = randomText(random() % 60000);
    std::string two = one;
    switch (random() % 4) {
      case 0:
        break;
      case 1:
        if (!two.empty()) two[random() % two.size()] = 'z';
        break;
      case 2:
        two.insert(random() % (two.size() + 1), randomText(random() % 200));
        break;
      default:
        two = randomText(random() % 60000);
        break;
    }
    size_t failOne = random() % 5 == 0 ? random() % (one.size() + 1) : SIZE_MAX;
    size_t failTwo = random() % 5 == 0 ? random() % (two.size() + 1) : SIZE_MAX;
    FakeFiles["/one"] = TFakeFile{one, randomBlocks(), failOne};
    FakeFiles["/two"] = TFakeFile{two, randomBlocks(), failTwo};
    std::vector<std::string> arguments = switches[random() % switches.size()];
    arguments.push_back("/one");
    arguments.push_back("/two");
    TOutcome outcome = RunBothWays(arguments, kNoBudget);
    ASSERT_LE(outcome.Code, 2);
    ++codes[outcome.Code];
  }
  // Identical, differing and failing runs all came up.
  EXPECT_GT(codes[0], 20);
  EXPECT_GT(codes[1], 20);
  EXPECT_GT(codes[2], 20);
}

}  // namespace

// A pair of a folder comparison whose file fails to read in the middle:
// before the first difference the pair cannot be read (and why), after it
// the pair differs, as reading stops there; the same in byte mode, which
// reads both files whole.
TEST_F(BatchFakeTest, FolderPairWithAReadErrorInTheMiddle) {
  const std::string text = Numbered(5000);  // about 50,000 bytes
  const std::string changedLate = text.substr(0, 45000) + "x" + text.substr(45001);
  struct TCase {
    const char* Name;
    std::string Two;
    size_t FailOne, FailTwo;
    uint8_t Bytes;
    TPairState State;
  };
  const std::vector<TCase> cases = {
      {"equal, no error", text, SIZE_MAX, SIZE_MAX, 0, TPairState::psIdentical},
      {"file 1 fails, equal so far", text, 20000, SIZE_MAX, 0, TPairState::psCannotRead},
      {"file 2 fails, equal so far", text, SIZE_MAX, 20000, 0, TPairState::psCannotRead},
      {"file 2 fails at its first read", text, SIZE_MAX, 0, 0, TPairState::psCannotRead},
      {"file 1 fails before a late difference", changedLate, 20000, SIZE_MAX, 0,
       TPairState::psCannotRead},
      {"file 2 fails after an early difference", "x\n" + text, SIZE_MAX, 40000, 0,
       TPairState::psDiffers},
      {"bytes: file 2 fails", text, SIZE_MAX, 20000, 1, TPairState::psCannotRead},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Name);
    FakeFiles["/one"] = TFakeFile{text, {}, test.FailOne};
    FakeFiles["/two"] = TFakeFile{test.Two, {}, test.FailTwo};
    const TPairVerdict verdict = ComparePair("/one", "/two", TCompareOptions{}, test.Bytes);
    EXPECT_EQ(verdict.State, test.State);
    if (test.State == TPairState::psCannotRead) {
      EXPECT_EQ(verdict.Reason, "Input/output error");
    }
  }
}
