// A line's bytes, in either text form, masked or not, shown from any first
// column in a pane of any width, against any partner: the vector UTF-8 scan
// agrees with the byte-wise one; the slice is exactly the pane's width, no
// cell holds a control character or a bidirectional control, a wide
// character's second half always follows its first, and a limited glyph
// list is the start of the whole one.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "compare/codepages.h"
#include "console/unicode_width.h"
#include "linestore/utf8_scan.h"
#include "viewer/text_cells.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

bool Acts(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F || c == 0x061C;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const auto form = input.ConsumeBool() ? TTextForm::Utf8 : TTextForm::Table;
  TCompareOptions options;
  options.Mask = input.ConsumeBool() ? 1 : 0;
  options.CompressWhite = input.ConsumeBool() ? 1 : 0;
  const int32_t first = input.ConsumeIntegralInRange<int32_t>(1, 300);
  const int32_t width = input.ConsumeIntegralInRange<int32_t>(0, 120);
  const std::string partner = input.ConsumeRandomLengthString(600);
  const std::string line = input.ConsumeRemainingBytesAsString();

  const TUtf8Scan fast = ScanUtf8(line);
  const TUtf8Scan slow = ScanUtf8Bytewise(line);
  Check(fast.Valid == slow.Valid, "the vector scan disagrees on validity");
  Check(!fast.Valid || fast.Multibyte == slow.Multibyte, "the vector scan disagrees on 80h");

  std::vector<TGlyph> glyphs;
  std::vector<TGlyph> other;
  LineGlyphs(line, form, kDefaultDisplay, options, glyphs);
  LineGlyphs(partner, form, kDefaultDisplay, options, other);
  std::vector<TGlyph> limited;
  const int64_t last = int64_t{first} + width - 1;
  LineGlyphs(line, form, kDefaultDisplay, options, limited, TGlyphLimit{last});
  Check(limited.size() <= glyphs.size(), "a limited list is longer");
  for (size_t i = 0; i < limited.size(); ++i) {
    Check(limited[i].SameAs(glyphs[i]) && limited[i].Width == glyphs[i].Width,
          "a limited list differs from the start of the whole one");
  }

  std::vector<TCell> cells;
  SliceCells(glyphs, first, width, TRowColors{0x4F, 0x4E, &other, true}, cells);
  Check(static_cast<int32_t>(cells.size()) == width, "the slice is not the pane's width");
  std::vector<TCell> fromLimited;
  SliceCells(limited, first, width, TRowColors{0x4F, 0x4E, &other, true}, fromLimited);
  for (size_t i = 0; i < cells.size(); ++i) {
    const TCell& cell = cells[i];
    Check(cell.Char == fromLimited[i].Char && cell.Marks == fromLimited[i].Marks,
          "the limited list shows other cells");
    if (cell.Char == kWideTail) {
      Check(i > 0 && CellWidth(cells[i - 1].Char) == 2, "a second half without its first");
      continue;
    }
    Check(!Acts(cell.Char), "a control character in a cell");
    for (const char32_t mark : cell.Marks) Check(mark == 0 || !Acts(mark), "a control as a mark");
    if (CellWidth(cell.Char) == 2) {
      Check(i + 1 < cells.size() && cells[i + 1].Char == kWideTail,
            "a first half without its second");
    }
  }
  return 0;
}
