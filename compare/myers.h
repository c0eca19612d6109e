// A longest common subsequence of two sequences of line numbers (equal
// numbers for equal lines), by Myers' O(ND) difference algorithm in linear
// space: the middle snake of the shortest edit script splits the problem in
// two, each half solved the same way. N is the two lengths together, D the
// number of lines that are not in the common subsequence.
#pragma once

#include <cstdint>

// Room for the two diagonal vectors of the search, for sequences of at most
// `lines` numbers together.
inline int64_t MyersWorkSize(int64_t lines) { return 2 * (lines + 4); }

// Sets matchA[i] and matchB[j] to 1 for the lines of a longest common
// subsequence of a[0..n) and b[0..m) (the other flags are left as they
// are). work holds MyersWorkSize(n + m) numbers. When the search for the
// shortest edit script (of what lies between the equal first and last
// lines) would have to go past about maxEdits differing lines, nothing is
// marked and the answer is false; the work is then bounded by about
// (n + m) * maxEdits steps. A negative maxEdits sets no bound.
bool MarkCommonLines(const int32_t* a, int32_t n, const int32_t* b, int32_t m, int32_t* work,
                     int64_t maxEdits, uint8_t* matchA, uint8_t* matchB);
