// One stretch of rows that are not equal rows, as the second alignment
// lines it up again: shared by the alignment (compare/refine.cpp) and its
// walk behind the comparison (compare/refine_walk.cpp).
#pragma once

#include <cstdint>

#include "linestore/records.h"

// One stretch: where it starts in each list, how many rows it has, and the
// row after it (nullptr when it runs to the end of the lists). Same counts
// the equal rows it took in between its differences (short runs of them).
struct TStretch {
  TListPos A;
  TListPos B;
  int32_t Rows = 0;
  TNode* AfterA = nullptr;
  TNode* AfterB = nullptr;
  int32_t Same = 0;
  int32_t LineA = 0;  // the file's number of its first line of A
  int32_t LineB = 0;
};

// The room the stretches are aligned in (compare/refine.cpp).
struct TRefine;

// Aligns one stretch again. Gives its number of rows now, or -1 when
// memory runs out.
int32_t RealignStretch(TRefine& room, TRecordList& a, TRecordList& b, const TStretch& stretch);
