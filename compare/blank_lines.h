// A comparison that ignores blank lines (empty, or only blanks and tabs):
// they are set aside before the lines are lined up and put back after, each
// opposite a blank line of the other file or a filler, as same rows.
#pragma once

#include <cstdint>
#include <vector>

#include "linestore/lines.h"

// The blank lines taken out of a list, in order, and for each the number of
// other lines that stood before it.
struct TBlankLines {
  std::vector<TLineEntry> Entries;
  std::vector<int32_t> After;
};

// Takes every blank line out of the list into `blanks` (the list is prepared
// for a comparison: no fillers).
void SetBlankLinesAside(TRecordList& list, TBlankLines& blanks);

// Puts the blank lines back into two compared lists (of equal row counts),
// each just before the row of the line it stood before (at the end after the
// last line), marked lmSame; where one file has more of them there than the
// other, fillers stand opposite. False when memory runs out.
bool PutBlankLinesBack(TRecordList& a, TRecordList& b, const TBlankLines& blanksA,
                       const TBlankLines& blanksB);
