#include "viewer/search.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "compare/casefold.h"
#include "compare/codepages.h"
#include "compare/equality.h"
#include "console/cp866.h"
#include "console/unicode_width.h"
#include "console/utf8.h"
#include "linestore/lines.h"
#include "viewer/layout.h"
#include "viewer/scroll.h"
#include "viewer/text_cells.h"
#include "viewer/text_views.h"
#include "viewer/work.h"

namespace {

// A line longer than this is searched piece by piece, so that ESC can stop
// the search inside it.
constexpr size_t kPieceBytes = size_t{1} << 20;
// Rows searched between two questions whether the work was stopped.
constexpr int32_t kRowsBetweenChecks = 256;
constexpr std::string_view kSearching = " Searching... ESC stops ";

// True when the line holds one of the bytes that can start a match.
bool HoldsLead(std::string_view line, std::string_view leads) {
  for (const char lead : leads) {
    if (std::memchr(line.data(), lead, line.size()) != nullptr) return true;
  }
  return false;
}

// A typed text in the lines' form under compression: each run of blanks and
// tabs is one blank (with `all` every one goes), as in the lines. A run at
// either end of the text stays as one blank: it can only be found as an
// inner run of a line, which the line's form keeps.
void CompressTyped(std::string& text, uint8_t all) {
  const bool lead = !text.empty() && IsWhite(static_cast<uint8_t>(text.front()));
  const bool trail = !text.empty() && IsWhite(static_cast<uint8_t>(text.back()));
  CompressBlanks(text, all);
  if (all != 0) return;
  if (lead) text.insert(text.begin(), ' ');
  if (trail && text.size() > 1) text.push_back(' ');
}

// The line as the needle is searched for in it (line is set to it); false
// when the line can hold no match.
bool SearchedForm(std::string_view& line, const TNeedle& needle, TFormBuffer& work) {
  if (needle.Text.empty()) return false;
  if (!FormIsText(needle.Options)) {
    // Most lines hold no byte that can start a match: they need no copy.
    if (needle.Leads.size() <= 4 && !HoldsLead(line, needle.Leads)) return false;
    line = EqualityForm(line, needle.Options, work, needle.Side);
  }
  return true;
}

// FindInBytes, a piece of a long line at a time, asking between the pieces
// whether the work was stopped (then 0).
int32_t FindInLongLine(std::string_view line, const TNeedle& needle, TFormBuffer& buffer,
                       TLongWork& work) {
  if (!SearchedForm(line, needle, buffer)) return 0;
  const size_t overlap = needle.Text.size() - 1;  // a match may start near a piece's end
  for (size_t from = 0; from < line.size(); from += kPieceBytes) {
    if (from > 0 && WorkStopped(work)) return 0;
    const size_t at = line.substr(from, kPieceBytes + overlap).find(needle.Text);
    if (at != std::string_view::npos) return static_cast<int32_t>(from + at + 1);
  }
  return 0;
}

// The byte of a table that shows a character (code page 866 glyph), -1
// when no byte does; the byte of the glyph itself first.
int TableByteOf(char32_t c, const TByteTable& display) {
  const int glyph = UnicodeToCp866(c);
  if (glyph < 0) return -1;
  if (display[glyph] == glyph) return glyph;
  for (int b = 0; b < 256; ++b) {
    if (display[b] == glyph) return b;
  }
  return -1;
}

}  // namespace

std::string TypedInForm(std::string_view typed, TTextForm form, const TByteTable& display) {
  if (form == TTextForm::Utf8) return std::string(typed);
  std::string bytes;
  const auto* chars = reinterpret_cast<const uint8_t*>(typed.data());
  for (size_t at = 0; at < typed.size();) {
    char32_t c = 0;
    const int length = Utf8Decode(chars + at, typed.size() - at, c);
    if (length <= 0) {
      bytes.push_back(typed[at++]);
      continue;
    }
    const int byte = TableByteOf(c, display);
    if (byte < 0) return {};
    bytes.push_back(static_cast<char>(byte));
    at += static_cast<size_t>(length);
  }
  return bytes;
}

namespace {

// One search through the rows: each pane's needle, scratch space, the work.
struct TRowSearch {
  TRowSearch(TNeedle needle1, TNeedle needle2, const TLongWork& work)
      : Needle1(std::move(needle1)), Needle2(std::move(needle2)), Work(work) {}
  TNeedle Needle1;
  TNeedle Needle2;
  TLongWork Work;
  TFormBuffer Buffer;
  std::string Tabs;  // a line with its tabs as blanks, when it holds any
};

// Each line is searched as its pane shows it (without a byte order mark the
// pane leaves out, tabs as their blanks), so that a match's position is one
// in the shown form.
int32_t FindInPane(const TViewer& viewer, int pane, TLineText text, TRowSearch& search) {
  if (text == nullptr) return 0;
  const std::string_view bytes =
      ShownLine(viewer.Text, pane, text, viewer.Options.Compare, search.Tabs);
  const TNeedle& needle = pane == 1 ? search.Needle1 : search.Needle2;
  if (bytes.size() > kPieceBytes) return FindInLongLine(bytes, needle, search.Buffer, search.Work);
  return FindInBytes(bytes, needle, search.Buffer);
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

TNeedle MakeNeedle(std::string_view text, const TCompareOptions& options, TSide side) {
  TNeedle needle{std::string(text), {}, options, side};
  if (options.CompressWhite) CompressTyped(needle.Text, options.IgnoreAllWhite);
  const bool unicode = FoldsUtf8(options, side);
  if (unicode) {
    std::string grown;
    const size_t length =
        FoldUtf8(reinterpret_cast<uint8_t*>(needle.Text.data()), needle.Text.size(), grown);
    if (length == SIZE_MAX) {
      needle.Text = grown;
    } else {
      needle.Text.resize(length);
    }
  } else if (options.IgnoreCase) {
    FoldText(needle.Text, *options.Fold);
  }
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
  // A tab of the line compresses into the blank a needle starts with.
  if (options.CompressWhite && needle.Text[0] == ' ') needle.Leads.push_back('\t');
  // A character of another length may fold into the first byte (U+212A
  // KELVIN SIGN to k): any byte of a sequence may start a match.
  if (unicode) {
    for (int b = 0x80; b < 0x100; ++b) needle.Leads.push_back(static_cast<char>(b));
  }
  return needle;
}

int32_t FindInBytes(std::string_view line, const TNeedle& needle, TFormBuffer& work) {
  if (!SearchedForm(line, needle, work)) return 0;
  const size_t at = line.find(needle.Text);
  return at == std::string_view::npos ? 0 : static_cast<int32_t>(at + 1);
}

TSearchEnd SearchRows(TViewer& viewer, bool forward, bool again) {
  TRecordList& File1Lines = viewer.File1Lines;
  TRecordList& File2Lines = viewer.File2Lines;
  if (File1Lines.Count == 0 || File2Lines.Count == 0) return TSearchEnd::NotFound;
  const std::string& typed = viewer.Search.Last;
  if (typed.empty()) return TSearchEnd::NotFound;
  const TCompareOptions& options = viewer.Options.Compare;
  const TByteTable& display = *viewer.Text.Display;
  // Each pane's lines are searched folded by their own form, whatever the
  // other file's.
  TCompareOptions own = options;
  own.Utf8First = PaneFoldsUtf8(viewer.Text, 1) ? 1 : 0;
  own.Utf8Second = PaneFoldsUtf8(viewer.Text, 2) ? 1 : 0;
  TRowSearch search{
      MakeNeedle(TypedInForm(typed, PaneForm(viewer.Text, 1), display), own, TSide::First),
      MakeNeedle(TypedInForm(typed, PaneForm(viewer.Text, 2), display), own, TSide::Second),
      StartWork(viewer, kSearching)};
  if (search.Needle1.Text.empty() && search.Needle2.Text.empty()) return TSearchEnd::NotFound;

  const int32_t top = File1Lines.Index;
  // A search again goes on from the last find while the view is where that
  // find left it (the find on the top row, or below it where the view
  // stopped at the end limit); any other search starts at the top row
  // itself.
  const TFoundText& last = viewer.Search.Found;
  const bool onFromLast = again && last.Row >= 0 && last.ViewTop == top;
  const int32_t from = onFromLast ? last.Row : top;

  const TListPos keep1 = Here(File1Lines);
  const TListPos keep2 = Here(File2Lines);
  TFoundText find;
  bool stopped = false;
  while (File1Lines.Index < from && StepBoth(viewer, true)) {
  }
  bool more = !onFromLast || StepBoth(viewer, forward);
  for (int32_t rows = 1; more; ++rows, more = StepBoth(viewer, forward)) {
    if (rows % kRowsBetweenChecks == 0 && WorkStopped(search.Work)) {
      stopped = true;
      break;
    }
    find.Column1 = FindInPane(viewer, 1, CurrentLine(File1Lines).Text, search);
    find.Column2 = FindInPane(viewer, 2, CurrentLine(File2Lines).Text, search);
    if (search.Work.Stopped) {
      stopped = true;
      break;
    }
    if (find.Column1 > 0 || find.Column2 > 0) {
      find.Row = File1Lines.Index;
      break;
    }
  }
  const TLineText text1 = CurrentLine(File1Lines).Text;
  const TLineText text2 = CurrentLine(File2Lines).Text;
  GoTo(File1Lines, keep1);
  GoTo(File2Lines, keep2);
  if (stopped) return TSearchEnd::Stopped;
  if (find.Row < 0) return TSearchEnd::NotFound;

  // A find inside a fold opens it, so that its row can come to the top.
  OpenFoldAt(viewer.Folds, find.Row);
  ScrollToRow(viewer, find.Row);
  find.Length1 = static_cast<int32_t>(search.Needle1.Text.size());
  find.Length2 = static_cast<int32_t>(search.Needle2.Text.size());
  find.ViewTop = File1Lines.Index;
  viewer.Search.Found = find;
  ShowColumns(viewer, find.Column1 > 0 ? MatchCells(viewer, 1, text1, find.Column1, find.Length1)
                                       : MatchCells(viewer, 2, text2, find.Column2, find.Length2));
  return TSearchEnd::Found;
}

bool GoToLine(TViewer& viewer, int64_t line) {
  TRecordList& File1Lines = viewer.File1Lines;
  TRecordList& File2Lines = viewer.File2Lines;
  if (File1Lines.Count == 0 || File2Lines.Count == 0) return false;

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

  // A line inside a fold opens it.
  const bool opened = OpenFoldAt(viewer.Folds, row);
  return ScrollToRow(viewer, row) || opened;
}
