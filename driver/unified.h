// The comparison's rows written as a unified diff: the headers with each
// file's name and time, then hunks of the changed lines with their context,
// as GNU diff writes them, so that GNU patch and git apply make the second
// file from the first. Each run of rows that are not the same is written as
// all its lines of the first file, then all its lines of the second; hunks
// whose context meets are one. Lines are written as their bytes, each with
// its own line end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compare/options.h"
#include "driver/raw_file.h"
#include "driver/text_out.h"
#include "linestore/records.h"
#include "viewer/text_cells.h"

// One file of the diff: its compared line list, taken from its bytes by
// LoadBytes (the entries point into them, each line's end right after its
// text), and how many lines it has.
struct TUnifiedFile {
  TRecordList& Lines;
  const TRawFile& Raw;
  int64_t Count = 0;
  std::string_view Name;
  TTextForm Form = TTextForm::Table;  // how its lines show on a terminal
  // 0 when no line of it ends in a return (LoadBytes' TLineEndsSeen): every
  // line but its last then ends in a line feed.
  uint8_t Returns = 1;
};

struct TUnifiedInput {
  TUnifiedFile One;
  TUnifiedFile Two;
  int32_t Context = 3;
  // Rows marked the same are context whatever their bytes (the comparison
  // compressed white space, masked or ignored case); else a row whose
  // lines differ in a byte or a line end is a change.
  bool SameRowsEqual = false;
  // Hunks made only of changes of blank lines are left out, as diff's -B
  // leaves them out.
  bool IgnoreBlankLines = false;
  const TByteTable* Display = nullptr;
};

// A change: lines [Start1, Start1 + Removed) of the first file stand where
// [Start2, Start2 + Added) of the second do.
struct TChange {
  int64_t Start1 = 0;
  int64_t Start2 = 0;
  int64_t Removed = 0;
  int64_t Added = 0;
  // Every line of it is blank (IsBlankLine); told only where blank lines
  // are ignored (TUnifiedInput::IgnoreBlankLines), else 0.
  uint8_t BlankOnly = 0;
};

// A hunk: changes First..Last, whose context meets.
struct THunk {
  size_t First = 0;
  size_t Last = 0;
};

// The changes of the compared lists, in order.
std::vector<TChange> FindChanges(const TUnifiedInput& input);

// The hunks of the changes with `context` lines of context. With
// ignoreBlankLines, as diff's -B: a hunk of changes of blank lines only is
// left out, and such a change joins the hunk before only where its own
// context reaches it.
std::vector<THunk> FindHunks(const std::vector<TChange>& changes, int64_t context,
                             bool ignoreBlankLines);

// A hunk's range in its header: "l,s", "l" for one line, "l,0" (the line
// before) for none.
std::string HunkRange(int64_t start, int64_t count);

// A header's time as GNU diff writes it: "2027-01-01 04:12:43.123456789 +0000".
std::string HeaderTime(const TFileTime& time);

// Writes the diff; false, with nothing written, when there is no change.
bool WriteUnified(const TUnifiedInput& input, TTextOut& out);
