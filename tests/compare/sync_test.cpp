// The synchronisation, in the row notation: lines are words, and a row is
// written "<mark><text>|<mark><text>" with = for lmSame, * for lmDiffers and
// a lone - for a filler; the first file's side always comes first.
#include "compare/sync.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "linestore/heap.h"
#include "linestore/lines.h"
#include "linestore/test_lines.h"

namespace {

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// A line list holding one line per word.
struct TTestLines {
  TRecordList List;
  explicit TTestLines(const std::vector<std::string>& lines) {
    EXPECT_TRUE(FillTestLines(List, lines));
  }
  explicit TTestLines(const std::string& words) : TTestLines(Words(words)) {}
  ~TTestLines() { FreeLines(List); }
};

std::string Side(const TLineEntry& entry) {
  switch (entry.Mark) {
    case lmSame:
      return "=" + std::string(TextView(entry.Text));
    case lmDiffers:
      return "*" + std::string(TextView(entry.Text));
    case lmFiller:
      return entry.Text == nullptr ? "-" : "-?";
  }
  return "?";
}

// The rows of two compared lists, checking on the way that only the four
// possible pairings occur and that rows marked equal hold equal texts.
std::string Rows(TRecordList& first, TRecordList& second) {
  EXPECT_EQ(first.Count, second.Count);
  std::string rows;
  if (!First(first) || !First(second)) return rows;
  do {
    const TLineEntry& x = CurrentLine(first);
    const TLineEntry& y = CurrentLine(second);
    bool same = x.Mark == lmSame && y.Mark == lmSame;
    bool differ =
        (x.Mark == lmDiffers && y.Mark != lmSame) || (x.Mark == lmFiller && y.Mark == lmDiffers);
    EXPECT_TRUE(same || differ) << "row " << first.Index << ": " << Side(x) << "|" << Side(y);
    if (same) {
      EXPECT_EQ(TextView(x.Text), TextView(y.Text));
    }
    if (!rows.empty()) rows += ' ';
    rows += Side(x) + "|" + Side(y);
  } while (Next(first) && Next(second));
  return rows;
}

// The texts of a list's entries that are not fillers, as words.
std::vector<std::string> Lines(TRecordList& list) {
  std::vector<std::string> lines;
  if (First(list)) {
    do {
      const TLineEntry& e = CurrentLine(list);
      if (e.Mark != lmFiller) lines.emplace_back(TextView(e.Text));
    } while (Next(list));
  }
  return lines;
}

// The options the comparisons of a test use; each test starts from the defaults.
TCompareOptions Options;

// Compares the two files in the given order.
TCompareResult Compare(TTestLines& first, TTestLines& second, bool reversed) {
  return reversed ? CompareFiles(second.List, first.List, Options)
                  : CompareFiles(first.List, second.List, Options);
}

// Compares the two files in the given order and gives the rows, first file
// first; the verdict must agree with the rows.
std::string CompareRows(TTestLines& first, TTestLines& second, bool reversed) {
  const TCompareResult result = Compare(first, second, reversed);
  EXPECT_NE(result, TCompareResult::NoMem);
  std::string rows = Rows(first.List, second.List);
  bool allSame = rows.find('*') == std::string::npos && rows.find('-') == std::string::npos;
  EXPECT_EQ(result, allSame ? TCompareResult::Identical : TCompareResult::Differ);
  return rows;
}

class SyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Options = TCompareOptions{};
    HeapSetBudget(-1);
  }
  void TearDown() override { HeapSetBudget(-1); }
};

struct TRowCase {
  const char* Name;
  const char* First;
  const char* Second;
  int MatchCount;
  const char* Rows;          // with the first file passed first
  const char* ReversedRows;  // with the second file passed first; nullptr: the same rows
};

const TRowCase kRowCases[] = {
    {"both empty", "", "", 4, "", nullptr},
    {"first empty", "", "a b", 4, "-|*a -|*b", nullptr},
    {"second empty", "a b", "", 4, "*a|- *b|-", nullptr},
    {"identical", "a b c", "a b c", 4, "=a|=a =b|=b =c|=c", nullptr},
    {"extra line at the end of B", "a b c", "a b c d", 4, "=a|=a =b|=b =c|=c -|*d", nullptr},
    {"extra line in B", "a b c d e f g", "a b X c d e f g", 4,
     "=a|=a =b|=b -|*X =c|=c =d|=d =e|=e =f|=f =g|=g", nullptr},
    {"changed line", "a b c d e f", "a X c d e f", 4, "=a|=a *b|*X =c|=c =d|=d =e|=e =f|=f",
     nullptr},
    {"coincidental equal line inside a difference", "a b Q d e f g h", "a b R d Z f g h", 4,
     "=a|=a =b|=b *Q|*R *d|*d *e|*Z =f|=f =g|=g =h|=h", nullptr},
    {"coincidental equal line confirmed with one match", "a b Q d e f g h", "a b R d Z f g h", 1,
     "=a|=a =b|=b *Q|*R =d|=d *e|*Z =f|=f =g|=g =h|=h", nullptr},
    {"changed block followed by extra lines in A", "a b c P Q R d e f g h", "a b c X Y d e f g h",
     4, "=a|=a =b|=b =c|=c *P|*X *Q|*Y *R|- =d|=d =e|=e =f|=f =g|=g =h|=h", nullptr},
    // A short run confirms at the end of the walked list only.
    {"short run at the end of A", "a b c", "z a b c", 4, "-|*z =a|=a =b|=b =c|=c",
     "*a|*z *b|*a *c|*b -|*c"},
    {"short run at the end of B", "a b c", "z a b", 4, "*a|*z *b|*a *c|*b", nullptr},
    {"tail fillers in the middle of B", "a b c d", "x y", 4, "*a|*x *b|- *c|- *d|*y",
     "*a|*x *b|*y *c|- *d|-"},
    // Level rows inside a difference: an equal pair there still needs a run.
    {"equal pairs on level rows inside a difference", "a X p q r s t u", "a Z p q Y p q r s t u", 4,
     "=a|=a *X|*Z *p|*p *q|*q -|*Y -|*p -|*q =r|=r =s|=s =t|=t =u|=u",
     "=a|=a *X|*Z -|*p -|*q -|*Y =p|=p =q|=q =r|=r =s|=s =t|=t =u|=u"},
    {"argument order changes the result", "g a a a d a f e", "a d a f", 4,
     "*g|*a *a|*d *a|*a *a|*f *d|- *a|- *f|- *e|-", "*g|- *a|- *a|- =a|=a =d|=d =a|=a =f|=f *e|-"},
};

TEST_F(SyncTest, RowsOfEveryCaseInBothOrders) {
  for (const TRowCase& c : kRowCases) {
    for (bool reversed : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (reversed ? " (reversed)" : ""));
      Options.MatchCount = static_cast<uint8_t>(c.MatchCount);
      TTestLines first(c.First);
      TTestLines second(c.Second);
      const char* expected = reversed && c.ReversedRows != nullptr ? c.ReversedRows : c.Rows;
      EXPECT_EQ(CompareRows(first, second, reversed), expected);

      // Preparing both lists restores the loaded state, and comparing again
      // with the same options and order gives the same rows.
      PrepareForCompare(first.List);
      PrepareForCompare(second.List);
      EXPECT_EQ(Lines(first.List), Words(c.First));
      EXPECT_EQ(Lines(second.List), Words(c.Second));
      EXPECT_EQ(first.List.Count, static_cast<int32_t>(Words(c.First).size()));
      EXPECT_EQ(second.List.Count, static_cast<int32_t>(Words(c.Second).size()));
      EXPECT_EQ(CompareRows(first, second, reversed), expected);
    }
  }
}

// A = a, then 104 lines found nowhere in B, then b c d e; B = a x b c d e.
// B's b c d e fall a whole window behind A and are marked different before A
// reaches its own b c d e, which then face fillers.
TEST_F(SyncTest, WindowLimit) {
  std::vector<std::string> a{"a"};
  for (int n = 1; n <= 104; n++) a.push_back("u" + std::to_string(n));
  for (const char* w : {"b", "c", "d", "e"}) a.push_back(w);
  TTestLines first(a);
  TTestLines second("a x b c d e");

  std::string expected = "=a|=a";
  const char* partners[] = {"x", "b", "c", "d", "e"};
  for (size_t n = 1; n < a.size(); n++) {
    expected += " *" + a[n] + "|";
    expected += n <= 5 ? std::string("*") + partners[n - 1] : std::string("-");
  }
  EXPECT_EQ(CompareRows(first, second, false), expected);
}

// A = a, then `unique` lines found nowhere in B, then b c d e; B = a b c d e.
// With 99 such lines B's b is still within the window when A reaches its b;
// with 100 it is one row too far behind and is given up.
std::string WindowEdgeRows(int unique) {
  std::vector<std::string> a{"a"};
  for (int n = 1; n <= unique; n++) a.push_back("u" + std::to_string(n));
  for (const char* w : {"b", "c", "d", "e"}) a.push_back(w);
  TTestLines first(a);
  TTestLines second("a b c d e");
  return CompareRows(first, second, false);
}

TEST_F(SyncTest, WindowEdge) {
  std::string within = "=a|=a";
  for (int n = 1; n <= 99; n++) within += " *u" + std::to_string(n) + "|-";
  within += " =b|=b =c|=c =d|=d =e|=e";
  EXPECT_EQ(WindowEdgeRows(99), within);

  std::string beyond = "=a|=a";
  const char* partners[] = {"b", "c", "d", "e"};
  for (int n = 1; n <= 100; n++) {
    beyond += " *u" + std::to_string(n) + "|" + (n <= 4 ? std::string("*") + partners[n - 1] : "-");
  }
  beyond += " *b|- *c|- *d|- *e|-";
  EXPECT_EQ(WindowEdgeRows(100), beyond);
}

TEST_F(SyncTest, PrepareForCompareOnEmptyList) {
  TTestLines empty("");
  PrepareForCompare(empty.List);
  EXPECT_EQ(empty.List.Count, 0);
}

// Lists of random lines from a small alphabet, so that equal lines and
// ambiguous runs are frequent. Whatever the alignment, the rows must keep
// each file's lines in order, pair only the four allowed ways, and come out
// the same after preparing and comparing again.
TEST_F(SyncTest, RandomListsKeepTheRowRules) {
  std::mt19937 random(20261221);
  for (int round = 0; round < 400; round++) {
    Options.MatchCount = static_cast<uint8_t>(1 + random() % 9);
    Options.SyncWindow = round % 4 == 0 ? 3 : 100;
    auto make = [&] {
      std::vector<std::string> lines(random() % 40);
      int letters = 2 + static_cast<int>(random() % 5);
      for (std::string& line : lines)
        line = std::string(1, static_cast<char>('a' + random() % letters));
      return lines;
    };
    std::vector<std::string> x = make();
    std::vector<std::string> y = random() % 3 == 0 ? x : make();
    if (y == x && !x.empty() && random() % 2)
      y.erase(y.begin() + static_cast<long>(random() % y.size()));
    TTestLines first(x);
    TTestLines second(y);
    bool reversed = round % 2 == 1;
    SCOPED_TRACE("round " + std::to_string(round));
    std::string rows = CompareRows(first, second, reversed);
    EXPECT_EQ(Lines(first.List), x);
    EXPECT_EQ(Lines(second.List), y);
    if (x == y) {
      EXPECT_EQ(rows.find_first_of("*-"), std::string::npos) << rows;
    }
    PrepareForCompare(first.List);
    PrepareForCompare(second.List);
    EXPECT_EQ(CompareRows(first, second, reversed), rows);
  }
}

struct TMemoryCase {
  const char* Name;
  const char* First;
  const char* Second;
  bool Reversed;
};

// Every place that inserts fillers: before A's line in the search, before
// B's line when an equal run is confirmed, and evening out at the end.
const TMemoryCase kMemoryCases[] = {
    {"fillers in A during the search", "a b c d e f g", "a b X c d e f g", false},
    {"fillers in B for a confirmed run", "a b c d e f g", "a b X c d e f g", true},
    {"fillers at the end", "a b c", "a b c d e", false},
    {"fillers in the middle of B", "a b c d", "x y", false},
};

TEST_F(SyncTest, OutOfMemoryWhileInsertingFillers) {
  for (const TMemoryCase& c : kMemoryCases) {
    SCOPED_TRACE(c.Name);
    TTestLines first(c.First);
    TTestLines second(c.Second);
    HeapSetBudget(0);
    const TCompareResult result = Compare(first, second, c.Reversed);
    HeapSetBudget(-1);
    EXPECT_EQ(result, TCompareResult::NoMem);
  }
}

TEST_F(SyncTest, OutOfMemoryAfterSomeFillers) {
  TTestLines first("a b c");
  TTestLines second("a b c d e f g h");
  // Room for a few filler nodes, not for five (a node is only made while
  // more than twice its size is left).
  constexpr int64_t kNode = sizeof(TNode) + sizeof(TLineEntry);
  HeapSetBudget(4 * kNode + 6);
  const TCompareResult result = Compare(first, second, false);
  HeapSetBudget(-1);
  EXPECT_EQ(result, TCompareResult::NoMem);
  EXPECT_GT(first.List.Count, 3);
  EXPECT_LT(first.List.Count, 8);
}

TEST_F(SyncTest, IdenticalFilesNeedNoMemory) {
  TTestLines first("a b c d e");
  TTestLines second("a b c d e");
  HeapSetBudget(0);
  const TCompareResult result = Compare(first, second, false);
  HeapSetBudget(-1);
  EXPECT_EQ(result, TCompareResult::Identical);
}

}  // namespace
