// The width table and the UTF-8 helpers of the console layer, and how the
// cell grid keeps wide characters whole.
#include "console/unicode_width.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/memory_console.h"
#include "console/utf8.h"

namespace {

TEST(CellWidth, KnownCharacters) {
  struct TCase {
    char32_t Char;
    int Width;
    const char* What;
  };
  const TCase cases[] = {
      {U'A', 1, "ASCII letter"},
      {0x00E9, 1, "e with acute"},
      {0x00AD, 1, "soft hyphen"},
      {0x0301, 0, "combining acute accent"},
      {0x0483, 0, "combining Cyrillic titlo"},
      {0x20DD, 0, "combining enclosing circle (Me)"},
      {0x200B, 0, "zero width space"},
      {0x200D, 0, "zero width joiner (Cf)"},
      {0x1160, 0, "Hangul jungseong filler"},
      {0x0416, 1, "Cyrillic Zhe"},
      {0x03A9, 1, "Greek Omega"},
      {0x2500, 1, "box drawing"},
      {0x1100, 2, "Hangul choseong kiyeok"},
      {0x3042, 2, "Hiragana a"},
      {0x4E2D, 2, "CJK ideograph"},
      {0xAC00, 2, "Hangul syllable"},
      {0xFF21, 2, "fullwidth A"},
      {0xFF61, 1, "halfwidth ideographic full stop"},
      {0x1F600, 2, "grinning face emoji"},
      {0x1F1E6, 1, "regional indicator A (neutral)"},
      {0x20000, 2, "CJK extension B"},
      {0x3FFFD, 2, "unassigned in the third plane, wide by default"},
      {0x0E000, 1, "private use"},
      {0xFE0F, 0, "variation selector 16"},
      {0x10FFFF, 1, "last code point"},
  };
  for (const TCase& c : cases) EXPECT_EQ(CellWidth(c.Char), c.Width) << c.What;
  EXPECT_STREQ(UnicodeWidthVersion(), "15.0.0");
}

// The one UTF-8 decoder of the program: each kind of invalid sequence gives
// 0 and leaves the character as it was, so that the caller takes the byte
// there on its own.
TEST(Utf8, DecodeValidAndInvalidSequences) {
  struct TCase {
    const char* What;
    std::string Bytes;
    int Length;  // 0: invalid
    char32_t Char;
  };
  const TCase cases[] = {
      {"ASCII", "A", 1, U'A'},
      {"two bytes", "\xC3\xA9", 2, 0xE9},
      {"three bytes", "\xE4\xB8\xAD", 3, 0x4E2D},
      {"four bytes", "\xF0\x9F\x98\x80", 4, 0x1F600},
      {"the first two-byte value", "\xC2\x80", 2, 0x80},
      {"the first three-byte value", "\xE0\xA0\x80", 3, 0x800},
      {"the last value below the surrogates", "\xED\x9F\xBF", 3, 0xD7FF},
      {"the first value past the surrogates", "\xEE\x80\x80", 3, 0xE000},
      {"the first four-byte value", "\xF0\x90\x80\x80", 4, 0x10000},
      {"the last code point", "\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
      {"only the first sequence counts", "\xC3\xA9\x80", 2, 0xE9},
      {"invalid lead FF", "\xFF", 0, 0},
      {"invalid lead F5", "\xF5\x80\x80\x80", 0, 0},
      {"invalid lead C1 (always overlong)", "\xC1\xBF", 0, 0},
      {"stray continuation byte", "\x80", 0, 0},
      {"stray continuation byte BF", "\xBF\x80", 0, 0},
      {"overlong, two bytes", "\xC0\xAF", 0, 0},
      {"overlong, three bytes", "\xE0\x80\xAF", 0, 0},
      {"overlong, four bytes", "\xF0\x8F\xBF\xBF", 0, 0},
      {"surrogate, high", "\xED\xA0\x80", 0, 0},
      {"surrogate, low", "\xED\xBF\xBF", 0, 0},
      {"past U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
      {"cut short, two bytes", "\xC3", 0, 0},
      {"cut short, three bytes", "\xE4\xB8", 0, 0},
      {"cut short, four bytes", "\xF0\x9F\x98", 0, 0},
      {"continuation missing",
       "\xE4\xB8"
       "A",
       0, 0},
  };
  for (const TCase& c : cases) {
    char32_t got = U'#';
    const int n = Utf8Decode(reinterpret_cast<const uint8_t*>(c.Bytes.data()), c.Bytes.size(), got);
    EXPECT_EQ(n, c.Length) << c.What;
    if (n > 0) {
      EXPECT_EQ(got, c.Char) << c.What;
      EXPECT_EQ(Utf8Encode(got), c.Bytes.substr(0, static_cast<size_t>(n))) << c.What;
    } else {
      EXPECT_EQ(got, U'#') << c.What << ": the character is left as it was";
    }
  }
  char32_t none = U'#';
  EXPECT_EQ(Utf8Decode(nullptr, 0, none), 0) << "no bytes";
}

// The one cell-to-UTF-8 function every backend and the viewer's copies use.
TEST(Utf8, CellBytes) {
  struct TCase {
    const char* What;
    TCell Cell;
    std::string_view Bytes;
  };
  const TCase cases[] = {
      {"ASCII", TCell{U'A', 0x07}, "A"},
      {"a wide character", TCell{0x4E2D, 0x07}, "\xE4\xB8\xAD"},
      {"the second cell of a wide character", TCell{kWideTail, 0x07}, ""},
      {"two marks after the character", TCell{U'e', 0x07, {0x301, 0x323}}, "e\xCC\x81\xCC\xA3"},
      {"an empty mark slot before a mark is skipped", TCell{U'e', 0x07, {0, 0x301}}, "e\xCC\x81"},
      {"a surrogate shows as U+FFFD", TCell{0xD800, 0x07}, "\xEF\xBF\xBD"},
      {"four bytes", TCell{0x1F600, 0x07}, "\xF0\x9F\x98\x80"},
  };
  for (const TCase& c : cases) EXPECT_EQ(CellUtf8(c.Cell), c.Bytes) << c.What;
  // Where no character is, a key types nothing rather than U+FFFD.
  EXPECT_EQ(Utf8Of(0xDC00), "") << "a surrogate";
  EXPECT_EQ(Utf8Of(0x110000), "") << "past U+10FFFF";
  EXPECT_EQ(Utf8Of(0x44F), "\xD1\x8F") << "a Cyrillic letter";
}

TCell Cell(char32_t c, uint8_t attr = 0x1F) { return TCell{c, attr}; }

// Wide characters keep both halves or become blanks: never half of one.
TEST(PutCells, WideCharactersStayWhole) {
  MemReset(6, 2);
  const std::vector<TCell> wide = {Cell(0x4E2D), Cell(kWideTail), Cell(U'a')};
  PutCells(wide, 1, 1);
  EXPECT_EQ(MemRowUtf8(1),
            "\xE4\xB8\xAD"
            "a   ");
  EXPECT_EQ(MemCell(2, 1).Char, kWideTail);
  // A narrow cell over the second half blanks the first.
  PutString("x", 1, 2, 0x07);
  EXPECT_EQ(MemRowUtf8(1), " xa   ");
  // Over the first half: the second becomes a blank.
  PutCells(wide, 1, 4);
  PutString("y", 1, 4, 0x07);
  EXPECT_EQ(MemRowUtf8(1), " xay a");
  // A wide character at a row's last column (its tail would run on into
  // the next row), and a tail without its character, are blanks.
  PutCells(std::vector<TCell>{Cell(0x4E2D), Cell(kWideTail)}, 1, 6);
  EXPECT_EQ(MemRowUtf8(1), " xay  ");
  EXPECT_EQ(MemRowUtf8(2), "      ");
  PutCells(std::vector<TCell>{Cell(kWideTail)}, 2, 1);
  EXPECT_EQ(MemRowUtf8(2), "      ");
  EXPECT_EQ(MemOutOfBoundsWrites(), 0u);
}

TEST(PutCells, MarksStayOnTheirCell) {
  MemReset(4, 1);
  TCell e = Cell(U'e');
  e.Marks = {0x0301, 0};
  PutCells(std::vector<TCell>{e, Cell(U'x')}, 1, 1);
  EXPECT_EQ(MemRowUtf8(1), "e\xCC\x81x  ");
  EXPECT_EQ(MemCellChar(1, 1), 'e');
}

}  // namespace
