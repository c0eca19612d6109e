#include "compare/refine.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "compare/equality.h"
#include "compare/linediff.h"
#include "compare/lineindex.h"
#include "compare/stretch.h"
#include "compare/workarray.h"
#include "linestore/lines.h"

namespace {

// A node's line text, its entry taken whole in one load: the text read
// from a copy of its seven bytes alone would wait for the copy's stores.
TLineText TextOf(TNode* node) {
  TLineEntry entry;
  std::memcpy(&entry, NodeRecord(node), sizeof(entry));
  return entry.Text;
}

// What a row of a stretch's new rows holds.
enum class TRowKind : uint8_t {
  Same,   // a line of each side, equal
  Pair,   // a line of each side, differing
  OnlyA,  // a line of A against a filler
  OnlyB,  // a filler against a line of B
};

// A form's number, in an open hash table: Line is the first line that had
// it (where the forms of later lines are checked), Number -1 an empty slot.
struct TNumberSlot {
  uint32_t Hash;
  int32_t Number;
  int32_t Line;
};

// A run of changes and the run of equal lines after it.
struct TUnit {
  int32_t Removed;  // lines of A
  int32_t Added;    // lines of B
  int32_t Same;     // equal lines after them
  int32_t Next;     // the next unit, -1 after the last
};

// Where the comparison's index holds the hashes of one side's lines of a
// stretch: First is the index's number of the stretch's first line of that
// side (negative: before the index's first line), Run the last run of
// known lines looked up.
struct TKnownHashes {
  const TIndexSide* Side = nullptr;  // none: every line is hashed here
  int32_t First = 0;
  TKnownRun Run{0, 0};
};

}  // namespace

// The room the stretches are aligned in, kept from one stretch to the next.
struct TRefine {
  const TCompareOptions* Options = nullptr;
  const TRefineIndex* Index = nullptr;
  TKnownHashes KnownA, KnownB;  // of the stretch being aligned
  int32_t LinesA = 0;           // its lines of A (the first in Lines)
  TWorkArray<TNode*> Lines;     // the stretch's lines of A, then those of B
  // For each of B's lines, the line of A it stands level with as an equal
  // row of the stretch (its equal), or -1.
  TWorkArray<int32_t> Partners;
  TWorkArray<int32_t> Numbers;  // each line's number: equal lines share one
  TWorkArray<uint8_t> Matched;  // 1 for each line that stands level with its equal
  TWorkArray<TNumberSlot> Slots;
  TWorkArray<TRowKind> Kinds;  // the new rows
  TWorkArray<TUnit> Units;     // the runs of changes and of equal lines
  TDiffRoom Diff;              // the line difference's own room
};

namespace {

// Numbers the lines of the stretch in two ranges (of A's lines, then of
// B's) by their equality forms; `distinct` is how many numbers were given.
// False when memory runs out.
struct TLineRange {
  int32_t From, To;
};

bool NumberLines(TRefine& refine, TLineRange first, TLineRange second, int32_t& distinct) {
  const auto count = static_cast<size_t>(first.To - first.From + second.To - second.From);
  size_t slotCount = 16;
  while (slotCount < 2 * count) slotCount *= 2;
  if (!refine.Slots.Reserve(slotCount) || !refine.Numbers.Reserve(static_cast<size_t>(second.To))) {
    return false;
  }
  std::fill_n(refine.Slots.Data, slotCount, TNumberSlot{0, -1, 0});
  const TCompareOptions& options = *refine.Options;
  TFormBuffer buffer;
  auto textOf = [&](int32_t line) { return TextOf(refine.Lines[static_cast<size_t>(line)]); };
  auto home = [&](uint32_t hash) { return (hash * 0x9E3779B1u) & (slotCount - 1); };
  auto sideOf = [&](int32_t line) { return line < refine.LinesA ? TSide::First : TSide::Second; };
  // A line's hash: the index's where it has the line's, else made here.
  auto hashOf = [&](int32_t at) {
    const bool sideA = at < refine.LinesA;
    TKnownHashes& known = sideA ? refine.KnownA : refine.KnownB;
    const int32_t line = known.First + (sideA ? at : at - refine.LinesA);
    if (known.Side != nullptr && line >= 0) {
      if (line >= known.Run.To) known.Run = KnownRunAfter(*known.Side, line);
      if (line >= known.Run.From && line < known.Run.To) return known.Side->Hash[line];
    }
    return FormHash(EqualityForm(textOf(at), options, buffer, sideOf(at)));
  };
  distinct = 0;
  // The hashes of a batch of lines first, their slots asked for at once: a
  // long stretch's table is larger than the caches.
  constexpr int32_t kBatch = 32;
  int32_t lines[kBatch];
  uint32_t hashes[kBatch];
  // A line of B in an equal row with a line of A numbered here takes that
  // line's number afterwards, unhashed: equal lines share one.
  auto partnerOf = [&](int32_t line) {
    return refine.Partners[static_cast<size_t>(line - refine.LinesA)];
  };
  auto numberedPartner = [&](int32_t line) {
    const int32_t partner = partnerOf(line);
    return partner >= first.From && partner < first.To;
  };
  int32_t next = first.From;
  while (true) {
    int32_t batch = 0;
    while (batch < kBatch) {
      if (next == first.To) next = second.From;
      if (next >= second.To) break;
      if (next >= second.From && numberedPartner(next)) {
        next++;
        continue;
      }
      lines[batch++] = next++;
    }
    if (batch == 0) break;
    for (int32_t k = 0; k < batch; k++) {
      hashes[k] = hashOf(lines[k]);
      __builtin_prefetch(&refine.Slots[home(hashes[k])], 1);
    }
    for (int32_t k = 0; k < batch; k++) {
      const int32_t line = lines[k];
      const uint32_t hash = hashes[k];
      for (size_t i = home(hash);; i = (i + 1) & (slotCount - 1)) {
        TNumberSlot& slot = refine.Slots[i];
        if (slot.Number < 0) {
          slot = {hash, distinct, line};
          refine.Numbers[static_cast<size_t>(line)] = distinct++;
          break;
        }
        if (slot.Hash == hash && !SidedLinesDiffer(textOf(slot.Line), sideOf(slot.Line),
                                                   textOf(line), sideOf(line), options)) {
          refine.Numbers[static_cast<size_t>(line)] = slot.Number;
          break;
        }
      }
    }
  }
  for (int32_t line = second.From; line < second.To; line++) {
    if (numberedPartner(line)) {
      refine.Numbers[static_cast<size_t>(line)] =
          refine.Numbers[static_cast<size_t>(partnerOf(line))];
    }
  }
  return true;
}

int32_t RowsOf(const TUnit& unit) { return std::max(unit.Removed, unit.Added); }

// How the differing rows change when unit u takes in its equal lines and
// the unit after it.
int32_t MergeGain(const TUnit& u, const TUnit& next) {
  const TUnit merged{u.Removed + u.Same + next.Removed, u.Added + u.Same + next.Added, 0, 0};
  return RowsOf(merged) - RowsOf(u) - RowsOf(next);
}

// Merges units, always the pair that gives the fewest differing rows,
// until at most `budget` rows differ. False when there are too many units
// to look at (the stretch then keeps its rows).
bool MergeUnits(TUnit* units, int32_t& differing, int32_t budget) {
  constexpr int32_t kMostUnits = 4096;
  int32_t count = 0;
  for (int32_t u = 0; u >= 0; u = units[u].Next) count++;
  if (count > kMostUnits) return false;
  while (differing > budget) {
    // The merge that saves the most rows for each equal line it gives up;
    // where none saves any, the one that costs the fewest.
    int32_t best = -1, bestGain = 0;
    for (int32_t u = 0; units[u].Next >= 0; u = units[u].Next) {
      const int32_t gain = MergeGain(units[u], units[units[u].Next]);
      const int64_t same = units[u].Same;
      bool better = best < 0;
      if (!better && gain < 0 && bestGain < 0) {
        better = int64_t{gain} * units[best].Same < int64_t{bestGain} * same;
      } else if (!better) {
        better = gain < bestGain || (gain == bestGain && same < units[best].Same);
      }
      if (better) {
        best = u;
        bestGain = gain;
      }
    }
    if (best < 0) return false;
    TUnit& u = units[best];
    const TUnit& next = units[u.Next];
    differing += bestGain;
    u = {u.Removed + u.Same + next.Removed, u.Added + u.Same + next.Added, next.Same, next.Next};
  }
  return true;
}

// The new rows from the matched lines of A (n of them) and B (m): each
// equal pair a row, and between them the run of changes, the k-th line of
// A's against the k-th of B's, the longer side's surplus against fillers.
// Where that gives more than `budget` differing rows, runs of equal lines
// join the changes around them (those that save the most rows first).
// Gives the number of rows, or -1 when the budget cannot be kept.
int32_t LayRows(TRefine& refine, int32_t n, int32_t m, int32_t budget) {
  const uint8_t* matchA = refine.Matched.Data;
  const uint8_t* matchB = refine.Matched.Data + n;
  TUnit* units = refine.Units.Data;
  int32_t count = 0, differing = 0;
  int32_t i = 0, j = 0;
  while (i < n || j < m) {
    TUnit unit{0, 0, 0, -1};
    while (i + unit.Removed < n && !matchA[i + unit.Removed]) unit.Removed++;
    while (j + unit.Added < m && !matchB[j + unit.Added]) unit.Added++;
    i += unit.Removed;
    j += unit.Added;
    while (i < n && j < m && matchA[i] && matchB[j]) {
      unit.Same++;
      i++;
      j++;
    }
    if (count > 0) units[count - 1].Next = count;
    units[count++] = unit;
    differing += RowsOf(unit);
  }
  if (count == 0) return 0;
  if (differing > budget && !MergeUnits(units, differing, budget)) return -1;
  TRowKind* kinds = refine.Kinds.Data;
  int32_t rows = 0;
  for (int32_t u = 0; u >= 0; u = units[u].Next) {
    const TUnit& unit = units[u];
    const int32_t paired = std::min(unit.Removed, unit.Added);
    std::fill_n(kinds + rows, paired, TRowKind::Pair);
    rows += paired;
    std::fill_n(kinds + rows, unit.Removed - paired, TRowKind::OnlyA);
    rows += unit.Removed - paired;
    std::fill_n(kinds + rows, unit.Added - paired, TRowKind::OnlyB);
    rows += unit.Added - paired;
    std::fill_n(kinds + rows, unit.Same, TRowKind::Same);
    rows += unit.Same;
  }
  return rows;
}

// Gives one list's side of a stretch its new rows: its fillers go, its
// lines (count of them, in order) take their marks, and fillers go in
// where the new rows have none of its lines.
bool LaySide(TRecordList& list, TListPos start, int32_t oldRows, TNode* const* lines, int32_t count,
             TNode* after, const TRowKind* kinds, int32_t rows, bool sideA) {
  GoTo(list, start);
  for (int32_t k = 0; k < oldRows; k++) {
    if (IsFiller(CurrentLine(list))) {
      DeleteCurrent(list);
    } else {
      Next(list);
    }
  }
  const TLineEntry filler{lmFiller, nullptr};
  const TRowKind other = sideA ? TRowKind::OnlyB : TRowKind::OnlyA;
  int32_t next = 0;
  for (int32_t row = 0; row < rows; row++) {
    if (kinds[row] != other) {
      EntryOf(lines[next++]).Mark = kinds[row] == TRowKind::Same ? lmSame : lmDiffers;
      continue;
    }
    // The filler goes before the side's next line, or the row after the
    // stretch, or at the end of the list.
    TNode* const before = next < count ? lines[next] : after;
    if (before != nullptr) {
      GoTo(list, {before, start.Index + row});
      if (!InsertBefore(list, &filler)) return false;
    } else {
      if (list.Count > 0) GoTo(list, {list.Head->Prev, list.Count - 1});
      if (!Append(list, &filler)) return false;
    }
  }
  return true;
}

int32_t RefineRange(TRefine& refine, TRecordList& a, TRecordList& b, const TStretch& range,
                    int32_t looseRun);

// Aligns one stretch again. Gives its number of rows now, or -1 when
// memory runs out. A stretch that took in equal rows and cannot be aligned
// whole within its budget has its parts between them aligned one by one.
int32_t Realign(TRefine& refine, TRecordList& a, TRecordList& b, const TStretch& stretch) {
  const int32_t budget = stretch.Rows - stretch.Same;
  auto keep = [&] {
    return stretch.Same > 0 ? RefineRange(refine, a, b, stretch, 0) : stretch.Rows;
  };
  int32_t n = 0, m = 0;
  int32_t paired = 0;  // rows of two lines both marked as differing
  TNode* nodeA = stretch.A.Node;
  TNode* nodeB = stretch.B.Node;
  for (int32_t k = 0; k < stretch.Rows; k++) {
    const TLineMark markA = EntryOf(nodeA).Mark;
    const TLineMark markB = EntryOf(nodeB).Mark;
    n += markA != lmFiller;
    m += markB != lmFiller;
    paired += markA == lmDiffers && markB == lmDiffers;
    nodeA = nodeA->Next;
    nodeB = nodeB->Next;
  }
  // With the lines of one side only, every row is a line against a filler
  // already; a stretch past the bound keeps its rows.
  if (n == 0 || m == 0 || int64_t{n} + m > kLargestStretchLines) return keep();
  // One row of two differing lines (most stretches) stays as it is.
  if (stretch.Rows == 1 && paired == 1 &&
      LinesDiffer(TextOf(stretch.A.Node), TextOf(stretch.B.Node), *refine.Options)) {
    return 1;
  }
  const auto lines = static_cast<size_t>(n + m);
  if (!refine.Lines.Reserve(lines) || !refine.Matched.Reserve(lines) ||
      !refine.Kinds.Reserve(lines) || !refine.Units.Reserve(lines + 1) ||
      !refine.Partners.Reserve(static_cast<size_t>(m))) {
    return -1;
  }
  size_t atA = 0, atB = static_cast<size_t>(n);
  nodeA = stretch.A.Node;
  nodeB = stretch.B.Node;
  for (int32_t k = 0; k < stretch.Rows; k++) {
    const TLineEntry& entryA = EntryOf(nodeA);
    const TLineEntry& entryB = EntryOf(nodeB);
    if (!IsFiller(entryA)) refine.Lines[atA++] = nodeA;
    if (!IsFiller(entryB)) {
      const bool equal = entryA.Mark == lmSame && entryB.Mark == lmSame;
      refine.Partners[atB - static_cast<size_t>(n)] = equal ? static_cast<int32_t>(atA) - 1 : -1;
      refine.Lines[atB++] = nodeB;
    }
    nodeA = nodeA->Next;
    nodeB = nodeB->Next;
  }
  // The equal lines at both ends stand level at once; only those between
  // are numbered and searched.
  std::fill_n(refine.Matched.Data, lines, uint8_t{0});
  const TCompareOptions& options = *refine.Options;
  auto textOf = [&](int32_t line) { return TextOf(refine.Lines[static_cast<size_t>(line)]); };
  int32_t head = 0, tail = 0;
  while (head < n && head < m && !LinesDiffer(textOf(head), textOf(n + head), options)) {
    refine.Matched[static_cast<size_t>(head)] = refine.Matched[static_cast<size_t>(n + head)] = 1;
    head++;
  }
  // The pair the head stopped at is known to differ (a stretch of one row
  // would compare it twice).
  auto headPair = [&] { return n - 1 - tail == head && m - 1 - tail == head; };
  while (tail < n - head && tail < m - head && !headPair() &&
         !LinesDiffer(textOf(n - 1 - tail), textOf(n + m - 1 - tail), options)) {
    refine.Matched[static_cast<size_t>(n - 1 - tail)] = 1;
    refine.Matched[static_cast<size_t>(n + m - 1 - tail)] = 1;
    tail++;
  }
  const int32_t middleA = n - head - tail;
  const int32_t middleB = m - head - tail;
  // Only an exact alignment is sure to line up at least the equal rows the
  // stretch took in: a longer one is aligned part by part.
  if (stretch.Same > 0 && middleA + middleB > kExactLines) return keep();
  // The line next to the equal ones at either end differs from the other
  // side's there: with one line against at most two, no line between them
  // can stand level (most stretches are one changed line).
  const bool mayMatch = middleA > 0 && middleB > 0 && middleA + middleB > 3;
  // Rows of two differing lines each, none of them equal at the ends and
  // none that can stand level between: lined up again, the k-th line of A
  // pairs with the k-th of B as now, so the rows stay as they are.
  if (paired == stretch.Rows && head == 0 && tail == 0 && !mayMatch) return stretch.Rows;
  if (mayMatch) {
    int32_t distinct = 0;
    refine.LinesA = n;
    if (refine.Index != nullptr) {
      refine.KnownA = {&refine.Index->Index->A, stretch.LineA - refine.Index->BaseA};
      refine.KnownB = {&refine.Index->Index->B, stretch.LineB - refine.Index->BaseB};
    }
    if (!NumberLines(refine, {head, n - tail}, {n + head, n + m - tail}, distinct)) return -1;
    const int32_t* numbers = refine.Numbers.Data;
    uint8_t* matched = refine.Matched.Data;
    if (!MarkDiffLines(numbers + head, middleA, numbers + n + head, middleB, distinct,
                       matched + head, matched + n + head, refine.Diff)) {
      return -1;
    }
  }
  const int32_t rows = LayRows(refine, n, m, budget);
  if (rows < 0) return keep();
  TNode* const* linesA = refine.Lines.Data;
  TNode* const* linesB = refine.Lines.Data + n;
  if (!LaySide(a, stretch.A, stretch.Rows, linesA, n, stretch.AfterA, refine.Kinds.Data, rows,
               true) ||
      !LaySide(b, stretch.B, stretch.Rows, linesB, m, stretch.AfterB, refine.Kinds.Data, rows,
               false)) {
    return -1;
  }
  return rows;
}

// Aligns again the stretches in the rows of `range`: a stretch ends at a
// run of more than `looseRun` equal rows (or at the end of the range), so
// that shorter runs between two differences are lined up again with them.
// Gives the range's number of rows now, or -1 when memory runs out.
int32_t RefineRange(TRefine& refine, TRecordList& a, TRecordList& b, const TStretch& range,
                    int32_t looseRun) {
  TNode* nodeA = range.A.Node;
  TNode* nodeB = range.B.Node;
  int32_t gained = 0;  // rows the stretches aligned so far gained (or lost)
  TStretch stretch;
  bool inStretch = false;
  int32_t run = 0;  // equal rows since the stretch's last difference
  TListPos runA, runB;
  int32_t lineA = range.LineA, lineB = range.LineB;  // the files' lines of the row
  // Ends the stretch before the run of equal rows, or at the range's end.
  auto close = [&](bool atEnd) {
    inStretch = false;
    if (atEnd && run == 0) {
      stretch.Rows = range.A.Index + range.Rows + gained - stretch.A.Index;
      stretch.AfterA = range.AfterA;
      stretch.AfterB = range.AfterB;
    } else {
      stretch.Rows = runA.Index - stretch.A.Index;
      stretch.AfterA = runA.Node;
      stretch.AfterB = runB.Node;
    }
    run = 0;
    const int32_t rows = Realign(refine, a, b, stretch);
    if (rows < 0) return false;
    gained += rows - stretch.Rows;
    return true;
  };
  for (int32_t k = 0; k < range.Rows; k++) {
    const int32_t row = range.A.Index + k + gained;
    const bool same = EntryOf(nodeA).Mark == lmSame && EntryOf(nodeB).Mark == lmSame;
    if (!same) {
      if (!inStretch) {
        inStretch = true;
        stretch = TStretch{{nodeA, row}, {nodeB, row}};
        stretch.LineA = lineA;
        stretch.LineB = lineB;
      }
      stretch.Same += run;
      run = 0;
    } else if (inStretch) {
      if (run == 0) {
        runA = {nodeA, row};
        runB = {nodeB, row};
      }
      if (++run > looseRun && !close(false)) return -1;
    }
    lineA += !IsFiller(EntryOf(nodeA));
    lineB += !IsFiller(EntryOf(nodeB));
    nodeA = nodeA->Next;
    nodeB = nodeB->Next;
  }
  if (inStretch && !close(true)) return -1;
  return range.Rows + gained;
}

}  // namespace

int32_t RealignStretch(TRefine& room, TRecordList& a, TRecordList& b, const TStretch& stretch) {
  return Realign(room, a, b, stretch);
}

bool RefineRows(TRecordList& a, TRecordList& b, const TCompareOptions& options,
                const TRefineIndex* index) {
  if (a.Count != b.Count || a.Count == 0) return true;
  TRefineWalk walk(options, true);
  return walk.Finish(a, b, index);
}

TRefineWalk::TRefineWalk(const TCompareOptions& options, bool realign)
    : Room(std::make_unique<TRefine>()), Realigns(realign) {
  Room->Options = &options;
}

TRefineWalk::~TRefineWalk() = default;

void TRefineWalk::TakeIndex(const TRefineIndex* index) {
  const bool built = index != nullptr && index->Index != nullptr && index->Index->Built;
  Room->Index = built ? index : nullptr;
}
