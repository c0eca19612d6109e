#include "compare/linediff.h"

#include <algorithm>
#include <cstddef>

#include "compare/myers.h"
#include "compare/workarray.h"

namespace {

// Pieces cut at anchors are cut again, at their own anchors, this deep.
constexpr int kMaxAnchorDepth = 32;
// A piece aligned with its work bounded may take about this many steps of
// Myers' search; at least kLeastEdits differing lines are always looked for.
constexpr int64_t kBoundedWork = int64_t{1} << 26;
constexpr int64_t kLeastEdits = 1024;

struct TDiff {
  const int32_t* A = nullptr;
  const int32_t* B = nullptr;
  uint8_t* MatchA = nullptr;
  uint8_t* MatchB = nullptr;
  int32_t Distinct = 0;
  int32_t* Myers = nullptr;  // room for Myers' search on the whole
  // For anchors, taken when the first long piece comes: how often each
  // number occurs in the piece (0, 1, or 2 for more) and where in B.
  TWorkArray<uint8_t> CountA;
  TWorkArray<uint8_t> CountB;
  TWorkArray<int32_t> PlaceB;
  bool Counting = false;
};

// Anchors of a piece, in order on both sides.
struct TAnchors {
  TWorkArray<int32_t> LineA;
  TWorkArray<int32_t> LineB;
  int32_t Count = 0;
};

bool TakeCounts(TDiff& diff) {
  if (diff.Counting) return true;
  const auto distinct = static_cast<size_t>(diff.Distinct);
  if (!diff.CountA.Reserve(distinct) || !diff.CountB.Reserve(distinct) ||
      !diff.PlaceB.Reserve(distinct)) {
    return false;
  }
  std::fill_n(diff.CountA.Data, distinct, uint8_t{0});
  std::fill_n(diff.CountB.Data, distinct, uint8_t{0});
  diff.Counting = true;
  return true;
}

// The lines of a[a0..a1) and b[b0..b1) that occur once in each, in the
// longest order both sides share (the longest increasing run of their
// places in B, taken in A's order). False when memory runs out.
bool FindAnchors(TDiff& diff, int32_t a0, int32_t a1, int32_t b0, int32_t b1, TAnchors& anchors) {
  if (!TakeCounts(diff)) return false;
  for (int32_t i = a0; i < a1; i++) {
    uint8_t& count = diff.CountA[static_cast<size_t>(diff.A[i])];
    count = static_cast<uint8_t>(std::min(count + 1, 2));
  }
  for (int32_t j = b0; j < b1; j++) {
    const auto number = static_cast<size_t>(diff.B[j]);
    diff.CountB[number] = static_cast<uint8_t>(std::min(diff.CountB[number] + 1, 2));
    diff.PlaceB[number] = j;
  }
  const auto most = static_cast<size_t>(std::min(a1 - a0, b1 - b0));
  TWorkArray<int32_t> candidateA, candidateB, tails, before;
  bool room = candidateA.Reserve(most) && candidateB.Reserve(most) && tails.Reserve(most) &&
              before.Reserve(most) && anchors.LineA.Reserve(most) && anchors.LineB.Reserve(most);
  size_t candidates = 0;
  for (int32_t i = a0; i < a1 && room; i++) {
    const auto number = static_cast<size_t>(diff.A[i]);
    if (diff.CountA[number] == 1 && diff.CountB[number] == 1) {
      candidateA[candidates] = i;
      candidateB[candidates] = diff.PlaceB[number];
      candidates++;
    }
  }
  for (int32_t i = a0; i < a1; i++) diff.CountA[static_cast<size_t>(diff.A[i])] = 0;
  for (int32_t j = b0; j < b1; j++) diff.CountB[static_cast<size_t>(diff.B[j])] = 0;
  if (!room) return false;
  // Patience sorting: tails[k] is the candidate that ends the best run of
  // length k + 1 so far; before[c] the candidate ahead of c in its run.
  size_t length = 0;
  for (size_t c = 0; c < candidates; c++) {
    size_t low = 0, high = length;
    while (low < high) {
      const size_t mid = (low + high) / 2;
      if (candidateB[static_cast<size_t>(tails[mid])] < candidateB[c]) {
        low = mid + 1;
      } else {
        high = mid;
      }
    }
    before[c] = low > 0 ? tails[low - 1] : -1;
    tails[low] = static_cast<int32_t>(c);
    if (low == length) length++;
  }
  anchors.Count = static_cast<int32_t>(length);
  int32_t c = length > 0 ? tails[length - 1] : -1;
  for (size_t k = length; k > 0; k--) {
    anchors.LineA[k - 1] = candidateA[static_cast<size_t>(c)];
    anchors.LineB[k - 1] = candidateB[static_cast<size_t>(c)];
    c = before[static_cast<size_t>(c)];
  }
  return true;
}

bool AlignPiece(TDiff& diff, int32_t a0, int32_t a1, int32_t b0, int32_t b1, int depth) {
  while (a0 < a1 && b0 < b1 && diff.A[a0] == diff.B[b0]) {
    diff.MatchA[a0++] = 1;
    diff.MatchB[b0++] = 1;
  }
  while (a0 < a1 && b0 < b1 && diff.A[a1 - 1] == diff.B[b1 - 1]) {
    diff.MatchA[--a1] = 1;
    diff.MatchB[--b1] = 1;
  }
  if (a0 == a1 || b0 == b1) return true;
  const int64_t lines = int64_t{a1 - a0} + (b1 - b0);
  int64_t maxEdits = -1;
  if (lines > kExactLines) {
    if (depth < kMaxAnchorDepth) {
      TAnchors anchors;
      if (!FindAnchors(diff, a0, a1, b0, b1, anchors)) return false;
      if (anchors.Count > 0) {
        for (int32_t k = 0; k < anchors.Count; k++) {
          const int32_t i = anchors.LineA[static_cast<size_t>(k)];
          const int32_t j = anchors.LineB[static_cast<size_t>(k)];
          if (!AlignPiece(diff, a0, i, b0, j, depth + 1)) return false;
          diff.MatchA[i] = 1;
          diff.MatchB[j] = 1;
          a0 = i + 1;
          b0 = j + 1;
        }
        return AlignPiece(diff, a0, a1, b0, b1, depth + 1);
      }
    }
    maxEdits = std::max(kLeastEdits, kBoundedWork / lines);
  }
  MarkCommonLines(diff.A + a0, a1 - a0, diff.B + b0, b1 - b0, diff.Myers, maxEdits,
                  diff.MatchA + a0, diff.MatchB + b0);
  return true;
}

bool Keep(const int32_t* lines, int32_t count, const uint8_t* other, TKeptLines& kept) {
  const auto room = static_cast<size_t>(count);
  if (!kept.Numbers.Reserve(room) || !kept.Places.Reserve(room) || !kept.Matched.Reserve(room)) {
    return false;
  }
  kept.Count = 0;
  for (int32_t i = 0; i < count; i++) {
    if (other[lines[i]] == 0) continue;
    kept.Numbers[static_cast<size_t>(kept.Count)] = lines[i];
    kept.Places[static_cast<size_t>(kept.Count)] = i;
    kept.Count++;
  }
  std::fill_n(kept.Matched.Data, room, uint8_t{0});
  return true;
}

}  // namespace

bool MarkDiffLines(const int32_t* a, int32_t n, const int32_t* b, int32_t m, int32_t distinct,
                   uint8_t* matchA, uint8_t* matchB, TDiffRoom& room) {
  // The lines only one side has are left out first, as diff leaves them
  // out: the search then meets far fewer differing lines.
  const auto numbers = static_cast<size_t>(distinct);
  if (!room.InA.Reserve(numbers) || !room.InB.Reserve(numbers)) return false;
  uint8_t* inA = room.InA.Data;
  uint8_t* inB = room.InB.Data;
  std::fill_n(inA, numbers, uint8_t{0});
  std::fill_n(inB, numbers, uint8_t{0});
  for (int32_t i = 0; i < n; i++) inA[a[i]] = 1;
  for (int32_t j = 0; j < m; j++) inB[b[j]] = 1;
  TKeptLines& keptA = room.KeptA;
  TKeptLines& keptB = room.KeptB;
  if (!Keep(a, n, inB, keptA) || !Keep(b, m, inA, keptB)) return false;
  TDiff diff;
  diff.A = keptA.Numbers.Data;
  diff.B = keptB.Numbers.Data;
  diff.MatchA = keptA.Matched.Data;
  diff.MatchB = keptB.Matched.Data;
  diff.Distinct = distinct;
  const int64_t lines = int64_t{keptA.Count} + keptB.Count;
  if (!room.Myers.Reserve(static_cast<size_t>(MyersWorkSize(lines)))) return false;
  diff.Myers = room.Myers.Data;
  if (!AlignPiece(diff, 0, keptA.Count, 0, keptB.Count, 0)) return false;
  for (int32_t k = 0; k < keptA.Count; k++) {
    if (keptA.Matched[static_cast<size_t>(k)]) matchA[keptA.Places[static_cast<size_t>(k)]] = 1;
  }
  for (int32_t k = 0; k < keptB.Count; k++) {
    if (keptB.Matched[static_cast<size_t>(k)]) matchB[keptB.Places[static_cast<size_t>(k)]] = 1;
  }
  return true;
}

bool MarkDiffLines(const int32_t* a, int32_t n, const int32_t* b, int32_t m, int32_t distinct,
                   uint8_t* matchA, uint8_t* matchB) {
  TDiffRoom room;
  return MarkDiffLines(a, n, b, m, distinct, matchA, matchB, room);
}
