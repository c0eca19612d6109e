/*
 * Turns the alignment's runs into rows on demand: a place is a run and a position in it, and each
 * run is cut into rows from its own start, so its last row may be short. The steps and lookups go
 * through HasRow, which extends the alignment until the place is found or no runs are left. The
 * last run known may still grow, so its length is final only once HasRow has looked beyond it.
 */
#include "viewer/hex_rows.h"

#include <algorithm>
#include <cstring>

namespace {

const TByteRun& RunOf(const TByteAlign& align, THexPlace place) {
  return align.Runs[static_cast<size_t>(place.Run)];
}

bool HasFile(TByteRunKind kind, int file) {
  return kind == TByteRunKind::Both || (kind == TByteRunKind::First) == (file == 1);
}

}  // namespace

int32_t OffsetDigitsFor(int64_t size1, int64_t size2) {
  // The last offset is size - 1: a file of 2^32 bytes still needs 8 digits, one byte more needs 9.
  // Two empty files count as offset 0.
  uint64_t last = static_cast<uint64_t>(std::max<int64_t>(std::max(size1, size2) - 1, 0));
  int32_t digits = 0;
  do {
    ++digits;
    last >>= 4;
  } while (last != 0);
  return std::max(digits, kOffsetDigits);
}

int32_t HexRowWidth(int32_t digits, int32_t n) {
  // With 8 digits and 16 bytes this is 9 + 48 + 1 + 16 = 74 cells; 8 bytes take 42 and 4 bytes
  // take 26.
  return (digits > 0 ? digits + 1 : 0) + 3 * n + 1 + n;
}

THexLayout HexLayoutFor(int32_t paneWidth, int64_t size1, int64_t size2, bool offsets) {
  THexLayout layout;
  layout.Digits = offsets ? OffsetDigitsFor(size1, size2) : 0;
  layout.PerRow = kRowBytes[std::size(kRowBytes) - 1];
  // Goes from the most bytes to the fewest, so the first that fits is the right one: a pane of 50
  // cells with 8 digits takes 8.
  for (const int32_t n : kRowBytes) {
    if (HexRowWidth(layout.Digits, n) <= paneWidth) {
      layout.PerRow = n;
      break;
    }
  }
  return layout;
}

THexRow RowAt(TByteAlign& align, THexPlace place, int32_t perRow) {
  // Without this, a run still growing could give a row that is cut short. The run is looked up
  // only afterwards, as its length may change here.
  HasRow(align, {place.Run, place.Into + perRow - 1});  // the run as far as the row reaches
  const TByteRun& run = RunOf(align, place);
  const auto count = static_cast<int32_t>(std::min<int64_t>(perRow, run.Length - place.Into));
  const bool one = run.Kind != TByteRunKind::Second;
  const bool two = run.Kind != TByteRunKind::First;
  THexRow row;
  // In a run of one file, the other file's offset stays where the run began and its count is 0.
  row.Side1 = {run.From1 + (one ? place.Into : 0), one ? count : 0};
  row.Side2 = {run.From2 + (two ? place.Into : 0), two ? count : 0};
  return row;
}

bool RowDiffers(const TByteAlign& align, const THexRow& row) {
  if (row.Side1.Count != row.Side2.Count) return true;
  if (row.Side1.Count == 0) return false;
  return std::memcmp(align.File1.data() + row.Side1.Offset, align.File2.data() + row.Side2.Offset,
                     static_cast<size_t>(row.Side1.Count)) != 0;
}

bool HasRow(TByteAlign& align, THexPlace place) {
  // The last run found may still grow: runs are found until one holds the
  // place or the place lies past every run.
  for (;;) {
    const auto runs = static_cast<int64_t>(align.Runs.size());
    // A run with another after it no longer grows, so its length settles the answer.
    if (place.Run < runs - 1) return place.Into < RunOf(align, place).Length;
    if (place.Run == runs - 1 && place.Into < RunOf(align, place).Length) return true;
    if (!ExtendByteAlign(align)) return false;
  }
}

bool NextRow(TByteAlign& align, THexPlace& place, int32_t perRow) {
  THexPlace next{place.Run, place.Into + perRow};
  // A run of 20 bytes with 16 a row has rows at 0 and 16; after the short second one comes the
  // start of the next run.
  if (!HasRow(align, next)) next = {place.Run + 1, 0};
  if (!HasRow(align, next)) return false;
  place = next;
  return true;
}

bool PrevRow(const TByteAlign& align, THexPlace& place, int32_t perRow) {
  if (place.Into > 0) {
    place.Into = std::max<int64_t>(place.Into - perRow, 0);
    return true;
  }
  if (place.Run == 0) return false;
  --place.Run;
  // Length - 1 keeps a full last row from being passed: 32 bytes with 16 a row give 16, and so do
  // 20 bytes.
  place.Into = (RunOf(align, place).Length - 1) / perRow * perRow;
  return true;
}

THexPlace SnapPlace(THexPlace place, int32_t perRow) {
  return {place.Run, place.Into / perRow * perRow};
}

THexPlace LastRow(TByteAlign& align, int32_t perRow) {
  FinishByteAlign(align);
  if (align.Runs.empty()) return {};
  THexPlace place{static_cast<int32_t>(align.Runs.size()) - 1, 0};
  place.Into = (RunOf(align, place).Length - 1) / perRow * perRow;
  return place;
}

THexPlace RowOfOffset(TByteAlign& align, int file, int64_t offset, int32_t perRow) {
  auto end = [&] { return file == 1 ? align.End1 : align.End2; };
  while (end() <= offset && ExtendByteAlign(align)) {
  }
  if (end() <= offset) return LastRow(align, perRow);
  // The first run of the file's bytes that reaches past the offset.
  for (size_t r = 0; r < align.Runs.size(); ++r) {
    const TByteRun& run = align.Runs[r];
    const int64_t from = file == 1 ? run.From1 : run.From2;
    // Runs of the other file alone are passed over: their length does not count this file's bytes
    // and could seem to reach past the offset.
    if (HasFile(run.Kind, file) && offset < from + run.Length) {
      return SnapPlace({static_cast<int32_t>(r), std::max<int64_t>(offset - from, 0)}, perRow);
    }
  }
  return LastRow(align, perRow);
}

bool NextDifferingRow(TByteAlign& align, THexPlace& place, int32_t perRow) {
  THexPlace at = place;
  if (!NextRow(align, at, perRow)) return false;
  int64_t from = at.Into;  // where the run's bytes are still to be looked at
  for (;;) {
    const TByteRun& run = RunOf(align, at);
    // A run of one file differs in every row, so the place already reached is the answer.
    if (run.Kind != TByteRunKind::Both) break;
    // The first differing byte from here on within the run.
    const int64_t left = run.Length - from;
    const int64_t equal = EqualPrefix(align.File1.data() + run.From1 + from,
                                      align.File2.data() + run.From2 + from, left);
    if (equal < left) {
      // Back to the start of the row holding the difference: from 16 with 21 equal bytes the
      // difference is at 37, in the row at 32.
      at.Into = (from + equal) / perRow * perRow;
      break;
    }
    // The length is kept before HasRow can extend the run, so that only the added bytes are
    // compared next.
    const int64_t seen = run.Length;
    if (HasRow(align, {at.Run, seen})) {
      from = seen;  // the run grew
      continue;
    }
    const THexPlace next{at.Run + 1, 0};
    if (!HasRow(align, next)) return false;
    at = next;
    from = 0;
  }
  place = at;
  return true;
}
