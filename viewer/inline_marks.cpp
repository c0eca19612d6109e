#include "viewer/inline_marks.h"

#include <string_view>

#include "compare/equality.h"

namespace {

// A pane's line as units: where each character starts in the text its
// glyphs are made from, and its number made of its bytes in the line's
// equality form (which has the same bytes at the same places: masking and
// folding keep every length). Glyphs that start at the same byte are one
// unit. False when the line is too long to be aligned.
struct TLineUnits {
  std::vector<uint32_t> Starts;
  std::vector<uint64_t> Keys;
  uint32_t End = 0;  // the text's length
};

bool MakeUnits(const TTextViews& views, int pane, TLineText text, const TCompareOptions& options,
               TLineUnits& units) {
  const std::string_view shown = ShownBytes(views, pane, text);
  // A character takes at most four bytes: longer texts hold too many.
  if (shown.size() > 4 * kMaxAlignUnits) return false;
  std::vector<TGlyph> glyphs;
  EntryGlyphs(views, pane, text, options, glyphs);
  TFormBuffer buffer;
  const std::string_view form = EqualityForm(shown, options, buffer);
  units.End = static_cast<uint32_t>(form.size());
  for (const TGlyph& g : glyphs) {
    if (units.Starts.empty() || units.Starts.back() != g.Byte) units.Starts.push_back(g.Byte);
  }
  if (units.Starts.size() > kMaxAlignUnits) return false;
  units.Keys.reserve(units.Starts.size());
  for (size_t u = 0; u < units.Starts.size(); ++u) {
    const uint32_t end = u + 1 < units.Starts.size() ? units.Starts[u + 1] : units.End;
    units.Keys.push_back(UnitKey(form.substr(units.Starts[u], end - units.Starts[u])));
  }
  return true;
}

// The spans of the flagged units, runs of neighbours joined.
void SpansOf(const TLineUnits& units, const std::vector<uint8_t>& flags,
             std::vector<TByteSpan>& spans) {
  spans.clear();
  for (size_t u = 0; u < flags.size(); ++u) {
    if (flags[u] == 0) continue;
    const uint32_t from = units.Starts[u];
    const uint32_t to = u + 1 < units.Starts.size() ? units.Starts[u + 1] : units.End;
    if (!spans.empty() && spans.back().To == from) {
      spans.back().To = to;
    } else {
      spans.push_back(TByteSpan{from, to});
    }
  }
}

}  // namespace

void RowMarks(const TTextViews& views, TLineText text1, TLineText text2,
              const TCompareOptions& options, TRowMarks& marks) {
  marks.Kind = TUnitMarks::Positional;
  marks.Changed1.clear();
  marks.Changed2.clear();
  if (options.Obtuse) return;
  TLineUnits units1;
  TLineUnits units2;
  if (!MakeUnits(views, 1, text1, options, units1) ||
      !MakeUnits(views, 2, text2, options, units2)) {
    return;
  }
  std::vector<uint8_t> flags1;
  std::vector<uint8_t> flags2;
  marks.Kind = MarkUnits(units1.Keys, units2.Keys, flags1, flags2);
  if (marks.Kind == TUnitMarks::Positional) return;
  SpansOf(units1, flags1, marks.Changed1);
  SpansOf(units2, flags2, marks.Changed2);
}
