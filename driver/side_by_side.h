// The comparison's rows written in two columns, as the viewer lines them
// up: each row the first file's line (its number first, unless numbers are
// off), a marker (a blank for a same row, '|' for a differing one, '<' for
// a line only in the first file, '>' for one only in the second), then the
// second file's line; each side cut to its column, its characters and cells
// as the viewer shows them. With colour, differing rows stand in the
// viewer's colours for them, their differing characters in its colour for
// those; same rows are plain.
#pragma once

#include <cstdint>

#include "compare/options.h"
#include "driver/text_out.h"
#include "linestore/records.h"
#include "viewer/text_views.h"

struct TSideBySideInput {
  TRecordList& File1Lines;  // compared
  TRecordList& File2Lines;
  int64_t File1Count = 0;  // their lines, fillers left out
  int64_t File2Count = 0;
  const TTextViews& Views;
  const TCompareOptions& Compare;
  int32_t Width = 130;  // the whole row
  bool Numbers = true;
  bool Highlight = true;  // differing characters in their own colour
  bool Color = false;
  bool SuppressCommon = false;  // same rows left out
};

// The marker of a row.
char RowMarker(const TLineEntry& entry1, const TLineEntry& entry2);

// Writes every row (the lists' positions move).
void WriteSideBySide(const TSideBySideInput& input, TTextOut& out);
