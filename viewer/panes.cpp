#include "viewer/panes.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "viewer/clip.h"
#include "viewer/colors.h"
#include "viewer/fold_map.h"
#include "viewer/inline_marks.h"
#include "viewer/layout.h"
#include "viewer/text_cells.h"
#include "viewer/text_views.h"

namespace {

constexpr uint8_t kLabelLeft = 0xB4;   // ┤
constexpr uint8_t kLabelRight = 0xC3;  // ├
constexpr uint8_t kThinLine = 0xC4;    // ─
constexpr int32_t kMaxNumberedLines = 99999;
constexpr int kLabelWidth = 9;  // cells a label's erasing covers

// The mark of a row in the marks column shown without colours: '|'
// differing, '<' a line of the first file only, '>' of the second only,
// blank same (a blank line against nothing too, when such lines count as
// equal to nothing).
char RowMark(const TLineEntry& line1, const TLineEntry& line2) {
  if (RowIsSame(line1, line2)) return ' ';
  if (IsFiller(line1)) return '>';
  if (IsFiller(line2)) return '<';
  return line1.Mark == lmDiffers ? '|' : ' ';
}

// A filler row: a hyphen under the numbers' last digit when line numbers are
// on, blanks otherwise, across the pane; the row's mark after the numbers
// when the panes have a marks column. Opposite a blank line that counts as
// equal to nothing it takes the colour of the same rows.
void DrawFillerRow(const TViewer& viewer, int row, int col, int32_t width, char mark,
                   const TLineEntry& partner) {
  if (width <= 0) return;
  const int32_t hyphen = viewer.State.NumberWidth - 1;  // 1-based column
  const int32_t markAt = viewer.Options.LineNumbers ? viewer.State.NumberWidth : 0;  // 0-based
  std::string text(static_cast<size_t>(std::max<int32_t>(width, markAt + 1)), ' ');
  if (viewer.Options.LineNumbers) text[static_cast<size_t>(hyphen - 1)] = '-';
  if (MarkColumns(viewer.Options) > 0) text[static_cast<size_t>(markAt)] = mark;
  text.resize(static_cast<size_t>(width));  // a pane narrower than 4 shows what fits
  const TColorRole role = partner.Mark == lmSame ? clSame : clFiller;
  ClipPutString(text, row, col, RoleColor(viewer.Options.Colors, role));
}

// A fold row: its label from the pane's first cell (after the marks column,
// blank as for same rows, when the panes have one), blanks after it.
void DrawFoldRow(const TViewer& viewer, int row, int col, int32_t width, int32_t count,
                 uint8_t growing) {
  if (width <= 0) return;
  std::string text = std::string(static_cast<size_t>(MarkColumns(viewer.Options)), ' ');
  text += FoldLabel(count, growing);
  text.resize(static_cast<size_t>(width), ' ');
  ClipPutString(text, row, col, RoleColor(viewer.Options.Colors, clFold));
}

// The in-line marks of a row whose lines differ when highlighting is on
// (positional, unused, for any other row).
void RowMarksOf(const TViewer& viewer, const TLineEntry& line1, const TLineEntry& line2,
                TRowMarks& marks) {
  marks.Kind = TUnitMarks::Positional;
  if (!viewer.Options.Highlight || line1.Mark != lmDiffers || IsFiller(line1) || IsFiller(line2)) {
    return;
  }
  RowMarks(viewer.Text, line1.Text, line2.Text, viewer.Options.Compare, marks);
}

}  // namespace

void DrawPanes(TViewer& viewer, int32_t a1, int32_t a2) {
  TRecordList& File1Lines = viewer.File1Lines;
  TRecordList& File2Lines = viewer.File2Lines;
  const TViewOptions& options = viewer.Options;
  const TViewState& view = viewer.State;
  const TListPos keep1 = Here(File1Lines);
  const TListPos keep2 = Here(File2Lines);

  const TPlace first = FirstLabelPlace(view, options);
  const TPlace second = SecondLabelPlace(view, options);
  const uint8_t frame = RoleColor(viewer.Options.Colors, clFrame);
  // The labels keep off the frame's left corner on a narrow screen (a
  // label's right end stands on the right corner, as on every screen).
  const int last = view.ScreenCols;
  if (!options.LineNumbers || a1 > kMaxNumberedLines || a2 > kMaxNumberedLines) {
    ClipPutStringWithin(TopLineLabel(a1 + 1), first.Row, first.Col, frame, 2, last);
    ClipPutStringWithin(TopLineLabel(a2 + 1), second.Row, second.Col, frame, 2, last);
  } else if (!options.Rulers) {
    const std::string line(kLabelWidth, static_cast<char>(kThinLine));
    ClipPutStringWithin(line, first.Row, first.Col, frame, 2, last);
    ClipPutStringWithin(line, second.Row, second.Col, frame, 2, last);
  }

  const int32_t width = PaneWidth(view, options);
  const int32_t rows = view.PaneRows;
  int32_t i = 1;
  int32_t number1 = a1;
  int32_t number2 = a2;
  const TFoundText& found = viewer.Search.Found;
  TRowMarks marks;
  // Rows whose place on screen may still change as more rows come are
  // not drawn yet.
  const int32_t finalRows = FinalRows(viewer.Folds, std::min(File1Lines.Count, File2Lines.Count));
  viewer.Folds.GrowingDrawn = -1;
  if (File1Lines.Count > 0 && File2Lines.Count > 0) {
    while (i <= rows && File1Lines.Index < finalRows) {
      if (const TFold* fold = FoldStartingAt(viewer.Folds, File1Lines.Index)) {
        DrawFoldRow(viewer, 3 + i, 1, width, fold->Lines1, fold->Growing);
        const TPlace place = SecondPaneRow(view, options, i);
        DrawFoldRow(viewer, place.Row, place.Col, width, fold->Lines2, fold->Growing);
        number1 += fold->Lines1;
        number2 += fold->Lines2;
        ++i;
        if (fold->Growing) viewer.Folds.GrowingDrawn = viewer.Folds.Changes;
        if (fold->After1.Node == nullptr || fold->Growing) break;
        GoTo(File1Lines, fold->After1);
        GoTo(File2Lines, fold->After2);
        continue;
      }
      const TLineEntry& line1 = CurrentLine(File1Lines);
      const TLineEntry& line2 = CurrentLine(File2Lines);
      const bool foundRow = found.Row == File1Lines.Index;
      RowMarksOf(viewer, line1, line2, marks);
      if (IsFiller(line1)) {
        DrawFillerRow(viewer, 3 + i, 1, width, RowMark(line1, line2), line2);
      } else {
        ++number1;
        DrawPaneRow(viewer, line1, line2, 3 + i, 1, width, number1, foundRow ? found.Column1 : 0, 1,
                    &marks);
      }
      const TPlace place = SecondPaneRow(view, options, i);
      if (IsFiller(line2)) {
        DrawFillerRow(viewer, place.Row, place.Col, width, RowMark(line1, line2), line1);
      } else {
        ++number2;
        DrawPaneRow(viewer, line2, line1, place.Row, place.Col, width, number2,
                    foundRow ? found.Column2 : 0, 2, &marks);
      }
      ++i;
      const bool more1 = Next(File1Lines);
      const bool more2 = Next(File2Lines);
      if (!more1 || !more2) break;
    }
  }
  const uint8_t filler = RoleColor(viewer.Options.Colors, clFiller);
  for (; i <= rows; ++i) {
    ClipPutRepeated(view.ScreenCols, ' ', 3 + i, 1, filler);
    if (options.Horizontal) ClipPutRepeated(view.ScreenCols, ' ', view.SplitRow + i, 1, filler);
  }

  GoTo(File1Lines, keep1);
  GoTo(File2Lines, keep2);
}

void DrawPaneRow(const TViewer& viewer, const TLineEntry& entry, const TLineEntry& partner, int row,
                 int col, int32_t width, int32_t number, int32_t found, int pane,
                 const TRowMarks* marks) {
  if (width <= 0) return;
  std::string label;
  if (viewer.Options.LineNumbers) label = NumberLabel(number, viewer.State.NumberWidth);
  // A pane narrower than the number field shows what of the field fits.
  if (static_cast<int32_t>(label.size()) > width) label.resize(static_cast<size_t>(width));
  const bool differs = entry.Mark == lmDiffers;
  ClipPutString(label, row, col,
                RoleColor(viewer.Options.Colors, differs ? clNumberDiffers : clNumber));
  // Without colours, a column after the numbers tells the row's kind.
  if (MarkColumns(viewer.Options) > 0 && static_cast<int32_t>(label.size()) < width) {
    const char mark = pane == 1 ? RowMark(entry, partner) : RowMark(partner, entry);
    label.push_back(mark);
    ClipPutString(std::string_view(&label.back(), 1), row, col + static_cast<int>(label.size()) - 1,
                  RoleColor(viewer.Options.Colors, clFrame));
  }
  const int32_t textWidth = width - static_cast<int32_t>(label.size());
  if (textWidth <= 0) return;

  const TCompareOptions& compare = viewer.Options.Compare;
  std::vector<TGlyph> glyphs;
  // Only what the pane shows is made of the line: up to its last column.
  const int64_t lastColumn =
      static_cast<int64_t>(std::max<int32_t>(viewer.State.FirstColumn, 1)) + textWidth - 1;
  EntryGlyphs(viewer.Text, pane, entry.Text, compare, glyphs, TGlyphLimit{lastColumn});
  std::vector<TGlyph> other;
  TRowColors colors;
  colors.Attr = RoleColor(viewer.Options.Colors, clSame);
  if (differs) {
    colors.Attr = RoleColor(viewer.Options.Colors, clDiffers);
    colors.DiffersAttr = RoleColor(viewer.Options.Colors, clDiffersChar);
    colors.ControlsStandOut = true;
    if (viewer.Options.Highlight) {
      TRowMarks own;
      if (marks == nullptr) {
        RowMarksOf(viewer, pane == 1 ? entry : partner, pane == 1 ? partner : entry, own);
        marks = &own;
      }
      if (IsFiller(partner)) {
        colors.Attr = colors.DiffersAttr;
      } else if (marks->Kind != TUnitMarks::Positional) {
        colors.Changed = pane == 1 ? &marks->Changed1 : &marks->Changed2;
      } else {
        // The partner's characters as far as this row's indexes go.
        const size_t indexes = glyphs.size() + static_cast<size_t>(textWidth);
        EntryGlyphs(viewer.Text, 3 - pane, partner.Text, compare, other,
                    TGlyphLimit{INT64_MAX, indexes});
        colors.Partner = &other;
      }
    }
  }
  if (found > 0) {
    // The find's characters, by the bytes of the line's shown form.
    colors.MarkFrom = static_cast<uint32_t>(found - 1);
    const TFoundText& find = viewer.Search.Found;
    colors.MarkTo =
        colors.MarkFrom + static_cast<uint32_t>(pane == 1 ? find.Length1 : find.Length2);
    colors.MarkAttr = RoleColor(viewer.Options.Colors, clFound);
  }
  std::vector<TCell> cells;
  SliceCells(glyphs, viewer.State.FirstColumn, textWidth, colors, cells);
  ClipPutCells(cells, row, col + static_cast<int>(label.size()));
}

bool LineOnScreenReaches(TViewer& viewer, int64_t columns) {
  TRecordList& File1Lines = viewer.File1Lines;
  TRecordList& File2Lines = viewer.File2Lines;
  if (columns <= 0) return true;
  if (File1Lines.Count == 0 || File2Lines.Count == 0) return false;
  const TListPos keep1 = Here(File1Lines);
  const TListPos keep2 = Here(File2Lines);
  bool reaches = false;
  std::vector<TGlyph> glyphs;
  auto measure = [&](const TLineEntry& entry, int pane) {
    if (reaches || IsFiller(entry)) return;
    EntryGlyphs(viewer.Text, pane, entry.Text, viewer.Options.Compare, glyphs,
                TGlyphLimit{columns});
    reaches = GlyphColumns(glyphs) >= columns;
  };
  const int32_t finalRows = FinalRows(viewer.Folds, std::min(File1Lines.Count, File2Lines.Count));
  for (int32_t i = 1; i <= viewer.State.PaneRows && !reaches && File1Lines.Index < finalRows; ++i) {
    if (const TFold* fold = FoldStartingAt(viewer.Folds, File1Lines.Index)) {
      if (fold->After1.Node == nullptr || fold->Growing) break;
      GoTo(File1Lines, fold->After1);
      GoTo(File2Lines, fold->After2);
      continue;
    }
    measure(CurrentLine(File1Lines), 1);
    measure(CurrentLine(File2Lines), 2);
    const bool more1 = Next(File1Lines);
    const bool more2 = Next(File2Lines);
    if (!more1 || !more2) break;
  }
  GoTo(File1Lines, keep1);
  GoTo(File2Lines, keep2);
  return reaches;
}

std::string NumberLabel(int32_t number, int32_t width) {
  const std::string digits = std::to_string(number);
  // One column is kept for the blank after the digits. Width 5 gives 42 as two blanks, 42 and a
  // blank, while 12345 fills the field with no blank.
  const auto room = static_cast<size_t>(std::max<int32_t>(width, 1) - 1);
  if (digits.size() > room) return digits;
  return std::string(room - digits.size(), ' ') + digits + ' ';
}

std::string TopLineLabel(int32_t number) {
  const std::string digits = std::to_string(number);
  std::string label(1, static_cast<char>(kLabelLeft));
  // Padding to eight digits keeps the label at ten cells, so a shorter number covers a longer one;
  // 42 gets six blanks before it.
  if (digits.size() < 8) label.append(8 - digits.size(), ' ');
  label += digits;
  label.push_back(static_cast<char>(kLabelRight));
  return label;
}
