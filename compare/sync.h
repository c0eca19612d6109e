// The greedy synchronisation: marks every row of two line lists and inserts
// filler rows so that row r of one list stands beside row r of the other.
#pragma once

#include <cstdint>

#include "compare/options.h"
#include "linestore/records.h"

// How a comparison ended.
enum class TCompareResult : uint8_t {
  Identical = 0,  // every row of both lists is lmSame
  Differ = 1,     // at least one row differs
  NoMem = 2,      // memory ran out (for fillers, or for the search's index)
  Stopped = 3,    // the options' stop check stopped it: the lists are half compared
};

// How the search ahead finds the rows of B to try. Row by row, it looks at
// every row of the window in turn: cheap while the window is narrow and
// lines compare by their bytes (or by walking both texts in step, when
// compression is the only option on), but its work grows with the window.
// Through the index of the comparison, it tries only the rows where A's
// line and the lines after it could stand level. Both give the same rows
// (unless a search reaches the index's cap on candidates). The program
// uses Chosen: row by row while the window reaches at most kRowByRowReach
// lines and neither masking nor case folding is on, else the index.
enum class TSearchMethod : uint8_t {
  Chosen = 0,
  Indexed = 1,   // always the index (for tests)
  RowByRow = 2,  // always row by row (for tests)
};

constexpr int64_t kRowByRowReach = 512;

// What a comparison tells beyond its result.
struct TCompareStats {
  int64_t CappedSearches = 0;  // searches ahead that gave up at kMaxCandidates
};

// Told of the rows of a comparison as they become final, while it runs:
// every Step lines of A, and once at its end (unless it stops or runs out of
// memory). Rows before `rows` of both lists change no more, links and marks;
// lastA and lastB are their last nodes. Told on the comparison's thread;
// false stops the comparison (it then ends Stopped).
class TRowsOut {
 public:
  virtual ~TRowsOut() = default;
  virtual bool Final(const TRecordList& a, const TRecordList& b, int32_t rows, TNode* lastA,
                     TNode* lastB) = 0;
  int32_t Step = 4096;
};

// Where the lines of lists still being loaded come from: the comparison
// asks for more before each step of its walk, so that it never takes the
// end of what is loaded so far for the end of a file. Asked on the
// comparison's thread, which alone owns the lists.
class TLinesIn {
 public:
  virtual ~TLinesIn() = default;
  // Grows list `side` (0: A, 1: B) until it holds at least `rows` rows, or
  // every line of its file (it is then whole). False when loading failed:
  // the comparison then stops (it ends Stopped).
  virtual bool Grow(int side, TRecordList& list, int64_t rows) = 0;
  // Whether list `side` holds every line of its file.
  virtual bool Whole(int side) const = 0;
};

// Compares A (walked line by line) with B (searched ahead); both must be
// freshly loaded or prepared (or, with `in` given, still growing from it:
// every line loaded so far is fresh). The search ahead reaches SyncWindow rows at
// first; while B falls that far behind A the window doubles, and it goes
// back to SyncWindow whenever the files are back in step. Then, unless
// options.Obtuse, each difference is lined up again inside (RefineRows,
// compare/refine.h).
TCompareResult CompareFiles(TRecordList& a, TRecordList& b, const TCompareOptions& options,
                            TCompareStats* stats = nullptr,
                            TSearchMethod method = TSearchMethod::Chosen, TRowsOut* out = nullptr,
                            TLinesIn* in = nullptr);

// Deletes every filler entry and marks every other entry lmSame.
void PrepareForCompare(TRecordList& list);
