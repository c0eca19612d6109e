// The in-line marks of a differing row: which characters of its two lines
// the differing-character colour marks. The lines' characters as compared
// (compressed, masked and folded as the options say) are aligned, and what
// the alignment leaves unmatched is marked, as spans of the bytes the pane's
// glyphs are made from; long or hardly related lines, and the obtuse
// comparison, keep the positional marks (character i against character i).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "compare/equality.h"
#include "compare/options.h"
#include "compare/unit_align.h"
#include "linestore/lines.h"
#include "viewer/text_cells.h"
#include "viewer/text_views.h"

// One line's characters as units: where each starts in the text its glyphs
// are made from, and its number (UnitKey) made of its bytes in the line's
// equality form. Kept from row to row so that a screen of rows reuses room.
struct TLineUnits {
  std::vector<uint32_t> Starts;
  std::vector<uint64_t> Keys;
  std::vector<uint8_t> Unmatched;
  uint32_t End = 0;  // the text's length
  TFormBuffer Form;
};

struct TRowMarks {
  TUnitMarks Kind = TUnitMarks::Positional;
  // Aligned and WholeLine: the marked bytes of pane 1's and pane 2's line,
  // in the text their glyphs are made from (EntryGlyphs), ascending.
  std::vector<TByteSpan> Changed1;
  std::vector<TByteSpan> Changed2;
  TLineUnits Units1;
  TLineUnits Units2;
};

// The marks of a row whose lines differ: text1 in pane 1, text2 in pane 2.
void RowMarks(const TTextViews& views, TLineText text1, TLineText text2,
              const TCompareOptions& options, TRowMarks& marks);

// Where each glyph that LineGlyphs makes of a text (already compressed if
// compression is on) starts, without making the glyphs: every byte in the
// table form; in UTF-8 every character but a combining mark, which goes onto
// the character before it (with mask on, every sequence).
void GlyphStarts(std::string_view text, TTextForm form, bool mask, std::vector<uint32_t>& starts);
