#include "viewer/text_cells.h"

#include <algorithm>
#include <iterator>

#include "compare/casefold.h"
#include "compare/codepages.h"
#include "compare/equality.h"
#include "console/cp866.h"
#include "console/unicode_width.h"
#include "console/utf8.h"
#include "linestore/line_ends.h"

namespace {

TGlyph Glyph(char32_t c, uint8_t width = 1) {
  TGlyph g;
  g.Char = c;
  g.Key = c;
  g.Width = width;
  return g;
}

// The glyph of a byte shown as itself (through the table, or as its code
// page 866 glyph), compared under the fold table when one is given.
TGlyph ByteGlyph(uint8_t b, const TByteTable* table, const TByteTable* fold) {
  TGlyph g = Glyph(kCp866ToUnicode[table != nullptr ? (*table)[b] : b]);
  if (fold != nullptr) {
    const uint8_t folded = (*fold)[b];
    g.Key = kCp866ToUnicode[table != nullptr ? (*table)[folded] : folded];
  }
  return g;
}

// Where the glyphs of a line go, and how far they have come: the cells they
// take and the bytes of the shown text (the line's bytes with each tab as
// its blanks) they stand for. With Shown set, that text is written too.
struct TGlyphSink {
  std::vector<TGlyph>& Glyphs;
  const TGlyphLimit& Limit;
  std::string* Shown = nullptr;
  int64_t Columns = 0;
  uint32_t At = 0;      // in the shown text
  uint32_t Source = 0;  // in the text the glyphs are made from

  bool Full() const { return Columns >= Limit.Columns || Glyphs.size() >= Limit.Glyphs; }
  // Adds a glyph for the bytes of one character; false, with nothing added,
  // once the limit is reached.
  bool Add(TGlyph g, std::string_view bytes) {
    if (Full()) return false;
    g.Byte = At;
    g.Source = Source;
    Glyphs.push_back(g);
    Columns += g.Width;
    Pass(bytes);
    return true;
  }
  // Bytes that add no glyph of their own (a combining mark).
  void Pass(std::string_view bytes) {
    At += static_cast<uint32_t>(bytes.size());
    Source += static_cast<uint32_t>(bytes.size());
    if (Shown != nullptr) Shown->append(bytes);
  }
  // A tab: a blank for each cell up to the next tab stop, each standing for
  // the tab's one byte of the text.
  bool AddTab() {
    const int64_t stop = NextTabStop(Columns);
    const uint32_t tab = Source;
    while (Columns < stop) {
      TGlyph g = Glyph(' ');
      g.Tab = true;
      Source = tab;
      if (!Add(g, " ")) return false;
    }
    Source = tab + 1;
    return true;
  }
};

void TableGlyphs(std::string_view bytes, const TByteTable& display, bool mask,
                 const TByteTable* fold, TGlyphSink& sink) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    auto b = static_cast<uint8_t>(bytes[i]);
    if (b == kTab) {
      if (!sink.AddTab()) return;
      continue;
    }
    if (mask && Masked(b)) b = kMaskByte;
    if (!sink.Add(ByteGlyph(b, &display, fold), bytes.substr(i, 1))) return;
  }
}

// A combining mark goes onto the character before it (a blank at the start
// of a line); marks past the cell's room are dropped.
void AddMark(char32_t mark, std::vector<TGlyph>& glyphs) {
  for (char32_t& slot : glyphs.back().Marks) {
    if (slot == 0) {
      slot = mark;
      return;
    }
  }
}

// With `tabs`, a tab reaches the next tab stop (a line's text); without,
// it shows as its glyph, as every other control does (a name).
void Utf8Glyphs(std::string_view text, bool mask, const TByteTable* fold, bool tabs,
                TGlyphSink& sink) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const size_t length = text.size();
  std::vector<TGlyph>& glyphs = sink.Glyphs;
  size_t i = 0;
  while (i < length) {
    const size_t start = i;
    const uint8_t b = bytes[i];
    if (b < 0x80) {
      ++i;
      if (tabs && b == kTab) {
        if (!sink.AddTab()) return;
        continue;
      }
      if (!sink.Add(ByteGlyph(mask && Masked(b) ? kMaskByte : b, nullptr, fold),
                    text.substr(start, 1))) {
        return;
      }
      continue;
    }
    char32_t c = 0;
    const int n = Utf8Decode(bytes + i, length - i, c);
    if (n == 0) {
      ++i;
      if (!sink.Add(ByteGlyph(mask ? kMaskByte : b, nullptr, fold), text.substr(start, 1))) return;
      continue;
    }
    i += static_cast<size_t>(n);
    const std::string_view own = text.substr(start, static_cast<size_t>(n));
    bool added = true;
    if (mask) {
      added = sink.Add(Glyph(kCp866ToUnicode[kMaskByte]), own);
    } else if (c <= 0x9F || IsFormatCharacter(c)) {
      TGlyph g = Glyph(kControlMark);
      g.Control = true;
      added = sink.Add(g, own);
    } else if (const int width = CellWidth(c); width == 0) {
      if (glyphs.empty()) {
        added = sink.Add(Glyph(' '), own);
      } else {
        sink.Pass(own);
      }
      if (added) AddMark(c, glyphs);
    } else {
      TGlyph g = Glyph(c, static_cast<uint8_t>(width));
      // Folding case, a character compares as its simple case folding.
      if (fold != nullptr) g.Key = SimpleCaseFold(c);
      added = sink.Add(g, own);
    }
    if (!added) return;
  }
}

// The glyphs of a line's bytes (compressed first when the options say so).
void MakeGlyphs(std::string_view bytes, TTextForm form, const TByteTable& display,
                const TCompareOptions& options, TGlyphSink& sink) {
  std::string compressed;
  if (options.CompressWhite) {
    compressed.assign(bytes);
    CompressBlanks(compressed, options.IgnoreAllWhite);
    bytes = compressed;
  }
  sink.Glyphs.reserve(std::min<size_t>(bytes.size(), 1024));
  const bool mask = options.Mask != 0;
  const TByteTable* fold = options.IgnoreCase ? options.Fold : nullptr;
  if (form == TTextForm::Utf8) {
    Utf8Glyphs(bytes, mask, fold, true, sink);
  } else {
    TableGlyphs(bytes, display, mask, fold, sink);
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
  TGlyphSink sink{glyphs, limit};
  MakeGlyphs(bytes, form, display, options, sink);
}

std::string_view ExpandTabs(std::string_view bytes, TTextForm form, const TCompareOptions& options,
                            std::string& out) {
  // Compression makes every tab a blank on its own; a line without a tab
  // is shown as it is.
  if (options.CompressWhite || bytes.find('\t') == std::string_view::npos) return bytes;
  out.clear();
  out.reserve(bytes.size() + 2 * kTabStop);
  std::vector<TGlyph> glyphs;
  const TGlyphLimit none;
  TGlyphSink sink{glyphs, none, &out};
  MakeGlyphs(bytes, form, kDefaultDisplay, options, sink);
  return out;
}

int64_t GlyphColumns(const std::vector<TGlyph>& glyphs) {
  int64_t columns = 0;
  for (const TGlyph& g : glyphs) columns += g.Width;
  return columns;
}

// First is overwritten by each glyph starting at or before from, so the last such glyph sets it.
// With glyphs at bytes 0, 1 and 4, the middle one two cells wide, bytes [2, 4) give cells 2 to 3.
// No glyphs, or to at 0, leave the empty range 1 to 0.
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
      return index < glyphs.size() && InSpans(*colors.Changed, g.Source) ? colors.DiffersAttr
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
    const TGlyphLimit none;
    TGlyphSink sink{glyphs, none};
    Utf8Glyphs(bytes, false, nullptr, false, sink);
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
