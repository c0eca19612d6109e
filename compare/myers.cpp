#include "compare/myers.h"

namespace {

struct TMyers {
  const int32_t* A;
  const int32_t* B;
  int32_t* Forward;   // furthest x reached on each diagonal from the start
  int32_t* Backward;  // the same from the end, counted backwards
  uint8_t* MatchA;
  uint8_t* MatchB;
};

// Where a[0..n) and b[0..m) split: a point (X, Y) on a shortest edit path
// (the two halves are solved alone), found by searching from both ends
// until the two searches meet on a diagonal. Neither sequence is empty and
// their first and last lines differ. False when they have no line in
// common, or the path is longer than about 2 * maxD lines (maxD >= 0).
struct TSplit {
  int32_t X;
  int32_t Y;
};

bool FindSplit(const TMyers& my, const int32_t* a, int32_t n, const int32_t* b, int32_t m,
               int64_t maxD, TSplit& split) {
  const int32_t half = static_cast<int32_t>((int64_t{n} + m + 1) / 2);
  const int32_t offset = half;
  const int32_t length = 2 * half;
  int32_t* forward = my.Forward;
  int32_t* backward = my.Backward;
  for (int32_t i = 0; i < length; i++) forward[i] = backward[i] = -1;
  forward[offset + 1] = 0;
  backward[offset + 1] = 0;
  const int32_t delta = n - m;
  // With an odd delta the forward search meets the backward one, else the
  // backward search meets the forward one.
  const bool odd = (delta & 1) != 0;
  // Diagonals that ran off the grid are left out from then on.
  int32_t startF = 0, endF = 0, startB = 0, endB = 0;
  const int32_t rounds = maxD >= 0 && maxD < half ? static_cast<int32_t>(maxD) + 1 : half;
  for (int32_t d = 0; d < rounds; d++) {
    for (int32_t k = -d + startF; k <= d - endF; k += 2) {
      const int32_t at = offset + k;
      int32_t x = k == -d || (k != d && forward[at - 1] < forward[at + 1]) ? forward[at + 1]
                                                                           : forward[at - 1] + 1;
      int32_t y = x - k;
      while (x < n && y < m && a[x] == b[y]) {
        x++;
        y++;
      }
      forward[at] = x;
      if (x > n) {
        endF += 2;
      } else if (y > m) {
        startF += 2;
      } else if (odd) {
        const int32_t other = offset + delta - k;
        if (other >= 0 && other < length && backward[other] != -1 && x >= n - backward[other]) {
          split = {x, y};
          return true;
        }
      }
    }
    for (int32_t k = -d + startB; k <= d - endB; k += 2) {
      const int32_t at = offset + k;
      int32_t x = k == -d || (k != d && backward[at - 1] < backward[at + 1]) ? backward[at + 1]
                                                                             : backward[at - 1] + 1;
      int32_t y = x - k;
      while (x < n && y < m && a[n - 1 - x] == b[m - 1 - y]) {
        x++;
        y++;
      }
      backward[at] = x;
      if (x > n) {
        endB += 2;
      } else if (y > m) {
        startB += 2;
      } else if (!odd) {
        const int32_t other = offset + delta - k;
        if (other >= 0 && other < length && forward[other] != -1) {
          const int32_t fx = forward[other];
          const int32_t fy = offset + fx - other;
          if (fx >= n - x) {
            split = {fx, fy};
            return true;
          }
        }
      }
    }
  }
  return false;
}

// Marks the common lines of a[a0..a1) and b[b0..b1): the common first and
// last lines at once, the rest through a split.
void Solve(const TMyers& my, int32_t a0, int32_t a1, int32_t b0, int32_t b1) {
  while (a0 < a1 && b0 < b1 && my.A[a0] == my.B[b0]) {
    my.MatchA[a0++] = 1;
    my.MatchB[b0++] = 1;
  }
  while (a0 < a1 && b0 < b1 && my.A[a1 - 1] == my.B[b1 - 1]) {
    my.MatchA[--a1] = 1;
    my.MatchB[--b1] = 1;
  }
  if (a0 == a1 || b0 == b1) return;
  // Without a split the two have no line in common.
  TSplit split{};
  if (!FindSplit(my, my.A + a0, a1 - a0, my.B + b0, b1 - b0, -1, split)) return;
  Solve(my, a0, a0 + split.X, b0, b0 + split.Y);
  Solve(my, a0 + split.X, a1, b0 + split.Y, b1);
}

}  // namespace

bool MarkCommonLines(const int32_t* a, int32_t n, const int32_t* b, int32_t m, int32_t* work,
                     int64_t maxEdits, uint8_t* matchA, uint8_t* matchB) {
  const int64_t room = MyersWorkSize(int64_t{n} + m) / 2;
  const TMyers my{a, b, work, work + room, matchA, matchB};
  // A bound on the edit path of the whole is tried first without marking
  // anything: the common first and last lines are marked only on success.
  if (maxEdits >= 0) {
    int32_t a0 = 0, a1 = n, b0 = 0, b1 = m;
    while (a0 < a1 && b0 < b1 && a[a0] == b[b0]) a0++, b0++;
    while (a0 < a1 && b0 < b1 && a[a1 - 1] == b[b1 - 1]) a1--, b1--;
    TSplit split{};
    if (a0 < a1 && b0 < b1 &&
        !FindSplit(my, a + a0, a1 - a0, b + b0, b1 - b0, (maxEdits + 1) / 2, split)) {
      return false;
    }
  }
  Solve(my, 0, n, 0, m);
  return true;
}
