#include "compare/sync.h"

#include "compare/equality.h"
#include "linestore/lines.h"

namespace {

// Upper bound of a range that runs to the end of the list.
constexpr int32_t kToEnd = 2147483647;

// A row of a list: its node and index, as SavePosition keeps them.
struct TRow {
  TNode* Node;
  int32_t Index;
};

inline TRow Here(const TRecordList& list) { return {list.Current, list.Index}; }

inline void GoTo(TRecordList& list, TRow row) {
  list.Current = row.Node;
  list.Index = row.Index;
}

inline TLineEntry& EntryOf(TNode* node) { return *static_cast<TLineEntry*>(NodeRecord(node)); }

// The entry at a non-empty list's current row.
inline TLineEntry& Current(TRecordList& list) { return EntryOf(list.Current); }

inline void SetCurrentMark(TRecordList& list, TLineMark mark) { Current(list).Mark = mark; }

// One comparison: the two lists, the options, and where the walk stands.
// A is walked line by line; B is searched ahead for A's lines. RowA is A's
// row being looked at; RowB is B's row opposite it (B's current entry while
// RowB >= 0; -1 once B is used up), and RowB never runs ahead of RowA.
struct TSync {
  TRecordList& A;
  TRecordList& B;
  const TCompareOptions& Options;
  int32_t RowA = -1;
  int32_t RowB = -1;
  bool InDiff = false;  // the last rows were not matched
  bool NoMem = false;   // an insert found no memory; the comparison stops

  // Line equality, with the stored lengths asked first: in the search ahead
  // they settle most pairs without a call.
  bool TextsDiffer(const uint8_t* x, const uint8_t* y) const {
    return StoredLengthsDiffer(x, y, Options) || LinesDiffer(x, y, Options);
  }

  bool CurrentDiffer() { return TextsDiffer(Current(A).Text, Current(B).Text); }

  void MarkBoth(TLineMark mark) {
    SetCurrentMark(A, mark);
    SetCurrentMark(B, mark);
  }

  // Advances B and makes RowB its new index, or -1 when B cannot advance.
  void AdvanceB() { RowB = Next(B) ? B.Index : -1; }
};

// Sets the mark of rows from..to, stopping early at the end of the list.
// The list keeps its position.
void MarkRange(TRecordList& list, int32_t from, int32_t to, TLineMark mark) {
  if (from < 0 || to < from) return;
  SavePosition(list);
  Seek(list, from);
  if (list.Index == from) {
    while (true) {
      SetCurrentMark(list, mark);
      if (list.Index >= to || !Next(list)) break;
    }
  }
  RestorePosition(list);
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
  SavePosition(a);
  SavePosition(b);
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
  RestorePosition(a);
  RestorePosition(b);
  return remaining == 0;
}

// The catch-up of B when it fell a whole window behind A: its rows can no
// longer be paired and are marked different. False when B is used up on
// the way; A then steps back, so that the same A line is taken by the
// used-up case.
bool CatchUpB(TSync& sync) {
  while (sync.RowA - sync.RowB >= sync.Options.SyncWindow) {
    SetCurrentMark(sync.B, lmDiffers);
    if (!Next(sync.B)) {
      sync.RowB = -1;
      Prev(sync.A);
      return false;
    }
    sync.RowB = sync.B.Index;
  }
  return true;
}

// A's line differs from B's row opposite: looks ahead in B, up to the
// window, for A's line followed by a run of equal pairs. The search looks at
// B's rows through a node of its own and moves B only to a row whose line
// equals A's, so giving up costs nothing.
void SearchAhead(TSync& sync) {
  TRecordList& A = sync.A;
  TRecordList& B = sync.B;
  sync.InDiff = true;
  const uint8_t* textA = Current(A).Text;
  const TRow rowB = Here(B);
  TNode* const lastB = B.Head->Prev;
  TNode* node = rowB.Node;
  for (int32_t k = 1; k <= sync.Options.SyncWindow && node != lastB; k++) {
    node = node->Next;
    if (sync.TextsDiffer(textA, EntryOf(node).Text)) continue;
    GoTo(B, {node, sync.RowB + k});
    if (!RunMatches(sync, true)) continue;
    if (sync.RowB >= sync.RowA) {
      // Level rows: B's lines RowB..RowB+k-1 are its own; A gets fillers
      // opposite them, and A's line pairs with B's row RowB+k.
      if (!InsertFillers(A, sync.RowA, k)) {
        sync.NoMem = true;
        return;
      }
      sync.RowA += k;
      for (TNode* own = rowB.Node; own != node; own = own->Next) EntryOf(own).Mark = lmDiffers;
      sync.MarkBoth(lmSame);
      sync.AdvanceB();
      sync.InDiff = false;
    } else {
      // B's row RowB stands opposite an A line already marked different, so
      // it is B's own. A's line is taken again, opposite row RowB + 1.
      GoTo(B, rowB);
      SetCurrentMark(B, lmDiffers);
      Next(B);
      sync.RowB = B.Index;
      Prev(A);
    }
    return;
  }
  SetCurrentMark(A, lmDiffers);
  GoTo(B, rowB);  // the search leaves no trace on B's position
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
        sync.RowB = sync.RowA;
      }
      sync.MarkBoth(lmSame);
      sync.InDiff = false;
    } else if (sync.RowB != sync.RowA) {
      // A coincidence inside a difference: B's line is its own.
      SetCurrentMark(B, lmDiffers);
      Prev(sync.A);
    } else {
      sync.MarkBoth(lmDiffers);
    }
  } else {
    sync.MarkBoth(lmSame);
    sync.InDiff = false;
  }
  sync.AdvanceB();
}

// Walks A line by line, pairing each line with B's rows.
void WalkA(TSync& sync) {
  TRecordList& A = sync.A;
  if (!First(A)) return;
  do {
    sync.RowA = A.Index;
    if (sync.RowB < 0) {
      // B is used up: the rest of A is different.
      MarkRange(A, sync.RowA, kToEnd, lmDiffers);
      Last(A);
      continue;
    }
    if (!CatchUpB(sync)) continue;
    if (sync.CurrentDiffer()) {
      SearchAhead(sync);
    } else {
      TakeEqual(sync);
    }
    if (sync.NoMem) return;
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

}  // namespace

TCompareResult CompareFiles(TRecordList& aList, TRecordList& bList,
                            const TCompareOptions& options) {
  TSync sync{aList, bList, options};
  sync.RowB = First(bList) ? 0 : -1;
  WalkA(sync);
  if (sync.NoMem) return TCompareResult::NoMem;

  // The rest of B has no partner; B stays on row RowB, so that the fillers
  // that even out the counts go right after it and B's last lines end up
  // level with A's last rows.
  if (sync.RowB >= 0) MarkRange(bList, sync.RowB, kToEnd, lmDiffers);
  if (!PadTo(aList, bList.Count)) return TCompareResult::NoMem;
  if (!PadTo(bList, aList.Count)) return TCompareResult::NoMem;
  return AllSame(aList) ? TCompareResult::Identical : TCompareResult::Differ;
}

void PrepareForCompare(TRecordList& list) {
  if (!First(list)) return;
  while (true) {
    if (Current(list).Mark == lmFiller) {
      DeleteCurrent(list);
      if (list.Count == 0) return;
    } else {
      Current(list).Mark = lmSame;
      if (!Next(list)) return;
    }
  }
}
