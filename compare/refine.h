// The second alignment: after the resynchronisation has lined the files up,
// each stretch of rows that are not equal (between two equal rows, or
// between one and the start or end of the lists) is lined up again by a
// minimal line difference of the stretch's own lines. Lines equal under the
// options that stand in a stretch become equal rows that stand level; in
// each run of changes between them the k-th line of the first list pairs
// with the k-th of the second, the longer side's surplus against fillers.
#pragma once

#include <cstdint>
#include <memory>

#include "compare/lineindex.h"
#include "compare/options.h"
#include "linestore/records.h"

// How a stretch's lines are lined up, exactly or through anchors: see
// compare/linediff.h. A stretch of more lines than this keeps the rows of the resynchronisation.
constexpr int32_t kLargestStretchLines = 4000000;

// A run of at most this many equal rows between two stretches joins them
// into one, lined up again as a whole: the first pass takes a line as back
// in step when it stands level with its equal, and the lines of a short run
// may belong elsewhere in the difference around it.
constexpr int32_t kLooseRunRows = 16;

// The comparison's index, whose hashes of the lines it looked at are taken
// instead of hashing those lines again: line l of a file is line l - Base
// of the index's side.
struct TRefineIndex {
  const TLineIndex* Index = nullptr;
  int32_t BaseA = 0;
  int32_t BaseB = 0;
};

// Aligns again every stretch of two compared lists (of equal row counts).
// Equal rows outside the stretches stay as they are. A stretch never gets
// more differing rows than before: where lining up every equal line would
// give it more, runs of equal lines join the changes around them, those
// that save the most rows for each equal line first. False when memory
// runs out (the lists are then fit only to be released).
bool RefineRows(TRecordList& a, TRecordList& b, const TCompareOptions& options,
                const TRefineIndex* index = nullptr);

struct TRefine;

// Runs of equal rows the comparison noted as it took them (the files in
// step), in order: rows From..To - 1, LastA and LastB the nodes of row
// To - 1. The walk of the second alignment passes such a run outside a
// stretch without reading its rows. Runs past the room here are not noted.
struct TEqualRuns {
  static constexpr int32_t kMostRuns = 128;
  struct TRun {
    int32_t From, To;
    TNode* LastA;
    TNode* LastB;
  };
  TRun Runs[kMostRuns];
  int32_t Count = 0;
};

// Notes that row `row` of both lists (nodes nodeA and nodeB), a row of two
// equal lines, is final as it is: no row goes in before it any more.
inline void NoteEqualRow(TEqualRuns& runs, int32_t row, TNode* nodeA, TNode* nodeB) {
  if (runs.Count > 0 && runs.Runs[runs.Count - 1].To == row) {
    TEqualRuns::TRun& last = runs.Runs[runs.Count - 1];
    last = {last.From, row + 1, nodeA, nodeB};
  } else if (runs.Count < TEqualRuns::kMostRuns) {
    runs.Runs[runs.Count++] = {row, row + 1, nodeA, nodeB};
  }
}

// The second alignment done in order while the resynchronisation goes on:
// a stretch is lined up again as soon as a run of more than kLooseRunRows
// equal rows after it is known and final, so that the rows before it are
// final too; the rows of a shorter run may still join the stretch and the
// difference after it. The same rows as RefineRows on the whole lists.
class TRefineWalk {
 public:
  // Without `realign`, stretches keep their rows: every row looked at is
  // final at once.
  TRefineWalk(const TCompareOptions& options, bool realign);
  ~TRefineWalk();
  TRefineWalk(const TRefineWalk&) = delete;
  TRefineWalk& operator=(const TRefineWalk&) = delete;

  // Lines up again every stretch that ends before row `limit` of both lists
  // (rows before it are final in both). A stretch ends at a run of more
  // than kLooseRunRows equal rows, so one whose run is shorter so far stays
  // open. Each list may gain or lose rows before the limit: `shift` gets how
  // many (the same for both). `index` as for RefineRows. False when memory
  // runs out. `equal`, when given, holds runs of equal rows from row
  // Settled() on, which need not be read.
  bool Settle(TRecordList& a, TRecordList& b, int32_t limit, int32_t& shift,
              const TRefineIndex* index = nullptr, const TEqualRuns* equal = nullptr);

  // The rest, to the end of both lists (of equal row counts now).
  bool Finish(TRecordList& a, TRecordList& b, const TRefineIndex* index = nullptr);

  // Rows before this one are final: the second alignment will not touch
  // them again.
  int32_t Settled() const { return SettledRows; }
  // The nodes of row Settled() - 1 (nullptr before any).
  TNode* SettledA() const { return LastSettledA; }
  TNode* SettledB() const { return LastSettledB; }

 private:
  bool Walk(TRecordList& a, TRecordList& b, int32_t limit, int32_t& shift, const TEqualRuns* equal);
  bool CloseStretch(TRecordList& a, TRecordList& b, bool atEnd, int32_t& moved);
  void TakeIndex(const TRefineIndex* index);

  std::unique_ptr<TRefine> Room;
  bool Realigns;
  TNode* LastSettledA = nullptr;
  TNode* LastSettledB = nullptr;
  int32_t Scanned = 0;      // rows looked at so far
  int32_t SettledRows = 0;  // rows looked at outside a stretch, or before the open one
  TNode* LastA = nullptr;   // the nodes of row Scanned - 1
  TNode* LastB = nullptr;
  int32_t LineA = 0;  // the files' lines of row Scanned
  int32_t LineB = 0;
  int32_t StartRow = -1;  // the open stretch's first row; -1 outside one
  TNode* StartA = nullptr;
  TNode* StartB = nullptr;
  int32_t StartLineA = 0;  // the files' lines of its first row
  int32_t StartLineB = 0;
  int32_t TakenSame = 0;  // the equal rows it took in between its differences
  int32_t Run = 0;        // equal rows since its last difference
  TListPos RunA, RunB;    // the first of them
};
