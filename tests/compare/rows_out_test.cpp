// The rows of a comparison told as they become final: a row told is never
// changed afterwards, and the rows at the end are those of the comparison
// told nothing. Then the same through the comparison's own thread, whose
// lists the reader walks while they grow.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "compare/refine.h"
#include "compare/rowfeed.h"
#include "compare/sync.h"
#include "linestore/lines.h"
#include "word_lines.h"

namespace {

// A row as the viewer sees it: both marks and both texts.
struct TSeenRow {
  TLineMark MarkA, MarkB;
  const uint8_t* TextA;
  const uint8_t* TextB;
  bool operator==(const TSeenRow&) const = default;
};

TSeenRow RowAt(TNode* a, TNode* b) {
  return {EntryOf(a).Mark, EntryOf(b).Mark, TLineText(EntryOf(a).Text).Chars,
          TLineText(EntryOf(b).Text).Chars};
}

// Every row of two compared lists, walked by their links.
std::vector<TSeenRow> AllRows(const TRecordList& a, const TRecordList& b) {
  std::vector<TSeenRow> rows;
  TNode* x = a.Head;
  TNode* y = b.Head;
  for (int32_t row = 0; row < a.Count; row++) {
    rows.push_back(RowAt(x, y));
    x = x->Next;
    y = y->Next;
  }
  return rows;
}

// Keeps the rows told at each telling, and checks the last nodes given.
class TKeptRows : public TRowsOut {
 public:
  bool Final(const TRecordList& a, const TRecordList& b, int32_t rows, TNode* lastA,
             TNode* lastB) override {
    std::vector<TSeenRow> told;
    TNode* x = a.Head;
    TNode* y = b.Head;
    for (int32_t row = 0; row < rows; row++) {
      told.push_back(RowAt(x, y));
      if (row == rows - 1) {
        EXPECT_EQ(x, lastA);
        EXPECT_EQ(y, lastB);
      }
      x = x->Next;
      y = y->Next;
    }
    Told.push_back(std::move(told));
    return true;
  }
  std::vector<std::vector<TSeenRow>> Told;
};

struct TPairCase {
  const char* Name;
  std::vector<std::string> First;
  std::vector<std::string> Second;
};

// Lines of a few words, with changes, insertions and deletions scattered
// over the second file, and stretches that need the second alignment.
TPairCase Scattered(uint32_t seed, int32_t lines, int alphabet) {
  std::mt19937 random(seed);
  TPairCase pair{"scattered", {}, {}};
  for (int32_t n = 0; n < lines; n++) {
    pair.First.push_back("l" + std::to_string(random() % static_cast<uint32_t>(alphabet)));
  }
  for (const std::string& line : pair.First) {
    switch (random() % 12) {
      case 0:
        break;  // deleted
      case 1:
        pair.Second.push_back("new" + std::to_string(random() % 5));
        pair.Second.push_back(line);
        break;
      case 2:
        pair.Second.push_back("changed");
        break;
      default:
        pair.Second.push_back(line);
    }
  }
  return pair;
}

// Changes parted by runs of `run` equal lines, each change a line that
// moves across its run, with blank lines about: runs of at most
// kLooseRunRows keep the stretches around them open.
TPairCase Runs(int32_t run) {
  TPairCase pair{"runs", {}, {}};
  pair.Name = run <= kLooseRunRows ? "short runs" : "long runs";
  for (int32_t k = 0; k < 6; k++) {
    const std::string moved = "m" + std::to_string(k);
    pair.First.push_back(moved);
    pair.Second.push_back("n" + std::to_string(k));
    for (int32_t i = 0; i < run; i++) {
      const std::string line = i % 5 == 2 ? "" : "s" + std::to_string(k) + "_" + std::to_string(i);
      pair.First.push_back(line);
      pair.Second.push_back(line);
    }
    pair.Second.push_back(moved);
    if (k % 2 == 0) pair.First.push_back("");
  }
  return pair;
}

std::vector<TPairCase> Cases() {
  std::vector<TPairCase> cases = {
      {"one difference", Words("a b c d e f g h"), Words("a b c X e f g h")},
      {"difference at the start", Words("x a b c d e"), Words("y z a b c d e")},
      {"difference at the end", Words("a b c d e"), Words("a b c d q r")},
      {"nothing in common", Words("a b c d"), Words("w x y z")},
      {"identical", Words("a b c d"), Words("a b c d")},
      {"one side empty", Words("a b c"), {}},
      {"moved block", Words("p1 p2 p3 q1 q2 q3 q4 q5 q6"), Words("q1 q2 q3 q4 q5 q6 p1 p2 p3")},
  };
  for (uint32_t seed = 1; seed <= 6; seed++) {
    cases.push_back(Scattered(seed, 400, seed % 2 == 0 ? 8 : 60));
  }
  for (const int32_t run : {kLooseRunRows - 1, kLooseRunRows, kLooseRunRows + 1}) {
    cases.push_back(Runs(run));
  }
  return cases;
}

struct TWay {
  const char* Name;
  int32_t Step;
  uint8_t Obtuse;
  int32_t Window;
  uint8_t MatchCount;
  uint8_t IgnoreBlankLines = 0;
};

const TWay kWays[] = {
    {"every line", 1, 0, kSyncWindow, 4},
    {"every 7 lines", 7, 0, kSyncWindow, 4},
    {"obtuse", 1, 1, kSyncWindow, 4},
    {"narrow window", 1, 0, 2, 2},
    {"narrow, obtuse", 3, 1, 2, 1},
    {"long runs", 1, 0, kSyncWindow, 9},
    {"blank lines aside", 1, 0, kSyncWindow, 4, 1},
};

TEST(RowsOutTest, RowsToldNeverChangeAndEndAsTheWholeComparison) {
  for (const TPairCase& pair : Cases()) {
    for (const TWay& way : kWays) {
      for (int reversed = 0; reversed < 2; reversed++) {
        SCOPED_TRACE(std::string(pair.Name) + ", " + way.Name + (reversed ? ", reversed" : ""));
        TCompareOptions options;
        options.Obtuse = way.Obtuse;
        options.SyncWindow = way.Window;
        options.MatchCount = way.MatchCount;
        options.IgnoreBlankLines = way.IgnoreBlankLines;
        const auto& x = reversed ? pair.Second : pair.First;
        const auto& y = reversed ? pair.First : pair.Second;
        TTestLines plainA(x), plainB(y), toldA(x), toldB(y);
        const TCompareResult plain = CompareFiles(plainA.List, plainB.List, options);
        TKeptRows kept;
        kept.Step = way.Step;
        const TCompareResult told =
            CompareFiles(toldA.List, toldB.List, options, nullptr, TSearchMethod::Chosen, &kept);
        EXPECT_EQ(told, plain);
        const std::vector<TSeenRow> whole = AllRows(toldA.List, toldB.List);
        // The same rows as without telling, line for line (the texts are
        // each list's own, so compared by their place in the file).
        ASSERT_EQ(whole.size(), AllRows(plainA.List, plainB.List).size());
        const std::vector<TSeenRow> plainRows = AllRows(plainA.List, plainB.List);
        for (size_t r = 0; r < whole.size(); r++) {
          EXPECT_EQ(whole[r].MarkA, plainRows[r].MarkA) << "row " << r;
          EXPECT_EQ(whole[r].MarkB, plainRows[r].MarkB) << "row " << r;
          EXPECT_EQ(whole[r].TextA == nullptr, plainRows[r].TextA == nullptr) << "row " << r;
        }
        if (toldA.List.Count > 0) {
          ASSERT_FALSE(kept.Told.empty());
          EXPECT_EQ(kept.Told.back().size(), whole.size());
        }
        size_t before = 0;
        for (const std::vector<TSeenRow>& rows : kept.Told) {
          EXPECT_GE(rows.size(), before);  // the rows told only grow
          before = rows.size();
          for (size_t r = 0; r < rows.size(); r++) {
            ASSERT_EQ(rows[r], whole[r]) << "row " << r << " of " << rows.size() << " told";
          }
        }
      }
    }
  }
}

// The reader's side: the lists walked as views while the thread compares,
// taking rows on demand, give the rows of the whole comparison; Last and
// Next stop at the rows taken so far.
TEST(RowsOutTest, ViewsGrowToTheWholeComparison) {
  for (const TPairCase& pair : Cases()) {
    for (const int32_t step : {1, 5, 64}) {
      SCOPED_TRACE(std::string(pair.Name) + ", step " + std::to_string(step));
      TCompareOptions options;
      TTestLines plainA(pair.First), plainB(pair.Second);
      const TCompareResult plain = CompareFiles(plainA.List, plainB.List, options);
      const std::vector<TSeenRow> plainRows = AllRows(plainA.List, plainB.List);

      TTestLines a(pair.First), b(pair.Second);
      TRowFeed feed;
      ASSERT_TRUE(feed.Start(a.List, b.List, options, {step, 1, -1}));
      std::vector<TLineMark> seen;
      int64_t wanted = 1;
      bool whole = false;
      while (!whole) {
        const bool enough = feed.WaitFor(wanted, 60000);
        whole = !feed.Running();
        ASSERT_TRUE(enough);
        ASSERT_TRUE(whole || a.List.Count >= wanted);
        // Every row taken so far, from the first row to Last.
        if (a.List.Count > 0) {
          ASSERT_TRUE(Last(a.List));
          EXPECT_EQ(a.List.Index, a.List.Count - 1);
          EXPECT_FALSE(Next(a.List));
          First(a.List);
          int32_t rows = 1;
          while (Next(a.List)) rows++;
          EXPECT_EQ(rows, a.List.Count);
          GoTo(a.List, {a.List.Head, 0});
        }
        for (int32_t row = static_cast<int32_t>(seen.size()); row < a.List.Count; row++) {
          Seek(a.List, row);
          seen.push_back(CurrentLine(a.List).Mark);
        }
        wanted = a.List.Count + 1;
      }
      EXPECT_FALSE(feed.Running());
      EXPECT_EQ(feed.Result(), plain);
      EXPECT_EQ(a.List.Tail, nullptr);
      ASSERT_EQ(seen.size(), plainRows.size());
      for (size_t r = 0; r < seen.size(); r++) EXPECT_EQ(seen[r], plainRows[r].MarkA) << r;
      int32_t first = -1;
      for (size_t r = 0; r < seen.size() && first < 0; r++) {
        if (seen[r] != lmSame) first = static_cast<int32_t>(r);
      }
      EXPECT_EQ(feed.FirstDifference(), first);
    }
  }
}

// Lists that grow while the comparison runs: each side's lines are
// joined `piece` at a time, only when the comparison asks for more, as a
// file loading a piece at a time gives them. `failAt` >= 0: loading fails
// once that many lines of B are joined.
class TGrowingLines : public TLinesIn {
 public:
  TGrowingLines(const std::vector<std::string>& a, const std::vector<std::string>& b, int32_t piece,
                int32_t failAt = -1)
      : Piece(piece), FailAt(failAt) {
    Lines[0] = a;
    Lines[1] = b;
  }
  bool Grow(int side, TRecordList& list, int64_t rows) override {
    while (list.Count < rows && Joined[side] < Lines[side].size()) {
      if (side == 1 && FailAt >= 0 && Joined[side] >= static_cast<size_t>(FailAt)) return false;
      const size_t from = Joined[side];
      const size_t to = std::min(Lines[side].size(), from + static_cast<size_t>(Piece));
      TRecordList piece;
      EXPECT_TRUE(FillTestLines(piece, {Lines[side].begin() + static_cast<long>(from),
                                        Lines[side].begin() + static_cast<long>(to)}));
      JoinList(list, piece);
      Joined[side] = to;
      Asked++;
    }
    return true;
  }
  bool Whole(int side) const override { return Joined[side] == Lines[side].size(); }
  int32_t Asked = 0;

 private:
  std::vector<std::string> Lines[2];
  size_t Joined[2] = {0, 0};
  int32_t Piece;
  int32_t FailAt;
};

// A block of `lines` lines of its own in the middle of the second file:
// the first falls far behind, the window grows past the row-by-row search
// and the index is built (over the whole lists).
TPairCase Block(int32_t lines) {
  TPairCase pair{"inserted block", {}, {}};
  for (int32_t n = 0; n < 3000; n++) pair.First.push_back("f" + std::to_string(n));
  pair.Second = pair.First;
  std::vector<std::string> block;
  for (int32_t n = 0; n < lines; n++) block.push_back("b" + std::to_string(n % 7));
  pair.Second.insert(pair.Second.begin() + 150, block.begin(), block.end());
  return pair;
}

// The lines of every row as text ("" for a filler) with both marks.
std::vector<std::string> RowTexts(const TRecordList& a, const TRecordList& b) {
  std::vector<std::string> rows;
  TNode* x = a.Head;
  TNode* y = b.Head;
  for (int32_t row = 0; row < a.Count; row++) {
    rows.push_back(std::to_string(EntryOf(x).Mark) + std::to_string(EntryOf(y).Mark) + "|" +
                   std::string(TextView(EntryOf(x).Text)) + "|" +
                   std::string(TextView(EntryOf(y).Text)));
    x = x->Next;
    y = y->Next;
  }
  return rows;
}

// The comparison never takes the end of the lines joined so far for the
// end of a file: on lists growing a piece at a time it gives the rows of
// the whole lists, and every row told stays as told.
TEST(RowsOutTest, GrowingListsGiveTheRowsOfTheWholeLists) {
  std::vector<TPairCase> cases = Cases();
  cases.push_back(Block(1500));
  cases.push_back({"first file longer", Words("a b c d e f g h i j k l"), Words("a b c")});
  cases.push_back({"second file longer", Words("a b c"), Words("a b c d e f g h i j k l")});
  cases.push_back({"first file empty", {}, Words("a b c")});
  struct TGrowWay {
    const char* Name;
    uint8_t Mask;
    uint8_t IgnoreBlankLines;
    uint8_t MatchCount;
    int32_t Window;
  };
  const TGrowWay ways[] = {
      {"default", 0, 0, 4, kSyncWindow},
      {"masked: the index from the first difference", 1, 0, 4, kSyncWindow},
      {"narrow window", 0, 0, 2, 2},
      {"blank lines aside", 0, 1, 4, kSyncWindow},
  };
  for (const TPairCase& pair : cases) {
    for (const TGrowWay& way : ways) {
      for (const int32_t piece : {1, 7, 50}) {
        SCOPED_TRACE(std::string(pair.Name) + ", " + way.Name + ", pieces of " +
                     std::to_string(piece));
        TCompareOptions options;
        options.Mask = way.Mask;
        options.IgnoreBlankLines = way.IgnoreBlankLines;
        options.MatchCount = way.MatchCount;
        options.SyncWindow = way.Window;
        TTestLines wholeA(pair.First), wholeB(pair.Second);
        const TCompareResult whole = CompareFiles(wholeA.List, wholeB.List, options);
        TTestLines a(std::vector<std::string>{}), b(std::vector<std::string>{});
        // Each piece takes a chunk of nodes of its own: long files in
        // longer pieces, so that the test stays quick.
        const bool longFiles = pair.First.size() + pair.Second.size() > 1000;
        TGrowingLines growing(pair.First, pair.Second, longFiles ? 25 * piece : piece);
        TKeptRows kept;
        kept.Step = 1;
        const TCompareResult grown =
            CompareFiles(a.List, b.List, options, nullptr, TSearchMethod::Chosen, &kept, &growing);
        EXPECT_EQ(grown, whole);
        const std::vector<std::string> rows = RowTexts(a.List, b.List);
        EXPECT_EQ(rows, RowTexts(wholeA.List, wholeB.List));
        const std::vector<TSeenRow> all = AllRows(a.List, b.List);
        for (const std::vector<TSeenRow>& told : kept.Told) {
          ASSERT_LE(told.size(), all.size());
          for (size_t r = 0; r < told.size(); r++) ASSERT_EQ(told[r], all[r]) << "row " << r;
        }
        // More than a piece of lines: joined as the walk went, not at once.
        if (piece == 1 && pair.First.size() + pair.Second.size() > 40) {
          EXPECT_GT(growing.Asked, 2);
        }
      }
    }
  }
}

// Loading that fails while the comparison waits for lines stops it: it
// ends Stopped, its lists fit to be released.
TEST(RowsOutTest, LoadingThatFailsStopsTheComparison) {
  const TPairCase pair = Scattered(3, 400, 60);
  TTestLines a(std::vector<std::string>{}), b(std::vector<std::string>{});
  TGrowingLines growing(pair.First, pair.Second, 10, 200);
  EXPECT_EQ(CompareFiles(a.List, b.List, TCompareOptions{}, nullptr, TSearchMethod::Chosen, nullptr,
                         &growing),
            TCompareResult::Stopped);
  EXPECT_LE(b.List.Count, 200 + a.List.Count);
}

// Stopped halfway (the reader left), the lists come back fit to be
// released, and the thread is gone.
TEST(RowsOutTest, StoppedHalfwayGivesTheListsBack) {
  // A change every 40 lines: the runs of equal rows between them end each
  // stretch, so rows become final all along.
  TPairCase pair{"spaced", {}, {}};
  for (int32_t n = 0; n < 2000; n++) {
    pair.First.push_back("l" + std::to_string(n));
    pair.Second.push_back(n % 40 == 20 ? "changed" : pair.First.back());
  }
  TTestLines a(pair.First), b(pair.Second);
  TRowFeed feed;
  ASSERT_TRUE(feed.Start(a.List, b.List, TCompareOptions{}, {16, 0, 64}));
  EXPECT_FALSE(feed.WaitFor(100000, 20));  // held at 64 rows: never that many
  EXPECT_GE(a.List.Count, 64);
  EXPECT_LT(a.List.Count, 200);
  feed.Stop();
  EXPECT_FALSE(feed.Running());
  EXPECT_EQ(feed.Result(), TCompareResult::Stopped);
  EXPECT_EQ(a.List.Tail, nullptr);
}

}  // namespace
