// The UTF-8 scan: the vector scan, the byte-wise scan and the console
// layer's decoder agree on every short text and on random long ones.
#include "linestore/utf8_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "console/utf8.h"

namespace {

// Valid when the decoder takes the whole text sequence by sequence.
bool DecoderValid(const std::string& text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  size_t i = 0;
  while (i < text.size()) {
    char32_t c = 0;
    // The size passed is what is left from i on, so the decoder can't take bytes past the end of
    // the text.
    const int n = Utf8Decode(bytes + i, text.size() - i, c);
    // A result of 0 has to leave the loop here, since i would not move on and the loop would not
    // end.
    if (n == 0) return false;
    i += static_cast<size_t>(n);
  }
  return true;
}

// An ASSERT leaves only this function, so the calling loops go on with their next text after a
// mismatch. The text is printed escaped, as many of these texts are not printable.
void ExpectAgree(const std::string& text) {
  const TUtf8Scan fast = ScanUtf8(text);
  const TUtf8Scan slow = ScanUtf8Bytewise(text);
  ASSERT_EQ(fast.Valid, slow.Valid) << testing::PrintToString(text);
  ASSERT_EQ(fast.Valid, DecoderValid(text)) << testing::PrintToString(text);
  // Multibyte is compared for valid texts only; on an invalid text the two scans may differ in it.
  if (fast.Valid) {
    ASSERT_EQ(fast.Multibyte, slow.Multibyte) << testing::PrintToString(text);
  }
}

TEST(Utf8Scan, KnownTexts) {
  struct TCase {
    std::string Text;
    bool Valid;
  };
  // The padded cases put a broken sequence at a sixteen-byte edge: after 15 letters E4 is the last
  // byte of the first block and B8 opens the second, while 13 letters and three bytes end exactly
  // at 16 with the sequence unfinished.
  const TCase cases[] = {
      {"", true},
      {"plain ASCII text, longer than one block of sixteen", true},
      {"K\xC3\xB6ln", true},
      {"\xE4\xB8\xAD\xE6\x96\x87", true},
      {"\xF0\x9F\x98\x80", true},
      {"\xF4\x8F\xBF\xBF", true},
      {"\xEF\xBB\xBF", true},
      {"caf\xE9", false},
      {"\xC0\x80", false},
      {"\xE0\x9F\xBF", false},
      {"\xED\xA0\x80", false},
      {"\xF0\x8F\xBF\xBF", false},
      {"\xF4\x90\x80\x80", false},
      {"\xF5\x80\x80\x80", false},
      {"abc\xC3", false},
      {std::string(15, 'a') + "\xE4\xB8", false},
      {std::string(14, 'a') + "\xF0\x9F\x98", false},
      {std::string(13, 'a') + "\xF0\x9F\x98", false},
      {std::string(16, 'a') + "\x80", false},
  };
  for (const TCase& c : cases) {
    // Checked against the table as well, because agreement alone would also hold if all the scans
    // were wrong alike.
    EXPECT_EQ(ScanUtf8(c.Text).Valid, c.Valid) << testing::PrintToString(c.Text);
    ExpectAgree(c.Text);
  }
}

// Every text of one and two bytes, and of three bytes starting with a lead
// byte, at each place of a block (after 0 to 15 ASCII bytes).
TEST(Utf8Scan, EveryShortTextAtEveryPlaceOfABlock) {
  for (int lead = 0; lead < 256; ++lead) {
    for (int second = 0; second < 256; ++second) {
      // The braces make a string of exactly two characters, so zero bytes are kept.
      const std::string pair = {static_cast<char>(lead), static_cast<char>(second)};
      // With 15 letters the pair is split across the block edge, with 14 it ends the block, and
      // with 13 a third byte still fits.
      for (int pad : {0, 13, 14, 15}) {
        ExpectAgree(std::string(pad, 'a') + pair);
        if (lead >= 0xC0) {
          // These values lie on both sides of the limits for continuation bytes: 7F and 80, 8F and
          // 90, 9F and A0, BF and C0.
          for (int third : {0x00, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF}) {
            ExpectAgree(std::string(pad, 'a') + pair + static_cast<char>(third));
            // The added 80 can complete a four-byte sequence, as in F0 90 80 80, or be one
            // continuation byte too many after a complete shorter one.
            ExpectAgree(std::string(pad, 'a') + pair + static_cast<char>(third) + "\x80");
          }
        }
      }
    }
  }
}

TEST(Utf8Scan, RandomTextsOfPieces) {
  // A fixed seed gives the same texts on each run, so a failure can be repeated.
  std::mt19937 rng(11);
  const std::string pieces[] = {"a",
                                " ",
                                "\xC3\xB6",
                                "\xD0\x96",
                                "\xE4\xB8\xAD",
                                "\xEF\xBF\xBD",
                                "\xF0\x9F\x98\x80",
                                "\xF4\x8F\xBF\xBF",
                                "\x80",
                                "\xBF",
                                "\xC3",
                                "\xE4\xB8",
                                "\xF0\x9F",
                                "\xED\xA0\x80",
                                "\xC1\xBF",
                                "\xF8",
                                "\xFF",
                                "\xE0\x80\x80",
                                "0123456789abcdef"};
  std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> count(0, 40);
  std::uniform_int_distribution<int> bad(0, 9);
  for (int round = 0; round < 100000; ++round) {
    std::string text;
    const int n = count(rng);
    for (int k = 0; k < n; ++k) {
      // Mostly valid pieces, so that long valid texts occur too.
      size_t p = pick(rng);
      // Pieces 0 to 7 are whole sequences and must stay first in the array. A later index is kept
      // one time in ten and otherwise folded onto them, e.g. 10 becomes 2.
      if (p >= 8 && bad(rng) != 0) p = p % 8;
      text += pieces[p];
    }
    // No expected result is given, since broken pieces can join into a valid sequence: C3 followed
    // by 80.
    ExpectAgree(text);
  }
}

}  // namespace
