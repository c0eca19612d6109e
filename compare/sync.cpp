#include "compare/sync.h"

#include "compare/equality.h"
#include "driver/lines.h"
#include "driver/options.h"

uint8_t FilesIdentical = 0;

namespace {

// Upper bound of a range that runs to the end of the list.
constexpr int32_t kToEnd = 2147483647;

// The two lists of one comparison: A is walked line by line, B is searched.
TRecordList* listA = nullptr;
TRecordList* listB = nullptr;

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

// Line equality, with the stored lengths asked first: in the search ahead
// they settle most pairs without a call.
inline bool TextsDiffer(const uint8_t* x, const uint8_t* y) {
  return StoredLengthsDiffer(x, y) || LinesDiffer(x, y);
}

inline bool CurrentDiffer() { return TextsDiffer(Current(*listA).Text, Current(*listB).Text); }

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

// True when the current rows of A and B start a run of MatchCount equal
// pairs, or (with allowEnd) equal pairs through A's last line. Both lists
// keep their positions.
bool RunMatches(bool allowEnd) {
  TRecordList& a = *listA;
  TRecordList& b = *listB;
  int remaining = Options.MatchCount;
  SavePosition(a);
  SavePosition(b);
  for (int i = 1; i <= Options.MatchCount; i++) {
    if (CurrentDiffer()) break;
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

// Advances B and gives its new index, or -1 when B cannot advance.
inline int32_t AdvanceB() { return Next(*listB) ? listB->Index : -1; }

// Appends filler rows after the list's current entry until it has count entries.
bool PadTo(TRecordList& list, int32_t count) {
  const TLineEntry filler{lmFiller, nullptr};
  while (list.Count < count) {
    if (!Append(list, &filler)) return false;
  }
  return true;
}

}  // namespace

TResult CompareFiles(TRecordList& aList, TRecordList& bList) {
  listA = &aList;
  listB = &bList;
  TRecordList& A = aList;
  TRecordList& B = bList;
  const int32_t window = Options.SyncWindow;
  FilesIdentical = 0;

  // b is B's row opposite A's row a; B's current entry is always row b
  // while b >= 0, and b never runs ahead of a.
  int32_t a = First(A) ? 0 : -1;
  int32_t b = First(B) ? 0 : -1;
  bool inDiff = false;

  if (a >= 0) {
    do {
      a = A.Index;
      if (b < 0) {
        // B is used up: the rest of A is different.
        MarkRange(A, a, kToEnd, lmDiffers);
        Last(A);
        continue;
      }
      bool usedUp = false;
      while (a - b >= window) {
        // B fell too far behind: its row b can no longer be paired.
        SetCurrentMark(B, lmDiffers);
        if (Next(B)) {
          b = B.Index;
        } else {
          b = -1;
          Prev(A);  // the same A line is handled by the used-up case
          usedUp = true;
          break;
        }
      }
      if (usedUp) continue;

      if (CurrentDiffer()) {
        // Unequal lines: look ahead in B for A's line followed by a run.
        inDiff = true;
        // The search looks at B's rows through a node of its own and moves
        // B only to a row whose line equals A's, so giving up costs nothing.
        const uint8_t* textA = Current(A).Text;
        const TRow rowB = Here(B);
        TNode* const lastB = B.Head->Prev;
        TNode* node = rowB.Node;
        bool found = false;
        for (int32_t k = 1; k <= window && node != lastB; k++) {
          node = node->Next;
          if (TextsDiffer(textA, EntryOf(node).Text)) continue;
          GoTo(B, {node, b + k});
          if (!RunMatches(true)) continue;
          found = true;
          if (b >= a) {
            // Level rows: B's lines b..b+k-1 are its own; A gets fillers
            // opposite them, and A's line pairs with B's row b+k.
            if (!InsertFillers(A, a, k)) return NoMem;
            a += k;
            for (TNode* own = rowB.Node; own != node; own = own->Next) {
              EntryOf(own).Mark = lmDiffers;
            }
            SetCurrentMark(A, lmSame);
            SetCurrentMark(B, lmSame);
            b = AdvanceB();
            inDiff = false;
          } else {
            // B's row b stands opposite an A line already marked different,
            // so it is B's own. A's line is taken again, opposite row b + 1.
            GoTo(B, rowB);
            SetCurrentMark(B, lmDiffers);
            Next(B);
            b = B.Index;
            Prev(A);
          }
          break;
        }
        if (!found) {
          SetCurrentMark(A, lmDiffers);
          GoTo(B, rowB);  // the search leaves no trace on B's position
        }
        continue;
      }

      // Equal lines.
      if (b < a || inDiff) {
        if (RunMatches(a == b)) {
          if (b < a) {
            if (!InsertFillers(B, b, a - b)) return NoMem;
            b = a;
          }
          SetCurrentMark(A, lmSame);
          SetCurrentMark(B, lmSame);
          inDiff = false;
        } else if (b != a) {
          // A coincidence inside a difference: B's line is its own.
          SetCurrentMark(B, lmDiffers);
          Prev(A);
        } else {
          SetCurrentMark(A, lmDiffers);
          SetCurrentMark(B, lmDiffers);
        }
      } else {
        SetCurrentMark(A, lmSame);
        SetCurrentMark(B, lmSame);
        inDiff = false;
      }
      b = AdvanceB();
    } while (Next(A));
  }

  // The rest of B has no partner; B stays on row b, so that the fillers that
  // even out the counts go right after it and B's last lines end up level
  // with A's last rows.
  if (b >= 0) MarkRange(B, b, kToEnd, lmDiffers);
  if (!PadTo(A, B.Count)) return NoMem;
  if (!PadTo(B, A.Count)) return NoMem;

  FilesIdentical = 1;
  if (A.Count > 0) {
    TNode* node = A.Head;
    do {
      if (EntryOf(node).Mark != lmSame) {
        FilesIdentical = 0;
        break;
      }
      node = node->Next;
    } while (node != A.Head);
  }
  return Ok;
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
