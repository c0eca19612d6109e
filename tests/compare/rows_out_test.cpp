// The rows of a comparison told as they become final: a row told is never
// changed afterwards, and the rows at the end are those of the comparison
// told nothing. Then the same through the comparison's own thread, whose
// lists the reader walks while they grow.
#include <gtest/gtest.h>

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
