// The greedy synchronisation: marks every row of two line lists and inserts
// filler rows so that row r of one list stands beside row r of the other.
#pragma once

#include <cstdint>

#include "compare/options.h"
#include "linestore/records.h"

// How a comparison ended.
enum class TCompareResult : uint8_t {
  Identical = 0,  // every row of both lists is lmSame
  Differ = 1,     // at least one row differs
  NoMem = 2,      // memory ran out while fillers were inserted
};

// Compares A (walked line by line) with B (searched ahead); both must be
// freshly loaded or prepared.
TCompareResult CompareFiles(TRecordList& a, TRecordList& b, const TCompareOptions& options);

// Deletes every filler entry and marks every other entry lmSame.
void PrepareForCompare(TRecordList& list);
