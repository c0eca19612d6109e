/*
 * Walks two line lists in step and writes each pair of entries as one text row. WriteSideBySide
 * moves the lists' own current positions, counts the real lines of each side and joins two runs of
 * cells from SideCells around the character RowMarker picks. The lists must already be aligned,
 * since entries are paired by position alone and the walk stops as soon as either list ends.
 */
#include "driver/side_by_side.h"

#include <algorithm>
#include <vector>

#include "linestore/lines.h"
#include "viewer/colors.h"
#include "viewer/layout.h"
#include "viewer/panes.h"

namespace {

// The cells of one side of a row, `width` of them.
void SideCells(const TSideBySideInput& input, const TLineEntry& entry, const TLineEntry& partner,
               int pane, int64_t number, int32_t numberWidth, int32_t width,
               std::vector<TCell>& cells) {
  cells.clear();
  if (IsFiller(entry)) {
    cells.assign(static_cast<size_t>(width), TCell{' ', kPlainCellAttr});
    return;
  }
  std::string label;
  if (input.Numbers) label = NumberLabel(static_cast<int32_t>(number), numberWidth);
  // In a column narrower than the label, the label is cut so that the side still fills no more
  // than its width; no room is then left for text.
  if (static_cast<int32_t>(label.size()) > width) label.resize(static_cast<size_t>(width));
  for (char c : label) cells.push_back(TCell{static_cast<uint8_t>(c), kPlainCellAttr});
  const int32_t textWidth = width - static_cast<int32_t>(label.size());
  if (textWidth <= 0) return;
  std::vector<TGlyph> glyphs;
  EntryGlyphs(input.Views, pane, entry.Text, input.Compare, glyphs, TGlyphLimit{textWidth});
  std::vector<TGlyph> other;
  TRowColors colors;
  colors.Attr = kPlainCellAttr;
  colors.DiffersAttr = kPlainCellAttr;
  if (entry.Mark == lmDiffers) {
    colors.Attr = DefaultColor(clDiffers);
    colors.DiffersAttr = DefaultColor(clDiffersChar);
    colors.ControlsStandOut = true;
    if (input.Highlight) {
      if (IsFiller(partner)) {
        colors.Attr = colors.DiffersAttr;
      } else {
        // The partner is bounded by a number of glyphs, not by its own width: 40 glyphs here and a
        // text width of 58 let 98 through.
        const size_t indexes = glyphs.size() + static_cast<size_t>(textWidth);
        EntryGlyphs(input.Views, 3 - pane, partner.Text, input.Compare, other,
                    TGlyphLimit{INT64_MAX, indexes});
        // Only the address is kept, so `other` is declared outside these blocks to live until
        // SliceCells has used it.
        colors.Partner = &other;
      }
    }
  }
  std::vector<TCell> text;
  SliceCells(glyphs, 1, textWidth, colors, text);
  cells.insert(cells.end(), text.begin(), text.end());
}

}  // namespace

char RowMarker(const TLineEntry& entry1, const TLineEntry& entry2) {
  if (RowIsSame(entry1, entry2)) return ' ';  // a blank line against nothing too
  if (IsFiller(entry2)) return '<';
  if (IsFiller(entry1)) return '>';
  return entry1.Mark == lmSame && entry2.Mark == lmSame ? ' ' : '|';
}

void WriteSideBySide(const TSideBySideInput& input, TTextOut& out) {
  TRecordList& list1 = input.File1Lines;
  TRecordList& list2 = input.File2Lines;
  // The three cells taken off hold the marker and a blank on each side of it: width 130 gives 63
  // per side, a row of 129. Widths below 3 give empty sides.
  const int32_t side = std::max<int32_t>(0, (input.Width - 3) / 2);
  const int32_t numberWidth = NumberWidthFor(input.File1Count, input.File2Count);
  int64_t number1 = 0, number2 = 0;
  std::vector<TCell> left, right;
  bool more = First(list1) && First(list2);
  while (more) {
    const TLineEntry& entry1 = CurrentLine(list1);
    const TLineEntry& entry2 = CurrentLine(list2);
    // Numbers advance before the marker is tested, so rows left out still count and the printed
    // numbers stay true to the files.
    if (!IsFiller(entry1)) ++number1;
    if (!IsFiller(entry2)) ++number2;
    const char marker = RowMarker(entry1, entry2);
    if (marker != ' ' || !input.SuppressCommon) {
      SideCells(input, entry1, entry2, 1, number1, numberWidth, side, left);
      SideCells(input, entry2, entry1, 2, number2, numberWidth, side, right);
      left.push_back(TCell{' ', kPlainCellAttr});
      left.push_back(TCell{static_cast<uint8_t>(marker), kPlainCellAttr});
      left.push_back(TCell{' ', kPlainCellAttr});
      left.insert(left.end(), right.begin(), right.end());
      if (!input.Color) {
        for (TCell& cell : left) cell.Attr = kPlainCellAttr;
      }
      // No plain blanks at the row's end.
      while (!left.empty() && left.back().Char == ' ' && left.back().Attr == kPlainCellAttr &&
             left.back().Marks[0] == 0)
        left.pop_back();
      PutCells(out, left, input.Color);
      EndTextLine(out);
    }
    more = Next(list1) && Next(list2);
  }
}
