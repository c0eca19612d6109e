// The second alignment behind the comparison's walk (TRefineWalk): the
// rows are looked at in order as they become final, stretches found and
// ended at runs of equal rows, and each lined up again as it ends.
#include <algorithm>

#include "compare/refine.h"
#include "compare/stretch.h"
#include "linestore/lines.h"

namespace {

// True when the node after `node` lies right after it.
inline bool Beside(TNode* node, size_t stride) {
  return static_cast<TNode*>(node->Next) ==
         reinterpret_cast<TNode*>(reinterpret_cast<char*>(node) + stride);
}

}  // namespace

// Ends the open stretch before its run of equal rows, or at the end of the
// lists (`atEnd`, the run then empty), and aligns it again, as RefineRange
// does; `moved` gets the rows it gained (or lost).
bool TRefineWalk::CloseStretch(TRecordList& a, TRecordList& b, bool atEnd, int32_t& moved) {
  TStretch stretch{{StartA, StartRow}, {StartB, StartRow}};
  stretch.Same = TakenSame;
  stretch.LineA = StartLineA;
  stretch.LineB = StartLineB;
  if (atEnd && Run == 0) {
    stretch.Rows = a.Count - StartRow;
  } else {
    stretch.Rows = RunA.Index - StartRow;
    stretch.AfterA = RunA.Node;
    stretch.AfterB = RunB.Node;
  }
  StartRow = -1;
  TakenSame = 0;
  Run = 0;
  const int32_t rows = RealignStretch(*Room, a, b, stretch);
  if (rows < 0) return false;
  moved = rows - stretch.Rows;
  return true;
}

bool TRefineWalk::Walk(TRecordList& a, TRecordList& b, int32_t limit, int32_t& shift,
                       const TEqualRuns* equal) {
  shift = 0;
  if (Scanned >= limit) return true;
  // The last node looked at is final; the one after it is read afresh, as
  // rows may have gone in before it since.
  TNode* nodeA = Scanned == 0 ? a.Head : static_cast<TNode*>(LastA->Next);
  TNode* nodeB = Scanned == 0 ? b.Head : static_cast<TNode*>(LastB->Next);
  // The walk's own state in locals, so that the loops over the rows keep it
  // in registers; it goes back into the members at the end.
  TNode* lastA = LastA;
  TNode* lastB = LastB;
  int32_t lineA = LineA;
  int32_t lineB = LineB;
  int32_t row = Scanned;
  auto same = [&] {
    return !Realigns || (EntryOf(nodeA).Mark == lmSame && EntryOf(nodeB).Mark == lmSame);
  };
  auto step = [&] {
    lineA += !IsFiller(EntryOf(nodeA));
    lineB += !IsFiller(EntryOf(nodeB));
    lastA = nodeA;
    lastB = nodeB;
    nodeA = nodeA->Next;
    nodeB = nodeB->Next;
    row++;
  };
  const size_t strideA = a.Nodes.BlockSize;
  const size_t strideB = b.Nodes.BlockSize;
  // The noted runs of equal rows; the rows of those after a stretch that
  // closed here have moved by `shift` since they were noted.
  int32_t nextRun = 0;
  const int32_t runs = equal != nullptr ? equal->Count : 0;
  // The noted run that holds `row` and ends before the limit, or nullptr
  // (the runs after one that does not are walked row by row).
  auto runHolding = [&]() -> const TEqualRuns::TRun* {
    while (nextRun < runs && equal->Runs[nextRun].To + shift <= row) nextRun++;
    if (nextRun < runs && equal->Runs[nextRun].To + shift > limit) nextRun = runs;
    if (nextRun == runs || equal->Runs[nextRun].From + shift > row) return nullptr;
    return &equal->Runs[nextRun];
  };
  // Passes the rest of the noted run that holds `row`, if any.
  auto passRun = [&] {
    const TEqualRuns::TRun* holding = runHolding();
    if (holding == nullptr) return false;
    const TEqualRuns::TRun& run = *holding;
    nextRun++;
    const int32_t count = run.To + shift - row;
    lineA += count;
    lineB += count;
    lastA = run.LastA;
    lastB = run.LastB;
    nodeA = lastA->Next;
    nodeB = lastB->Next;
    row += count;
    return true;
  };
  while (row < limit) {
    if (StartRow < 0) {
      // Outside a stretch every equal row is final as it comes: most rows
      // are passed here, whole runs noted by the comparison or nothing but
      // their marks looked at.
      const int32_t from = row;
      while (row < limit) {
        if (passRun()) continue;
        if (!same()) break;
        const int32_t stop =
            nextRun < runs ? std::min(limit, equal->Runs[nextRun].From + shift) : limit;
        // The nodes of a list mostly lie one after the other in its order,
        // as they were loaded: while they do, the next rows' nodes are
        // known before their links are read, and the links only confirm
        // them (the walk does not wait for each link to read the next row).
        // Equal rows hold a line on each side.
        while (Realigns && row < stop && Beside(nodeA, strideA) && Beside(nodeB, strideB) &&
               EntryOf(nodeA).Mark == lmSame && EntryOf(nodeB).Mark == lmSame) {
          lineA++;
          lineB++;
          lastA = nodeA;
          lastB = nodeB;
          nodeA = reinterpret_cast<TNode*>(reinterpret_cast<char*>(nodeA) + strideA);
          nodeB = reinterpret_cast<TNode*>(reinterpret_cast<char*>(nodeB) + strideB);
          row++;
        }
        if (row < stop && same()) step();
      }
      if (row > from) {
        SettledRows = row;
        LastSettledA = lastA;
        LastSettledB = lastB;
      }
      if (row == limit) break;
      StartRow = row;
      StartA = nodeA;
      StartB = nodeB;
      StartLineA = lineA;
      StartLineB = lineB;
    } else if (!same()) {
      TakenSame += Run;
      Run = 0;
    } else {
      if (Run == 0) {
        RunA = {nodeA, row};
        RunB = {nodeB, row};
      }
      const TEqualRuns::TRun* holding = runHolding();
      if (holding != nullptr && holding->To + shift - row > kLooseRunRows - Run) {
        // A noted run of equal rows long enough to end the stretch: it ends
        // before it, and the walk goes on outside, with this row.
        int32_t moved = 0;
        if (!CloseStretch(a, b, false, moved)) return false;
        shift += moved;
        limit += moved;
        row += moved;
        continue;
      }
      if (++Run > kLooseRunRows) {
        // The run is long enough to end the stretch before it: the rows up
        // to here are final.
        int32_t moved = 0;
        if (!CloseStretch(a, b, false, moved)) return false;
        shift += moved;
        limit += moved;
        row += moved;
        SettledRows = row + 1;
        LastSettledA = nodeA;
        LastSettledB = nodeB;
      }
    }
    step();
  }
  LastA = lastA;
  LastB = lastB;
  LineA = lineA;
  LineB = lineB;
  Scanned = row;
  return true;
}

bool TRefineWalk::Settle(TRecordList& a, TRecordList& b, int32_t limit, int32_t& shift,
                         const TRefineIndex* index, const TEqualRuns* equal) {
  TakeIndex(index);
  return Walk(a, b, limit, shift, equal);
}

bool TRefineWalk::Finish(TRecordList& a, TRecordList& b, const TRefineIndex* index) {
  if (a.Count != b.Count || a.Count == 0) return true;
  TakeIndex(index);
  int32_t shift = 0;
  if (Realigns && !Walk(a, b, a.Count, shift, nullptr)) return false;
  int32_t moved = 0;
  if (StartRow >= 0 && !CloseStretch(a, b, true, moved)) return false;
  SettledRows = a.Count;
  LastSettledA = a.Head->Prev;
  LastSettledB = b.Head->Prev;
  return true;
}
