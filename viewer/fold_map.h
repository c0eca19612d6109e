// Folding: long stretches of same rows shown as one row each, so that only
// the differences and a few rows around them are on screen. The fold map is
// a view over the compared rows and never changes the line lists: it turns
// screen rows into row ranges. It can be extended at its end when rows
// arrive after it was made: the stretch of same rows that reaches the end
// stays open and is folded again as it grows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "linestore/records.h"

// One fold: rows [First, First + Count) shown as one row, with both lists'
// places at its first row and at the row after it (After*.Node is nullptr
// when the fold reaches the end of the rows).
struct TFold {
  int32_t First = 0;
  int32_t Count = 0;
  // The lines of each file in it: fewer than Count where a blank line,
  // ignored, stands against a filler on a same row.
  int32_t Lines1 = 0;
  int32_t Lines2 = 0;
  TListPos From1;
  TListPos From2;
  TListPos After1;
  TListPos After2;
};

struct TFoldMap {
  int32_t Context = 3;       // same rows kept before and after each difference
  std::vector<TFold> Folds;  // in row order, none touching another
  // Hidden[k]: the rows that the folds before fold k take away from the
  // screen (each fold shows one row for its Count).
  std::vector<int64_t> Hidden;
  std::vector<int32_t> Opened;  // first rows of the folds opened one by one
  // How far the rows were read: the rows looked at, the first row of the
  // stretch of same rows that reaches them (== Scanned when the last row
  // read differs), and both lists' places at those rows.
  int32_t Scanned = 0;
  int32_t RunFirst = 0;
  TListPos Last1;
  TListPos Last2;
  TListPos Run1;
  TListPos Run2;
  // The lines of each file in the rows read, and in those before RunFirst.
  int32_t Lines1 = 0;
  int32_t Lines2 = 0;
  int32_t RunLines1 = 0;
  int32_t RunLines2 = 0;
  uint8_t TailFolded = 0;  // the last fold is the stretch still open at the end
};

// Folds every stretch of same rows longer than 2 * Context + 1 between two
// differences, and longer than Context + 1 at the start or the end, keeping
// Context same rows next to each difference (a pair without differences
// keeps its first Context rows). Reads the first list's marks: a row is the
// same in both lists or in neither. Both lists keep their positions.
void MakeFolds(TFoldMap& map, TRecordList& list1, TRecordList& list2, int32_t context);

// Reads the rows that arrived since the map was made or last extended.
void ExtendFolds(TFoldMap& map, TRecordList& list1, TRecordList& list2);

// No folds (nothing read, none opened): every row its own screen row.
void ClearFolds(TFoldMap& map);

// The fold whose first row is `row`, or nullptr.
const TFold* FoldStartingAt(const TFoldMap& map, int32_t row);

// The fold that holds `row`, or nullptr.
const TFold* FoldHolding(const TFoldMap& map, int32_t row);

// The screen row (0-based, counted over all rows) of the row: a fold's
// rows all give the fold's screen row.
int64_t ScreenRowOf(const TFoldMap& map, int32_t row);

// The screen rows that `rows` rows take.
int64_t ScreenRowCount(const TFoldMap& map, int32_t rows);

// Opens the fold that holds `row` (it stays open as rows arrive, until the
// map is made again); false when no fold holds it.
bool OpenFoldAt(TFoldMap& map, int32_t row);

// What a fold row shows in code page 866: "──── 12,345 same lines ────".
std::string FoldLabel(int32_t count);
