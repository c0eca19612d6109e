// The greedy synchronisation: marks every row of two line lists and inserts
// filler rows so that row r of one list stands beside row r of the other.
#pragma once

#include <cstdint>

#include "driver/records.h"
#include "driver/result.h"

// 1 when every row of the first-passed list is lmSame after CompareFiles.
extern uint8_t FilesIdentical;

// Compares A (walked line by line) with B (searched ahead); both must be
// freshly loaded or prepared. Ok or NoMem.
TResult CompareFiles(TRecordList& a, TRecordList& b);

// Deletes every filler entry and marks every other entry lmSame.
void PrepareForCompare(TRecordList& list);
