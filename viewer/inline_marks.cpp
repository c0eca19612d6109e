#include "viewer/inline_marks.h"

#include "compare/casefold.h"
#include "console/unicode_width.h"
#include "console/utf8.h"

namespace {

// The line's units, false when it is too long to be aligned. The equality
// form has the same bytes at the same places as the compressed text the
// glyphs are made from: masking and folding keep every length.
bool MakeUnits(const TTextViews& views, int pane, TLineText text, const TCompareOptions& options,
               TLineUnits& units) {
  units.Starts.clear();
  units.Keys.clear();
  const std::string_view shown = ShownBytes(views, pane, text);
  // A character takes at most four bytes: longer texts hold too many.
  if (shown.size() > 4 * kMaxAlignUnits) return false;
  // Unicode's folding may change a character's length: in a UTF-8 pane the
  // form is made unfolded, and each unit folded on its own below.
  const TSide side = pane == 1 ? TSide::First : TSide::Second;
  const bool foldUnits = FoldsUtf8(options, side) && PaneForm(views, pane) == TTextForm::Utf8;
  TCompareOptions formOptions = options;
  if (foldUnits) formOptions.IgnoreCase = 0;
  const std::string_view form = EqualityForm(shown, formOptions, units.Form, side);
  units.End = static_cast<uint32_t>(form.size());
  if (PaneForm(views, pane) == TTextForm::Table) {
    if (form.size() > kMaxAlignUnits) return false;
    // One byte a character: the key of a byte is the byte with its count.
    for (const char c : form) units.Keys.push_back(static_cast<uint8_t>(c) | (uint64_t{1} << 56));
    return true;
  }
  // Where the glyphs start, found in the compressed text (not the masked
  // or folded form: a mask turns a sequence's bytes into one symbol each).
  std::string compressed;
  std::string_view glyphText = shown;
  if (options.CompressWhite) {
    compressed.assign(shown);
    CompressBlanks(compressed, options.IgnoreAllWhite);
    glyphText = compressed;
  }
  GlyphStarts(glyphText, TTextForm::Utf8, options.Mask != 0, units.Starts);
  if (units.Starts.size() > kMaxAlignUnits) return false;
  for (size_t u = 0; u < units.Starts.size(); ++u) {
    const uint32_t end = u + 1 < units.Starts.size() ? units.Starts[u + 1] : units.End;
    const std::string_view unit = form.substr(units.Starts[u], end - units.Starts[u]);
    if (!foldUnits) {
      units.Keys.push_back(UnitKey(unit));
      continue;
    }
    std::string folded(unit), grown;
    const size_t length = FoldUtf8(reinterpret_cast<uint8_t*>(folded.data()), folded.size(), grown);
    units.Keys.push_back(UnitKey(length == SIZE_MAX ? grown : folded.substr(0, length)));
  }
  return true;
}

uint32_t StartOf(const TLineUnits& units, size_t u) {
  return units.Starts.empty() ? static_cast<uint32_t>(u) : units.Starts[u];
}

// The spans of the unmatched units, runs of neighbours joined.
void SpansOf(const TLineUnits& units, std::vector<TByteSpan>& spans) {
  spans.clear();
  const size_t count = units.Unmatched.size();
  for (size_t u = 0; u < count; ++u) {
    if (units.Unmatched[u] == 0) continue;
    const uint32_t from = StartOf(units, u);
    const uint32_t to = u + 1 < count ? StartOf(units, u + 1) : units.End;
    if (!spans.empty() && spans.back().To == from) {
      spans.back().To = to;
    } else {
      spans.push_back(TByteSpan{from, to});
    }
  }
}

}  // namespace

void GlyphStarts(std::string_view text, TTextForm form, bool mask, std::vector<uint32_t>& starts) {
  starts.clear();
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const size_t length = text.size();
  for (size_t i = 0; i < length;) {
    const auto at = static_cast<uint32_t>(i);
    if (form == TTextForm::Table || bytes[i] < 0x80) {
      starts.push_back(at);
      ++i;
      continue;
    }
    char32_t c = 0;
    const int n = Utf8Decode(bytes + i, length - i, c);
    if (n == 0) {
      starts.push_back(at);
      ++i;
      continue;
    }
    i += static_cast<size_t>(n);
    const bool onto = !mask && c > 0x9F && !IsFormatCharacter(c) && CellWidth(c) == 0;
    if (!onto || starts.empty()) starts.push_back(at);
  }
}

void RowMarks(const TTextViews& views, TLineText text1, TLineText text2,
              const TCompareOptions& options, TRowMarks& marks) {
  marks.Kind = TUnitMarks::Positional;
  marks.Changed1.clear();
  marks.Changed2.clear();
  if (options.Obtuse) return;
  TLineUnits& units1 = marks.Units1;
  TLineUnits& units2 = marks.Units2;
  if (!MakeUnits(views, 1, text1, options, units1) ||
      !MakeUnits(views, 2, text2, options, units2)) {
    return;
  }
  marks.Kind = MarkUnits(units1.Keys, units2.Keys, units1.Unmatched, units2.Unmatched);
  if (marks.Kind == TUnitMarks::Positional) return;
  SpansOf(units1, marks.Changed1);
  SpansOf(units2, marks.Changed2);
}
