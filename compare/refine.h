// The second alignment: after the resynchronisation has lined the files up,
// each stretch of rows that are not equal (between two equal rows, or
// between one and the start or end of the lists) is lined up again by a
// minimal line difference of the stretch's own lines. Lines equal under the
// options that stand in a stretch become equal rows that stand level; in
// each run of changes between them the k-th line of the first list pairs
// with the k-th of the second, the longer side's surplus against fillers.
#pragma once

#include <cstdint>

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
