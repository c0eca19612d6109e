/*
 * Answers width and format queries from sorted range tables, and converts between code points and
 * UTF-8. Below U+10000, queries that pass the early exits read a 64 KB table, filled from the
 * ranges on first need; higher code points search the ranges on each call. The UTF-8 functions
 * keep no state and use no range table.
 */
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

std::string Utf8Encode(char32_t c) {
  // Replaced before the length is chosen, so bad input comes out as the three bytes EF BF BD.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  std::string out;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
  return out;
}

int Utf8SequenceLength(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

int Utf8Decode(const uint8_t* bytes, size_t length, char32_t& c) {
  if (length == 0) return 0;
  const uint8_t lead = bytes[0];
  const int count = Utf8SequenceLength(lead);
  if (count == 0 || length < static_cast<size_t>(count)) return 0;
  if (count == 1) {
    c = lead;
    return 1;
  }
  // The smallest value of a sequence of each length: below it, an overlong form.
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  // Keeps the lead's payload bits: for E2 82 AC the mask is 0Fh, giving 2, then 82h, then 20ACh.
  char32_t value = lead & (0x7F >> count);
  for (int k = 1; k < count; ++k) {
    if ((bytes[k] & 0xC0) != 0x80) return 0;
    value = (value << 6) | (bytes[k] & 0x3F);
  }
  // Well-formed bits can still be invalid: E0 80 80 gives 0, below 800h.
  if (value < kLeast[count] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  c = value;
  return count;
}
