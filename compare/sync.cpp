#include "compare/sync.h"

#include <algorithm>

#include "compare/blank_lines.h"
#include "compare/equality.h"
#include "compare/lineindex.h"
#include "compare/refine.h"
#include "linestore/lines.h"

namespace {

// Upper bound of a range that runs to the end of the list.
constexpr int32_t kToEnd = 2147483647;

// Rows a list is asked to hold for every line of its file.
constexpr int64_t kWholeList = INT64_MAX;

// Rows of A between two questions to the options' stop check.
constexpr int32_t kStopPollRows = 4096;

// Lines of A between two steps of the second alignment when no one is told
// of final rows: it follows the walk closely, while the rows' nodes and
// texts are still in the caches.
constexpr int32_t kSettleLines = 1024;

int32_t SettleStep(const TRowsOut* out) {
  return out != nullptr ? std::max(out->Step, 1) : kSettleLines;
}

// The entry at a non-empty list's current row.
inline TLineEntry& Current(TRecordList& list) { return EntryOf(list.Current); }

inline void SetCurrentMark(TRecordList& list, TLineMark mark) { Current(list).Mark = mark; }

// One comparison: the two lists, the options, and where the walk stands.
// A is walked line by line; B is searched ahead for A's lines. RowA is A's
// row being looked at; RowB is B's row opposite it (B's current entry while
// RowB >= 0; -1 once B is used up), and RowB never runs ahead of RowA.
struct TSync {
  TSync(TRecordList& a, TRecordList& b, const TCompareOptions& options, TSearchMethod method,
        TCompareStats& stats, TRowsOut* out, TLinesIn* in)
      : A(a),
        B(b),
        Options(options),
        Method(method),
        Stats(stats),
        Out(out),
        In(in),
        WholeA(in == nullptr || in->Whole(0) ? 1 : 0),
        WholeB(in == nullptr || in->Whole(1) ? 1 : 0),
        Walk(options, !options.Obtuse),
        UntilOut(SettleStep(out)) {}

  TRecordList& A;
  TRecordList& B;
  const TCompareOptions& Options;
  const TSearchMethod Method;
  TCompareStats& Stats;
  TRowsOut* const Out;  // told of the final rows as they come, when given
  // Where the lines of lists still being loaded come from (nullptr: both
  // are whole), and whether each list holds its whole file yet.
  TLinesIn* const In;
  uint8_t WholeA;
  uint8_t WholeB;
  TRefineWalk Walk;  // the second alignment, behind the walk
  TEqualRuns Equal;  // the rows taken in step since Walk was last told
  int32_t UntilOut;  // lines of A until the second alignment (and Out) is told again
  int32_t RowA = -1;
  int32_t RowB = -1;
  int64_t Window = 1;                 // how far the search ahead reaches now
  bool InDiff = false;                // the last rows were not matched
  bool NoMem = false;                 // an insert found no memory; the comparison stops
  bool Cancelled = false;             // the stop check stopped the comparison
  int32_t UntilPoll = kStopPollRows;  // rows of A until the stop check is asked
  // The index, built at the first search through it (most comparisons
  // never need one). Fillers go in only before the current rows of both
  // lists, so a row at or after them is line (row - fillers - base) of the
  // index.
  TLineIndex Index;
  int32_t BaseA = 0;
  int32_t BaseB = 0;
  int32_t FillersA = 0;
  int32_t FillersB = 0;

  int64_t SyncWindow() const { return Options.SyncWindow > 0 ? Options.SyncWindow : 1; }

  // The files are back in step: the window shrinks to its first reach.
  void InStep() {
    InDiff = false;
    Window = SyncWindow();
  }

  int32_t LineA(int32_t row) const { return row - FillersA - BaseA; }
  int32_t LineB(int32_t row) const { return row - FillersB - BaseB; }

  // Line equality, with the stored lengths asked first: in the search ahead
  // they settle most pairs without a call.
  bool TextsDiffer(TLineText x, TLineText y) const {
    return StoredLengthsDiffer(x, y, Options) || LinesDiffer(x, y, Options);
  }

  // Line equality of the current rows of A and B. Where the forms are not
  // the texts themselves, the index's hashes and forms answer, so that no
  // line is compressed or masked twice.
  bool CurrentDiffer() {
    if (Index.Built && Index.A.Form != nullptr) {
      return IndexedLinesDiffer(Index, LineA(A.Index), A.Current, LineB(B.Index), B.Current);
    }
    return TextsDiffer(Current(A).Text, Current(B).Text);
  }

  bool Stopped() const { return NoMem || Index.NoMem || Cancelled; }

  // True once the caller's stop check, asked every kStopPollRows rows, said
  // to stop.
  bool StopAsked() {
    if (Options.Stop.Asked == nullptr || --UntilPoll > 0) return false;
    UntilPoll = kStopPollRows;
    Cancelled = Options.Stop.Asked(Options.Stop.Context);
    return Cancelled;
  }

  void MarkBoth(TLineMark mark) {
    SetCurrentMark(A, mark);
    SetCurrentMark(B, mark);
  }

  // Advances B and makes RowB its new index, or -1 when B cannot advance.
  void AdvanceB() { RowB = Next(B) ? B.Index : -1; }

  // Grows a list still being loaded to `rows` rows (or its whole file).
  // False, the comparison cancelled, when loading failed.
  bool Fetch(int side, int64_t rows) {
    uint8_t& whole = side == 0 ? WholeA : WholeB;
    TRecordList& list = side == 0 ? A : B;
    if (whole || list.Count >= rows) return true;
    if (!In->Grow(side, list, rows)) {
      Cancelled = true;
      return false;
    }
    whole = In->Whole(side) ? 1 : 0;
    return true;
  }

  // Before a step of the walk: every row the step may look at is there, so
  // that the end of the lines loaded so far is never taken for the end of
  // a file. A step looks at MatchCount rows of A from RowA, and at B's rows
  // from RowB through the window and MatchCount more (B's rows up to RowA
  // among them, as the window reaches past RowA). Once B is used up, the
  // rest of A is marked to its end: A is then taken whole.
  bool Reach() {
    if (WholeA && WholeB) return true;
    const int64_t margin = int64_t{Options.MatchCount} + 2;
    if (RowB < 0) return Fetch(0, kWholeList);
    return Fetch(0, int64_t{RowA} + margin) && Fetch(1, int64_t{RowB} + Window + margin);
  }

  // Both lists whole: what follows reads their ends, or sizes itself by
  // their counts (the index).
  bool ReachEnds() { return Fetch(0, kWholeList) && Fetch(1, kWholeList); }
};

// Sets the mark of rows from..to, stopping early at the end of the list.
// The list keeps its position.
void MarkRange(TRecordList& list, int32_t from, int32_t to, TLineMark mark) {
  if (from < 0 || to < from) return;
  const TListPos keep = Here(list);
  Seek(list, from);
  if (list.Index == from) {
    while (true) {
      SetCurrentMark(list, mark);
      if (list.Index >= to || !Next(list)) break;
    }
  }
  GoTo(list, keep);
}

// Inserts count filler rows before row `at`; that row stays current, now at
// index at + count. False as soon as an insert fails for lack of memory.
bool InsertFillers(TRecordList& list, int32_t at, int32_t count) {
  const TLineEntry filler{lmFiller, nullptr};
  Seek(list, at);
  if (!InsertBefore(list, &filler)) return false;
  for (int32_t n = 1; n < count; n++) {
    if (!Append(list, &filler)) return false;
  }
  Seek(list, at + count);
  return true;
}

// Appends filler rows after the list's current entry until it has count entries.
bool PadTo(TRecordList& list, int32_t count) {
  const TLineEntry filler{lmFiller, nullptr};
  while (list.Count < count) {
    if (!Append(list, &filler)) return false;
  }
  return true;
}

// True when the current rows of A and B start a run of MatchCount equal
// pairs, or (with allowEnd) equal pairs through A's last line. Both lists
// keep their positions.
bool RunMatches(TSync& sync, bool allowEnd) {
  TRecordList& a = sync.A;
  TRecordList& b = sync.B;
  const int count = sync.Options.MatchCount;
  int remaining = count;
  const TListPos keepA = Here(a);
  const TListPos keepB = Here(b);
  for (int i = 1; i <= count; i++) {
    if (sync.CurrentDiffer()) break;
    remaining--;
    if (allowEnd && AtLast(a)) {
      remaining = 0;
      break;
    }
    if (remaining == 0) break;  // the run is complete; no need to step on
    bool aMoved = Next(a);
    bool bMoved = Next(b);
    if (!aMoved || !bMoved) break;
  }
  GoTo(a, keepA);
  GoTo(b, keepB);
  return remaining == 0;
}

// B fell a whole window behind A: the window doubles until it reaches
// past A's row again, so that B's rows can still find their partners.
void GrowWindow(TSync& sync) {
  while (sync.RowA - sync.RowB >= sync.Window) sync.Window *= 2;
}

// A resynchronisation found at row RowB + k of B, now B's current row.
void TakeFound(TSync& sync, int32_t k, TListPos rowB) {
  TRecordList& A = sync.A;
  TRecordList& B = sync.B;
  if (sync.RowB >= sync.RowA) {
    // Level rows: B's lines RowB..RowB+k-1 are its own; A gets fillers
    // opposite them, and A's line pairs with B's row RowB+k.
    const TListPos found = Here(B);
    if (!InsertFillers(A, sync.RowA, k)) {
      sync.NoMem = true;
      return;
    }
    sync.FillersA += k;
    sync.RowA += k;
    for (TNode* own = rowB.Node; own != found.Node; own = own->Next) EntryOf(own).Mark = lmDiffers;
    sync.MarkBoth(lmSame);
    sync.AdvanceB();
    sync.InStep();
  } else {
    // B's row RowB stands opposite an A line already marked different, so
    // it is B's own. A's line is taken again, opposite row RowB + 1.
    GoTo(B, rowB);
    SetCurrentMark(B, lmDiffers);
    Next(B);
    sync.RowB = B.Index;
    // Taken again opposite a row it differs from, A's line would be searched
    // for again and found at the same row (the rows before it were refused
    // for good), and that row too would be B's own: so are they all, up to
    // a row equal to A's line or the one level with it.
    while (sync.RowB < sync.RowA && sync.CurrentDiffer()) {
      SetCurrentMark(B, lmDiffers);
      Next(B);
      sync.RowB = B.Index;
    }
    Prev(A);
  }
}

// The search ahead row by row: every row of B in the window whose line
// equals A's is tried. B is moved only to such a row.
bool SearchEveryRow(TSync& sync, TListPos rowB) {
  TRecordList& B = sync.B;
  const TLineText textA = Current(sync.A).Text;
  TNode* const lastB = B.Head->Prev;
  TNode* node = rowB.Node;
  for (int64_t k = 1; k <= sync.Window && node != lastB; k++) {
    node = node->Next;
    if (sync.TextsDiffer(textA, EntryOf(node).Text)) continue;
    GoTo(B, {node, sync.RowB + static_cast<int32_t>(k)});
    if (!RunMatches(sync, true)) continue;
    TakeFound(sync, static_cast<int32_t>(k), rowB);
    return true;
  }
  return false;
}

// The search ahead through the index: only the rows of B in the window
// where A's line and the lines after it could stand level are tried, in row
// order, each confirmed as SearchEveryRow confirms it; so the same row is
// found. At most kMaxCandidates are tried.
bool SearchIndexed(TSync& sync, TListPos rowB) {
  TLineIndex& index = sync.Index;
  // The index is as large as the lists: they are whole first.
  if (!index.Built && !sync.ReachEnds()) return false;
  if (!index.Built) {
    // The first search through the index: its line 0 is the current row.
    sync.BaseA = sync.RowA - sync.FillersA;
    sync.BaseB = sync.RowB - sync.FillersB;
    if (!BuildIndex(index, sync.A.Current, sync.A.Count - sync.RowA, rowB.Node,
                    sync.B.Count - sync.RowB, sync.Options)) {
      sync.NoMem = true;
      return false;
    }
  }
  const int32_t lineA = sync.LineA(sync.RowA);
  const int32_t lineB = sync.LineB(sync.RowB);
  int32_t tried = 0;
  for (int32_t line = FirstCandidate(index, lineA, sync.A.Current, lineB, rowB.Node, sync.Window);
       line >= 0 && line - lineB <= sync.Window; line = NextCandidate(index, lineA, line)) {
    if (++tried > kMaxCandidates) {
      sync.Stats.CappedSearches++;
      return false;
    }
    const int32_t k = line - lineB;
    GoTo(sync.B, {index.B.Node[line], sync.RowB + k});
    if (!RunMatches(sync, true)) continue;
    TakeFound(sync, k, rowB);
    return true;
  }
  return false;
}

// A's line differs from B's row opposite: looks ahead in B, up to the
// window, for A's line followed by a run of equal pairs. Giving up leaves
// B where it was.
void SearchAhead(TSync& sync) {
  sync.InDiff = true;
  const TListPos rowB = Here(sync.B);
  const bool rowByRow = sync.Method == TSearchMethod::RowByRow ||
                        (sync.Method == TSearchMethod::Chosen && LinesCompareInStep(sync.Options) &&
                         sync.Window <= kRowByRowReach);
  const bool found = rowByRow ? SearchEveryRow(sync, rowB) : SearchIndexed(sync, rowB);
  if (found || sync.Stopped()) return;
  SetCurrentMark(sync.A, lmDiffers);
  GoTo(sync.B, rowB);  // the search leaves no trace on B's position
}

// A's line equals B's row opposite. Behind A or inside a difference, a run
// of equal pairs must confirm it before the files count as back in step;
// when B is behind, fillers in B bring the rows level.
void TakeEqual(TSync& sync) {
  TRecordList& B = sync.B;
  if (sync.RowB < sync.RowA || sync.InDiff) {
    if (RunMatches(sync, sync.RowA == sync.RowB)) {
      if (sync.RowB < sync.RowA) {
        if (!InsertFillers(B, sync.RowB, sync.RowA - sync.RowB)) {
          sync.NoMem = true;
          return;
        }
        sync.FillersB += sync.RowA - sync.RowB;
        sync.RowB = sync.RowA;
      }
      sync.MarkBoth(lmSame);
      sync.InStep();
    } else if (sync.RowB != sync.RowA) {
      // A coincidence inside a difference: B's line is its own.
      SetCurrentMark(B, lmDiffers);
      Prev(sync.A);
    } else {
      sync.MarkBoth(lmDiffers);
    }
  } else {
    sync.MarkBoth(lmSame);
    sync.InStep();
    NoteEqualRow(sync.Equal, sync.RowA, sync.A.Current, sync.B.Current);
  }
  sync.AdvanceB();
}

// Every row before both current rows is final in the resynchronisation:
// fillers go in and marks change only from those rows on. The stretches
// that end there are lined up again (their rows shift those after them, the
// walk's own included), and Out learns of the rows now final.
void TellFinal(TSync& sync) {
  if (--sync.UntilOut > 0 || sync.RowB < 0) return;
  sync.UntilOut = SettleStep(sync.Out);
  // Obtuse with no one told: nothing to do until the end.
  if (sync.Out == nullptr && sync.Options.Obtuse) return;
  TRecordList& A = sync.A;
  TRecordList& B = sync.B;
  const TListPos keepA = Here(A);
  const TListPos keepB = Here(B);
  int32_t shift = 0;
  const TRefineIndex index{&sync.Index, sync.BaseA, sync.BaseB};
  const bool settled =
      sync.Walk.Settle(A, B, std::min(A.Index, B.Index), shift, &index, &sync.Equal);
  sync.Equal.Count = 0;
  if (!settled) {
    sync.NoMem = true;
    return;
  }
  GoTo(A, {keepA.Node, keepA.Index + shift});
  GoTo(B, {keepB.Node, keepB.Index + shift});
  sync.RowA += shift;
  sync.RowB += shift;
  sync.FillersA += shift;
  sync.FillersB += shift;
  if (sync.Out != nullptr &&
      !sync.Out->Final(A, B, sync.Walk.Settled(), sync.Walk.SettledA(), sync.Walk.SettledB())) {
    sync.Cancelled = true;
  }
}

// Walks A line by line, pairing each line with B's rows.
void WalkA(TSync& sync) {
  TRecordList& A = sync.A;
  if (!First(A)) return;
  do {
    sync.RowA = A.Index;
    if (sync.RowB < 0) {
      // B is used up: the rest of A is different.
      if (!sync.Reach()) return;
      MarkRange(A, sync.RowA, kToEnd, lmDiffers);
      Last(A);
      continue;
    }
    GrowWindow(sync);
    if (!sync.Reach()) return;
    if (sync.CurrentDiffer()) {
      SearchAhead(sync);
    } else {
      TakeEqual(sync);
    }
    if (sync.Stopped() || sync.StopAsked()) return;
    TellFinal(sync);
    if (sync.Stopped()) return;
  } while (Next(A));
}

// Every row of the list is lmSame.
bool AllSame(const TRecordList& list) {
  if (list.Count == 0) return true;
  TNode* node = list.Head;
  do {
    if (EntryOf(node).Mark != lmSame) return false;
    node = node->Next;
  } while (node != list.Head);
  return true;
}

TCompareResult CompareLines(TRecordList& aList, TRecordList& bList, const TCompareOptions& options,
                            TCompareStats* stats, TSearchMethod method, TRowsOut* out,
                            TLinesIn* in) {
  TCompareStats ignored;
  TSync sync(aList, bList, options, method, stats != nullptr ? *stats : ignored, out, in);
  sync.Window = sync.SyncWindow();
  // The first step's rows, as every step's (RowA and RowB 0).
  sync.RowA = sync.RowB = 0;
  if (sync.Reach()) {
    sync.RowA = -1;
    sync.RowB = First(bList) ? 0 : -1;
    WalkA(sync);
  }
  // What follows reads both lists to their ends.
  if (!sync.Stopped()) sync.ReachEnds();
  if (sync.Cancelled) return TCompareResult::Stopped;
  if (sync.Stopped()) return TCompareResult::NoMem;

  // The rest of B has no partner; B stays on row RowB, so that the fillers
  // that even out the counts go right after it and B's last lines end up
  // level with A's last rows.
  if (sync.RowB >= 0) MarkRange(bList, sync.RowB, kToEnd, lmDiffers);
  if (!PadTo(aList, bList.Count)) return TCompareResult::NoMem;
  if (!PadTo(bList, aList.Count)) return TCompareResult::NoMem;
  const bool identical = AllSame(aList);
  // Inside each difference the stretch's own lines are lined up again
  // (unless obtuse; the walk then only counts the rows final); the verdict
  // stays, as the lines themselves do.
  const TRefineIndex index{&sync.Index, sync.BaseA, sync.BaseB};
  if (!identical && !sync.Walk.Finish(aList, bList, &index)) return TCompareResult::NoMem;
  if (out != nullptr && aList.Count > 0) {
    out->Final(aList, bList, aList.Count, aList.Head->Prev, bList.Head->Prev);
  }
  return identical ? TCompareResult::Identical : TCompareResult::Differ;
}

}  // namespace

TCompareResult CompareFiles(TRecordList& aList, TRecordList& bList, const TCompareOptions& options,
                            TCompareStats* stats, TSearchMethod method, TRowsOut* out,
                            TLinesIn* in) {
  if (!options.IgnoreBlankLines) return CompareLines(aList, bList, options, stats, method, out, in);
  // Blank lines are set aside over each whole list: lists still growing
  // are taken whole first.
  if (in != nullptr && !(in->Whole(0) && in->Whole(1))) {
    if (!in->Grow(0, aList, kWholeList) || !in->Grow(1, bList, kWholeList)) {
      return TCompareResult::Stopped;
    }
  }
  // Blank lines count as equal to nothing: the other lines are lined up
  // without them, and they go back between those lines as same rows.
  TBlankLines blanksA, blanksB;
  SetBlankLinesAside(aList, blanksA);
  SetBlankLinesAside(bList, blanksB);
  // The rows change as the blank lines go back, so none is told of as
  // final before they are all back.
  const TCompareResult result =
      CompareLines(aList, bList, options, stats, method, nullptr, nullptr);
  if (result == TCompareResult::NoMem || result == TCompareResult::Stopped) return result;
  if (!PutBlankLinesBack(aList, bList, blanksA, blanksB)) return TCompareResult::NoMem;
  if (out != nullptr && aList.Count > 0) {
    out->Final(aList, bList, aList.Count, aList.Head->Prev, bList.Head->Prev);
  }
  return result;
}

void PrepareForCompare(TRecordList& list) {
  if (!First(list)) return;
  while (true) {
    if (IsFiller(Current(list))) {
      DeleteCurrent(list);
      if (list.Count == 0) return;
    } else {
      Current(list).Mark = lmSame;
      if (!Next(list)) return;
    }
  }
}
