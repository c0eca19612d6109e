// The byte view's alignment and rows on two files made from the input: a
// file of up to 150,000 bytes from a small alphabet (so that runs of 16
// equal bytes turn up in many places) and a copy of it with up to eight
// insertions, deletions and changes of up to 70,000 bytes each (past the
// first search window), or two unrelated files. Checks: the runs start at
// both files' first bytes, each where the one before ended, none empty, and
// reach both ends; finding them a stretch at a time as the rows ask for
// them gives the runs and the rows of finding them all at once; the rows of
// 4, 8 and 16 bytes cover both files in order, each side at most a row's
// bytes, a row that differs holding a byte of one file only or two unequal
// bytes; the steps back give the same rows in reverse; the row of an offset
// holds it; the next differing row is the first such row after the place;
// files of equal bytes have no differing row.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "compare/byte_align.h"
#include "viewer/hex_rows.h"

namespace {

void Fail(const char* what, int64_t at) {
  std::fprintf(stderr, "hex: %s (at %lld)\n", what, static_cast<long long>(at));
  std::abort();
}

TBytes BytesOf(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::string MadeBytes(FuzzedDataProvider& in, uint32_t& seed, size_t count, const char* alphabet,
                      size_t letters) {
  std::string bytes(count, '\0');
  for (char& c : bytes) {
    seed = seed * 1664525u + 1013904223u;
    c = alphabet[(seed >> 16) % letters];
  }
  // A few bytes from the input itself, anywhere.
  while (!bytes.empty() && in.remaining_bytes() > 8 && in.ConsumeBool()) {
    bytes[in.ConsumeIntegralInRange<size_t>(0, bytes.size() - 1)] = in.ConsumeIntegral<char>();
  }
  return bytes;
}

void CheckRuns(const TByteAlign& align) {
  int64_t at1 = 0;
  int64_t at2 = 0;
  for (const TByteRun& run : align.Runs) {
    if (run.From1 != at1 || run.From2 != at2) Fail("a gap between runs", at1);
    if (run.Length <= 0) Fail("an empty run", at1);
    if (run.Kind != TByteRunKind::Second) at1 += run.Length;
    if (run.Kind != TByteRunKind::First) at2 += run.Length;
  }
  if (at1 != static_cast<int64_t>(align.File1.size()) ||
      at2 != static_cast<int64_t>(align.File2.size())) {
    Fail("the runs do not reach the ends", at1);
  }
}

bool SameRun(const TByteRun& a, const TByteRun& b) {
  return a.From1 == b.From1 && a.From2 == b.From2 && a.Length == b.Length && a.Kind == b.Kind;
}

bool SameRow(const THexRow& a, const THexRow& b) {
  return a.Side1.Offset == b.Side1.Offset && a.Side1.Count == b.Side1.Count &&
         a.Side2.Offset == b.Side2.Offset && a.Side2.Count == b.Side2.Count;
}

// Every row from the first on, the runs found as the rows ask for them.
std::vector<THexPlace> WalkRows(TByteAlign& align, int32_t perRow, std::vector<THexRow>& rows) {
  std::vector<THexPlace> places;
  THexPlace place;
  if (!HasRow(align, place)) return places;
  do {
    places.push_back(place);
    rows.push_back(RowAt(align, place, perRow));
  } while (NextRow(align, place, perRow));
  return places;
}

void CheckRows(TByteAlign& lazy, TByteAlign& whole, int32_t perRow, bool equalFiles,
               FuzzedDataProvider& in) {
  std::vector<THexRow> rows;
  const std::vector<THexPlace> places = WalkRows(lazy, perRow, rows);
  std::vector<THexRow> wholeRows;
  const std::vector<THexPlace> wholePlaces = WalkRows(whole, perRow, wholeRows);
  if (places != wholePlaces || rows.size() != wholeRows.size()) {
    Fail("rows found as asked differ from rows of all runs", perRow);
  }
  int64_t at1 = 0;
  int64_t at2 = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const THexRow& row = rows[i];
    if (!SameRow(row, wholeRows[i])) Fail("a row differs from the row of all runs", at1);
    if (row.Side1.Offset != at1 || row.Side2.Offset != at2) Fail("rows out of order", at1);
    if (row.Side1.Count < 0 || row.Side1.Count > perRow || row.Side2.Count < 0 ||
        row.Side2.Count > perRow || row.Side1.Count + row.Side2.Count == 0) {
      Fail("a row's byte count", at1);
    }
    at1 += row.Side1.Count;
    at2 += row.Side2.Count;
    const bool differs =
        row.Side1.Count != row.Side2.Count ||
        std::memcmp(whole.File1.data() + row.Side1.Offset, whole.File2.data() + row.Side2.Offset,
                    static_cast<size_t>(row.Side1.Count)) != 0;
    if (RowDiffers(whole, row) != differs) Fail("RowDiffers", at1);
    if (equalFiles && differs) Fail("a differing row in equal files", at1);
  }
  if (at1 != static_cast<int64_t>(whole.File1.size()) ||
      at2 != static_cast<int64_t>(whole.File2.size())) {
    Fail("the rows do not reach the ends", at1);
  }
  if (places.empty()) return;
  if (LastRow(whole, perRow) != places.back()) Fail("LastRow", perRow);
  // Back from the last row to the first, a row at a time.
  THexPlace place = places.back();
  for (size_t i = places.size() - 1; i > 0; --i) {
    if (!PrevRow(whole, place, perRow) || place != places[i - 1]) Fail("PrevRow", place.Into);
  }
  if (PrevRow(whole, place, perRow)) Fail("PrevRow before the first row", 0);
  // A few offsets of each file: the row that holds them.
  for (int k = 0; k < 8 && in.remaining_bytes() > 0; ++k) {
    const int file = in.ConsumeBool() ? 1 : 2;
    const auto size = static_cast<int64_t>((file == 1 ? whole.File1 : whole.File2).size());
    const int64_t offset = in.ConsumeIntegralInRange<int64_t>(0, size + 2);
    const THexRow row = RowAt(whole, RowOfOffset(whole, file, offset, perRow), perRow);
    const THexSide side = file == 1 ? row.Side1 : row.Side2;
    if (offset < size && (offset < side.Offset || offset >= side.Offset + side.Count)) {
      Fail("RowOfOffset", offset);
    }
  }
  // The next differing row after a few places.
  for (int k = 0; k < 4 && in.remaining_bytes() > 0; ++k) {
    const size_t from = in.ConsumeIntegralInRange<size_t>(0, places.size() - 1);
    size_t expected = from + 1;
    while (expected < rows.size() && !RowDiffers(whole, rows[expected])) ++expected;
    THexPlace found = places[from];
    const bool any = NextDifferingRow(whole, found, perRow);
    if (any != (expected < rows.size()) || (any && found != places[expected])) {
      Fail("NextDifferingRow", static_cast<int64_t>(from));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  static const char kAlphabet[] = "ab\n\0\xff";
  const size_t letters = in.ConsumeIntegralInRange<size_t>(1, 5);
  uint32_t seed = in.ConsumeIntegral<uint32_t>();
  const size_t count = in.ConsumeBool() ? in.ConsumeIntegralInRange<size_t>(0, 300)
                                        : in.ConsumeIntegralInRange<size_t>(0, 150000);
  const std::string first = MadeBytes(in, seed, count, kAlphabet, letters);
  std::string second;
  if (in.ConsumeIntegralInRange(0, 7) == 0) {
    second = MadeBytes(in, seed, in.ConsumeIntegralInRange<size_t>(0, 150000), kAlphabet, letters);
  } else {
    second = first;
    const int edits = in.ConsumeIntegralInRange(0, 8);
    for (int e = 0; e < edits && in.remaining_bytes() > 0; ++e) {
      const size_t at = in.ConsumeIntegralInRange<size_t>(0, second.size());
      const size_t length = in.ConsumeBool() ? in.ConsumeIntegralInRange<size_t>(1, 40)
                                             : in.ConsumeIntegralInRange<size_t>(1, 70000);
      switch (in.ConsumeIntegralInRange(0, 2)) {
        case 0:
          second.insert(at, MadeBytes(in, seed, length, kAlphabet, letters));
          break;
        case 1:
          second.erase(at, length);
          break;
        default:
          second.replace(at, length, MadeBytes(in, seed, length, kAlphabet, letters));
          break;
      }
    }
  }
  const int32_t perRow = kRowBytes[in.ConsumeIntegralInRange(0, 2)];

  TByteAlign whole;
  StartByteAlign(whole, BytesOf(first), BytesOf(second));
  FinishByteAlign(whole);
  if (!whole.Done) Fail("not done after finishing", 0);
  CheckRuns(whole);
  TByteAlign lazy;
  StartByteAlign(lazy, BytesOf(first), BytesOf(second));
  const bool equalFiles = first == second;
  if (SameBytes(BytesOf(first), BytesOf(second)) != equalFiles) Fail("SameBytes", 0);
  CheckRows(lazy, whole, perRow, equalFiles, in);
  FinishByteAlign(lazy);
  CheckRuns(lazy);
  if (lazy.Runs.size() != whole.Runs.size()) Fail("runs found as asked differ in count", 0);
  for (size_t i = 0; i < lazy.Runs.size(); ++i) {
    if (!SameRun(lazy.Runs[i], whole.Runs[i]))
      Fail("a run found as asked differs", lazy.Runs[i].From1);
  }
  if (equalFiles) {
    for (const TByteRun& run : whole.Runs) {
      if (run.Kind != TByteRunKind::Both) Fail("a one-sided run in equal files", run.From1);
    }
  }
  return 0;
}
