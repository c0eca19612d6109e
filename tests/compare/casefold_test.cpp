// Unicode's simple case folding of UTF-8 text, against the generated table
// and the cases Unicode singles out; code-page text folds by its table alone.
#include "compare/casefold.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "compare/equality.h"
#include "compare/unicode_fold_data.h"

namespace {

std::string Utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

TCompareOptions Utf8Folding() {
  TCompareOptions options;
  options.IgnoreCase = 1;
  options.Utf8First = 1;
  options.Utf8Second = 1;
  return options;
}

// Every code point with a simple folding folds to it, alone and between
// other characters (so that a change of length moves what follows), and
// every other code point folds to itself.
TEST(CaseFoldTest, EveryCodePointAsTheTableSays) {
  const TCompareOptions options = Utf8Folding();
  TFormBuffer buffer;
  size_t next = 0;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    char32_t want = c;
    if (next < std::size(kCaseFolds) && kCaseFolds[next].From == c) want = kCaseFolds[next++].To;
    ASSERT_EQ(SimpleCaseFold(c), want) << std::hex << static_cast<uint32_t>(c);
    if (want == c) continue;
    EXPECT_EQ(EqualityForm("x" + Utf8(c) + "Y", options, buffer), "x" + Utf8(want) + "y")
        << std::hex << static_cast<uint32_t>(c);
  }
  EXPECT_EQ(next, std::size(kCaseFolds));
}

TEST(CaseFoldTest, LinesEqualUnderFolding) {
  const struct {
    const char* Name;
    std::string X, Y;
    bool Equal;
  } cases[] = {
      {"Latin letters beyond ASCII", "Caf\xC3\xA9", "CAF\xC3\x89", true},
      {"Cyrillic", "\xD0\x96\xD0\xB0", "\xD0\xB6\xD0\x90", true},
      {"Greek final sigma and capital sigma fold to sigma", "\xCE\xA3\xCE\x91\xCE\xA3",
       "\xCF\x83\xCE\xB1\xCF\x82", true},
      {"dotless i is no i", "D\xC4\xB1", "Di", false},
      {"capital I with dot above has no simple folding", "\xC4\xB0", "i", false},
      {"capital I folds to i, not to dotless i", "I", "\xC4\xB1", false},
      {"sharp s is no ss",
       "stra\xC3\x9F"
       "e",
       "STRASSE", false},
      {"capital sharp s folds to sharp s", "\xE1\xBA\x9E", "\xC3\x9F", true},
      {"Kelvin sign folds to k, shorter", "5\xE2\x84\xAA", "5K", true},
      {"U+023A folds to U+2C65, longer",
       "\xC8\xBA"
       "a",
       "\xE2\xB1\xA5"
       "A",
       true},
      {"a byte that is no UTF-8 stays itself",
       "\xC3"
       "A",
       "\xC3"
       "a",
       true},
      {"an overlong form is not folded", "\xC1\x81", "\xC1\xA1", false},
      {"differing letters stay different", "Caf\xC3\xA9", "Caf\xC3\xA8", false},
  };
  const TCompareOptions options = Utf8Folding();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(!WholeTextsDiffer(c.X, c.Y, options), c.Equal);
    EXPECT_EQ(!WholeTextsDiffer(c.Y, c.X, options), c.Equal);
  }
}

// Each file folds by its own form: a file shown in a code page keeps the
// fold table (A..Z only by default), whatever the other file is shown in,
// so its capital É (bytes C3 89) stays as it is. Forms are compared as bytes.
TEST(CaseFoldTest, CodePageTextKeepsItsTable) {
  const std::string capital = "CAF\xC3\x89", small = "caf\xC3\xA9";
  const struct {
    const char* Name;
    uint8_t Utf8First, Utf8Second;
    std::string X, Y;
    bool Equal;
  } cases[] = {
      {"both UTF-8", 1, 1, capital, small, true},
      {"the first in a code page", 0, 1, capital, small, false},
      {"the second in a code page", 1, 0, small, capital, false},
      {"both in a code page", 0, 0, small, capital, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TCompareOptions options;
    options.IgnoreCase = 1;
    options.Utf8First = c.Utf8First;
    options.Utf8Second = c.Utf8Second;
    EXPECT_EQ(!WholeTextsDiffer(c.X, c.Y, options), c.Equal);
    EXPECT_TRUE(!WholeTextsDiffer("Cafe", "CAFE", options));
  }
}

}  // namespace
