// The synchronisation, in the row notation: lines are words, and a row is
// written "<mark><text>|<mark><text>" with = for lmSame, * for lmDiffers and
// a lone - for a filler; the first file's side always comes first.
#include "compare/sync.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "compare/codepages.h"
#include "compare/equality.h"
#include "compare/lineindex.h"
#include "linestore/heap.h"
#include "linestore/lines.h"
#include "linestore/loader.h"
#include "linestore/test_lines.h"
#include "word_lines.h"

namespace {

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

// The options the comparisons of a test use; each test starts from the
// defaults, obtuse: these tests pin the rows of the resynchronisation
// itself (refine_test.cpp has those lined up again inside each difference).
TCompareOptions Options;

// The rows of two compared lists, checking on the way that only the four
// possible pairings occur and that rows marked equal hold lines equal under
// the options (the same texts unless compression or masking is on).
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
    if (same && FormIsText(Options)) {
      EXPECT_EQ(TextView(x.Text), TextView(y.Text));
    } else if (same) {
      EXPECT_FALSE(LinesDiffer(x.Text, y.Text, Options)) << "row " << first.Index;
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

// Compares the two files in the given order.
TCompareResult Compare(TTestLines& first, TTestLines& second, bool reversed,
                       TSearchMethod method = TSearchMethod::Chosen,
                       TCompareStats* stats = nullptr) {
  return reversed ? CompareFiles(second.List, first.List, Options, stats, method)
                  : CompareFiles(first.List, second.List, Options, stats, method);
}

// Compares the two files in the given order and gives the rows, first file
// first; the verdict must agree with the rows, and `capped` searches (none
// unless a test says otherwise) must have given up at the cap on candidates.
std::string CompareRows(TTestLines& first, TTestLines& second, bool reversed,
                        TSearchMethod method = TSearchMethod::Chosen, int64_t capped = 0) {
  TCompareStats stats;
  const TCompareResult result = Compare(first, second, reversed, method, &stats);
  EXPECT_NE(result, TCompareResult::NoMem);
  EXPECT_EQ(stats.CappedSearches, capped);
  std::string rows = Rows(first.List, second.List);
  bool allSame = rows.find('*') == std::string::npos && rows.find('-') == std::string::npos;
  EXPECT_EQ(result, allSame ? TCompareResult::Identical : TCompareResult::Differ);
  return rows;
}

class SyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Options = TCompareOptions{};
    Options.Obtuse = 1;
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
      // Each way of searching ahead gives the same rows.
      for (const TSearchMethod method : {TSearchMethod::Indexed, TSearchMethod::RowByRow}) {
        PrepareForCompare(first.List);
        PrepareForCompare(second.List);
        EXPECT_EQ(CompareRows(first, second, reversed, method), expected);
      }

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
// B's b falls a whole window behind A before A reaches its own b; the window
// then grows, and B's b c d e stand level with A's.
TEST_F(SyncTest, WindowLimit) {
  std::vector<std::string> a{"a"};
  for (int n = 1; n <= 104; n++) a.push_back(std::string("u").append(std::to_string(n)));
  for (const char* w : {"b", "c", "d", "e"}) a.push_back(w);
  TTestLines first(a);
  TTestLines second("a x b c d e");

  std::string expected = "=a|=a *u1|*x";
  for (int n = 2; n <= 104; n++) expected += " *u" + std::to_string(n) + "|-";
  expected += " =b|=b =c|=c =d|=d =e|=e";
  EXPECT_EQ(CompareRows(first, second, false), expected);
  PrepareForCompare(first.List);
  PrepareForCompare(second.List);
  EXPECT_EQ(CompareRows(first, second, false, TSearchMethod::RowByRow), expected);
  PrepareForCompare(first.List);
  PrepareForCompare(second.List);
  EXPECT_EQ(CompareRows(first, second, false, TSearchMethod::Indexed), expected);
}

// A = a, then `unique` lines found nowhere in B, then b c d e; B = a b c d e.
// With 99 such lines B's b is still within the first window when A reaches
// its b; with 100 and more the window has grown to reach it.
std::string WindowEdgeRows(int unique) {
  std::vector<std::string> a{"a"};
  for (int n = 1; n <= unique; n++) a.push_back("u" + std::to_string(n));
  for (const char* w : {"b", "c", "d", "e"}) a.push_back(w);
  TTestLines first(a);
  TTestLines second("a b c d e");
  return CompareRows(first, second, false);
}

TEST_F(SyncTest, WindowEdge) {
  for (int unique : {99, 100, 101, 250}) {
    std::string expected = "=a|=a";
    for (int n = 1; n <= unique; n++) expected += " *u" + std::to_string(n) + "|-";
    expected += " =b|=b =c|=c =d|=d =e|=e";
    EXPECT_EQ(WindowEdgeRows(unique), expected) << unique << " lines only in A";
  }
}

// A block of lines in the middle of one file only: 200 common lines, the
// block, then common lines to the end.
struct TBlockPair {
  std::vector<std::string> Plain;      // without the block
  std::vector<std::string> WithBlock;  // the same with the block
};

TBlockPair MakeBlockPair(int block, int after) {
  TBlockPair pair;
  for (int n = 1; n <= 200; n++) pair.Plain.push_back("before" + std::to_string(n));
  pair.WithBlock = pair.Plain;
  for (int n = 1; n <= block; n++) pair.WithBlock.push_back("block" + std::to_string(n));
  for (int n = 1; n <= after; n++) {
    pair.Plain.push_back("after" + std::to_string(n));
    pair.WithBlock.push_back("after" + std::to_string(n));
  }
  return pair;
}

// The rows as three stretches: equal rows, then rows that are not, then
// equal rows to the end; the sizes of the three, or {-1, -1, -1} when the
// rows do not take that shape.
std::vector<int> Stretches(const std::string& rows) {
  std::vector<int> sizes{0, 0, 0};
  size_t stretch = 0;
  std::istringstream in(rows);
  for (std::string row; in >> row;) {
    const bool same = row[0] == '=';
    if (stretch == 0 && !same) stretch = 1;
    if (stretch == 1 && same) stretch = 2;
    if (stretch == 2 && !same) return {-1, -1, -1};
    sizes[stretch]++;
  }
  return sizes;
}

// The walked file (A) has the block: the rows come back in step right after
// it. The searched file (B) has it: A's lines after the block are different
// until the window, doubled each time B falls a whole window behind, reaches
// past the block, then every row is equal again. That window W is the first
// of 100 doubled up to at least twice the block; it reaches past the block
// at A's line W / 2 + 1 after it (350 differing rows for a block of 150,
// 2,600 for 1,000).
TEST_F(SyncTest, BlocksOnlyOneFileHasComeBackInStep) {
  for (const int block : {150, 1000, 100000}) {
    int window = 100;
    while (window < 2 * block) window *= 2;
    const int after = window / 2 + 2000;
    const TBlockPair pair = MakeBlockPair(block, after);
    for (const bool blockFirst : {true, false}) {
      for (const bool reversed : {false, true}) {
        const bool walkedHasBlock = blockFirst != reversed;
        SCOPED_TRACE(std::to_string(block) + " lines only in the " +
                     (blockFirst ? "first" : "second") + " file" +
                     (reversed ? ", second file walked" : ""));
        TTestLines first(blockFirst ? pair.WithBlock : pair.Plain);
        TTestLines second(blockFirst ? pair.Plain : pair.WithBlock);
        const std::vector<int> stretches = Stretches(CompareRows(first, second, reversed));
        const int differing = walkedHasBlock ? block : window / 2 + block;
        EXPECT_EQ(stretches, (std::vector<int>{200, differing, after + block - differing}));
      }
    }
  }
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

// Random lines from a small alphabet, so that candidates of the search
// repeat; some differ only in blanks or in bytes that mask mode hides.
const char* const kAlphabet[] = {"a", "b", "c", "d", "e", "a  b", " a b ", "\x80", "\x81", "f"};

std::vector<std::string> RandomLines(std::mt19937& random, size_t count, int letters) {
  std::vector<std::string> lines(count);
  for (std::string& line : lines) line = kAlphabet[random() % static_cast<unsigned>(letters)];
  return lines;
}

// A copy of `lines` with a random block inserted (into either list) or
// deleted: one list of a random pair has a block the other lacks, among
// scattered single changes.
std::pair<std::vector<std::string>, std::vector<std::string>> RandomBlockPair(std::mt19937& random,
                                                                              size_t length,
                                                                              size_t minBlock,
                                                                              size_t maxBlock) {
  const int letters = 2 + static_cast<int>(random() % 9);
  std::vector<std::string> x = RandomLines(random, length, letters);
  std::vector<std::string> y = x;
  for (size_t n = random() % 8; n > 0 && !y.empty(); n--) {
    y[random() % y.size()] = kAlphabet[random() % 10];
  }
  const size_t block = minBlock + random() % (maxBlock - minBlock + 1);
  std::vector<std::string> lines = RandomLines(random, block, letters);
  std::vector<std::string>& into = random() % 2 ? x : y;
  into.insert(into.begin() + static_cast<long>(random() % (into.size() + 1)), lines.begin(),
              lines.end());
  return {x, y};
}

void RandomOptions(std::mt19937& random) {
  Options.MatchCount = static_cast<uint8_t>(1 + random() % 9);
  Options.SyncWindow = random() % 4 == 0 ? static_cast<int32_t>(1 + random() % 8) : 100;
  Options.CompressWhite = random() % 3 == 0;
  Options.Mask = random() % 3 == 0;
}

// The search through the index finds the same rows as the plain search
// that looks at every row of the (grown) window, and so does the program's
// choice between the two, which changes as the window grows and shrinks.
TEST_F(SyncTest, IndexedSearchGivesTheRowsOfTheRowByRowSearch) {
  std::mt19937 random(20261222);
  for (int round = 0; round < 300; round++) {
    SCOPED_TRACE("round " + std::to_string(round));
    RandomOptions(random);
    const bool blocks = round % 3 != 0;
    auto [x, y] = blocks ? RandomBlockPair(random, random() % 400, 100, 700)
                         : RandomBlockPair(random, random() % 60, 0, 10);
    // Half the rounds without regard to case, with capitals in every third
    // line of one file.
    Options.IgnoreCase = round % 2 == 0;
    if (Options.IgnoreCase) {
      for (size_t k = 0; k < y.size(); k += 3) {
        for (char& c : y[k]) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
      }
    }
    TTestLines first(x);
    TTestLines second(y);
    const bool reversed = random() % 2 == 1;
    const std::string rowByRow = CompareRows(first, second, reversed, TSearchMethod::RowByRow);
    for (const TSearchMethod method : {TSearchMethod::Indexed, TSearchMethod::Chosen}) {
      PrepareForCompare(first.List);
      PrepareForCompare(second.List);
      EXPECT_EQ(CompareRows(first, second, reversed, method), rowByRow);
    }
  }
}

// Under both settings of compression the program searches row by row while
// the window is narrow, comparing lines by a walk over both texts: it finds
// the rows of the search through the index, which compares the lines'
// hashed forms. The lines are words with blanks and tabs put in at random,
// so that many pairs are equal only once compressed.
TEST_F(SyncTest, CompressedLinesGiveTheSameRowsWhicheverTheSearch) {
  std::mt19937 random(20270101);
  const char* const whites[] = {"", " ", "  ", "\t", " \t "};
  auto blanked = [&](const std::string& word) {
    std::string line = whites[random() % 5];
    for (const char c : word) {
      line += c;
      line += whites[random() % 5];
    }
    return line;
  };
  for (int round = 0; round < 200; round++) {
    SCOPED_TRACE("round " + std::to_string(round));
    RandomOptions(random);
    Options.CompressWhite = 1;
    Options.IgnoreAllWhite = round % 2 == 1;
    Options.Mask = 0;
    auto [x, y] = round % 3 != 0 ? RandomBlockPair(random, random() % 400, 100, 700)
                                 : RandomBlockPair(random, random() % 60, 0, 10);
    for (std::string& line : x) line = blanked(line + line);
    for (std::string& line : y) line = blanked(line + line);
    TTestLines first(x);
    TTestLines second(y);
    const bool reversed = random() % 2 == 1;
    const std::string indexed = CompareRows(first, second, reversed, TSearchMethod::Indexed);
    for (const TSearchMethod method : {TSearchMethod::RowByRow, TSearchMethod::Chosen}) {
      PrepareForCompare(first.List);
      PrepareForCompare(second.List);
      EXPECT_EQ(CompareRows(first, second, reversed, method), indexed);
    }
  }
}

// Blocks of 100 to 5,000 lines inserted or deleted: the rows keep the row
// rules, and preparing and comparing again gives them again.
TEST_F(SyncTest, RandomBlocksKeepTheRowRules) {
  std::mt19937 random(20261223);
  for (int round = 0; round < 40; round++) {
    SCOPED_TRACE("round " + std::to_string(round));
    RandomOptions(random);
    auto [x, y] = RandomBlockPair(random, random() % 3000, 100, 5000);
    TTestLines first(x);
    TTestLines second(y);
    const bool reversed = random() % 2 == 1;
    const std::string rows = CompareRows(first, second, reversed);
    EXPECT_EQ(Lines(first.List), x);
    EXPECT_EQ(Lines(second.List), y);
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

// Memory running out at any point of a comparison (the index, the fillers
// of the search, of a confirmed run and of the end) ends it with NoMem;
// with enough memory the rows are those of an unlimited run.
TEST_F(SyncTest, OutOfMemoryAtEveryPoint) {
  for (const TMemoryCase& c : kMemoryCases) {
    for (const bool compress : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (compress ? ", compressed" : ""));
      Options.CompressWhite = compress;
      std::string full;
      {
        TTestLines first(c.First);
        TTestLines second(c.Second);
        full = CompareRows(first, second, c.Reversed);
      }
      bool failed = false;
      for (int64_t budget = 0;; budget += 16) {
        TTestLines first(c.First);
        TTestLines second(c.Second);
        HeapSetBudget(budget);
        const TCompareResult result = Compare(first, second, c.Reversed);
        HeapSetBudget(-1);
        if (result == TCompareResult::NoMem) {
          failed = true;
          continue;
        }
        EXPECT_EQ(Rows(first.List, second.List), full) << "budget " << budget;
        break;
      }
      EXPECT_TRUE(failed);
    }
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

// Two different lines whose hashes in the index agree: the first two of the
// numbers 0, 1, 2, ... (as lines) that share a hash.
std::pair<std::string, std::string> CollidingLines() {
  static const std::pair<std::string, std::string> pair = [] {
    std::unordered_map<uint32_t, std::string> seen;
    for (int n = 0;; n++) {
      std::string line = std::to_string(n);
      const auto [it, fresh] = seen.emplace(FormHash(line), line);
      if (!fresh) return std::pair{it->second, line};
    }
  }();
  return pair;
}

// The cap cases of rows_e2e.py are written with this pair.
TEST_F(SyncTest, CollidingLinesOfTheRowsToolCases) {
  EXPECT_EQ(CollidingLines(), (std::pair<std::string, std::string>{"14754", "46188"}))
      << "put the new pair into rows_e2e.py";
}

// A search for A's line x through `failing` lines y of B, each a candidate
// (x and y share a hash, so every run of them has the same key) that fails
// its confirmation, to the way back at B's x: A = x, then `run` lines y;
// B = y, then the `failing` lines y, x, then `run` lines y. B's first y
// stands opposite A's x, where the search starts. With run 3 the candidates
// are whole runs of four lines, with run 0 those of A's last line alone.
struct TCapPair {
  std::vector<std::string> A;
  std::vector<std::string> B;
  std::string Found;   // the rows when the way back is found
  std::string GaveUp;  // the rows when the search gives up at the cap
};

TCapPair MakeCapPair(int32_t failing, int run) {
  const auto [x, y] = CollidingLines();
  TCapPair pair;
  pair.A.push_back(x);
  pair.B.assign(static_cast<size_t>(failing) + 1, y);
  pair.B.push_back(x);
  for (int n = 0; n < run; n++) {
    pair.A.push_back(y);
    pair.B.push_back(y);
  }
  std::string sameRun;
  for (int n = 0; n < run; n++) sameRun += " =" + y + "|=" + y;
  // Found: B's lines before its x are its own; x and the run stand level.
  for (int32_t n = 0; n <= failing; n++) pair.Found += "-|*" + y + " ";
  pair.Found += "=" + x + "|=" + x + sameRun;
  // Given up: A's x differs opposite B's first y; A's run then pairs with
  // the y lines after it, and the rest of B is its own.
  pair.GaveUp = "*" + x + "|*" + y + sameRun;
  for (int32_t n = run + 1; n <= failing; n++) pair.GaveUp += " -|*" + y;
  pair.GaveUp += " -|*" + x;
  for (int n = 0; n < run; n++) pair.GaveUp += " -|*" + y;
  return pair;
}

// A search tries at most kMaxCandidates candidates: with the way back at
// the last of them it is found; one failing candidate more and the search
// gives up, which the comparison counts. The rows stay a pairing of both
// files' lines in order either way. The search row by row has no cap.
TEST_F(SyncTest, SearchGivesUpAtTheCapOnCandidates) {
  Options.SyncWindow = 2 * kMaxCandidates;  // the window reaches every candidate
  for (const int run : {3, 0}) {
    for (const int32_t failing : {kMaxCandidates - 1, kMaxCandidates}) {
      const bool capped = failing == kMaxCandidates;
      SCOPED_TRACE(std::to_string(failing) + " failing candidates, run " + std::to_string(run));
      const TCapPair pair = MakeCapPair(failing, run);
      TTestLines first(pair.A);
      TTestLines second(pair.B);
      for (const TSearchMethod method : {TSearchMethod::Chosen, TSearchMethod::Indexed}) {
        EXPECT_EQ(CompareRows(first, second, false, method, capped ? 1 : 0),
                  capped ? pair.GaveUp : pair.Found);
        EXPECT_EQ(Lines(first.List), pair.A);
        EXPECT_EQ(Lines(second.List), pair.B);
        PrepareForCompare(first.List);
        PrepareForCompare(second.List);
      }
      EXPECT_EQ(CompareRows(first, second, false, TSearchMethod::RowByRow), pair.Found);
    }
  }
}

// The index takes B's lines into its chains only as far as a search needs
// them. Here the searches for A's first four lines reach B's line 4; the
// search for x, with the window grown to 8, first meets y (whose hash is
// x's) among those lines and refuses it, then must go on past line 4 to
// find B's x at line 6. Every line is its own run (matching line count 1).
TEST_F(SyncTest, RefusedCandidateBeforeTheLinesNotYetIndexed) {
  const auto [x, y] = CollidingLines();
  Options.MatchCount = 1;
  Options.SyncWindow = 1;
  TTestLines first({"a0", "a1", "a2", "a3", x});
  TTestLines second({"b0", "b1", y, "b3", "b4", "b5", x});
  const std::string expected =
      "*a0|*b0 *a1|*b1 *a2|*" + y + " *a3|*b3 -|*b4 -|*b5 =" + x + "|=" + x;
  for (const TSearchMethod method : {TSearchMethod::Indexed, TSearchMethod::RowByRow}) {
    EXPECT_EQ(CompareRows(first, second, false, method), expected);
    PrepareForCompare(first.List);
    PrepareForCompare(second.List);
  }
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
