#include "viewer/text_cells.h"

#include <algorithm>
#include <iterator>

#include "compare/equality.h"
#include "console/cp866.h"
#include "console/unicode_width.h"
#include "console/utf8.h"

namespace {

TGlyph Glyph(char32_t c, uint8_t width = 1) {
  TGlyph g;
  g.Char = c;
  g.Width = width;
  return g;
}

void TableGlyphs(std::string_view bytes, const TByteTable& display, bool mask,
                 const TGlyphLimit& limit, std::vector<TGlyph>& glyphs) {
  if (bytes.size() > limit.Glyphs) bytes = bytes.substr(0, limit.Glyphs);
  if (static_cast<int64_t>(bytes.size()) > limit.Columns) {
    bytes = bytes.substr(0, static_cast<size_t>(std::max<int64_t>(limit.Columns, 0)));
  }
  for (size_t i = 0; i < bytes.size(); ++i) {
    auto b = static_cast<uint8_t>(bytes[i]);
    if (mask && Masked(b)) b = kMaskByte;
    glyphs.push_back(Glyph(kCp866ToUnicode[display[b]]));
    glyphs.back().Byte = static_cast<uint32_t>(i);
  }
}

// A combining mark goes onto the character before it (a blank at the start
// of a line); marks past the cell's room are dropped.
void AddMark(char32_t mark, std::vector<TGlyph>& glyphs) {
  if (glyphs.empty()) glyphs.push_back(Glyph(' '));
  for (char32_t& slot : glyphs.back().Marks) {
    if (slot == 0) {
      slot = mark;
      return;
    }
  }
}

void Utf8Glyphs(std::string_view text, bool mask, const TGlyphLimit& limit,
                std::vector<TGlyph>& glyphs) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const size_t length = text.size();
  int64_t columns = 0;  // cells of the glyphs so far
  size_t i = 0;
  size_t start = 0;  // where the character being added starts
  // A glyph is added while the limit allows one more; the marks that follow
  // the last one still go onto it.
  auto add = [&](const TGlyph& g) {
    if (columns >= limit.Columns || glyphs.size() >= limit.Glyphs) return false;
    glyphs.push_back(g);
    glyphs.back().Byte = static_cast<uint32_t>(start);
    columns += g.Width;
    return true;
  };
  while (i < length) {
    start = i;
    const uint8_t b = bytes[i];
    if (b < 0x80) {
      if (!add(Glyph(kCp866ToUnicode[mask && Masked(b) ? kMaskByte : b]))) return;
      ++i;
      continue;
    }
    char32_t c = 0;
    const int n = Utf8Decode(bytes + i, length - i, c);
    if (n == 0) {
      if (!add(Glyph(kCp866ToUnicode[mask ? kMaskByte : b]))) return;
      ++i;
      continue;
    }
    i += static_cast<size_t>(n);
    bool added = true;
    if (mask) {
      added = add(Glyph(kCp866ToUnicode[kMaskByte]));
    } else if (c <= 0x9F || IsFormatCharacter(c)) {
      TGlyph g = Glyph(kControlMark);
      g.Control = true;
      added = add(g);
    } else if (const int width = CellWidth(c); width == 0) {
      if (glyphs.empty()) added = add(Glyph(' '));
      if (added) AddMark(c, glyphs);
    } else {
      added = add(Glyph(c, static_cast<uint8_t>(width)));
    }
    if (!added) return;
  }
}

// True when the byte lies in one of the ascending spans.
bool InSpans(const std::vector<TByteSpan>& spans, uint32_t byte) {
  const auto after = std::upper_bound(spans.begin(), spans.end(), byte,
                                      [](uint32_t b, const TByteSpan& s) { return b < s.From; });
  return after != spans.begin() && byte < std::prev(after)->To;
}

}  // namespace

void LineGlyphs(std::string_view bytes, TTextForm form, const TByteTable& display,
                const TCompareOptions& options, std::vector<TGlyph>& glyphs,
                const TGlyphLimit& limit) {
  glyphs.clear();
  std::string compressed;
  if (options.CompressWhite) {
    compressed.assign(bytes);
    CompressBlanks(compressed);
    bytes = compressed;
  }
  glyphs.reserve(std::min<size_t>(bytes.size(), 1024));
  const bool mask = options.Mask != 0;
  if (form == TTextForm::Utf8) {
    Utf8Glyphs(bytes, mask, limit, glyphs);
  } else {
    TableGlyphs(bytes, display, mask, limit, glyphs);
  }
}

int64_t GlyphColumns(const std::vector<TGlyph>& glyphs) {
  int64_t columns = 0;
  for (const TGlyph& g : glyphs) columns += g.Width;
  return columns;
}

TCellRange CellsOfBytes(const std::vector<TGlyph>& glyphs, uint32_t from, uint32_t to) {
  TCellRange range;
  int64_t column = 1;  // where the next glyph starts
  for (const TGlyph& g : glyphs) {
    if (g.Byte >= to) break;
    if (g.Byte <= from) range.First = column;
    column += g.Width;
    range.Last = column - 1;
  }
  return range;
}

bool IsMultibyteUtf8(std::string_view text) {
  const TUtf8Scan scan = ScanUtf8(text);
  return scan.Valid && scan.Multibyte;
}

TTextForm FormOfText(std::string_view bytes) {
  return IsMultibyteUtf8(bytes) ? TTextForm::Utf8 : TTextForm::Table;
}

void SliceCells(const std::vector<TGlyph>& glyphs, int32_t firstColumn, int32_t width,
                const TRowColors& colors, std::vector<TCell>& cells) {
  cells.clear();
  if (width <= 0) return;
  cells.reserve(static_cast<size_t>(width));
  const int64_t first = std::max<int32_t>(firstColumn, 1);
  const int64_t last = first + width - 1;
  static const TGlyph kBlank = Glyph(' ');
  auto attrOf = [&](size_t index, const TGlyph& g) {
    // A character is marked when any of its bytes is: a find may start
    // inside one (masked bytes match masked bytes anywhere).
    const uint32_t end = index + 1 < glyphs.size() ? glyphs[index + 1].Byte : UINT32_MAX;
    if (index < glyphs.size() && g.Byte < colors.MarkTo && end > colors.MarkFrom) {
      return colors.MarkAttr;
    }
    if (colors.ControlsStandOut && g.Control) return colors.DiffersAttr;
    if (colors.Changed != nullptr) {
      return index < glyphs.size() && InSpans(*colors.Changed, g.Byte) ? colors.DiffersAttr
                                                                       : colors.Attr;
    }
    if (colors.Partner == nullptr) return colors.Attr;
    const TGlyph& other = index < colors.Partner->size() ? (*colors.Partner)[index] : kBlank;
    return g.SameAs(other) ? colors.Attr : colors.DiffersAttr;
  };
  auto blank = [](uint8_t attr) { return TCell{' ', attr}; };
  int64_t column = 1;  // where the next glyph starts
  size_t index = 0;
  for (; index < glyphs.size() && column <= last; ++index) {
    const TGlyph& g = glyphs[index];
    const int64_t end = column + g.Width - 1;
    if (end >= first) {
      const uint8_t attr = attrOf(index, g);
      if (column < first || end > last) {
        // Cut by an edge: a blank for the part that shows.
        for (int64_t c = std::max(column, first); c <= std::min(end, last); ++c) {
          cells.push_back(blank(attr));
        }
      } else {
        TCell cell{g.Char, attr};
        cell.Marks = g.Marks;
        cells.push_back(cell);
        if (g.Width == 2) cells.push_back(TCell{kWideTail, attr});
      }
    }
    column = end + 1;
  }
  // Past the end: blanks, each compared as the next character.
  for (; column <= last; ++column, ++index) {
    if (column >= first) cells.push_back(blank(attrOf(index, kBlank)));
  }
}

std::vector<TCell> TextCells(std::string_view bytes, TTextForm form, uint8_t attr,
                             int32_t maxCells) {
  std::vector<TGlyph> glyphs;
  if (form == TTextForm::Utf8) {
    Utf8Glyphs(bytes, false, TGlyphLimit{}, glyphs);
  } else {
    for (const char ch : bytes) glyphs.push_back(Glyph(kCp866ToUnicode[static_cast<uint8_t>(ch)]));
  }
  std::vector<TCell> cells;
  const int64_t columns = std::min<int64_t>(GlyphColumns(glyphs), std::max(maxCells, 0));
  SliceCells(glyphs, 1, static_cast<int32_t>(columns), TRowColors{attr, attr}, cells);
  return cells;
}

std::string CellsUtf8(const std::vector<TCell>& cells) {
  std::string text;
  for (const TCell& cell : cells) text += CellUtf8(cell);
  return text;
}
