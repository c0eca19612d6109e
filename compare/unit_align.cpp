#include "compare/unit_align.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t kNone = INT32_MIN;  // no path reaches this diagonal

// The furthest x on diagonal k for d edits, from the furthest points of
// d - 1 edits on its neighbours (prev gives them, kNone for none): one down
// (an insertion from b) from k + 1 or one right (a deletion from a) from
// k - 1, whichever gets further, never off the n x m grid. Sets down to
// the move taken.
template <typename TPrev>
int32_t StepFrom(const TPrev& prev, int32_t k, int32_t n, int32_t m, bool& down) {
  const int32_t above = prev(k + 1);
  const int32_t left = prev(k - 1);
  const bool downOk = above != kNone && above - k <= m;
  const bool rightOk = left != kNone && left + 1 <= n;
  if (downOk && (!rightOk || above >= left + 1)) {
    down = true;
    return above;
  }
  down = false;
  return rightOk ? left + 1 : kNone;
}

// Myers' forward search on a[0, n) and b[0, m), which differ in their first
// and their last units (or are empty), keeping the furthest points of every
// step for the way back; then the way back from (n, m) sets the flags of
// the matched units to 0.
bool Myers(const uint64_t* a, int32_t n, const uint64_t* b, int32_t m, int32_t maxEdits,
           uint8_t* unmatchedA, uint8_t* unmatchedB) {
  if (std::abs(n - m) > maxEdits) return false;  // every alignment takes that many
  const int32_t limit = std::min(maxEdits, n + m);
  // history holds, for step d, the furthest x of diagonals -d, -d + 2, ..., d.
  std::vector<int32_t> history;
  auto base = [](int32_t d) { return static_cast<size_t>(d) * static_cast<size_t>(d + 1) / 2; };
  auto stored = [&](int32_t d, int32_t k) {
    if (d < 0 || k < -d || k > d) return kNone;
    return history[base(d) + static_cast<size_t>((k + d) / 2)];
  };
  int32_t found = -1;
  for (int32_t d = 0; d <= limit && found < 0; ++d) {
    history.resize(base(d + 1), kNone);
    for (int32_t k = -d; k <= d; k += 2) {
      if (k < -m || k > n) continue;
      int32_t x = 0;
      if (d > 0) {
        bool down = false;
        x = StepFrom([&](int32_t j) { return stored(d - 1, j); }, k, n, m, down);
        if (x == kNone) continue;
      }
      while (x < n && x - k < m && a[x] == b[x - k]) ++x;
      history[base(d) + static_cast<size_t>((k + d) / 2)] = x;
      if (k == n - m && x == n) found = d;
    }
  }
  if (found < 0) return false;
  // The way back: each step's snake is a run of matches.
  int32_t k = n - m;
  for (int32_t d = found; d >= 0; --d) {
    const int32_t xEnd = stored(d, k);
    int32_t xStart = 0;
    int32_t kPrev = k;
    if (d > 0) {
      bool down = false;
      const int32_t moved = StepFrom([&](int32_t j) { return stored(d - 1, j); }, k, n, m, down);
      xStart = moved;  // where the move ends and the snake starts
      kPrev = down ? k + 1 : k - 1;
    }
    for (int32_t x = xStart; x < xEnd; ++x) {
      unmatchedA[x] = 0;
      unmatchedB[x - k] = 0;
    }
    k = kPrev;
  }
  return true;
}

}  // namespace

uint64_t UnitKey(std::string_view bytes) {
  if (bytes.size() <= 7) {
    uint64_t key = 0;
    std::memcpy(&key, bytes.data(), bytes.size());
    return key | (uint64_t{bytes.size()} << 56);
  }
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (const char c : bytes) hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ull;
  return hash | (uint64_t{0xF8} << 56);
}

int32_t MaxAlignEdits(size_t lengthA, size_t lengthB) {
  const size_t scaled = kAlignWork / std::max<size_t>(lengthA + lengthB, 1);
  return static_cast<int32_t>(std::clamp<size_t>(scaled, kMinAlignEdits, kMaxAlignEdits));
}

bool AlignUnits(std::span<const uint64_t> a, std::span<const uint64_t> b, int32_t maxEdits,
                std::vector<uint8_t>& unmatchedA, std::vector<uint8_t>& unmatchedB) {
  unmatchedA.assign(a.size(), 1);
  unmatchedB.assign(b.size(), 1);
  // The common start and end match outright; the search runs between them.
  size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head &&
         a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) {
    ++tail;
  }
  std::fill_n(unmatchedA.begin(), head, uint8_t{0});
  std::fill_n(unmatchedB.begin(), head, uint8_t{0});
  std::fill_n(unmatchedA.end() - static_cast<ptrdiff_t>(tail), tail, uint8_t{0});
  std::fill_n(unmatchedB.end() - static_cast<ptrdiff_t>(tail), tail, uint8_t{0});
  const auto n = static_cast<int32_t>(a.size() - head - tail);
  const auto m = static_cast<int32_t>(b.size() - head - tail);
  return Myers(a.data() + head, n, b.data() + head, m, maxEdits, unmatchedA.data() + head,
               unmatchedB.data() + head);
}

void DropShortMatches(std::vector<uint8_t>& unmatchedA, std::vector<uint8_t>& unmatchedB) {
  const size_t na = unmatchedA.size();
  const size_t nb = unmatchedB.size();
  size_t i = 0;
  size_t j = 0;
  bool editBefore = false;
  // Matched units pair up in order, so one walk over both sees the
  // alignment's runs: edits, then a stretch where both sides match.
  while (i < na || j < nb) {
    if (i < na && unmatchedA[i] != 0) {
      ++i;
      editBefore = true;
      continue;
    }
    if (j < nb && unmatchedB[j] != 0) {
      ++j;
      editBefore = true;
      continue;
    }
    size_t run = 0;
    while (i + run < na && j + run < nb && unmatchedA[i + run] == 0 && unmatchedB[j + run] == 0) {
      ++run;
    }
    if (run == 0) break;  // a matched unit with none left to pair with: no alignment's flags
    const bool editAfter = i + run < na || j + run < nb;
    if (editBefore && editAfter && run <= 2) {
      std::fill_n(unmatchedA.begin() + static_cast<ptrdiff_t>(i), run, uint8_t{1});
      std::fill_n(unmatchedB.begin() + static_cast<ptrdiff_t>(j), run, uint8_t{1});
    } else {
      editBefore = false;
    }
    i += run;
    j += run;
  }
}

TUnitMarks MarkUnits(std::span<const uint64_t> a, std::span<const uint64_t> b,
                     std::vector<uint8_t>& unmatchedA, std::vector<uint8_t>& unmatchedB) {
  if (a.size() > kMaxAlignUnits || b.size() > kMaxAlignUnits) return TUnitMarks::Positional;
  const size_t longer = std::max(a.size(), b.size());
  // An alignment of D edits matches (|a| + |b| - D) / 2 units: past
  // |a| + |b| - longer edits fewer than half the longer line's would match,
  // so the search need not go on.
  const auto wholeLineEdits = static_cast<int32_t>(a.size() + b.size() - longer);
  const int32_t edits = std::min(MaxAlignEdits(a.size(), b.size()), wholeLineEdits);
  bool aligned = AlignUnits(a, b, edits, unmatchedA, unmatchedB);
  if (!aligned && edits < wholeLineEdits) return TUnitMarks::Positional;
  if (aligned) {
    DropShortMatches(unmatchedA, unmatchedB);
    const auto matched = static_cast<size_t>(std::count(unmatchedA.begin(), unmatchedA.end(), 0));
    aligned = 2 * matched >= longer;
  }
  if (aligned) return TUnitMarks::Aligned;
  unmatchedA.assign(a.size(), 1);
  unmatchedB.assign(b.size(), 1);
  return TUnitMarks::WholeLine;
}
