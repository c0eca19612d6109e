#include "viewer/search.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "compare/equality.h"
#include "linestore/lines.h"
#include "viewer/layout.h"
#include "viewer/scroll.h"
#include "viewer/text_cells.h"
#include "viewer/text_views.h"

namespace {

// Where a match of one row lies in each pane's line.
struct TRowMatch {
  int32_t Column1 = 0;
  int32_t Column2 = 0;
};

// Each line is searched as its pane shows it (without a byte order mark the
// pane leaves out, tabs as their blanks), so that a match's position is one in the shown form.
int32_t FindInPane(const TViewer& viewer, int pane, TLineText text, const TNeedle& needle,
                   TFormBuffer& work) {
  if (text == nullptr) return 0;
  std::string tabs;  // the line with its tabs as blanks, when it holds any
  return FindInBytes(ShownLine(viewer.Text, pane, text, viewer.Options.Compare, tabs), needle,
                     work);
}

TRowMatch MatchRow(TViewer& viewer, const TNeedle& needle, TFormBuffer& work) {
  TRowMatch match;
  match.Column1 = FindInPane(viewer, 1, CurrentLine(viewer.File1Lines).Text, needle, work);
  match.Column2 = FindInPane(viewer, 2, CurrentLine(viewer.File2Lines).Text, needle, work);
  return match;
}

// True when the line holds one of the bytes that can start a match.
bool HoldsLead(std::string_view line, std::string_view leads) {
  for (const char lead : leads) {
    if (std::memchr(line.data(), lead, line.size()) != nullptr) return true;
  }
  return false;
}

// Steps both lists one row down (or up); false at the lists' end.
bool StepBoth(TViewer& viewer, bool forward) {
  if (forward) {
    if (!Next(viewer.File1Lines)) return false;
    Next(viewer.File2Lines);
  } else {
    if (!Prev(viewer.File1Lines)) return false;
    Prev(viewer.File2Lines);
  }
  return true;
}

// Columns of the text area of a pane.
int32_t TextWidth(const TViewer& viewer) {
  const int32_t numbers = viewer.Options.LineNumbers ? viewer.State.NumberWidth : 0;
  return std::max<int32_t>(PaneWidth(viewer.State, viewer.Options) - numbers, 1);
}

// The cells a match from 1-based byte position `at` for length bytes takes
// in the pane's line, as the pane shows it in its text form.
TCellRange MatchCells(const TViewer& viewer, int pane, TLineText text, int32_t at, int32_t length) {
  const auto from = static_cast<uint32_t>(at - 1);
  const auto to = from + static_cast<uint32_t>(length);
  std::vector<TGlyph> glyphs;
  // Each glyph starts at a byte of its own: those before `to` are enough.
  EntryGlyphs(viewer.Text, pane, text, viewer.Options.Compare, glyphs, TGlyphLimit{INT64_MAX, to});
  return CellsOfBytes(glyphs, from, to);
}

// FirstColumn moves (to an odd position) so that the cells of a match are
// shown when they lie outside the columns shown; the start of the line is
// kept when the match fits there.
void ShowColumns(TViewer& viewer, const TCellRange& cells) {
  TViewState& view = viewer.State;
  const int32_t width = TextWidth(viewer);
  if (cells.First >= view.FirstColumn && cells.Last <= int64_t{view.FirstColumn} + width - 1) {
    return;
  }
  int64_t first = cells.Last <= width ? 1 : cells.First;
  if (first % 2 == 0) --first;
  view.FirstColumn = static_cast<int32_t>(std::clamp<int64_t>(first, 1, INT32_MAX));
}

}  // namespace

TNeedle MakeNeedle(std::string_view text, const TCompareOptions& options) {
  TNeedle needle{std::string(text), {}, options};
  if (options.IgnoreCase) FoldText(needle.Text, *options.Fold);
  if (needle.Text.empty()) return needle;
  TCompareOptions byteForm = options;
  byteForm.CompressWhite = 0;  // a single byte: masked and folded only
  TFormBuffer buffer;
  for (int b = 0; b < 256; ++b) {
    const char one = static_cast<char>(b);
    if (EqualityForm(std::string_view(&one, 1), byteForm, buffer)[0] == needle.Text[0]) {
      needle.Leads.push_back(one);
    }
  }
  return needle;
}

int32_t FindInBytes(std::string_view line, const TNeedle& needle, TFormBuffer& work) {
  if (needle.Text.empty()) return 0;
  if (!FormIsText(needle.Options)) {
    // Most lines hold no byte that can start a match: they need no copy.
    if (needle.Leads.size() <= 4 && !HoldsLead(line, needle.Leads)) return 0;
    line = EqualityForm(line, needle.Options, work);
  }
  const size_t at = line.find(needle.Text);
  return at == std::string_view::npos ? 0 : static_cast<int32_t>(at + 1);
}

bool SearchRows(TViewer& viewer, bool forward) {
  TRecordList& File1Lines = viewer.File1Lines;
  TRecordList& File2Lines = viewer.File2Lines;
  if (File1Lines.Count == 0 || File2Lines.Count == 0) return false;
  const TNeedle needle = MakeNeedle(viewer.Search.Last, viewer.Options.Compare);
  if (needle.Text.empty()) return false;

  const int32_t top = File1Lines.Index;
  // A find the view could not bring to the top (the end limit) is still on
  // the screen below it: the next search downwards starts past it.
  const TFoundText& last = viewer.Search.Found;
  const int32_t from =
      forward && last.Row > top && last.Row < top + viewer.State.PaneRows ? last.Row : top;

  const TListPos keep1 = Here(File1Lines);
  const TListPos keep2 = Here(File2Lines);
  TFormBuffer work;
  bool found = false;
  TRowMatch match;
  while (File1Lines.Index != from) StepBoth(viewer, true);
  while (StepBoth(viewer, forward)) {
    match = MatchRow(viewer, needle, work);
    if (match.Column1 > 0 || match.Column2 > 0) {
      found = true;
      break;
    }
  }
  const TLineText text1 = CurrentLine(File1Lines).Text;
  const TLineText text2 = CurrentLine(File2Lines).Text;
  const int32_t row = File1Lines.Index;
  GoTo(File1Lines, keep1);
  GoTo(File2Lines, keep2);
  if (!found) return false;

  if (forward) {
    ScrollDown(viewer, row - top);
  } else {
    ScrollUp(viewer, top - row);
  }
  const auto length = static_cast<int32_t>(needle.Text.size());
  viewer.Search.Found = TFoundText{row, match.Column1, match.Column2, length};
  ShowColumns(viewer, match.Column1 > 0 ? MatchCells(viewer, 1, text1, match.Column1, length)
                                        : MatchCells(viewer, 2, text2, match.Column2, length));
  return true;
}

bool GoToLine(TViewer& viewer, int64_t line) {
  TRecordList& File1Lines = viewer.File1Lines;
  TRecordList& File2Lines = viewer.File2Lines;
  if (File1Lines.Count == 0 || File2Lines.Count == 0) return false;
  const int32_t top = File1Lines.Index;

  // The first row with line - 1 real lines of the first file above it; past
  // the end, the first row that belongs to the last real line.
  const TListPos keep = Here(File1Lines);
  First(File1Lines);
  const int64_t wanted = std::max<int64_t>(line, 1) - 1;
  int64_t above = 0;     // real lines above the row
  int32_t stretch = 0;   // the first row with that many real lines above it
  int32_t lastLine = 0;  // the first row that belongs to the last real line met
  int32_t row = -1;
  do {
    if (above == wanted) {
      row = File1Lines.Index;
      break;
    }
    if (!IsFiller(CurrentLine(File1Lines))) {
      lastLine = stretch;
      ++above;
      stretch = File1Lines.Index + 1;
    }
  } while (Next(File1Lines));
  if (row < 0) row = lastLine;
  GoTo(File1Lines, keep);

  if (row > top) return ScrollDown(viewer, row - top);
  if (row < top) return ScrollUp(viewer, top - row);
  return false;
}
