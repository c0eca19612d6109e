#include "viewer/fold_map.h"

#include <algorithm>
#include <cstddef>

#include "linestore/lines.h"

namespace {

constexpr char kThinLine = '\xC4';  // ─ in code page 866
constexpr int32_t kSmallestFold = 2;

// The rows the folds take away from the screen, from fold k on: Hidden of
// every fold is made again from there.
void CountHidden(TFoldMap& map, size_t k) {
  map.Hidden.resize(map.Folds.size());
  for (; k < map.Folds.size(); ++k) {
    map.Hidden[k] = k == 0 ? 0 : map.Hidden[k - 1] + map.Folds[k - 1].Count - 1;
  }
}

// Each file's lines in a stretch of rows.
struct TLineCounts {
  int32_t Lines1 = 0;
  int32_t Lines2 = 0;
};

// Both lists at the place, then `steps` rows on (or back, for steps < 0);
// gives the lines in the rows passed (those walked over forward, those
// stepped onto backward).
TLineCounts Walk(TRecordList& list1, TRecordList& list2, TListPos at1, TListPos at2,
                 int32_t steps) {
  GoTo(list1, at1);
  GoTo(list2, at2);
  TLineCounts passed;
  for (; steps > 0; --steps) {
    passed.Lines1 += IsFiller(CurrentLine(list1)) ? 0 : 1;
    passed.Lines2 += IsFiller(CurrentLine(list2)) ? 0 : 1;
    Next(list1);
    Next(list2);
  }
  for (; steps < 0; ++steps) {
    Prev(list1);
    Prev(list2);
    passed.Lines1 += IsFiller(CurrentLine(list1)) ? 0 : 1;
    passed.Lines2 += IsFiller(CurrentLine(list2)) ? 0 : 1;
  }
  return passed;
}

// How a stretch of same rows ends.
enum class TStretchEnd : uint8_t {
  seDiffers = 0,   // at a differing row
  seFilesEnd = 1,  // with the files
  seGrows = 2,     // not yet: it reaches the rows read, more may come
};

// Folds the stretch of same rows [RunFirst, end) when it is long enough.
// At a difference the lists stand on the differing row `end`, else on the
// last row read. A growing stretch keeps Context rows at its end out of the
// fold, as it would before a difference, so that its fold only grows. The
// lists are back where they were afterwards. True when a fold was made.
bool FoldRun(TFoldMap& map, TRecordList& list1, TRecordList& list2, int32_t end, TStretchEnd how) {
  const int32_t context = map.Context;
  // Context rows stay after a difference before the stretch, or at the
  // files' start when no difference follows either; before a difference
  // after it.
  const int32_t head = map.RunFirst > 0 || how != TStretchEnd::seDiffers ? context : 0;
  const int32_t tail = how == TStretchEnd::seFilesEnd ? 0 : context;
  const int64_t count = int64_t{end} - map.RunFirst - head - tail;
  if (count < kSmallestFold) return false;
  TFold fold;
  fold.First = map.RunFirst + head;
  fold.Count = static_cast<int32_t>(count);
  fold.Growing = how == TStretchEnd::seGrows ? 1 : 0;
  if (std::find(map.Opened.begin(), map.Opened.end(), fold.First) != map.Opened.end()) {
    return false;
  }
  const TListPos here1 = Here(list1);
  const TListPos here2 = Here(list2);
  const TLineCounts before = Walk(list1, list2, map.Run1, map.Run2, head);
  fold.From1 = Here(list1);
  fold.From2 = Here(list2);
  TLineCounts after;
  if (how == TStretchEnd::seDiffers) {
    after = Walk(list1, list2, here1, here2, -tail);
    fold.After1 = Here(list1);
    fold.After2 = Here(list2);
  } else if (tail > 0) {
    // The rows held back: the last row read and the tail - 1 before it.
    GoTo(list1, here1);
    GoTo(list2, here2);
    const int32_t last1 = IsFiller(CurrentLine(list1)) ? 0 : 1;
    const int32_t last2 = IsFiller(CurrentLine(list2)) ? 0 : 1;
    after = Walk(list1, list2, here1, here2, 1 - tail);
    after.Lines1 += last1;
    after.Lines2 += last2;
    fold.After1 = Here(list1);
    fold.After2 = Here(list2);
  }
  // map.Seen* are the lines of the rows before `end`.
  fold.Lines1 = map.Seen1 - after.Lines1 - map.RunLines1 - before.Lines1;
  fold.Lines2 = map.Seen2 - after.Lines2 - map.RunLines2 - before.Lines2;
  GoTo(list1, here1);
  GoTo(list2, here2);
  map.Folds.push_back(fold);
  CountHidden(map, map.Folds.size() - 1);
  return true;
}

// The last fold with First <= row, as an index, or -1.
int64_t FoldBefore(const TFoldMap& map, int32_t row) {
  const auto after = std::upper_bound(map.Folds.begin(), map.Folds.end(), row,
                                      [](int32_t r, const TFold& fold) { return r < fold.First; });
  return (after - map.Folds.begin()) - 1;
}

// 12345 as "12,345".
std::string Grouped(int32_t number) {
  const std::string digits = std::to_string(number);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped.push_back(',');
    grouped.push_back(digits[i]);
  }
  return grouped;
}

}  // namespace

void ClearFolds(TFoldMap& map) {
  const int32_t context = map.Context;
  map = TFoldMap{};
  map.Context = context;
}

void MakeFolds(TFoldMap& map, TRecordList& list1, TRecordList& list2, int32_t context,
               uint8_t more) {
  ClearFolds(map);
  map.Context = std::max<int32_t>(context, 0);
  ExtendFolds(map, list1, list2, more);
}

void ExtendFolds(TFoldMap& map, TRecordList& list1, TRecordList& list2, uint8_t more) {
  const int32_t count = std::min(list1.Count, list2.Count);
  // Nothing new: no rows, and none of the rows read became the last.
  if (count < map.Scanned || (count == map.Scanned && more >= map.More)) return;
  ++map.Changes;
  const TListPos keep1 = Here(list1);
  const TListPos keep2 = Here(list2);
  if (map.TailFolded) {
    // The stretch at the end goes on, or a difference now ends it.
    map.Folds.pop_back();
    map.Hidden.pop_back();
    map.TailFolded = 0;
  }
  if (count > map.Scanned) {
    if (map.Scanned == 0) {
      First(list1);
      First(list2);
    } else {
      Walk(list1, list2, map.Last1, map.Last2, 1);
    }
    for (int32_t row = map.Scanned;;) {
      const TLineEntry& line1 = CurrentLine(list1);
      const TLineEntry& line2 = CurrentLine(list2);
      if (!RowIsSame(line1, line2)) {
        if (map.RunFirst < row) FoldRun(map, list1, list2, row, TStretchEnd::seDiffers);
        map.RunFirst = row + 1;
      } else if (map.RunFirst == row) {
        map.Run1 = Here(list1);
        map.Run2 = Here(list2);
        map.RunLines1 = map.Seen1;
        map.RunLines2 = map.Seen2;
      }
      map.Seen1 += IsFiller(line1) ? 0 : 1;
      map.Seen2 += IsFiller(line2) ? 0 : 1;
      map.Last1 = Here(list1);
      map.Last2 = Here(list2);
      if (++row == count) break;
      Next(list1);
      Next(list2);
    }
    map.Scanned = count;
  }
  map.More = more;
  map.Final = count;
  if (map.RunFirst < count) {
    GoTo(list1, map.Last1);
    GoTo(list2, map.Last2);
    if (!more) {
      map.TailFolded = FoldRun(map, list1, list2, count, TStretchEnd::seFilesEnd) ? 1 : 0;
    } else if (map.RunFirst == 0) {
      // No difference yet: whether the first rows fold waits for one.
      map.Final = 0;
    } else if (FoldRun(map, list1, list2, count, TStretchEnd::seGrows)) {
      map.TailFolded = 1;
      map.Final = map.Folds.back().First + map.Folds.back().Count;
    } else {
      // The Context rows after the difference stay whatever comes; the
      // row after them folds if the stretch grows long enough.
      map.Final = std::min(count, map.RunFirst + map.Context);
    }
  }
  GoTo(list1, keep1);
  GoTo(list2, keep2);
}

int32_t FinalRows(const TFoldMap& map, int32_t count) {
  return map.Scanned > 0 ? std::min(map.Final, count) : count;
}

const TFold* FoldStartingAt(const TFoldMap& map, int32_t row) {
  const int64_t k = FoldBefore(map, row);
  if (k < 0 || map.Folds[static_cast<size_t>(k)].First != row) return nullptr;
  return &map.Folds[static_cast<size_t>(k)];
}

const TFold* FoldHolding(const TFoldMap& map, int32_t row) {
  const int64_t k = FoldBefore(map, row);
  if (k < 0) return nullptr;
  const TFold& fold = map.Folds[static_cast<size_t>(k)];
  return row - fold.First < fold.Count ? &fold : nullptr;
}

int64_t ScreenRowOf(const TFoldMap& map, int32_t row) {
  const int64_t k = FoldBefore(map, row);
  if (k < 0) return row;
  const TFold& fold = map.Folds[static_cast<size_t>(k)];
  const int64_t hidden = map.Hidden[static_cast<size_t>(k)];
  if (row - fold.First < fold.Count) return fold.First - hidden;
  return row - hidden - (fold.Count - 1);
}

int64_t ScreenRowCount(const TFoldMap& map, int32_t rows) {
  return rows <= 0 ? 0 : ScreenRowOf(map, rows - 1) + 1;
}

bool OpenFoldAt(TFoldMap& map, int32_t row) {
  const TFold* fold = FoldHolding(map, row);
  if (fold == nullptr) return false;
  const auto k = static_cast<size_t>(fold - map.Folds.data());
  map.Opened.push_back(fold->First);
  if (k + 1 == map.Folds.size()) map.TailFolded = 0;
  map.Folds.erase(map.Folds.begin() + static_cast<std::ptrdiff_t>(k));
  CountHidden(map, k);
  return true;
}

std::string FoldLabel(int32_t count, uint8_t growing) {
  const std::string line(4, kThinLine);
  return line + " " + Grouped(count) + (growing ? "+" : "") + " same lines " + line;
}
