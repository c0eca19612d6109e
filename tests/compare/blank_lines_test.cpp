// Comparisons that ignore blank lines, in the row notation of sync_test.cpp
// with "_" for an empty line and "~" for a line of blanks and a tab: each
// blank line stands opposite a blank line of the other file or a filler, as
// a same row, and a pair differing only in blank lines is identical.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compare/equality.h"
#include "compare/sync.h"
#include "linestore/heap.h"
#include "linestore/lines.h"
#include "word_lines.h"

namespace {

std::vector<std::string> BlankWords(const std::string& text) {
  std::vector<std::string> lines = Words(text);
  for (std::string& line : lines) {
    if (line == "_") line.clear();
    if (line == "~") line = " \t ";
  }
  return lines;
}

std::string Side(const TLineEntry& entry) {
  if (IsFiller(entry)) return "-";
  std::string text(TextView(entry.Text));
  if (text.empty()) text = "_";
  if (text == " \t ") text = "~";
  return (entry.Mark == lmSame ? "=" : "*") + text;
}

// The rows, the first file's side first whichever list went first; a row of
// a filler opposite a same line must be a blank line's.
std::string Rows(TRecordList& first, TRecordList& second) {
  EXPECT_EQ(first.Count, second.Count);
  std::string rows;
  if (!First(first) || !First(second)) return rows;
  do {
    const TLineEntry& x = CurrentLine(first);
    const TLineEntry& y = CurrentLine(second);
    if (IsFiller(x) && y.Mark == lmSame) {
      EXPECT_TRUE(IsBlankLine(static_cast<TLineText>(y.Text)));
    }
    if (IsFiller(y) && x.Mark == lmSame) {
      EXPECT_TRUE(IsBlankLine(static_cast<TLineText>(x.Text)));
    }
    if (!rows.empty()) rows += ' ';
    rows += Side(x) + "|" + Side(y);
  } while (Next(first) && Next(second));
  return rows;
}

TEST(BlankLinesTest, StandOppositeNothing) {
  HeapSetBudget(-1);
  const struct {
    const char* Name;
    const char* First;
    const char* Second;
    const char* Rows;
    bool Identical;
  } cases[] = {
      {"inserted", "a b c", "a _ b c", "=a|=a -|=_ =b|=b =c|=c", true},
      {"removed", "a _ b", "a b", "=a|=a =_|- =b|=b", true},
      {"several, paired where both have some", "a _ _ b", "a ~ b _", "=a|=a =_|=~ =_|- =b|=b -|=_",
       true},
      {"at the start", "_ a", "a", "=_|- =a|=a", true},
      {"at the end", "a", "a _ ~", "=a|=a -|=_ -|=~", true},
      {"only blank lines against none", "_ ~", "", "=_|- =~|-", true},
      {"only blank lines on both sides", "_", "~ ~", "=_|=~ -|=~", true},
      {"before a changed line", "a _ x b", "a y b", "=a|=a =_|- *x|*y =b|=b", false},
      {"before a line only one file has", "a _ b", "a c b", "=a|=a -|*c =_|- =b|=b", false},
  };
  for (const auto& c : cases) {
    for (const bool reversed : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (reversed ? ", second file first" : ""));
      TTestLines first(BlankWords(c.First));
      TTestLines second(BlankWords(c.Second));
      TCompareOptions options;
      options.MatchCount = 1;
      options.IgnoreBlankLines = 1;
      const TCompareResult result = reversed ? CompareFiles(second.List, first.List, options)
                                             : CompareFiles(first.List, second.List, options);
      EXPECT_EQ(result, c.Identical ? TCompareResult::Identical : TCompareResult::Differ);
      EXPECT_EQ(Rows(first.List, second.List), c.Rows);
    }
  }
}

// Without the setting a blank line is a line like any other.
TEST(BlankLinesTest, CountWithoutTheSetting) {
  HeapSetBudget(-1);
  TTestLines first(BlankWords("a _ b"));
  TTestLines second(BlankWords("a b"));
  TCompareOptions options;
  options.MatchCount = 1;
  EXPECT_EQ(CompareFiles(first.List, second.List, options), TCompareResult::Differ);
  EXPECT_EQ(Rows(first.List, second.List), "=a|=a *_|- =b|=b");
}

// A comparison again after PrepareForCompare gives the same rows: the blank
// lines put back are lines of the list like the others.
TEST(BlankLinesTest, SameRowsWhenComparedAgain) {
  HeapSetBudget(-1);
  TTestLines first(BlankWords("_ a _ x b ~"));
  TTestLines second(BlankWords("a y _ _ b"));
  TCompareOptions options;
  options.MatchCount = 1;
  options.IgnoreBlankLines = 1;
  ASSERT_EQ(CompareFiles(first.List, second.List, options), TCompareResult::Differ);
  const std::string rows = Rows(first.List, second.List);
  PrepareForCompare(first.List);
  PrepareForCompare(second.List);
  ASSERT_EQ(CompareFiles(first.List, second.List, options), TCompareResult::Differ);
  EXPECT_EQ(Rows(first.List, second.List), rows);
}

}  // namespace
