// The common lines of two sequences of line numbers (equal numbers for
// lines equal under the options): a longest common subsequence for short
// sequences, and for long ones a common subsequence found through anchors,
// as patience and histogram differences find theirs.
#pragma once

#include <cstdint>

#include "compare/workarray.h"

// Sequences of at most this many lines (both together, less the equal lines
// at their ends) are aligned exactly, by Myers' algorithm. Longer ones are
// cut at anchors, lines that occur once in each, taken in the longest order
// both share, and the pieces between them aligned the same way; a long
// piece without anchors by Myers' algorithm with its work bounded (past the
// bound none of its lines counts as common). Lines whose numbers the other
// side lacks are left out before any of this.
constexpr int32_t kExactLines = 10000;

// One side's lines that the other side has numbers of (the others are in
// no common subsequence), and where each lies in the whole side.
struct TKeptLines {
  TWorkArray<int32_t> Numbers;
  TWorkArray<int32_t> Places;
  TWorkArray<uint8_t> Matched;
  int32_t Count = 0;
};

// The working room of MarkDiffLines, kept from one call to the next so that
// the many short sequences of a comparison take no fresh memory each.
struct TDiffRoom {
  TWorkArray<uint8_t> InA;  // 1 for each number A has
  TWorkArray<uint8_t> InB;
  TKeptLines KeptA;
  TKeptLines KeptB;
  TWorkArray<int32_t> Myers;  // room for Myers' search on the whole
};

// Sets matchA[i] and matchB[j] (both all 0 on entry) to 1 for the common
// lines of a[0..n) and b[0..m), whose numbers lie in 0..distinct-1; the
// marked lines of each side pair in order. False when memory runs out.
bool MarkDiffLines(const int32_t* a, int32_t n, const int32_t* b, int32_t m, int32_t distinct,
                   uint8_t* matchA, uint8_t* matchB, TDiffRoom& room);

// The same in a room of its own.
bool MarkDiffLines(const int32_t* a, int32_t n, const int32_t* b, int32_t m, int32_t distinct,
                   uint8_t* matchA, uint8_t* matchB);
