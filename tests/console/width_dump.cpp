// Prints the console layer's width table as the program sees it, for
// unicode_width_test.py: the Unicode version, then one line per run of code
// points of one width and kind, "first last width format" in hex and decimal.
#include <cstdio>

#include "console/unicode_width.h"

int main() {
  std::printf("version %s\n", UnicodeWidthVersion());
  char32_t start = 0;
  auto kind = [](char32_t c) { return CellWidth(c) * 2 + (IsFormatCharacter(c) ? 1 : 0); };
  for (char32_t c = 1; c <= 0x110000; ++c) {
    if (c == 0x110000 || kind(c) != kind(start)) {
      std::printf("%X %X %d %d\n", static_cast<unsigned>(start), static_cast<unsigned>(c - 1),
                  CellWidth(start), IsFormatCharacter(start) ? 1 : 0);
      start = c;
    }
  }
  return 0;
}
