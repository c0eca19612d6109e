// The in-line marks of a differing row: which characters of its two lines
// the differing-character colour marks. The lines' characters as compared
// (compressed, masked and folded as the options say) are aligned, and what
// the alignment leaves unmatched is marked, as spans of the bytes the pane's
// glyphs are made from; long or hardly related lines, and the obtuse
// comparison, keep the positional marks (character i against character i).
#pragma once

#include <vector>

#include "compare/options.h"
#include "compare/unit_align.h"
#include "linestore/lines.h"
#include "viewer/text_cells.h"
#include "viewer/text_views.h"

struct TRowMarks {
  TUnitMarks Kind = TUnitMarks::Positional;
  // Aligned and WholeLine: the marked bytes of pane 1's and pane 2's line,
  // in the text their glyphs are made from (EntryGlyphs), ascending.
  std::vector<TByteSpan> Changed1;
  std::vector<TByteSpan> Changed2;
};

// The marks of a row whose lines differ: text1 in pane 1, text2 in pane 2.
void RowMarks(const TTextViews& views, TLineText text1, TLineText text2,
              const TCompareOptions& options, TRowMarks& marks);
