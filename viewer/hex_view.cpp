/*
 * Draws the byte view: each row of the alignment becomes one line of cells for each file, with an
 * optional mark, the offset, the bytes in hex and the same bytes as characters. DrawHexPanes walks
 * down from Hex.Top, fetches a row, decides whether it differs and hands both sides to
 * HexRowCells, each with the other's bytes as partner. Both panes share one layout, so bytes at
 * the same position in a row stand in the same column.
 */
#include "viewer/hex_view.h"

#include <string>

#include "compare/codepages.h"
#include "console/cp866.h"
#include "viewer/clip.h"
#include "viewer/colors.h"
#include "viewer/layout.h"
#include "viewer/text_views.h"

namespace {

constexpr uint8_t kThinLine = 0xC4;  // ─
constexpr int kLabelWidth = 9;       // cells a top-line label takes
constexpr std::string_view kHexDigits = "0123456789ABCDEF";

void Put(std::vector<TCell>& cells, size_t at, char32_t c, uint8_t attr) {
  // Cells past the pane's width are dropped, which is what cuts a row off when even the smallest
  // layout does not fit.
  if (at >= cells.size()) return;
  cells[at].Char = c;
  cells[at].Attr = attr;
}

}  // namespace

THexLayout HexLayoutOf(const TViewer& viewer) {
  const TByteAlign& align = viewer.Hex.Align;
  // The mark's column comes off the width first, or a layout that just fits would lose its last
  // character.
  return HexLayoutFor(PaneWidth(viewer.State, viewer.Options) - MarkColumns(viewer.Options),
                      static_cast<int64_t>(align.File1.size()),
                      static_cast<int64_t>(align.File2.size()), viewer.Options.LineNumbers != 0);
}

const TByteTable& HexTableOf(const TViewer& viewer) {
  // Step 2 is UTF-8, whose bytes show one by one as their glyphs.
  return viewer.Text.Step == 2 ? kDefaultDisplay : *viewer.Text.Display;
}

std::vector<TCell> HexRowCells(const THexLayout& layout, int32_t width, const THexCellsIn& in) {
  if (width <= 0) return {};
  static const TViewColors kDefaults{};
  const TViewColors& colors = in.Colors ? *in.Colors : kDefaults;
  // This file has no byte on the row: no offset is shown, only filler, with the mark if there is
  // one.
  if (in.Count == 0) {
    std::vector<TCell> blank(static_cast<size_t>(width), TCell{' ', RoleColor(colors, clFiller)});
    if (in.Mark != 0) blank[0].Char = static_cast<char32_t>(in.Mark);
    return blank;
  }
  const uint8_t rowAttr = RoleColor(colors, in.Differs ? clDiffers : clSame);
  std::vector<TCell> cells(static_cast<size_t>(width), TCell{' ', rowAttr});
  size_t at = 0;
  if (in.Mark != 0) Put(cells, at++, static_cast<char32_t>(in.Mark), rowAttr);
  if (layout.Digits > 0) {
    const uint8_t attr = RoleColor(colors, clOffset);
    for (int32_t d = layout.Digits - 1; d >= 0; --d) {
      // Takes four bits a digit from the highest down, so offset 1A2B in 8 digits shows as
      // 00001A2B.
      const auto digit = static_cast<size_t>((static_cast<uint64_t>(in.Offset) >> (4 * d)) & 0xF);
      Put(cells, at++, static_cast<char32_t>(kHexDigits[digit]), attr);
    }
    Put(cells, at++, ' ', attr);
  }
  const size_t hexAt = at;
  // Counted from the bytes a full row holds, not from Count, so the characters of a short row stay
  // in their column. With 8 digits and no mark, hex starts at cell 9 and the characters at 9 + 49
  // = 58.
  const size_t charAt = hexAt + static_cast<size_t>(3 * layout.PerRow + 1);
  for (int32_t k = 0; k < in.Count; ++k) {
    const uint8_t byte = in.Bytes[k];
    // PartnerCount is checked before Partner is read, so a byte with no partner counts as
    // different and nothing past the partner's bytes is read.
    const bool marked = in.Differs && in.Marks && (k >= in.PartnerCount || in.Partner[k] != byte);
    const int64_t offset = in.Offset + k;
    uint8_t attr = marked ? RoleColor(colors, clDiffersChar) : rowAttr;
    // Set last, so a find shows over the colour of a difference. A find of length 0 has equal
    // bounds and colours nothing.
    if (offset >= in.FoundFrom && offset < in.FoundTo) attr = RoleColor(colors, clFound);
    const size_t cell = hexAt + static_cast<size_t>(3 * k);
    Put(cells, cell, static_cast<char32_t>(kHexDigits[byte >> 4]), attr);
    Put(cells, cell + 1, static_cast<char32_t>(kHexDigits[byte & 0xF]), attr);
    // The table turns the byte into a CP866 code, which is then looked up as Unicode; unlike
    // Colors, Table has no fallback for null.
    Put(cells, charAt + static_cast<size_t>(k), kCp866ToUnicode[(*in.Table)[byte]], attr);
  }
  return cells;
}

void DrawHexPanes(TViewer& viewer) {
  THexState& hex = viewer.Hex;
  TByteAlign& align = hex.Align;
  const TViewOptions& options = viewer.Options;
  const TViewState& view = viewer.State;
  const THexLayout layout = HexLayoutOf(viewer);
  // A resize or a changed setting may give another number of bytes a row, so the top is put on a
  // row start before rows are taken from it.
  hex.Top = SnapPlace(hex.Top, layout.PerRow);

  // The top-line labels tell nothing of bytes: the frame's line instead.
  const uint8_t frame = RoleColor(options.Colors, clFrame);
  const std::string line(kLabelWidth, static_cast<char>(kThinLine));
  const TPlace first = FirstLabelPlace(view, options);
  const TPlace second = SecondLabelPlace(view, options);
  ClipPutStringWithin(line, first.Row, first.Col, frame, 2, view.ScreenCols);
  ClipPutStringWithin(line, second.Row, second.Col, frame, 2, view.ScreenCols);

  const int32_t width = PaneWidth(view, options);
  const TByteTable& table = HexTableOf(viewer);
  const THexFound& found = hex.Found;
  THexPlace at = hex.Top;
  // Once false it stays false, and the rows left in the panes are cleared; with no bytes in either
  // file that is all of them.
  bool more = HasRow(align, at);
  for (int32_t i = 1; i <= view.PaneRows; ++i) {
    const TPlace place = SecondPaneRow(view, options, i);
    if (!more) {
      ClipPutRepeated(view.ScreenCols, ' ', 3 + i, 1, RoleColor(options.Colors, clFiller));
      // One above the other, the panes have separate screen rows, so the second pane's row is
      // cleared as well.
      if (options.Horizontal)
        ClipPutRepeated(view.ScreenCols, ' ', place.Row, 1, RoleColor(options.Colors, clFiller));
      continue;
    }
    const THexRow row = RowAt(align, at, layout.PerRow);
    const uint8_t differs = RowDiffers(align, row) ? 1 : 0;
    // For a side with no bytes this may point at the end of the file; the count of 0 keeps it from
    // being read.
    const uint8_t* bytes1 = align.File1.data() + row.Side1.Offset;
    const uint8_t* bytes2 = align.File2.data() + row.Side2.Offset;
    THexCellsIn in1{row.Side1.Offset,  bytes1,
                    row.Side1.Count,   bytes2,
                    row.Side2.Count,   differs,
                    options.Highlight, &table,
                    found.Offset1,     found.Offset1 + found.Length1,
                    &options.Colors};
    THexCellsIn in2{row.Side2.Offset,  bytes2,
                    row.Side2.Count,   bytes1,
                    row.Side1.Count,   differs,
                    options.Highlight, &table,
                    found.Offset2,     found.Offset2 + found.Length2,
                    &options.Colors};
    if (MarkColumns(options) > 0) {
      // Bytes only in the second file give '>', only in the first '<'. An equal row gets a blank
      // and not 0, since 0 would leave out the column and shift the row by one cell.
      const char mark = row.Side1.Count == 0   ? '>'
                        : row.Side2.Count == 0 ? '<'
                        : differs              ? '|'
                                               : ' ';
      in1.Mark = mark;
      in2.Mark = mark;
    }
    ClipPutCells(HexRowCells(layout, width, in1), 3 + i, 1);
    ClipPutCells(HexRowCells(layout, width, in2), place.Row, place.Col);
    more = NextRow(align, at, layout.PerRow);
  }
}
