// Line equality under white-space compression and mask mode, blank
// compression itself, and the display form of a line.
#include "compare/equality.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "compare/codepages.h"
#include "linestore/heap.h"
#include "linestore/lines.h"
#include "linestore/loader.h"
#include "linestore/test_lines.h"
#include "temp_dir.h"

namespace {

// Two lines as the line store holds them. Lines longer than 255 characters
// go through the loader, which keeps their whole text behind the stored cut.
struct TLinePair {
  TRecordList List;
  TLineText X;
  TLineText Y;
  bool Loaded = false;

  TLinePair(const std::string& x, const std::string& y) {
    Init(List, sizeof(TLineEntry));
    if (x.size() <= kMaxLine && y.size() <= kMaxLine) {
      X = TestText(x);
      Y = TestText(y);
      return;
    }
    TTempDir dir;
    std::string name = dir.Write("pair.txt", x + "\n" + y + "\n");
    EXPECT_EQ(LoadFile(List, name), TResult::Ok);
    EXPECT_EQ(List.Count, 2);
    Loaded = true;
    First(List);
    X = CurrentLine(List).Text;
    Next(List);
    Y = CurrentLine(List).Text;
  }
  ~TLinePair() {
    if (Loaded) {
      FreeLines(List);
    } else {
      FreeTestText(X);
      FreeTestText(Y);
      Clear(List);
    }
  }
};

// The options of a test's comparisons; each test starts from the defaults.
TCompareOptions Options;

class EqualityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Options = TCompareOptions{};
    Options.Fold = &Fold;
  }
  TByteTable Fold = kDefaultFold;  // the built-in table: A..Z fold to a..z
};

bool Differ(const std::string& x, const std::string& y, bool compress, bool mask,
            bool fold = false) {
  Options.CompressWhite = compress;
  Options.Mask = mask;
  Options.IgnoreCase = fold;
  TLinePair pair(x, y);
  return LinesDiffer(pair.X, pair.Y, Options);
}

std::string Repeat(char c, size_t n) { return std::string(n, c); }

struct TEqualityCase {
  const char* Name;
  std::string X;
  std::string Y;
  // Whether the lines differ with: both options off, CompressWhite only,
  // Mask only, both on.
  bool Plain, Compress, Mask, Both;
};

const std::string k250 = Repeat('a', 250);

const TEqualityCase kEqualityCases[] = {
    {"equal texts", "abc", "abc", false, false, false, false},
    {"empty texts", "", "", false, false, false, false},
    {"case is significant", "ABC", "abc", true, true, true, true},
    {"lengths differ", "abc", "abcd", true, true, true, true},
    {"inner and outer blanks", "a  b", " a b ", true, false, true, false},
    {"empty line and a line of blanks", "", "    ", true, false, true, false},
    {"blank runs between words", "x  y   z", "x y z", true, false, true, false},
    {"a removed blank still counts", "ab", "a b", true, true, true, true},
    {"a tab is white space under compression", "\ta", "a", true, false, true, false},
    {"a tab against eight blanks", "\ta", "        a", true, false, true, false},
    {"a tab against one blank", "x\ta", "x a", true, false, true, false},
    {"a tab against a tab", "x\ta", "x\ta", false, false, false, false},
    {"a tab is no letter", "x\ta", "xa", true, true, true, true},
    {"a tab stays a tab under the mask", "a\tb", "a\x01b", true, true, true, true},
    {"a tab against 07h under the mask", "a\t", "a\x07", true, true, true, true},
    {"tabs kept, high bytes masked", "\t\xe9", "\t\x80", true, true, false, false},
    {"bytes above 7Fh under the mask", "a\x80z\xff", "a\xe4z\x90", true, true, false, false},
    {"control bytes under the mask", "a\x01z", "a\x1fz", true, true, false, false},
    {"a masked byte equals 07h", "a\x80", "a\x07", true, true, false, false},
    {"7Fh is not masked", "a\x7f", "a\x07", true, true, true, true},
    {"7Fh against itself", "\x7f", "\x7f", false, false, false, false},
    {"a blank is never masked", "a b",
     "a\x07"
     "b",
     true, true, true, true},
    {"masked control byte is no blank for compression", "a \x01 b", "a  \x02   b", true, true, true,
     false},
    {"leading blank before a control byte", " \x01", "\x02", true, true, true, false},
    {"255 equal characters", k250 + "bbbbb", k250 + "bbbbb", false, false, false, false},
    {"255 characters differing in the last", k250 + "bbbbb", k250 + "bbbbc", true, true, true,
     true},
    // Lines longer than 255 characters are stored cut, but compare whole.
    {"300 characters differing past column 255", k250 + Repeat('b', 50),
     k250 + Repeat('b', 49) + "c", true, true, true, true},
    {"300 equal characters", k250 + Repeat('b', 50), k250 + Repeat('b', 50), false, false, false,
     false},
    {"cut line against its first 255 characters", k250 + Repeat('b', 50), k250 + Repeat('b', 5),
     true, true, true, true},
    {"blanks past column 255 compress", k250 + Repeat(' ', 20) + "z", k250 + " z", true, false,
     true, false},
    {"a word past column 255 after blanks", "a" + Repeat(' ', 280) + "z", "a", true, true, true,
     true},
    {"only blanks past column 255", "a" + Repeat(' ', 299), "a", true, false, true, false},
    {"bytes above 7Fh past column 255", k250 + Repeat('b', 40) + "\xc1",
     k250 + Repeat('b', 40) + "\xd7", true, true, false, false},
};

TEST_F(EqualityTest, LinesDifferUnderEveryOptionSetting) {
  for (const TEqualityCase& c : kEqualityCases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Differ(c.X, c.Y, false, false), c.Plain);
    EXPECT_EQ(Differ(c.X, c.Y, true, false), c.Compress);
    EXPECT_EQ(Differ(c.X, c.Y, false, true), c.Mask);
    EXPECT_EQ(Differ(c.X, c.Y, true, true), c.Both);
    // Equality does not depend on the order of the two lines.
    EXPECT_EQ(Differ(c.Y, c.X, true, true), c.Both);
    EXPECT_EQ(Differ(c.Y, c.X, false, false), c.Plain);
  }
}

// Case folding under every setting of the other two options, in both
// orders: Differs holds eight answers, '1' for differ, for the settings
// (fold off: plain, W, M, W and M; fold on: plain, W, M, W and M).
struct TFoldCase {
  const char* Name;
  std::string X;
  std::string Y;
  const char* Differs;
};

const TFoldCase kFoldCases[] = {
    {"equal texts", "abc", "abc",
     "0000"
     "0000"},
    {"case only", "ABC", "abc",
     "1111"
     "0000"},
    {"mixed case words", "Hello World", "hELLO wORLD",
     "1111"
     "0000"},
    {"the ends of the alphabet", "AZ", "az",
     "1111"
     "0000"},
    {"neighbours of A..Z are no letters", "@[", "`{",
     "1111"
     "1111"},
    {"lengths differ", "ABC", "abcd",
     "1111"
     "1111"},
    {"case and blanks", "A  B", " a b ",
     "1111"
     "1010"},
    {"case and a blank removed", "AB", "a b",
     "1111"
     "1111"},
    {"UTF-8 letters in a file shown in a code page compare as they are", "\xc3\x84x", "\xc3\xa4x",
     "1100"
     "1100"},
    {"Cyrillic code page 866 letters are not folded", "\x80", "\xa0",
     "1100"
     "1100"},
    {"case and masked bytes", "A\x80", "a\x90",
     "1111"
     "1100"},
    {"a masked byte is not a letter", "\x01", "\x41",
     "1111"
     "1111"},
    {"300 characters differing in case past column 255", k250 + Repeat('B', 50),
     k250 + Repeat('b', 50),
     "1111"
     "0000"},
    {"cut lines differing past column 255 also folded", k250 + Repeat('B', 50),
     k250 + Repeat('b', 49) + "c",
     "1111"
     "1111"},
};

TEST_F(EqualityTest, CaseFoldingUnderEverySetting) {
  for (const TFoldCase& c : kFoldCases) {
    SCOPED_TRACE(c.Name);
    for (int setting = 0; setting < 8; ++setting) {
      const bool compress = (setting & 1) != 0;
      const bool mask = (setting & 2) != 0;
      const bool fold = (setting & 4) != 0;
      const bool expected = c.Differs[setting] == '1';
      EXPECT_EQ(Differ(c.X, c.Y, compress, mask, fold), expected) << "setting " << setting;
      EXPECT_EQ(Differ(c.Y, c.X, compress, mask, fold), expected)
          << "setting " << setting << ", the other order";
      // Batch mode's comparison of whole texts gives the same answers.
      EXPECT_EQ(WholeTextsDiffer(c.X, c.Y, Options), expected) << "setting " << setting;
    }
  }
}

// Folding goes through the options' fold table: a code-page file's table
// replaces the default one.
TEST_F(EqualityTest, FoldingUsesTheOptionsFoldTable) {
  for (int b = 0; b < 256; b++) Fold[b] = static_cast<uint8_t>(b);
  Fold[0x80] = 0xA0;  // code page 866: capital A to small a
  EXPECT_FALSE(Differ("\x80x", "\xa0x", false, false, true));
  EXPECT_TRUE(Differ("ABC", "abc", false, false, true)) << "this table folds no Latin letter";
  EXPECT_TRUE(Differ("\x80x", "\xa0x", false, false, false));
}

// Folding comes last: a fold table that maps a letter to a blank cannot make
// a blank that compression would remove, nor one that masking would see.
TEST_F(EqualityTest, FoldingAfterCompressionAndMasking) {
  Fold[static_cast<uint8_t>('x')] = ' ';
  Fold[0x07] = 'm';
  EXPECT_TRUE(Differ("ax", "a", true, false, true));
  EXPECT_FALSE(Differ("ax", "a ", false, false, true));
  EXPECT_FALSE(Differ("a\x80", "am", false, true, true)) << "masked to 07h, then folded";
}

// The equality form (what the search looks in too): compressed, masked,
// folded.
TEST_F(EqualityTest, EqualityFormFolds) {
  const struct {
    const char* In;
    bool Compress, Mask, Fold;
    const char* Out;
  } cases[] = {
      {"  Ab  C ", false, false, false, "  Ab  C "}, {"  Ab  C ", true, false, false, "Ab C"},
      {"  Ab  C ", true, false, true, "ab c"},       {"X\x90y", false, true, false, "X\x07y"},
      {"X\x90y", false, true, true, "x\x07y"},       {"", true, true, true, ""},
  };
  for (const auto& c : cases) {
    Options.CompressWhite = c.Compress;
    Options.Mask = c.Mask;
    Options.IgnoreCase = c.Fold;
    TFormBuffer buffer;
    EXPECT_EQ(EqualityForm(std::string_view(c.In), Options, buffer), c.Out) << c.In;
  }
}

// A code page's display table never takes part in equality: only its fold
// table does.
TEST_F(EqualityTest, DisplayTableNeverTakesPartInEquality) {
  TCodePage page{"ROT", kDefaultDisplay, kDefaultFold};
  page.Display[static_cast<uint8_t>('A')] = 'B';
  Options.Fold = &page.Fold;
  EXPECT_TRUE(Differ("A", "B", false, false));
  EXPECT_TRUE(Differ("A", "B", true, true));
  EXPECT_TRUE(Differ("A", "B", false, false, true));
}

// With both options off the comparison takes a shortcut (lengths, then
// bytes). On printable text, mask mode changes nothing, so the full path
// that mask mode takes must give the same answers.
TEST_F(EqualityTest, ShortcutAgreesWithFullComparison) {
  std::mt19937 random(7);
  auto line = [&](size_t length) {
    std::string s(length, ' ');
    for (char& c : s) c = static_cast<char>(random() % 3 == 0 ? ' ' : 'a' + random() % 3);
    return s;
  };
  for (int n = 0; n < 3000; n++) {
    size_t length = n % 50 == 0 ? 250 + random() % 60 : random() % 8;
    std::string x = line(length);
    std::string y = random() % 2 ? x : line(random() % 2 ? length : random() % 8);
    if (random() % 4 == 0 && !y.empty()) y[random() % y.size()] = 'b';
    SCOPED_TRACE("'" + x + "' / '" + y + "'");
    bool shortcut = Differ(x, y, false, false);
    EXPECT_EQ(shortcut, x != y);
    EXPECT_EQ(Differ(x, y, false, true), shortcut);
    // No capital letters: folding changes nothing either.
    EXPECT_EQ(Differ(x, y, false, false, true), shortcut);
  }
}

struct TCompressCase {
  std::string In;
  std::string Out;
};

const TCompressCase kCompressCases[] = {
    {"  a  b ", "a b"},
    {"a b", "a b"},
    {"     ", ""},
    {"", ""},
    {"a", "a"},
    {" a", "a"},
    {"a ", "a"},
    {"ab   cd  ef", "ab cd ef"},
    {"  one", "one"},
    {"end   ", "end"},
    {"a\t b", "a b"},
    {"\ta\t\tb\t", "a b"},
    {" \t \t", ""},
    {"\x01  \x02", "\x01 \x02"},
    {" x  y  z ", "x y z"},
};

TEST_F(EqualityTest, CompressBlanks) {
  for (const TCompressCase& c : kCompressCases) {
    std::string text = c.In;
    CompressBlanks(text);
    EXPECT_EQ(text, c.Out) << "from '" << c.In << "'";
  }
}

// W's three settings: off, runs of blanks and tabs squeezed (the ends cut),
// every blank and tab ignored. Differs holds the three answers, '1' for
// differ, in that order; each pair in both orders, stored and whole.
TEST_F(EqualityTest, WhiteSpaceSettings) {
  const struct {
    const char* Name;
    std::string X, Y;
    const char* Differs;
  } cases[] = {
      {"a tab against a blank", "a\tb", "a b", "100"},
      {"a run of blanks against one", "a   b", "a b", "100"},
      {"a blank against none", "a = b", "a=b", "110"},
      {"tabs between letters against none", "\ta\t\tb", "ab", "110"},
      {"blanks and tabs at the ends", "  a b\t", "a b", "100"},
      {"a line of blanks and tabs against an empty one", " \t ", "", "100"},
      {"a line of blanks against a word", "  ", "a", "111"},
      {"other words", "a b", "a c", "111"},
      {"past column 255", std::string(300, ' ') + "x y", "xy", "110"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    for (int setting = 0; setting < 3; ++setting) {
      Options.CompressWhite = setting > 0 ? 1 : 0;
      Options.IgnoreAllWhite = setting > 1 ? 1 : 0;
      const bool expected = c.Differs[setting] == '1';
      TLinePair pair(c.X, c.Y);
      EXPECT_EQ(LinesDiffer(pair.X, pair.Y, Options), expected) << "setting " << setting;
      TLinePair reversed(c.Y, c.X);
      EXPECT_EQ(LinesDiffer(reversed.X, reversed.Y, Options), expected) << "setting " << setting;
      EXPECT_EQ(WholeTextsDiffer(c.X, c.Y, Options), expected) << "setting " << setting;
    }
  }
  Options.CompressWhite = 1;
  Options.IgnoreAllWhite = 1;
  TFormBuffer buffer;
  EXPECT_EQ(EqualityForm(std::string_view(" a \t b  c "), Options, buffer), "abc");
}

// Texts of letters, blanks and tabs at random against what compression is
// said to do, by another road: the words split at the blanks and tabs,
// joined by one blank (W) or by nothing (W*). Equality and the form agree
// with it, also past column 255.
TEST_F(EqualityTest, CompressionAgainstTheWordsOfTheText) {
  auto joined = [](const std::string& text, bool all) {
    std::string out;
    std::string word;
    auto flush = [&] {
      if (word.empty()) return;
      if (!out.empty() && !all) out += ' ';
      out += word;
      word.clear();
    };
    for (const char c : text) {
      if (c == ' ' || c == '\t') {
        flush();
      } else {
        word += c;
      }
    }
    flush();
    return out;
  };
  std::mt19937 random(7);
  const char pieces[] = {'a', 'b', ' ', '\t'};
  auto text = [&] {
    // Mostly short texts, where the two often agree; now and then one past
    // the stored 255 characters.
    const size_t length = random() % 8 == 0 ? 250 + random() % 20 : random() % 7;
    std::string t;
    for (size_t k = 0; k < length; k++) t += pieces[random() % 4];
    return t;
  };
  Options.CompressWhite = 1;
  for (int round = 0; round < 4000; round++) {
    const bool all = round % 2 == 1;
    Options.IgnoreAllWhite = all;
    std::string x = text();
    std::string y = round % 3 == 0 ? x : text();
    // A copy with its blanks moved about: equal under W*, often under W.
    if (round % 5 == 0) y = " " + joined(x, false) + "\t";
    SCOPED_TRACE("'" + x + "' / '" + y + "'" + (all ? " W*" : " W"));
    const bool expected = joined(x, all) != joined(y, all);
    EXPECT_EQ(WholeTextsDiffer(x, y, Options), expected);
    TLinePair pair(x, y);
    EXPECT_EQ(LinesDiffer(pair.X, pair.Y, Options), expected);
    TFormBuffer buffer;
    EXPECT_EQ(EqualityForm(std::string_view(x), Options, buffer), joined(x, all));
  }
}

// Long lines are looked at in blocks of bytes for whether compression keeps
// them: a blank, two blanks or a tab at every place of a line of 48 letters,
// across the blocks' edges too, gives the form it should under W and W*.
TEST_F(EqualityTest, CompressionOfWhiteAtEveryPlaceOfALongLine) {
  Options.CompressWhite = 1;
  TFormBuffer buffer;
  const std::string letters(48, 'x');
  for (size_t at = 1; at + 2 < letters.size(); at++) {
    SCOPED_TRACE("at " + std::to_string(at));
    std::string one = letters;
    one[at] = ' ';
    std::string two = one;
    two[at + 1] = ' ';
    std::string tab = letters;
    tab[at] = '\t';
    std::string squeezed = letters;
    squeezed[at] = ' ';
    squeezed.erase(at + 1, 1);
    const std::string none = std::string(47, 'x');
    const std::string none2 = std::string(46, 'x');
    Options.IgnoreAllWhite = 0;
    EXPECT_EQ(EqualityForm(std::string_view(one), Options, buffer), one);
    EXPECT_EQ(EqualityForm(std::string_view(two), Options, buffer), squeezed);
    EXPECT_EQ(EqualityForm(std::string_view(tab), Options, buffer), one);
    Options.IgnoreAllWhite = 1;
    EXPECT_EQ(EqualityForm(std::string_view(one), Options, buffer), none);
    EXPECT_EQ(EqualityForm(std::string_view(two), Options, buffer), none2);
    EXPECT_EQ(EqualityForm(std::string_view(tab), Options, buffer), none);
  }
}

TEST_F(EqualityTest, BlankLines) {
  const struct {
    std::string Line;
    bool Blank;
  } cases[] = {
      {"", true},
      {" ", true},
      {"\t", true},
      {" \t  \t", true},
      {"\r", false},
      {" a ", false},
      {"\x0b", false},
      {std::string(300, ' '), true},
      {std::string(300, ' ') + "x", false},
  };
  for (const auto& c : cases) {
    TLinePair pair(c.Line, "");
    EXPECT_EQ(IsBlankLine(pair.X), c.Blank) << "'" << c.Line << "'";
    EXPECT_EQ(IsBlankLine(std::string_view(c.Line)), c.Blank) << "'" << c.Line << "'";
  }
}

// The equality form is the whole line (past 255 characters), compressed
// and then masked as the options say; with neither, the text itself.
TEST_F(EqualityTest, EqualityFormOfWholeLines) {
  const std::string line =
      "  a  \x80"
      "b" +
      Repeat(' ', 300) + "c \x7f  ";
  TLinePair pair(line, "x");
  TFormBuffer buffer;
  EXPECT_EQ(EqualityForm(pair.X, Options, buffer), line);
  Options.CompressWhite = 1;
  EXPECT_EQ(EqualityForm(pair.X, Options, buffer),
            "a \x80"
            "b c \x7f");
  Options.Mask = 1;
  EXPECT_EQ(EqualityForm(pair.X, Options, buffer),
            "a \x07"
            "b c \x7f");
  Options.CompressWhite = 0;
  EXPECT_EQ(EqualityForm(pair.X, Options, buffer),
            "  a  \x07"
            "b" +
                Repeat(' ', 300) + "c \x7f  ");
  EXPECT_EQ(EqualityForm(pair.Y, Options, buffer), "x");
}

}  // namespace
