#include "console/russian_layout.h"

#include <string_view>

uint8_t RussianLayoutScanCode(char32_t c) {
  struct TRow {
    std::u32string_view Letters;  // lower case, one key after another
    uint8_t FirstScan;
  };
  constexpr TRow kRows[] = {
      {U"йцукенгшщзхъ", 0x10},
      {U"фывапролджэ", 0x1E},
      {U"ё", 0x29},
      {U"ячсмитьбю", 0x2C},
  };
  if (c >= U'А' && c <= U'Я') c += 0x20;  // upper case on the same key
  if (c == U'Ё') c = U'ё';
  for (const TRow& row : kRows) {
    const size_t at = row.Letters.find(c);
    if (at != std::u32string_view::npos) return static_cast<uint8_t>(row.FirstScan + at);
  }
  return 0;
}
