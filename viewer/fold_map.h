// Folding: long stretches of same rows shown as one row each, so that only
// the differences and a few rows around them are on screen. The fold map is
// a view over the compared rows and never changes the line lists: it turns
// screen rows into row ranges. It can be extended at its end when rows
// arrive after it was made: the stretch of same rows that reaches the end
// stays open and is folded again as it grows. While more rows may come, the
// map tells how far its screen rows are final: a row past that may still
// join a fold or leave one.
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
  // Each file's lines in it: a blank line set aside (--ignore-blank-lines)
  // is a same row against a filler, so these may fall short of Count.
  int32_t Lines1 = 0;
  int32_t Lines2 = 0;
  TListPos From1;
  TListPos From2;
  TListPos After1;
  TListPos After2;
  // 1: its stretch reaches the rows compared so far and more may come; its
  // count only grows, and what follows it is not known yet.
  uint8_t Growing = 0;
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
  int32_t Seen1 = 0;  // each file's lines in the rows read
  int32_t Seen2 = 0;
  int32_t RunLines1 = 0;  // and in the rows before RunFirst
  int32_t RunLines2 = 0;
  uint8_t TailFolded = 0;  // the last fold is the stretch still open at the end
  uint8_t More = 0;        // the rows read were extended with more still to come
  // The rows whose screen rows are final (all rows read once none can come):
  // those past it are neither drawn nor passed by a move.
  int32_t Final = 0;
  uint32_t Changes = 0;       // how often the rows read, or whether more come, changed
  int64_t GrowingDrawn = -1;  // Changes when a growing fold was last drawn; -1: none shown
};

// Folds every stretch of same rows longer than 2 * Context + 1 between two
// differences, and longer than Context + 1 at the start or the end, keeping
// Context same rows next to each difference (a pair without differences
// keeps its first Context rows). A same row is one RowIsSame tells: a blank
// line against a filler counts when blank lines count as equal to nothing.
// Both lists keep their positions. `more` as for ExtendFolds.
void MakeFolds(TFoldMap& map, TRecordList& list1, TRecordList& list2, int32_t context,
               uint8_t more = 0);

// Reads the rows that arrived since the map was made or last extended;
// `more` 1 while rows may still come after them. A stretch of same rows
// that reaches them then folds only as far as it surely folds: the
// Context rows at its end are held back (a difference may follow them),
// and its fold is Growing; one that starts the files folds once the first
// difference or the end decides how.
void ExtendFolds(TFoldMap& map, TRecordList& list1, TRecordList& list2, uint8_t more = 0);

// No folds (nothing read, none opened): every row its own screen row.
void ClearFolds(TFoldMap& map);

// The rows of `count` whose screen rows are final: all of them when no map
// was made (folding is off).
int32_t FinalRows(const TFoldMap& map, int32_t count);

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

// What a fold row shows in code page 866: "──── 12,345 same lines ────";
// growing, "──── 12,345+ same lines ────".
std::string FoldLabel(int32_t count, uint8_t growing = 0);
