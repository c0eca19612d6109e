#include "console/unicode_width.h"

#include <algorithm>
#include <iterator>

#include "console/unicode_width_data.h"

namespace {

// Needs ranges sorted by First and not overlapping: then only the last range starting at or before
// c can hold it. When c lies below the first range there is no such range, and the begin test
// keeps it - 1 from being read.
template <size_t N>
bool InRanges(const TWidthRange (&ranges)[N], char32_t c) {
  const TWidthRange* end = std::end(ranges);
  const TWidthRange* it =
      std::upper_bound(std::begin(ranges), end, c,
                       [](char32_t value, const TWidthRange& r) { return value < r.First; });
  return it != std::begin(ranges) && c <= (it - 1)->Last;
}

// The order matters: a character in both tables counts as zero wide.
int SearchWidth(char32_t c) {
  if (InRanges(kZeroWidthRanges, c)) return 0;
  if (InRanges(kDoubleWidthRanges, c)) return 2;
  return 1;
}

// The Basic Multilingual Plane, where nearly all text lies, as one table:
// the width in bits 0-1, bit 2 set for a format character. Made at first use.
constexpr uint8_t kFormatBit = 4;

const uint8_t* PlaneTable() {
  static const auto* table = [] {
    // Widths reach at most 2, so they never touch kFormatBit, and one byte answers both queries.
    static uint8_t bits[0x10000];
    for (char32_t c = 0; c < 0x10000; ++c) {
      bits[c] =
          static_cast<uint8_t>(SearchWidth(c) | (InRanges(kFormatRanges, c) ? kFormatBit : 0));
    }
    return bits;
  }();
  return table;
}

}  // namespace

int CellWidth(char32_t c) {
  // Below the first combining mark every character is one cell wide (the
  // soft hyphen U+00AD too).
  if (c < 0x300) return 1;
  if (c < 0x10000) return PlaneTable()[c] & 3;
  return SearchWidth(c);
}

bool IsFormatCharacter(char32_t c) {
  if (c < 0xAD) return false;
  if (c < 0x10000) return (PlaneTable()[c] & kFormatBit) != 0;
  return InRanges(kFormatRanges, c);
}

const char* UnicodeWidthVersion() { return kUnicodeWidthVersion; }
