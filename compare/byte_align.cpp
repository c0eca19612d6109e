#include "compare/byte_align.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// A run of both files grows by at most this much a step, so that the first
// screen of two large files needs only their first bytes compared.
constexpr int64_t kBothPiece = int64_t{1} << 20;

uint64_t Load64(const uint8_t* at) {
  uint64_t word;
  std::memcpy(&word, at, sizeof(word));
  return word;
}

// A hash of the kByteMatch bytes at `at`.
uint32_t MatchHash(const uint8_t* at) {
  const uint64_t mixed =
      (Load64(at) * 0x9E3779B97F4A7C15ULL) ^ (Load64(at + 8) + 0x632BE59BD9B4E019ULL);
  return static_cast<uint32_t>((mixed * 0xBF58476D1CE4E5B9ULL) >> 32);
}

// Appends a run, joining it to the last one when both are of both files.
void AddRun(TByteAlign& align, TByteRunKind kind, int64_t length) {
  if (length <= 0) return;
  std::vector<TByteRun>& runs = align.Runs;
  if (kind == TByteRunKind::Both && !runs.empty() && runs.back().Kind == TByteRunKind::Both) {
    runs.back().Length += length;
  } else {
    runs.push_back({align.End1, align.End2, length, kind});
  }
  if (kind != TByteRunKind::Second) align.End1 += length;
  if (kind != TByteRunKind::First) align.End2 += length;
}

// The bytes skipped in each file to the nearest place back in step.
struct TSkip {
  int64_t Skip1 = -1;  // -1: none found
  int64_t Skip2 = -1;
};

// The nearest pair (i, j) within `window` bytes ahead of a and b at which
// kByteMatch bytes agree: the fewest bytes skipped in the file that skips
// more, max(i, j), and of equally near pairs one at equal offsets (a change
// that keeps the files in step). The second file's places go into an index
// by the hash of their bytes, the first file's are looked up in it in
// order, and the walk stops once no nearer pair can follow.
TSkip NearestMatch(const uint8_t* a, int64_t left1, const uint8_t* b, int64_t left2,
                   int64_t window) {
  TSkip best;
  const int64_t last1 = std::min(window, left1 - kByteMatch);
  const int64_t last2 = std::min(window, left2 - kByteMatch);
  if (last1 < 0 || last2 < 0) return best;
  size_t slots = 1;
  while (slots < static_cast<size_t>(last2 + 1)) slots <<= 1;
  const uint32_t mask = static_cast<uint32_t>(slots - 1);
  std::vector<int32_t> heads(slots, -1);
  std::vector<int32_t> next(static_cast<size_t>(last2 + 1), -1);
  // From the far end back, so that each chain runs from the nearest place.
  for (int64_t j = last2; j >= 0; --j) {
    const uint32_t slot = MatchHash(b + j) & mask;
    next[static_cast<size_t>(j)] = heads[slot];
    heads[slot] = static_cast<int32_t>(j);
  }
  int64_t bestCost = INT64_MAX;
  for (int64_t i = 0; i <= last1 && i <= bestCost; ++i) {
    const uint8_t* at = a + i;
    for (int32_t j = heads[MatchHash(at) & mask]; j >= 0 && j <= bestCost;
         j = next[static_cast<size_t>(j)]) {
      if (std::memcmp(at, b + j, kByteMatch) != 0) continue;
      const int64_t cost = std::max<int64_t>(i, j);
      const bool inStep = i == j && best.Skip1 != best.Skip2;
      if (cost < bestCost || (cost == bestCost && inStep)) {
        bestCost = cost;
        best = {i, j};
      }
      if (j >= i) break;  // a farther j only skips more
    }
  }
  return best;
}

}  // namespace

int64_t EqualPrefix(const uint8_t* a, const uint8_t* b, int64_t n) {
  constexpr int64_t kBlock = 256;
  int64_t at = 0;
  while (at + kBlock <= n && std::memcmp(a + at, b + at, kBlock) == 0) at += kBlock;
  while (at + 8 <= n) {
    const uint64_t diff = Load64(a + at) ^ Load64(b + at);
    if (diff != 0) return at + (std::countr_zero(diff) >> 3);
    at += 8;
  }
  while (at < n && a[at] == b[at]) ++at;
  return at;
}

bool SameBytes(TBytes file1, TBytes file2) {
  if (file1.size() != file2.size()) return false;
  return file1.empty() || std::memcmp(file1.data(), file2.data(), file1.size()) == 0;
}

void StartByteAlign(TByteAlign& align, TBytes file1, TBytes file2) {
  align = TByteAlign{};
  align.File1 = file1;
  align.File2 = file2;
  align.Done = file1.empty() && file2.empty() ? 1 : 0;
}

bool ExtendByteAlign(TByteAlign& align) {
  if (align.Done) return false;
  const int64_t left1 = static_cast<int64_t>(align.File1.size()) - align.End1;
  const int64_t left2 = static_cast<int64_t>(align.File2.size()) - align.End2;
  if (left1 == 0 || left2 == 0) {
    // What the other file has past the end of one is its own.
    AddRun(align, left1 > 0 ? TByteRunKind::First : TByteRunKind::Second, left1 + left2);
    align.Done = 1;
    return true;
  }
  const uint8_t* a = align.File1.data() + align.End1;
  const uint8_t* b = align.File2.data() + align.End2;
  const int64_t piece = std::min({left1, left2, kBothPiece});
  const int64_t equal = EqualPrefix(a, b, piece);
  if (equal == piece) {
    AddRun(align, TByteRunKind::Both, piece);
    return true;
  }
  AddRun(align, TByteRunKind::Both, equal);
  a += equal;
  b += equal;
  for (int64_t window = kFirstByteWindow;; window *= 2) {
    const TSkip skip = NearestMatch(a, left1 - equal, b, left2 - equal, window);
    if (skip.Skip1 >= 0) {
      // The bytes skipped on both sides stand side by side; what one side
      // skipped beyond the other is its own.
      const int64_t common = std::min(skip.Skip1, skip.Skip2);
      AddRun(align, TByteRunKind::Both, common);
      AddRun(align, TByteRunKind::First, skip.Skip1 - common);
      AddRun(align, TByteRunKind::Second, skip.Skip2 - common);
      return true;
    }
    const bool fitsWhole = window >= left1 - equal && window >= left2 - equal;
    if (window >= kLastByteWindow || fitsWhole) {
      // Nothing brings the files back in step: a window at equal offsets
      // (at most to the shorter file's end, after which the other's rest is
      // its own).
      AddRun(align, TByteRunKind::Both,
             std::min({std::max<int64_t>(window, 1), left1 - equal, left2 - equal}));
      return true;
    }
  }
}

void FinishByteAlign(TByteAlign& align) {
  while (ExtendByteAlign(align)) {
  }
}
