// The second alignment inside each difference, against the plain rows of
// the resynchronisation (Obtuse) and against a plain model: the longest
// common subsequence of a stretch's lines by dynamic programming.
#include "compare/refine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "compare/equality.h"
#include "compare/linediff.h"
#include "compare/myers.h"
#include "compare/sync.h"
#include "linestore/heap.h"
#include "linestore/lines.h"
#include "linestore/loader.h"
#include "linestore/test_lines.h"
#include "word_lines.h"

namespace {

// One row: each side's mark ('=', '*', '-') and the index of its line in
// its file (-1 for a filler).
struct TRow {
  char MarkA, MarkB;
  int32_t LineA, LineB;
  bool operator==(const TRow&) const = default;
};

char MarkChar(TLineMark mark) { return mark == lmSame ? '=' : mark == lmDiffers ? '*' : '-'; }

// The rows of two compared lists, first list first; checks the pairings
// allowed and the equality of equal rows under the options on the way.
std::vector<TRow> RowsOf(TRecordList& a, TRecordList& b, const TCompareOptions& options) {
  std::vector<TRow> rows;
  EXPECT_EQ(a.Count, b.Count);
  if (!First(a) || !First(b)) return rows;
  int32_t lineA = 0, lineB = 0;
  do {
    const TLineEntry& x = CurrentLine(a);
    const TLineEntry& y = CurrentLine(b);
    const bool same = x.Mark == lmSame && y.Mark == lmSame;
    const bool differ =
        (x.Mark == lmDiffers && y.Mark != lmSame) || (x.Mark == lmFiller && y.Mark == lmDiffers);
    EXPECT_TRUE(same || differ) << "row " << rows.size();
    if (same) {
      EXPECT_FALSE(LinesDiffer(x.Text, y.Text, options)) << "row " << rows.size();
    }
    rows.push_back({MarkChar(x.Mark), MarkChar(y.Mark), IsFiller(x) ? -1 : lineA++,
                    IsFiller(y) ? -1 : lineB++});
  } while (Next(a) && Next(b));
  return rows;
}

struct TCompared {
  std::vector<TRow> Rows;
  TCompareResult Result;
};

// Compares the two files (the second walked first when reversed) and gives
// the rows, first file first; each file's lines must come out in order.
TCompared CompareLines(const std::vector<std::string>& x, const std::vector<std::string>& y,
                       TCompareOptions options, bool obtuse, bool reversed = false) {
  options.Obtuse = obtuse;
  TTestLines first(x);
  TTestLines second(y);
  const TCompareResult result = reversed ? CompareFiles(second.List, first.List, options)
                                         : CompareFiles(first.List, second.List, options);
  EXPECT_NE(result, TCompareResult::NoMem);
  TCompared compared{RowsOf(first.List, second.List, options), result};
  int32_t lines[2] = {0, 0};
  for (const TRow& row : compared.Rows) {
    if (row.LineA >= 0) {
      EXPECT_EQ(row.LineA, lines[0]++);
    }
    if (row.LineB >= 0) {
      EXPECT_EQ(row.LineB, lines[1]++);
    }
  }
  EXPECT_EQ(lines[0], static_cast<int32_t>(x.size()));
  EXPECT_EQ(lines[1], static_cast<int32_t>(y.size()));
  return compared;
}

// The rows in the notation of sync_test.cpp: "=a|=a *b|- -|*c".
std::string Notation(const std::vector<TRow>& rows, const std::vector<std::string>& x,
                     const std::vector<std::string>& y) {
  std::string text;
  for (const TRow& row : rows) {
    if (!text.empty()) text += ' ';
    text += row.MarkA == '-' ? "-" : row.MarkA + x[static_cast<size_t>(row.LineA)];
    text += '|';
    text += row.MarkB == '-' ? "-" : row.MarkB + y[static_cast<size_t>(row.LineB)];
  }
  return text;
}

int64_t DifferingRows(const std::vector<TRow>& rows, size_t from = 0, size_t to = SIZE_MAX) {
  int64_t count = 0;
  for (size_t r = from; r < std::min(to, rows.size()); r++) count += rows[r].MarkA != '=';
  return count;
}

// diff's unit: two for a row of two differing lines, one for a line against a filler.
int64_t ChangedLines(const std::vector<TRow>& rows) {
  int64_t count = 0;
  for (const TRow& row : rows) count += (row.MarkA == '*') + (row.MarkB == '*');
  return count;
}

struct TRefineCase {
  const char* Name;
  const char* First;
  const char* Second;
  int MatchCount;
  const char* Rows;          // the rows lined up again, first file walked
  const char* ReversedRows;  // second file walked; nullptr: the same rows
};

// The cases of sync_test.cpp whose rows change, and more. In each, the
// rows outside the differences stay; inside, equal lines stand level.
const TRefineCase kRefineCases[] = {
    {"coincidental equal line inside a difference", "a b Q d e f g h", "a b R d Z f g h", 4,
     "=a|=a =b|=b *Q|*R =d|=d *e|*Z =f|=f =g|=g =h|=h", nullptr},
    // The plain rows differ with the order; lined up again over the short
    // run of equal rows between the differences, they agree.
    {"argument order changed the rows", "g a a a d a f e", "a d a f", 4,
     "*g|- =a|=a *a|- *a|- =d|=d =a|=a =f|=f *e|-", nullptr},
    {"equal pairs on level rows inside a difference", "a X p q r s t u", "a Z p q Y p q r s t u", 4,
     "=a|=a *X|*Z -|*p -|*q -|*Y =p|=p =q|=q =r|=r =s|=s =t|=t =u|=u", nullptr},
    {"short run at the end of B", "a b c", "z a b", 4, "-|*z =a|=a =b|=b *c|-", nullptr},
    {"tail fillers in the middle of B", "a b c d", "x y", 4, "*a|*x *b|*y *c|- *d|-", nullptr},
    // The k-th removed line of a run of changes pairs with its k-th added line.
    {"runs of changes pair in order", "s1 s2 s3 s4 a b c m d e s5 s6 s7 s8",
     "s1 s2 s3 s4 x y m z s5 s6 s7 s8", 9,
     "=s1|=s1 =s2|=s2 =s3|=s3 =s4|=s4 *a|*x *b|*y *c|- =m|=m *d|*z *e|- =s5|=s5 =s6|=s6 =s7|=s7 "
     "=s8|=s8",
     nullptr},
    // A block moved: the longer common part stands level, the moved lines
    // are a removal and an addition.
    {"a moved block", "p1 p2 p3 q1 q2 q3 q4 q5 q6", "q1 q2 q3 q4 q5 q6 p1 p2 p3", 4,
     "*p1|- *p2|- *p3|- =q1|=q1 =q2|=q2 =q3|=q3 =q4|=q4 =q5|=q5 =q6|=q6 -|*p1 -|*p2 -|*p3",
     nullptr},
    // Lines repeated many times: a shortest change, whichever repeats pair.
    // x alone in common would give four differing rows (a b against
    // fillers, then fillers against c d) where the plain rows have three:
    // the stretch keeps them.
    {"an equal line that would take more rows", "s1 s2 s3 s4 a b x s5 s6 s7 s8",
     "s1 s2 s3 s4 x c d s5 s6 s7 s8", 4,
     "=s1|=s1 =s2|=s2 =s3|=s3 =s4|=s4 *a|*x *b|*c *x|*d =s5|=s5 =s6|=s6 =s7|=s7 =s8|=s8", nullptr},
    // The same inside a difference that also holds p q, whose plain rows
    // leave room: x, p and q stand level.
    {"an equal line with room for its rows", "s1 s2 s3 s4 a b x p q e s5 s6 s7 s8",
     "s1 s2 s3 s4 x c d p q f s5 s6 s7 s8", 4,
     "=s1|=s1 =s2|=s2 =s3|=s3 =s4|=s4 *a|- *b|- =x|=x -|*c -|*d =p|=p =q|=q *e|*f =s5|=s5 "
     "=s6|=s6 =s7|=s7 =s8|=s8",
     nullptr},
    // The plain rows hold b e b e level, between two differences; lined up
    // again with them, the stretch gives 8 changed lines, not 10.
    {"a short run of equal rows between two differences", "s1 s2 s3 s4 e a a b e b e t1 t2 t3 t4",
     "s1 s2 s3 s4 b e b e d e d b e e a t1 t2 t3 t4", 4,
     "=s1|=s1 =s2|=s2 =s3|=s3 =s4|=s4 -|*b =e|=e *a|- *a|- =b|=b =e|=e -|*d -|*e -|*d =b|=b -|*e "
     "=e|=e -|*a =t1|=t1 =t2|=t2 =t3|=t3 =t4|=t4",
     nullptr},
    {"repeated lines", "x x x q x x x x x x", "x x z x x x x x x x", 9,
     "=x|=x =x|=x -|*z =x|=x *q|- =x|=x =x|=x =x|=x =x|=x =x|=x =x|=x", nullptr},
};

TEST(RefineTest, RowsOfEveryCaseInBothOrders) {
  for (const TRefineCase& c : kRefineCases) {
    for (const bool reversed : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (reversed ? " (reversed)" : ""));
      TCompareOptions options;
      options.MatchCount = static_cast<uint8_t>(c.MatchCount);
      const std::vector<std::string> x = Words(c.First);
      const std::vector<std::string> y = Words(c.Second);
      const TCompared refined = CompareLines(x, y, options, false, reversed);
      const TCompared plain = CompareLines(x, y, options, true, reversed);
      EXPECT_EQ(Notation(refined.Rows, x, y),
                reversed && c.ReversedRows != nullptr ? c.ReversedRows : c.Rows);
      EXPECT_EQ(refined.Result, plain.Result);
      EXPECT_LE(DifferingRows(refined.Rows), DifferingRows(plain.Rows));
    }
  }
}

// The longest common subsequence of x and y under the options' equality,
// by dynamic programming.
int32_t LcsLength(const std::vector<std::string>& x, const std::vector<std::string>& y,
                  const TCompareOptions& options) {
  std::vector<std::vector<int32_t>> table(x.size() + 1, std::vector<int32_t>(y.size() + 1, 0));
  for (size_t i = 1; i <= x.size(); i++) {
    for (size_t j = 1; j <= y.size(); j++) {
      table[i][j] = !WholeTextsDiffer(x[i - 1], y[j - 1], options)
                        ? table[i - 1][j - 1] + 1
                        : std::max(table[i - 1][j], table[i][j - 1]);
    }
  }
  return table[x.size()][y.size()];
}

// A stretch of the plain rows: rows From..To-1, the lines of each file in
// it, and how many of its rows differ. Stretches apart by no more than
// kLooseRunRows equal rows are one, those rows' lines in it.
struct TStretchRows {
  size_t From, To;
  std::vector<std::string> A, B;
  int64_t Differing = 0;
};

std::vector<TStretchRows> StretchesOf(const std::vector<TRow>& rows,
                                      const std::vector<std::string>& x,
                                      const std::vector<std::string>& y) {
  std::vector<TStretchRows> stretches;
  for (size_t r = 0; r < rows.size(); r++) {
    if (rows[r].MarkA == '=') continue;
    if (stretches.empty() || r - stretches.back().To > static_cast<size_t>(kLooseRunRows)) {
      stretches.push_back({r, r, {}, {}});
    }
    TStretchRows& s = stretches.back();
    for (size_t t = s.To; t <= r; t++) {
      if (rows[t].LineA >= 0) s.A.push_back(x[static_cast<size_t>(rows[t].LineA)]);
      if (rows[t].LineB >= 0) s.B.push_back(y[static_cast<size_t>(rows[t].LineB)]);
    }
    s.To = r + 1;
    s.Differing++;
  }
  return stretches;
}

// Random pairs over a small alphabet, under any options: every stretch of
// the plain rows gets as many equal rows as the longest common subsequence
// of its lines (fewer only where lining them all up would give more
// differing rows than the plain rows, and never more differing rows); the
// rows outside the stretches stay; the verdict stays.
TEST(RefineTest, StretchesHoldTheLongestCommonSubsequence) {
  std::mt19937 random(20270101);
  const char* const alphabet[] = {"a", "b", "c", "d", "a  b", " a b", "\x80", "\x81"};
  int64_t stretches = 0, kept = 0;
  for (int round = 0; round < 1500; round++) {
    SCOPED_TRACE("round " + std::to_string(round));
    TCompareOptions options;
    options.MatchCount = static_cast<uint8_t>(1 + random() % 9);
    options.SyncWindow = round % 4 == 0 ? 2 : 100;
    options.CompressWhite = random() % 3 == 0;
    options.Mask = random() % 3 == 0;
    const int letters = 2 + static_cast<int>(random() % 7);
    auto make = [&] {
      std::vector<std::string> lines(random() % 50);
      for (std::string& line : lines) line = alphabet[random() % static_cast<unsigned>(letters)];
      return lines;
    };
    const std::vector<std::string> x = make();
    std::vector<std::string> y = make();
    if (round % 5 == 0) y = x;
    const bool reversed = random() % 2 == 1;
    const TCompared plain = CompareLines(x, y, options, true, reversed);
    const TCompared refined = CompareLines(x, y, options, false, reversed);
    EXPECT_EQ(refined.Result, plain.Result);
    EXPECT_LE(DifferingRows(refined.Rows), DifferingRows(plain.Rows));
    // Walk both row lists stretch by stretch: the equal rows between them
    // are the same lines in both.
    size_t at = 0;  // row of the refined rows
    size_t plainAt = 0;
    for (const TStretchRows& s : StretchesOf(plain.Rows, x, y)) {
      stretches++;
      for (; plainAt < s.From; plainAt++, at++) {
        ASSERT_LT(at, refined.Rows.size());
        EXPECT_EQ(refined.Rows[at], plain.Rows[plainAt]);
      }
      // The refined stretch: rows until the line after the stretch's
      // last line of A and of B.
      const size_t begin = at;
      int32_t same = 0;
      size_t linesA = 0, linesB = 0;
      while (at < refined.Rows.size() && (linesA < s.A.size() || linesB < s.B.size())) {
        same += refined.Rows[at].MarkA == '=';
        linesA += refined.Rows[at].LineA >= 0;
        linesB += refined.Rows[at].LineB >= 0;
        at++;
      }
      const int32_t lcs = LcsLength(s.A, s.B, options);
      EXPECT_LE(same, lcs);
      EXPECT_LE(DifferingRows(refined.Rows, begin, at), s.Differing);
      kept += same < lcs;
      plainAt = s.To;
    }
    for (; plainAt < plain.Rows.size(); plainAt++, at++) {
      ASSERT_LT(at, refined.Rows.size());
      EXPECT_EQ(refined.Rows[at], plain.Rows[plainAt]);
    }
    EXPECT_EQ(at, refined.Rows.size());
  }
  // Giving up equal lines is the exception.
  EXPECT_GT(stretches, 1000);
  EXPECT_LT(kept * 20, stretches) << kept << " of " << stretches << " stretches gave some up";
}

// The second alignment takes the hashes the comparison's index made for
// the lines it looked at and hashes the others itself: the rows are those
// of the same alignment with every line hashed anew (RefineRows without
// the index, on the plain rows), whichever lines the index skipped.
TEST(RefineTest, HashesOfTheIndexGiveTheRowsOfHashesMadeAnew) {
  std::mt19937 random(20270104);
  const char* const alphabet[] = {"a", "b", "c", "d", "a  b", " a b", "\x80", "\x81"};
  for (int round = 0; round < 400; round++) {
    SCOPED_TRACE("round " + std::to_string(round));
    TCompareOptions options;
    options.MatchCount = static_cast<uint8_t>(1 + random() % 6);
    options.SyncWindow = round % 3 == 0 ? 2 : 100;
    options.CompressWhite = random() % 3 == 0;
    options.Mask = random() % 3 == 0;
    const int letters = 2 + static_cast<int>(random() % 7);
    auto make = [&] {
      std::vector<std::string> lines(random() % 300);
      for (std::string& line : lines) line = alphabet[random() % static_cast<unsigned>(letters)];
      return lines;
    };
    const std::vector<std::string> x = make();
    std::vector<std::string> y = make();
    // Long equal runs, where the walk passes lines the index never hashes.
    if (round % 2 == 0 && !x.empty())
      y.insert(y.begin() + random() % (y.size() + 1), x.begin(), x.end());
    TTestLines first(x), second(y);
    ASSERT_NE(CompareFiles(first.List, second.List, options, nullptr, TSearchMethod::Indexed),
              TCompareResult::NoMem);
    TTestLines plainFirst(x), plainSecond(y);
    options.Obtuse = 1;
    const TCompareResult plain =
        CompareFiles(plainFirst.List, plainSecond.List, options, nullptr, TSearchMethod::Indexed);
    options.Obtuse = 0;
    if (plain == TCompareResult::Differ) {
      ASSERT_TRUE(RefineRows(plainFirst.List, plainSecond.List, options));
    }
    EXPECT_EQ(RowsOf(first.List, second.List, options),
              RowsOf(plainFirst.List, plainSecond.List, options));
  }
}

// Lists of thousands of lines: the second alignment goes on behind the
// walk in steps (passing the runs of equal rows the walk took in step
// without reading them), and gives the rows of the same alignment done on
// the whole plain rows at the end, in both orders, searched row by row and
// through the index.
TEST(RefineTest, LinedUpBehindTheWalkAsOnTheWholeLists) {
  struct TWay {
    const char* Name;
    int Letters;    // lines drawn from this many (few: many equal lines)
    int EditOneIn;  // one line in this many edited
    uint8_t MatchCount;
    int32_t SyncWindow;
    TSearchMethod Method;
  };
  const TWay ways[] = {
      {"scattered edits", 5000, 40, 4, 100, TSearchMethod::Chosen},
      {"dense edits", 5000, 6, 4, 100, TSearchMethod::Chosen},
      {"few distinct lines", 4, 30, 3, 100, TSearchMethod::Chosen},
      {"narrow window, indexed", 5000, 25, 2, 2, TSearchMethod::Indexed},
      {"long matching runs", 50, 200, 9, 100, TSearchMethod::RowByRow},
  };
  std::mt19937 random(20270105);
  for (const TWay& way : ways) {
    for (int round = 0; round < 3; round++) {
      std::vector<std::string> x, y;
      const int lines = 3000 + static_cast<int>(random() % 4000);
      for (int n = 0; n < lines; n++) {
        x.push_back("l" + std::to_string(random() % static_cast<unsigned>(way.Letters)));
      }
      for (const std::string& line : x) {
        if (random() % static_cast<unsigned>(way.EditOneIn) != 0) {
          y.push_back(line);
          continue;
        }
        switch (random() % 4) {
          case 0:
            break;  // deleted
          case 1:
            for (auto k = random() % 40; k > 0; k--) y.push_back("new" + std::to_string(k));
            y.push_back(line);
            break;
          case 2:
            y.push_back("changed");
            break;
          default:
            y.push_back(line);
            y.push_back(x[random() % x.size()]);  // a line from elsewhere
        }
      }
      for (const bool reversed : {false, true}) {
        SCOPED_TRACE(std::string(way.Name) + ", round " + std::to_string(round) +
                     (reversed ? ", reversed" : ""));
        TCompareOptions options;
        options.MatchCount = way.MatchCount;
        options.SyncWindow = way.SyncWindow;
        TTestLines first(reversed ? y : x), second(reversed ? x : y);
        ASSERT_NE(CompareFiles(first.List, second.List, options, nullptr, way.Method),
                  TCompareResult::NoMem);
        TTestLines plainFirst(reversed ? y : x), plainSecond(reversed ? x : y);
        options.Obtuse = 1;
        const TCompareResult plain =
            CompareFiles(plainFirst.List, plainSecond.List, options, nullptr, way.Method);
        options.Obtuse = 0;
        if (plain == TCompareResult::Differ) {
          ASSERT_TRUE(RefineRows(plainFirst.List, plainSecond.List, options));
        }
        EXPECT_EQ(RowsOf(first.List, second.List, options),
                  RowsOf(plainFirst.List, plainSecond.List, options));
      }
    }
  }
}

// A block of lines only one file has, 200 common lines before it, common
// lines after: exactly the block's rows differ, whichever file has it and
// whichever is walked, also where the plain rows differ for longer (the
// searched file has the block and the window must grow first).
TEST(RefineTest, BlockGivesExactlyItsRows) {
  for (const int block : {150, 1000, 100000}) {
    std::vector<std::string> plain, withBlock;
    for (int n = 1; n <= 200; n++) plain.push_back("before" + std::to_string(n));
    withBlock = plain;
    for (int n = 1; n <= block; n++) withBlock.push_back("block" + std::to_string(n));
    for (int n = 1; n <= block + 3000; n++) {
      plain.push_back("after" + std::to_string(n));
      withBlock.push_back("after" + std::to_string(n));
    }
    for (const bool blockFirst : {true, false}) {
      for (const bool reversed : {false, true}) {
        SCOPED_TRACE(std::to_string(block) + (blockFirst ? " in the first" : " in the second") +
                     (reversed ? ", second walked" : ""));
        const TCompared compared = CompareLines(
            blockFirst ? withBlock : plain, blockFirst ? plain : withBlock, {}, false, reversed);
        EXPECT_EQ(DifferingRows(compared.Rows), block);
        EXPECT_EQ(ChangedLines(compared.Rows), block);
        EXPECT_EQ(DifferingRows(compared.Rows, 0, 200), 0);
        EXPECT_EQ(DifferingRows(compared.Rows, 200, 200 + static_cast<size_t>(block)), block);
      }
    }
  }
}

// A difference far longer than the exact size: 30,000 lines, every fifth
// changed, with a matching line count of 9 that no run of equal lines
// reaches, so the plain rows differ from the first change to the end. The
// stretch is cut at its unique lines: every unchanged line stands level.
TEST(RefineTest, LongStretchLinedUpThroughAnchors) {
  std::vector<std::string> x, y;
  for (int n = 0; n < 30000; n++) {
    x.push_back("line" + std::to_string(n));
    y.push_back(n % 5 == 4 ? "changed" + std::to_string(n) : x.back());
  }
  TCompareOptions options;
  options.MatchCount = 9;
  const TCompared plain = CompareLines(x, y, options, true);
  EXPECT_GT(DifferingRows(plain.Rows), 29000);
  const TCompared refined = CompareLines(x, y, options, false);
  EXPECT_EQ(DifferingRows(refined.Rows), 6000);
  EXPECT_EQ(ChangedLines(refined.Rows), 12000);
}

// A long difference of few distinct lines, none unique: lined up through
// Myers' algorithm with its work bounded; the rows keep their rules and
// never hold more differing rows than before.
TEST(RefineTest, LongStretchWithoutAnchors) {
  std::mt19937 random(20270102);
  std::vector<std::string> x(12000), y(12000);
  for (std::string& line : x) line = std::string(1, static_cast<char>('a' + random() % 3));
  for (std::string& line : y) line = std::string(1, static_cast<char>('a' + random() % 3));
  TCompareOptions options;
  options.MatchCount = 9;
  const TCompared plain = CompareLines(x, y, options, true);
  const TCompared refined = CompareLines(x, y, options, false);
  EXPECT_LE(DifferingRows(refined.Rows), DifferingRows(plain.Rows));
  EXPECT_LT(ChangedLines(refined.Rows), ChangedLines(plain.Rows));
}

// Identical under the options stays identical, without a byte of memory.
TEST(RefineTest, IdenticalStaysIdentical) {
  TCompareOptions options;
  options.CompressWhite = 1;
  TTestLines first(Words("a b c"));
  TTestLines second({"a", " b ", "c"});
  HeapSetBudget(0);
  const TCompareResult result = CompareFiles(first.List, second.List, options);
  HeapSetBudget(-1);
  EXPECT_EQ(result, TCompareResult::Identical);
}

// Memory running out anywhere (the resynchronisation, the numbers of the
// lines, Myers' room, the fillers put in again) ends the comparison with
// NoMem; with enough, the rows are those of an unlimited run.
TEST(RefineTest, OutOfMemoryAtEveryPoint) {
  const std::pair<const char*, const char*> pairs[] = {
      {"a b Q d e f g h", "a b R d Z f g h"},
      {"p1 p2 p3 q1 q2 q3 q4 q5 q6", "q1 q2 q3 q4 q5 q6 p1 p2 p3"},
      {"a X p q r s t u", "a Z p q Y p q r s t u"},
  };
  for (const auto& [one, two] : pairs) {
    SCOPED_TRACE(std::string(one) + " against " + two);
    const std::vector<std::string> x = Words(one);
    const std::vector<std::string> y = Words(two);
    const std::vector<TRow> full = CompareLines(x, y, {}, false).Rows;
    bool failed = false;
    for (int64_t budget = 0;; budget += 8) {
      TTestLines first(x);
      TTestLines second(y);
      HeapSetBudget(budget);
      const TCompareResult result = CompareFiles(first.List, second.List, {});
      HeapSetBudget(-1);
      if (result == TCompareResult::NoMem) {
        failed = true;
        continue;
      }
      EXPECT_EQ(RowsOf(first.List, second.List, {}), full) << "budget " << budget;
      break;
    }
    EXPECT_TRUE(failed);
  }
}

// Myers' algorithm against the model on random sequences: as many lines
// marked as the longest common subsequence has, each marked pair equal;
// with a bound on the edit script below its length, nothing marked.
TEST(MyersTest, MarksALongestCommonSubsequence) {
  std::mt19937 random(20270103);
  for (int round = 0; round < 3000; round++) {
    SCOPED_TRACE("round " + std::to_string(round));
    const int letters = 1 + static_cast<int>(random() % 6);
    std::vector<int32_t> a(random() % 60), b(random() % 60);
    for (int32_t& v : a) v = static_cast<int32_t>(random() % static_cast<unsigned>(letters));
    for (int32_t& v : b) v = static_cast<int32_t>(random() % static_cast<unsigned>(letters));
    std::vector<std::string> x, y;
    for (int32_t v : a) x.push_back(std::to_string(v));
    for (int32_t v : b) y.push_back(std::to_string(v));
    const int32_t lcs = LcsLength(x, y, {});
    const auto n = static_cast<int32_t>(a.size());
    const auto m = static_cast<int32_t>(b.size());
    std::vector<int32_t> work(static_cast<size_t>(MyersWorkSize(n + m)));
    std::vector<uint8_t> matchA(a.size() + 1, 0), matchB(b.size() + 1, 0);
    ASSERT_TRUE(
        MarkCommonLines(a.data(), n, b.data(), m, work.data(), -1, matchA.data(), matchB.data()));
    std::vector<int32_t> pickedA, pickedB;
    for (size_t i = 0; i < a.size(); i++) {
      if (matchA[i]) pickedA.push_back(a[i]);
    }
    for (size_t j = 0; j < b.size(); j++) {
      if (matchB[j]) pickedB.push_back(b[j]);
    }
    EXPECT_EQ(static_cast<int32_t>(pickedA.size()), lcs);
    EXPECT_EQ(pickedA, pickedB);
    // The same through MarkDiffLines, which ends at Myers' algorithm here.
    std::vector<uint8_t> diffA(a.size() + 1, 0), diffB(b.size() + 1, 0);
    ASSERT_TRUE(MarkDiffLines(a.data(), n, b.data(), m, letters, diffA.data(), diffB.data()));
    EXPECT_EQ(std::count(diffA.begin(), diffA.end(), 1), lcs);
    // A bound below the shortest edit script's length, where the ends
    // differ (so that the search is needed): nothing marked.
    const int64_t edits = n + m - 2 * lcs;
    if (edits >= 4 && n > 0 && m > 0 && a.front() != b.front() && a.back() != b.back()) {
      std::vector<uint8_t> noneA(a.size() + 1, 0), noneB(b.size() + 1, 0);
      EXPECT_FALSE(MarkCommonLines(a.data(), n, b.data(), m, work.data(), edits / 2 - 2,
                                   noneA.data(), noneB.data()));
      EXPECT_EQ(std::count(noneA.begin(), noneA.end(), 1), 0);
    }
  }
}

}  // namespace
