// Loading files into line lists: line ends, tabs, the 255 cut with the whole
// text kept aside, reads that split a line end, reading up to the real end
// of the data, and every way memory can run out.
#include "linestore/loader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "console/memory_console.h"
#include "driver/progress.h"
#include "linestore/heap.h"
#include "linestore/linereader.h"
#include "linestore/lines.h"
#include "linestore/longlines.h"
#include "linestore/model_lines.h"
#include "temp_dir.h"

namespace {

using TLines = std::vector<std::string>;

// The stored texts of a list, first to last.
TLines StoredLines(TRecordList& list) {
  TLines lines;
  if (First(list)) {
    do {
      TLineEntry& entry = CurrentLine(list);
      EXPECT_EQ(entry.Mark, lmSame);
      lines.emplace_back(TextView(entry.Text));
    } while (Next(list));
  }
  return lines;
}

// The whole lines behind the stored texts.
TLines WholeLines(TRecordList& list) {
  TLines lines;
  if (First(list)) {
    do lines.emplace_back(WholeLine(CurrentLine(list).Text));
    while (Next(list));
  }
  return lines;
}

TLines Cut(TLines lines) {
  for (std::string& line : lines) {
    if (line.size() > 255) line.resize(255);
  }
  return lines;
}

class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HeapSetBudget(-1);
    Init(list_, sizeof(TLineEntry));
  }
  void TearDown() override {
    FreeLines(list_);
    EXPECT_EQ(WholeLinesKept(), 0u);
    HeapSetBudget(-1);
    SetLoadPiece(size_t{8} << 20);
  }

  // Loads the bytes from a file without progress output.
  TResult Load(std::string_view bytes) { return LoadFile(list_, dir_.Write("file.txt", bytes)); }

  TTempDir dir_;
  TRecordList list_;
};

struct TCase {
  const char* Name;
  std::string Bytes;
  TLines Stored;
};

std::string Repeat(char c, size_t count) { return std::string(count, c); }

const std::vector<TCase>& LineCases() {
  static const std::vector<TCase> cases = {
      {"crlf", "a\r\nb", {"a", "b"}},
      {"lfcr", "a\n\rb", {"a", "b"}},
      {"lone cr", "a\rb\r", {"a", "b"}},
      {"lone lf", "a\nb\n", {"a", "b"}},
      {"cr cr", "a\r\rb", {"a", "", "b"}},
      {"lf lf", "a\n\nb", {"a", "", "b"}},
      {"crlf crlf", "a\r\n\r\nb", {"a", "", "b"}},
      {"lfcr then lf", "a\n\r\nb", {"a", "", "b"}},
      {"crlf then cr", "a\r\n\rb", {"a", "", "b"}},
      {"leading line end", "\nx", {"", "x"}},
      {"line ends only", "\r\n\r\n", {"", ""}},
      {"empty file", "", {}},
      {"last line without line end", "x\ny", {"x", "y"}},
      {"final line feed adds no line", "x\n", {"x"}},
      {"a tab is kept as it is", "\ta\tb", {"\ta\tb"}},
      {"three tabs", "\t\t\t\n", {"\t\t\t"}},
      {"control bytes kept",
       std::string("\0\x1a\x0c\x1b[m\x7f", 7),
       {std::string("\0\x1a\x0c\x1b[m\x7f", 7)}},
      {"300 characters", Repeat('q', 300) + "\nz", {Repeat('q', 255), "z"}},
      {"255 characters", Repeat('r', 255) + "\n", {Repeat('r', 255)}},
      {"a tab is one of the 255", Repeat('s', 250) + "\t\tx\n", {Repeat('s', 250) + "\t\tx"}},
      {"a tab past 255", Repeat('s', 255) + "\tx\n", {Repeat('s', 255)}},
      {"a tab as the 255th", Repeat('s', 254) + "\tx\n", {Repeat('s', 254) + "\t"}},
      {"32768 bytes without line end", Repeat('t', 32767) + "u", {Repeat('t', 255)}},
      {"whole blocks without line end", "a\n" + Repeat('v', 65534), {"a", Repeat('v', 255)}},
  };
  return cases;
}

// A budget far larger than any test needs: files are read, not mapped.
constexpr int64_t kReadingBudget = int64_t{1} << 40;

// The ways a file is loaded: read into a block, mapped and taken in one
// go, mapped and split into pieces of a few bytes on several threads.
enum class TWay { Read, Mapped, Pieces };
constexpr TWay kWays[] = {TWay::Read, TWay::Mapped, TWay::Pieces};

const char* UseWay(TWay way) {
  HeapSetBudget(way == TWay::Read ? kReadingBudget : -1);
  SetLoadPiece(way == TWay::Pieces ? 7 : size_t{8} << 20);
  return way == TWay::Read ? ", read" : way == TWay::Mapped ? ", mapped" : ", in pieces";
}

TEST_F(LoaderTest, LineEndsTabsAndCuts) {
  for (const TWay way : kWays) {
    const char* wayName = UseWay(way);
    for (const TCase& test : LineCases()) {
      SCOPED_TRACE(std::string(test.Name) + wayName);
      ASSERT_EQ(Load(test.Bytes), TResult::Ok);
      EXPECT_EQ(StoredLines(list_), test.Stored);
      EXPECT_EQ(WholeLines(list_), ModelLines(test.Bytes));
      EXPECT_EQ(list_.Count, static_cast<int32_t>(test.Stored.size()));
      // Appending kept Current on the last line.
      EXPECT_EQ(list_.Index, list_.Count - 1);
    }
    FreeLines(list_);
  }
}

// A file cut short or rewritten by another process once it is loaded: the
// lines stay as they were loaded, to the last byte of the last line.
TEST_F(LoaderTest, LinesStayWhenTheFileChangesAfterLoading) {
  std::string bytes;
  for (int i = 0; i < 50000; ++i) bytes += "line " + std::to_string(i) + (i % 7 ? "\n" : "\t\r\n");
  bytes += Repeat('w', 5000);  // a cut line, last, without a line end
  const std::string name = dir_.Write("file.txt", bytes);
  ASSERT_EQ(LoadFile(list_, name), TResult::Ok);
  const pid_t child = ::fork();
  if (child == 0) {
    const int fd = ::open(name.c_str(), O_WRONLY | O_TRUNC);
    ::_exit(fd >= 0 && ::write(fd, "x\n", 2) == 2 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(WholeLines(list_), ModelLines(bytes));
}

// The lines as the line reader gives them, whole: what the loader stored
// line by line before it kept the file's bytes in a block of its own.
TLines ReaderLines(const std::string& name) {
  TLines lines;
  TLineReader reader;
  EXPECT_EQ(OpenLines(reader, name), TResult::Ok);
  std::string_view line;
  while (NextLine(reader, line) == lsLine) lines.emplace_back(line);
  CloseLines(reader);
  return lines;
}

// The loader against the line reader on the files that go wrong most
// easily: the same entries, stored texts and whole texts.
TEST_F(LoaderTest, SameLinesAsTheLineReaderOnBadInputs) {
  const std::vector<std::pair<const char*, std::string>> files = {
      {"empty", ""},
      {"no final line end", "one\ntwo"},
      {"crlf and lone cr", "a\r\nb\rc\r\rd\n\re\r"},
      {"nul bytes", std::string("\0a\0\n\0\0\n\0", 8)},
      {"a line of 1 MB", "x\n" + Repeat('m', 1 << 20) + "\ny\n"},
      {"a cut line", Repeat('c', 300) + "\r\n" + Repeat('d', 255) + "\n" + Repeat('e', 256)},
      {"only line ends", "\n\r\n\r\r\n\n\n"},
      {"tabs in a cut line", Repeat('t', 250) + "\t\tx\n\t"},
      {"UTF-8, then a bad byte late", "K\xC3\xB6ln\r\n" + Repeat('u', 40) + "\n\xE2\x82\n"},
      {"UTF-8 throughout", "gr\xC3\xBC\xC3\x9F\n\xD0\x9F\xD1\x80\xD0\xB8\r\n\xE4\xB8\xAD\n"},
  };
  for (const TWay way : kWays) {
    const char* wayName = UseWay(way);
    for (const auto& [what, bytes] : files) {
      SCOPED_TRACE(std::string(what) + wayName);
      const std::string name = dir_.Write("bad.txt", bytes);
      TUtf8Scan utf8{};
      ASSERT_EQ(LoadFile(list_, name, nullptr, &utf8), TResult::Ok);
      const TLines whole = ReaderLines(name);
      EXPECT_EQ(list_.Count, static_cast<int32_t>(whole.size()));
      EXPECT_EQ(StoredLines(list_), Cut(whole));
      EXPECT_EQ(WholeLines(list_), whole);
      const TUtf8Scan bytewise = ScanUtf8Bytewise(bytes);
      EXPECT_EQ(utf8.Valid, bytewise.Valid);
      EXPECT_EQ(utf8.Multibyte, bytewise.Multibyte);
    }
  }
}

// The cut keeps the first 255 characters (a tab is one); the whole line
// stays available for comparing, and only for lines that were cut.
TEST_F(LoaderTest, WholeLineKeepsTheRestOfCutLines) {
  std::string longest = Repeat('w', 100'000);
  std::string tabbed = Repeat('x', 254) + "\tend";
  ASSERT_EQ(Load(Repeat('y', 255) + "\n" + tabbed + "\r\n" + longest + "\nshort"), TResult::Ok);
  EXPECT_EQ(WholeLinesKept(), 2u);
  TLines whole = WholeLines(list_);
  ASSERT_EQ(whole.size(), 4u);
  EXPECT_EQ(whole[0], Repeat('y', 255));
  EXPECT_EQ(whole[1], tabbed);
  EXPECT_EQ(whole[2], longest);
  EXPECT_EQ(whole[3], "short");
  TLines stored = StoredLines(list_);
  EXPECT_EQ(stored[1], Repeat('x', 254) + "\t");
  EXPECT_EQ(stored[2], Repeat('w', 255));
}

// Reads are 32768 bytes long: line ends and lines that straddle a read.
TEST_F(LoaderTest, LineEndsSplitBetweenReads) {
  struct TSplit {
    const char* Name;
    std::string AtBoundary;  // bytes 32768, 32769, ... (counting from 1)
  };
  const std::vector<TSplit> splits = {
      {"cr | lf", "\r\nb"},  {"lf | cr", "\n\rb"},      {"cr | cr", "\r\rb"},
      {"lf | lf", "\n\nb"},  {"cr | text", "\rb\n"},    {"tab | text", "\tb"},
      {"text | lf", "a\nb"}, {"cr | lf cr", "\r\n\rb"}, {"lf | end", "\n"},
  };
  for (const TSplit& split : splits) {
    SCOPED_TRACE(split.Name);
    // Lines of 99 characters, then one shorter line up to the boundary.
    std::string bytes;
    while (bytes.size() + 100 <= 32767) bytes += Repeat('p', 99) + "\n";
    bytes += Repeat('e', 32767 - bytes.size());
    bytes += split.AtBoundary;
    ASSERT_EQ(bytes[32767], split.AtBoundary[0]);
    ASSERT_EQ(Load(bytes), TResult::Ok);
    EXPECT_EQ(StoredLines(list_), Cut(ModelLines(bytes)));
  }
}

// Against the byte-at-a-time rules on random mixtures of text, line ends and
// tabs, long enough to cross many reads.
TEST_F(LoaderTest, AgreesWithTheRulesOnRandomFiles) {
  std::mt19937 random(20240607);
  const std::vector<std::string> pieces = {"\r", "\n", "\r\n", "\n\r", "\t", "\r\r", "\x01"};
  for (int round = 0; round < 60; ++round) {
    std::string bytes;
    size_t size = random() % 120'000;
    while (bytes.size() < size) {
      if (random() % 3 == 0) {
        bytes += pieces[random() % pieces.size()];
      } else {
        bytes += Repeat(static_cast<char>('a' + random() % 26), random() % (round % 2 ? 400 : 60));
      }
    }
    SCOPED_TRACE("round " + std::to_string(round) + UseWay(kWays[round % 3]));
    ASSERT_EQ(Load(bytes), TResult::Ok);
    TLines model = ModelLines(bytes);
    ASSERT_EQ(StoredLines(list_), Cut(model));
    ASSERT_EQ(WholeLines(list_), model);
  }
}

// Bytes in memory taken as the rules end lines, in one go and in pieces of
// a few bytes on threads: the lines, whether a line end held a return, and
// whether one was a return that starts no CR LF pair (where a piece ends on
// a return too).
TEST_F(LoaderTest, LoadBytesTellsTheReturnsOfItsLineEnds) {
  struct TEnds {
    const char* Name;
    std::string Bytes;
    uint8_t Returns;
    uint8_t Odd;
  };
  const std::vector<TEnds> cases = {
      {"empty", "", 0, 0},
      {"line feeds", "a\nb\n", 0, 0},
      {"line feeds, no final line end", "a\n\nb", 0, 0},
      {"cr lf", "a\r\nb\r\n\r\n", 1, 0},
      {"cr lf, no final line end", "a\r\nb", 1, 0},
      {"one cr lf among line feeds", "a\nb\r\nc\n", 1, 0},
      {"lone cr", "a\r\nb\rc\r\n", 1, 1},
      {"lone cr last", "a\nb\r", 1, 1},
      {"lone cr first", "\ra\n", 1, 1},
      {"lf cr", "a\n\rb\n", 1, 1},
      {"lf cr last", "a\n\r", 1, 1},
      {"cr cr lf", "a\r\r\nb", 1, 1},
      {"lf, then cr lf", "a\n\r\nb", 1, 1},
      {"cr lf, then cr lf", "a\r\n\r\nb", 1, 0},
      {"tab and nul", std::string("\t\0\n\0", 4), 0, 0},
      {"a return deep in a long text", Repeat('m', 300) + "\n" + Repeat('n', 40) + "\rz\n", 1, 1},
  };
  for (const size_t piece : {size_t{8} << 20, size_t{7}}) {
    SetLoadPiece(piece);
    for (const TEnds& test : cases) {
      SCOPED_TRACE(std::string(test.Name) + (piece == 7 ? ", in pieces" : ""));
      TLineEndsSeen ends{2, 2};
      const auto* bytes = reinterpret_cast<const uint8_t*>(test.Bytes.data());
      ASSERT_EQ(LoadBytes(list_, bytes, test.Bytes.size(), TLineRule::Ends, nullptr, &ends),
                TResult::Ok);
      EXPECT_EQ(ends.Returns, test.Returns);
      EXPECT_EQ(ends.OddReturns, test.Odd);
      EXPECT_EQ(ends.OddReturns, ModelOddReturns(test.Bytes) ? 1 : 0);
      EXPECT_EQ(WholeLines(list_), ModelLines(test.Bytes));
      // Taken at line feeds only, no line end holds a return.
      ends = {2, 2};
      ASSERT_EQ(LoadBytes(list_, bytes, test.Bytes.size(), TLineRule::LineFeeds, nullptr, &ends),
                TResult::Ok);
      EXPECT_EQ(ends.Returns, 0);
      EXPECT_EQ(ends.OddReturns, 0);
    }
  }
  // Random mixtures: of line feeds only, of line feeds and CR LF pairs, and
  // of every line end, mostly CR LF pairs, so that a single other return
  // decides; the pieces end at every kind of line end.
  std::mt19937 random(4711);
  const std::vector<std::vector<std::string>> mixtures = {
      {"\n", "\t"}, {"\r\n", "\n", "\t"}, {"\r\n", "\r\n", "\r\n", "\n", "\r", "\n\r", "\t"}};
  for (int round = 0; round < 240; ++round) {
    const std::vector<std::string>& parts = mixtures[round % mixtures.size()];
    std::string bytes;
    const size_t size = random() % 400;
    while (bytes.size() < size) {
      bytes += random() % 2 ? parts[random() % parts.size()] : Repeat('k', random() % 20);
    }
    SetLoadPiece(round % 4 == 0 ? size_t{8} << 20 : 1 + random() % 30);
    SCOPED_TRACE(::testing::PrintToString(bytes));
    TLineEndsSeen ends{2, 2};
    ASSERT_EQ(LoadBytes(list_, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                        TLineRule::Ends, nullptr, &ends),
              TResult::Ok);
    // Every return is a line end or the second half of one.
    ASSERT_EQ(ends.Returns, bytes.find('\r') != std::string::npos ? 1 : 0);
    ASSERT_EQ(ends.OddReturns, ModelOddReturns(bytes) ? 1 : 0);
    ASSERT_EQ(WholeLines(list_), ModelLines(bytes));
  }
}

// Counting lines from the bytes, fed in pieces of every size, against the
// rules: line ends and pairs split between pieces, a last line without a
// line end, a file of line ends only.
TEST_F(LoaderTest, CountLinesAgreesWithTheRules) {
  std::mt19937 random(1512);
  const std::vector<std::string> pieces = {"\r", "\n", "\r\n", "\n\r", "\t", "\r\r", "x"};
  std::vector<std::string> files = {"", "\n", "\r\n\r", "a", "a\r", "\n\r\n", "a\n\r\nb"};
  for (int round = 0; round < 200; ++round) {
    std::string bytes;
    const size_t size = random() % 300;
    while (bytes.size() < size) {
      bytes += random() % 2 ? pieces[random() % pieces.size()] : Repeat('q', random() % 40);
    }
    files.push_back(bytes);
  }
  for (const std::string& bytes : files) {
    for (size_t piece : {size_t{1}, size_t{2}, size_t{7}, size_t{1000}}) {
      TLineCounter counter;
      for (size_t at = 0; at < bytes.size(); at += piece) {
        const size_t count = std::min(piece, bytes.size() - at);
        CountLines(counter, reinterpret_cast<const uint8_t*>(bytes.data()) + at, count);
      }
      ASSERT_EQ(CountedLines(counter), static_cast<int64_t>(ModelLines(bytes).size()))
          << "piece " << piece << " of " << ::testing::PrintToString(bytes);
    }
  }
}

// A pipe delivers its data in pieces; loading goes on to the real end.
TEST_F(LoaderTest, PipeFedInPiecesLoadsCompletely) {
  std::string fifo = (dir_.Path / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] {
    int fd = ::open(fifo.c_str(), O_WRONLY);
    for (int piece = 0; piece < 4; ++piece) {
      std::string text = "piece " + std::to_string(piece) + "\nno end ";
      (void)!::write(fd, text.data(), text.size());
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::close(fd);
  });
  TResult result = LoadFile(list_, fifo);
  writer.join();
  ASSERT_EQ(result, TResult::Ok);
  EXPECT_EQ(StoredLines(list_),
            (TLines{"piece 0", "no end piece 1", "no end piece 2", "no end piece 3", "no end "}));
}

TEST_F(LoaderTest, MissingFileAndDirectoryAreLoadErrors) {
  EXPECT_EQ(LoadFile(list_, (dir_.Path / "missing").string()), TResult::LdErr);
  EXPECT_EQ(LoadFile(list_, dir_.MakeDir("sub")), TResult::LdErr);
  EXPECT_EQ(LoadFile(list_, ""), TResult::LdErr);
  EXPECT_EQ(list_.Count, 0);
}

TEST_F(LoaderTest, LoadingReplacesWhatTheListHeld) {
  int64_t budget = 10'000'000;
  HeapSetBudget(budget);
  ASSERT_EQ(Load("old\n" + Repeat('o', 400) + "\n"), TResult::Ok);
  ASSERT_EQ(Load("new\n"), TResult::Ok);
  EXPECT_EQ(StoredLines(list_), TLines{"new"});
  EXPECT_EQ(WholeLinesKept(), 0u);
  FreeLines(list_);
  EXPECT_EQ(HeapBudgetLeft(), budget);
}

// What the list's blocks cost: a header of two words, then the bytes. A
// file's block holds its bytes with a spare byte before them and one after,
// and room for the line-end search to read a whole word of 64 bytes.
constexpr int64_t kBlockHeader = 16;
constexpr int64_t kFileBlock = kBlockHeader + 2 + 64;              // and the file's size
constexpr int64_t kNodeSize = sizeof(TNode) + sizeof(TLineEntry);  // two links and an entry
constexpr int64_t kNode = (kNodeSize + 7) / 8 * 8;  // what the pool charges: pointer-aligned

// The progress line into a pipe, byte for byte: no spinner and no
// backspace, however many lines, and the line ends in "Ok" (also after
// running out of memory) or in the read error's number.
TEST_F(LoaderTest, ProgressLine) {
  std::string hundreds;
  for (int i = 0; i < 500; ++i) hundreds += "line\n";
  std::string name = dir_.Write("500.txt", hundreds);
  std::string start = "\"" + name + "\"  loading ";
  // 500 lines of 100 bytes: the file's block alone is more than the 32768
  // bytes a load needs free to start.
  std::string wide;
  for (int i = 0; i < 500; ++i) wide += Repeat('w', 99) + "\n";
  std::string wideName = dir_.Write("wide.txt", wide);
  std::string wideStart = "\"" + wideName + "\"  loading ";
  struct TProgressCase {
    const char* Name;
    std::string File;
    int64_t Budget;
    TResult Result;
    std::string Output;
  };
  const std::vector<TProgressCase> cases = {
      {"250 lines", dir_.Write("250.txt", hundreds.substr(0, 250 * 5)), -1, TResult::Ok,
       "\"" + (dir_.Path / "250.txt").string() + "\"  loading Ok\n"},
      {"99 lines", dir_.Write("99.txt", hundreds.substr(0, 99 * 5)), -1, TResult::Ok,
       "\"" + (dir_.Path / "99.txt").string() + "\"  loading Ok\n"},
      {"500 lines", name, -1, TResult::Ok, start + "Ok\n"},
      // Memory ran out: the line ends without "Ok", "Out of memory !" follows.
      {"out of memory at line 150", wideName, kFileBlock + 50'000 + 149 * kNode + 30,
       TResult::NoMem, wideStart + "\n"},
      {"empty file", dir_.Write("empty.txt", ""), -1, TResult::Ok,
       "\"" + (dir_.Path / "empty.txt").string() + "\"  loading Ok\n"},
      {"a directory", dir_.MakeDir("dir"), -1, TResult::LdErr,
       "\"" + (dir_.Path / "dir").string() + "\"  loading  Error(21)\n"},
      {"cannot open", (dir_.Path / "missing").string(), -1, TResult::LdErr, ""},
      {"no room to start", name, 32768, TResult::NoMem, ""},
  };
  for (const TProgressCase& test : cases) {
    SCOPED_TRACE(test.Name);
    MemReset(80, 25, 0x07, false);
    HeapSetBudget(test.Budget);
    TProgressLine shown;
    EXPECT_EQ(LoadFile(list_, test.File, &shown), test.Result);
    EXPECT_EQ(MemRawOutput(), test.Output);
    FreeLines(list_);
    HeapSetBudget(-1);
  }
}

// On the console the spinner turns in the cell after "loading ", one step
// every 100 lines (many steps at once as the same steps), and "Ok" or the
// error covers it.
TEST_F(LoaderTest, ProgressSpinnerOnTheConsole) {
  MemReset(80, 25, 0x07, true);
  TProgress progress;
  ProgressStart(progress, "f");
  const int spinner = 14;  // "f"  loading  : the cell of the second blank
  EXPECT_EQ(MemRowText(1).substr(0, spinner), "\"f\"  loading  ");
  std::string shown;
  for (int64_t lines = 1; lines <= 500; ++lines) {
    ProgressLines(progress, lines);
    FlushOutput();
    if (lines % 100 == 0) shown.push_back(static_cast<char>(MemCellChar(spinner, 1)));
  }
  EXPECT_EQ(shown, "|/-\\|");
  ProgressSteps(progress, 300);
  FlushOutput();
  EXPECT_EQ(MemCellChar(spinner, 1), '\\');
  ProgressEnd(TResult::Ok, 0);
  EXPECT_EQ(MemRowText(1).substr(0, spinner + 1), "\"f\"  loading Ok");
  EXPECT_EQ(MemRawOutput(), "");

  ProgressStart(progress, "g");
  ProgressEnd(TResult::LdErr, 5);
  EXPECT_EQ(MemRowText(2).substr(0, 22), "\"g\"  loading  Error(5)");
}

// --- Memory ------------------------------------------------------------------

constexpr int64_t kReadBuffer = 32768;

TEST_F(LoaderTest, NoRoomForTheReadBufferStopsBeforeAnything) {
  TRecordList kept;
  Init(kept, sizeof(TLineEntry));
  std::string name = dir_.Write("f.txt", "a\n");
  ASSERT_EQ(LoadFile(kept, name), TResult::Ok);
  HeapSetBudget(kReadBuffer);
  EXPECT_EQ(LoadFile(kept, name), TResult::NoMem);
  EXPECT_EQ(HeapBudgetLeft(), kReadBuffer);
  EXPECT_EQ(StoredLines(kept), TLines{"a"});  // not even cleared
  HeapSetBudget(-1);
  FreeLines(kept);
}

// Twenty lines of nine characters (a node each: their texts lie in the
// file's block), then a line of 200 with a tab, put together in a spare
// block of its own, then a long last line that makes the file's block
// larger than the 32768 bytes a load needs free to start. A node is made
// only while more than twice its size is left. Memory running out at the
// spare block or at the tabbed line's node leaves the twenty lines before
// it, nothing of the failing line, and nothing lost.
// A line with a tab points into the file's bytes as every other line does:
// it needs a node and nothing more.
TEST_F(LoaderTest, RunningOutAtANodeKeepsTheLinesSoFar) {
  std::string bytes;
  for (int i = 0; i < 20; ++i) bytes += "line " + std::to_string(1000 + i) + "\n";
  bytes += Repeat('L', 100) + "\t" + Repeat('L', 99) + "\nlast\n" + Repeat('P', 40'000);
  std::string name = dir_.Write("nine.txt", bytes);
  TLines model = ModelLines(bytes);
  const int64_t kFile = kFileBlock + static_cast<int64_t>(bytes.size());
  constexpr int64_t kTwenty = 20 * kNode;
  struct TShortage {
    const char* Name;
    int64_t Extra;  // budget left once the file's block and 20 lines are taken
    int32_t Kept;
  };
  const std::vector<TShortage> shortages = {
      {"room for two nodes short by one", 2 * kNodeSize, 20},
      {"the tab line's node taken", 2 * kNodeSize + 1, 21},
  };
  for (const TShortage& shortage : shortages) {
    SCOPED_TRACE(shortage.Name);
    int64_t budget = kFile + kTwenty + shortage.Extra;
    HeapSetBudget(budget);
    EXPECT_EQ(LoadFile(list_, name), TResult::NoMem);
    EXPECT_EQ(StoredLines(list_), Cut(TLines(model.begin(), model.begin() + shortage.Kept)));
    FreeLines(list_);
    EXPECT_EQ(HeapBudgetLeft(), budget);
  }
}

// Every budget from "just enough to start" to "enough": the result is NoMem
// with a first part of the lines, or Ok with all of them, and releasing the
// list gives every byte back (texts, nodes, whole lines, their table and the
// buffer of a line longer than the fixed one).
TEST_F(LoaderTest, EveryBudgetEndsCleanly) {
  std::string bytes = "one\n" + Repeat('a', 300) + "\ttwo\r\n" + Repeat('b', 900) +
                      "\nthree\n\tfour\n" + Repeat('c', 256);
  std::string name = dir_.Write("mixed.txt", bytes);
  TLines all = Cut(ModelLines(bytes));
  int okBudgets = 0;
  for (int64_t budget = kReadBuffer - 2; budget < kReadBuffer + 6000; ++budget) {
    HeapSetBudget(budget);
    TResult result = LoadFile(list_, name);
    TLines stored = StoredLines(list_);
    if (result == TResult::Ok) {
      ++okBudgets;
      ASSERT_EQ(stored, all) << budget;
    } else {
      ASSERT_EQ(result, TResult::NoMem) << budget;
      ASSERT_LT(stored.size(), all.size()) << budget;
      ASSERT_EQ(stored, TLines(all.begin(), all.begin() + stored.size())) << budget;
    }
    FreeLines(list_);
    ASSERT_EQ(WholeLinesKept(), 0u) << budget;
    ASSERT_EQ(HeapBudgetLeft(), budget) << budget;
  }
  EXPECT_GT(okBudgets, 0);
}

}  // namespace
