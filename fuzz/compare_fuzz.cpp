// The comparison on any two small line lists, any matching line count and
// search window, with CompressWhite (squeezing or dropping every blank),
// Mask and case folding (by the table or as UTF-8, each file its own) on or
// off, in either order;
// one list may also get a block of 100 to 5,000 lines inserted, so that a
// file falls behind by more than a window. The search through the index
// and (on short lists) the search row by row must give the same rows.
// The rows obey the pairing rules: equal counts; only the mark pairs
// (=,=) (*,*) (*,-) (-,*); rows marked equal hold lines equal under the
// options; each file's lines stay in their order, none lost or added;
// the verdict says whether every row is equal. PrepareForCompare then
// CompareFiles gives the same rows again. The rows lined up again inside
// each difference never hold more differing rows than the plain rows of
// the resynchronisation (Obtuse), which keep the same rules and verdict.
// With a memory budget the compare may fail, but only with NoMem, and
// everything is released afterwards. Told of its rows as they become final,
// a compare gives the same rows, and each row as told is the row it ends
// as; so does a compare whose lists grow a few lines at a time, only when
// it asks for more (as files loading a piece at a time give them).
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "compare/equality.h"
#include "compare/sync.h"
#include "linestore/heap.h"
#include "linestore/lines.h"
#include "linestore/test_lines.h"

namespace {

// Few distinct lines, so that runs of equal lines are common: blanks that
// compression removes, bytes that mask mode hides, 7Fh that it does not,
// capitals that case folding takes as small letters.
const char* const kLines[] = {
    "a", "b", "c", "d", "", "  a", "a  b", "a b", "\x80", "\x81", "\x7f", "\x07", " ", "A", "A  B",
    // UTF-8 letters whose simple folding keeps, shortens and
    // lengthens them: É, the Kelvin sign, U+023A.
    "\xc3\x89", "\xc3\xa9", "\xe2\x84\xaa", "k", "\xc8\xba", "\xe2\xb1\xa5", "ab"};

struct TRow {
  TLineMark Mark1, Mark2;
  TLineText Text1;
  TLineText Text2;
};

void Fail(const char* what, size_t row) {
  std::fprintf(stderr, "compare: %s (row %zu)\n", what, row);
  std::abort();
}

// Rows told of the walked lists, the first list's side first: as told when
// list1 was walked first, each row's sides swapped when list2 was.
std::vector<TRow> FirstListFirst(std::vector<TRow> told, bool secondFirst) {
  if (secondFirst) {
    for (TRow& row : told) {
      std::swap(row.Mark1, row.Mark2);
      std::swap(row.Text1, row.Text2);
    }
  }
  return told;
}

void Fill(TRecordList& list, const std::vector<TLineText>& texts) {
  Init(list, sizeof(TLineEntry));
  for (TLineText text : texts) {
    const TLineEntry entry{lmSame, text};
    if (!Append(list, &entry)) Fail("append", 0);
  }
}

std::vector<TRow> Rows(TRecordList& one, TRecordList& two) {
  std::vector<TRow> rows;
  if (one.Count != two.Count) Fail("counts differ", 0);
  if (!First(one) || !First(two)) return rows;
  do {
    const TLineEntry& a = CurrentLine(one);
    const TLineEntry& b = CurrentLine(two);
    rows.push_back({a.Mark, b.Mark, a.Text, b.Text});
    const bool more1 = Next(one);
    const bool more2 = Next(two);
    if (more1 != more2) Fail("lists end apart", rows.size());
    if (!more1) break;
  } while (true);
  return rows;
}

// The rules every successful compare leaves behind, rows given as (first
// file, second file).
void CheckRows(const std::vector<TRow>& rows, const std::vector<TLineText>& texts1,
               const std::vector<TLineText>& texts2, const TCompareOptions& options,
               TCompareResult result) {
  size_t next1 = 0, next2 = 0;
  bool allSame = true;
  for (size_t r = 0; r < rows.size(); ++r) {
    const TRow& row = rows[r];
    const bool pairOk = (row.Mark1 == lmSame && row.Mark2 == lmSame) ||
                        (row.Mark1 == lmDiffers && row.Mark2 == lmDiffers) ||
                        (row.Mark1 == lmDiffers && row.Mark2 == lmFiller) ||
                        (row.Mark1 == lmFiller && row.Mark2 == lmDiffers);
    if (!pairOk) Fail("mark pair", r);
    if (row.Mark1 != lmSame) allSame = false;
    if ((row.Mark1 == lmFiller) != (row.Text1 == nullptr)) Fail("filler text, first", r);
    if ((row.Mark2 == lmFiller) != (row.Text2 == nullptr)) Fail("filler text, second", r);
    if (row.Mark1 == lmSame && LinesDiffer(row.Text1, row.Text2, options))
      Fail("equal row differs", r);
    if (row.Text1 != nullptr) {
      if (next1 >= texts1.size() || texts1[next1].Chars != row.Text1.Chars)
        Fail("first file's order", r);
      ++next1;
    }
    if (row.Text2 != nullptr) {
      if (next2 >= texts2.size() || texts2[next2].Chars != row.Text2.Chars)
        Fail("second file's order", r);
      ++next2;
    }
  }
  if (next1 != texts1.size() || next2 != texts2.size()) Fail("lines lost", rows.size());
  const TCompareResult verdict = allSame ? TCompareResult::Identical : TCompareResult::Differ;
  if (result != verdict) Fail("verdict", rows.size());
}

size_t DifferingRows(const std::vector<TRow>& rows) {
  size_t count = 0;
  for (const TRow& row : rows) count += row.Mark1 != lmSame;
  return count;
}

bool SameRows(const std::vector<TRow>& x, const std::vector<TRow>& y) {
  if (x.size() != y.size()) return false;
  for (size_t r = 0; r < x.size(); ++r) {
    if (x[r].Mark1 != y[r].Mark1 || x[r].Mark2 != y[r].Mark2 ||
        x[r].Text1.Chars != y[r].Text1.Chars || x[r].Text2.Chars != y[r].Text2.Chars) {
      return false;
    }
  }
  return true;
}

// The rows a compare tells as they become final, each as it was told.
class TToldRows : public TRowsOut {
 public:
  bool Final(const TRecordList& one, const TRecordList& two, int32_t rows, TNode* last1,
             TNode* last2) override {
    if (rows < static_cast<int32_t>(Told.size())) Fail("told rows went back", Told.size());
    TNode* x = Told.empty() ? one.Head : static_cast<TNode*>(Last1->Next);
    TNode* y = Told.empty() ? two.Head : static_cast<TNode*>(Last2->Next);
    for (auto row = static_cast<int32_t>(Told.size()); row < rows; ++row) {
      Told.push_back({EntryOf(x).Mark, EntryOf(y).Mark, EntryOf(x).Text, EntryOf(y).Text});
      if (row == rows - 1 && (x != last1 || y != last2)) Fail("told last rows", Told.size());
      x = x->Next;
      y = y->Next;
    }
    if (rows > 0) {
      Last1 = last1;
      Last2 = last2;
    }
    return true;
  }
  std::vector<TRow> Told;

 private:
  TNode* Last1 = nullptr;
  TNode* Last2 = nullptr;
};

// The lines of both files joined `Piece` at a time to lists that start
// empty, when the compare asks for more: A's texts are side 0's.
class TGrowing : public TLinesIn {
 public:
  TGrowing(const std::vector<TLineText>& a, const std::vector<TLineText>& b, size_t piece)
      : Texts{&a, &b}, Piece(piece) {}
  bool Grow(int side, TRecordList& list, int64_t rows) override {
    const std::vector<TLineText>& texts = *Texts[side];
    while (list.Count < rows && Joined[side] < texts.size()) {
      // The piece's nodes come from the list's own pool (a chunk for each
      // piece of a few lines would cost the run most of its time).
      TRecordList piece;
      Init(piece, sizeof(TLineEntry));
      piece.Nodes = list.Nodes;
      const size_t to = std::min(texts.size(), Joined[side] + Piece);
      for (size_t i = Joined[side]; i < to; ++i) {
        const TLineEntry entry{lmSame, texts[i]};
        if (!Append(piece, &entry)) Fail("append", i);
      }
      list.Nodes = piece.Nodes;
      piece.Nodes = TBlockPool{list.Nodes.BlockSize};
      JoinList(list, piece);
      Joined[side] = to;
    }
    return true;
  }
  bool Whole(int side) const override { return Joined[side] == Texts[side]->size(); }

 private:
  const std::vector<TLineText>* Texts[2];
  size_t Joined[2] = {0, 0};
  size_t Piece;
};

void CheckPrepared(TRecordList& list, const std::vector<TLineText>& texts) {
  if (static_cast<size_t>(list.Count) != texts.size()) Fail("prepare: count", 0);
  size_t i = 0;
  if (First(list)) {
    do {
      const TLineEntry& entry = CurrentLine(list);
      if (entry.Mark != lmSame || TLineText(entry.Text).Chars != texts[i].Chars)
        Fail("prepare: entry", i);
      ++i;
    } while (Next(list));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  TCompareOptions options;  // the built-in fold table: A..Z fold to a..z
  options.MatchCount = in.ConsumeIntegralInRange<uint8_t>(1, 9);
  options.CompressWhite = in.ConsumeBool();
  options.Mask = in.ConsumeBool();
  options.IgnoreCase = in.ConsumeBool();
  options.SyncWindow = in.ConsumeBool() ? 100 : in.ConsumeIntegralInRange<int32_t>(1, 8);
  const bool secondFirst = in.ConsumeBool();
  const bool budgeted = in.ConsumeIntegralInRange(0, 3) == 0;
  const int64_t budget = in.ConsumeIntegralInRange<int64_t>(0, 4096);
  const size_t count1 = in.ConsumeIntegralInRange<size_t>(0, 120);
  const size_t count2 = in.ConsumeIntegralInRange<size_t>(0, 120);
  const bool withBlock = in.ConsumeIntegralInRange(0, 3) == 0;
  const bool blockInFirst = in.ConsumeBool();
  const size_t blockLines = in.ConsumeIntegralInRange<size_t>(100, 5000);
  const size_t blockAt = in.ConsumeIntegral<size_t>();
  const size_t blockLetters = in.ConsumeIntegralInRange<size_t>(1, 6);
  uint32_t blockSeed = in.ConsumeIntegral<uint32_t>();
  // Every blank ignored; each file's lines folded as UTF-8 or by the table.
  options.IgnoreAllWhite = options.CompressWhite && in.ConsumeBool();
  options.Utf8First = in.ConsumeBool();
  options.Utf8Second = in.ConsumeBool();
  const int32_t toldStep = 1 + static_cast<int32_t>(blockSeed % 7);

  std::vector<TLineText> texts1, texts2;
  constexpr size_t kChoices = sizeof(kLines) / sizeof(kLines[0]);
  for (size_t i = 0; i < count1 + count2 && in.remaining_bytes() > 0; ++i) {
    (i < count1 ? texts1 : texts2)
        .push_back(TestText(kLines[in.ConsumeIntegralInRange<size_t>(0, kChoices - 1)]));
  }
  if (withBlock) {
    // The block's lines from a few of the same lines, in an order drawn
    // from the seed: candidates of the search repeat.
    std::vector<TLineText>& into = blockInFirst ? texts1 : texts2;
    std::vector<TLineText> block;
    for (size_t i = 0; i < blockLines; ++i) {
      blockSeed = blockSeed * 1664525u + 1013904223u;
      block.push_back(TestText(kLines[(blockSeed >> 16) % blockLetters]));
    }
    into.insert(into.begin() + static_cast<long>(blockAt % (into.size() + 1)), block.begin(),
                block.end());
  }

  TRecordList list1, list2;
  Fill(list1, texts1);
  Fill(list2, texts2);
  TRecordList& a = secondFirst ? list2 : list1;
  TRecordList& b = secondFirst ? list1 : list2;
  // The rows are checked list1 first: each file keeps its own folding.
  TCompareOptions listOptions = options;
  if (secondFirst) std::swap(listOptions.Utf8First, listOptions.Utf8Second);

  if (budgeted) HeapSetBudget(budget);
  TCompareResult result = CompareFiles(a, b, options);
  if (result == TCompareResult::NoMem && !budgeted) Fail("out of memory without a budget", 0);
  if (result != TCompareResult::NoMem) {
    const std::vector<TRow> rows = Rows(list1, list2);
    // The verdict reads the walked list's marks; a row is equal in both
    // lists or in neither, so either order is checked against the first's.
    CheckRows(rows, texts1, texts2, listOptions, result);
    const TCompareResult verdict = result;

    PrepareForCompare(list1);
    PrepareForCompare(list2);
    CheckPrepared(list1, texts1);
    CheckPrepared(list2, texts2);
    TCompareStats stats;
    result = CompareFiles(a, b, options, &stats);
    if (result != TCompareResult::NoMem && !SameRows(rows, Rows(list1, list2))) {
      Fail("a second compare differs", 0);
    }
    // Always the index, and always row by row, give the same rows; the
    // search row by row looks at every row of a window that may have grown
    // to the whole list: only on short lists.
    for (const TSearchMethod method : {TSearchMethod::Indexed, TSearchMethod::RowByRow}) {
      if (result == TCompareResult::NoMem || stats.CappedSearches != 0) break;
      if (method == TSearchMethod::RowByRow && texts1.size() + texts2.size() > 600) break;
      PrepareForCompare(list1);
      PrepareForCompare(list2);
      HeapSetBudget(-1);
      result = CompareFiles(a, b, options, nullptr, method);
      if (result == TCompareResult::NoMem) Fail("out of memory without a budget", 0);
      if (!SameRows(rows, Rows(list1, list2))) Fail("the search methods differ", 0);
    }
    // Told as they become final: the same rows, each as it was told (the
    // told rows are the walked list's first, as the compare has them).
    PrepareForCompare(list1);
    PrepareForCompare(list2);
    HeapSetBudget(-1);
    TToldRows told;
    told.Step = toldStep;
    result = CompareFiles(a, b, options, nullptr, TSearchMethod::Chosen, &told);
    if (result != verdict) Fail("told rows: verdict", 0);
    if (!SameRows(rows, Rows(list1, list2))) Fail("told rows: the rows differ", 0);
    if (!SameRows(rows, FirstListFirst(told.Told, secondFirst))) {
      Fail("a row changed after it was told", 0);
    }
    {
      // Growing a few lines at a time: the same rows, told as they end.
      TRecordList grown1, grown2;
      Init(grown1, sizeof(TLineEntry));
      Init(grown2, sizeof(TLineEntry));
      TRecordList& grownA = secondFirst ? grown2 : grown1;
      TRecordList& grownB = secondFirst ? grown1 : grown2;
      TGrowing growing(secondFirst ? texts2 : texts1, secondFirst ? texts1 : texts2,
                       static_cast<size_t>(toldStep));
      TToldRows toldGrown;
      toldGrown.Step = toldStep;
      result = CompareFiles(grownA, grownB, options, nullptr, TSearchMethod::Chosen, &toldGrown,
                            &growing);
      if (result != verdict) Fail("growing lists: verdict", 0);
      if (!SameRows(rows, Rows(grown1, grown2))) Fail("growing lists: the rows differ", 0);
      if (!SameRows(rows, FirstListFirst(toldGrown.Told, secondFirst))) {
        Fail("growing lists: a told row changed", 0);
      }
      Clear(grown1);
      Clear(grown2);
      PoolRelease(grown1.Nodes);
      PoolRelease(grown2.Nodes);
    }
    PrepareForCompare(list1);
    PrepareForCompare(list2);
    HeapSetBudget(-1);
    TCompareOptions obtuse = options;
    obtuse.Obtuse = 1;
    result = CompareFiles(a, b, obtuse);
    if (result == TCompareResult::NoMem) Fail("out of memory without a budget", 0);
    const std::vector<TRow> plain = Rows(list1, list2);
    TCompareOptions listObtuse = listOptions;
    listObtuse.Obtuse = 1;
    CheckRows(plain, texts1, texts2, listObtuse, result);
    if (result != verdict) Fail("the plain rows' verdict differs", 0);
    if (DifferingRows(rows) > DifferingRows(plain))
      Fail("more differing rows than the plain rows", 0);
  }
  HeapSetBudget(-1);

  Clear(list1);
  Clear(list2);
  PoolRelease(list1.Nodes);
  PoolRelease(list2.Nodes);
  for (TLineText text : texts1) FreeTestText(text);
  for (TLineText text : texts2) FreeTestText(text);
  return 0;
}
