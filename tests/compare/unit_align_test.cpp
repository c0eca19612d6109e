// The alignment of two lines' characters behind the in-line marks: Myers'
// search against a longest common subsequence by dynamic programming, the
// dropping of short matches, whole-line marks and the bounds.
#include "compare/unit_align.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::vector<uint64_t> Units(const std::string& text) {
  std::vector<uint64_t> units;
  for (const char c : text) units.push_back(UnitKey(std::string_view(&c, 1)));
  return units;
}

// The plain model: the length of a longest common subsequence.
size_t LcsLength(const std::string& a, const std::string& b) {
  std::vector<std::vector<size_t>> t(a.size() + 1, std::vector<size_t>(b.size() + 1, 0));
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      t[i][j] = a[i - 1] == b[j - 1] ? t[i - 1][j - 1] + 1 : std::max(t[i - 1][j], t[i][j - 1]);
    }
  }
  return t[a.size()][b.size()];
}

// The units left at 0, in order: they must spell the same text on both sides.
std::string Kept(const std::string& text, const std::vector<uint8_t>& flags) {
  std::string kept;
  for (size_t i = 0; i < text.size(); ++i) {
    if (flags[i] == 0) kept += text[i];
  }
  return kept;
}

// The flags as a picture: '^' under each unmatched unit, '.' under the rest.
std::string Picture(const std::vector<uint8_t>& flags) {
  std::string picture;
  for (const uint8_t f : flags) picture += f != 0 ? '^' : '.';
  return picture;
}

TEST(UnitAlignTest, MatchesALongestCommonSubsequence) {
  std::mt19937 random(20240611);
  for (int round = 0; round < 3000; ++round) {
    // Few letters, so that the strings share much and in many ways.
    const int letters = 2 + round % 4;
    auto make = [&] {
      std::string s(random() % 14, 'a');
      for (char& c : s) c = static_cast<char>('a' + random() % static_cast<unsigned>(letters));
      return s;
    };
    const std::string a = make();
    const std::string b = round % 3 == 0 ? a.substr(0, a.size() / 2) + make() : make();
    std::vector<uint8_t> fa, fb;
    ASSERT_TRUE(AlignUnits(Units(a), Units(b), kMaxAlignEdits, fa, fb));
    const std::string keptA = Kept(a, fa);
    EXPECT_EQ(keptA.size(), LcsLength(a, b)) << a << " / " << b;
    EXPECT_EQ(keptA, Kept(b, fb)) << a << " / " << b;
  }
}

TEST(UnitAlignTest, GivesUpBeyondTheEdits) {
  const struct {
    const char* A;
    const char* B;
    int32_t MaxEdits;
    bool Aligned;
  } cases[] = {
      {"abcdef", "abcdef", 0, true}, {"abcdef", "abXdef", 2, true}, {"abcdef", "abXdef", 1, false},
      {"abc", "abcdefg", 4, true},   {"abc", "abcdefg", 3, false},  {"", "xyz", 3, true},
      {"xyz", "", 2, false},         {"ab", "ba", 2, true},         {"ab", "ba", 1, false},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> fa, fb;
    EXPECT_EQ(AlignUnits(Units(c.A), Units(c.B), c.MaxEdits, fa, fb), c.Aligned)
        << c.A << " / " << c.B << " within " << c.MaxEdits;
  }
}

TEST(UnitAlignTest, Marks) {
  const struct {
    const char* A;
    const char* B;
    TUnitMarks Kind;
    const char* MarksA;
    const char* MarksB;
  } cases[] = {
      {"the quick brown fox", "now the quick brown fox", TUnitMarks::Aligned, "...................",
       "^^^^..................."},
      {"the quick brown fox", "the quick brown fox jumps", TUnitMarks::Aligned,
       "...................", "...................^^^^^^"},
      {"the quick brown fox", "the quick red brown fox", TUnitMarks::Aligned, "...................",
       "..........^^^^........."},
      {"the quick brown fox", "the slow brown fox", TUnitMarks::Aligned, "....^^^^^..........",
       "....^^^^.........."},
      // A single matched letter between two changes ("i" of "quick" and
      // "fix") is no match.
      {"a quick fox", "a fix fox", TUnitMarks::Aligned, "..^^^^^....", "..^^^...."},
      {"    indented", "  indented", TUnitMarks::Aligned, "..^^........", ".........."},
      {"abcdef", "abXdefgh", TUnitMarks::Aligned, "..^...", "..^...^^"},
      // Matched, but fewer than half of the longer line: whole lines.
      {"abcdefgh", "azzzzzzh", TUnitMarks::WholeLine, "^^^^^^^^", "^^^^^^^^"},
      {"alpha one", "omega two", TUnitMarks::WholeLine, "^^^^^^^^^", "^^^^^^^^^"},
      {"", "new", TUnitMarks::WholeLine, "", "^^^"},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> fa, fb;
    EXPECT_EQ(MarkUnits(Units(c.A), Units(c.B), fa, fb), c.Kind) << c.A << " / " << c.B;
    EXPECT_EQ(Picture(fa), c.MarksA) << c.A << " / " << c.B;
    EXPECT_EQ(Picture(fb), c.MarksB) << c.A << " / " << c.B;
  }
}

TEST(UnitAlignTest, DropShortMatches) {
  // Flags as pictures: short stretches between edits go, longer ones and
  // those at either end stay.
  const struct {
    const char* A;
    const char* B;
    const char* DroppedA;
    const char* DroppedB;
  } cases[] = {
      {"^.^", "^.^", "^^^", "^^^"},
      {"^..^", "^..^", "^^^^", "^^^^"},
      {"^...^", "^...^", "^...^", "^...^"},
      {"..^..", "....", "..^..", "...."},
      {"^.", "^.", "^.", "^."},
      {".^.^.", "...", ".^^^.", ".^."},
      {"^.^.^", "..", "^^^^^", "^^"},
      {".", "^.^", "^", "^^^"},
  };
  auto flags = [](const char* picture) {
    std::vector<uint8_t> f;
    for (const char* p = picture; *p != 0; ++p) f.push_back(*p == '^' ? 1 : 0);
    return f;
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> fa = flags(c.A);
    std::vector<uint8_t> fb = flags(c.B);
    DropShortMatches(fa, fb);
    EXPECT_EQ(Picture(fa), c.DroppedA) << c.A << " / " << c.B;
    EXPECT_EQ(Picture(fb), c.DroppedB) << c.A << " / " << c.B;
  }
}

TEST(UnitAlignTest, Bounds) {
  std::vector<uint8_t> fa, fb;
  // Longer than the bound: positional, however alike.
  const std::string longLine(kMaxAlignUnits + 1, 'x');
  EXPECT_EQ(MarkUnits(Units(longLine), Units(longLine + "y"), fa, fb), TUnitMarks::Positional);
  // Within the length but too many edits apart while sharing most: one
  // letter of every eight changed over 2,000 letters (500 edits).
  std::string a, b;
  for (int i = 0; i < 250; ++i) {
    a += "abcdefgh";
    b += "abcdXfgh";
  }
  EXPECT_EQ(MarkUnits(Units(a), Units(b), fa, fb), TUnitMarks::Positional);
  // The same shape within the edits: aligned.
  EXPECT_EQ(MarkUnits(Units(a.substr(0, 400)), Units(b.substr(0, 400)), fa, fb),
            TUnitMarks::Aligned);
}

// The edits allowed shrink as the lines grow, between the two bounds.
TEST(UnitAlignTest, EditsForLengths) {
  const struct {
    size_t A;
    size_t B;
    int32_t Edits;
  } cases[] = {
      {0, 0, kMaxAlignEdits},
      {80, 80, kMaxAlignEdits},
      {163, 164, kMaxAlignEdits},
      {164, 164, 399},
      {1000, 1000, 65},
      {1600, 1676, kMinAlignEdits},
      {2000, 2000, kMinAlignEdits},
      {10000, 10000, kMinAlignEdits},
  };
  for (const auto& c : cases) EXPECT_EQ(MaxAlignEdits(c.A, c.B), c.Edits) << c.A << " " << c.B;
}

TEST(UnitAlignTest, UnitKeys) {
  EXPECT_EQ(UnitKey("a"), UnitKey("a"));
  EXPECT_NE(UnitKey("a"), UnitKey("b"));
  EXPECT_NE(UnitKey(std::string_view("\0", 1)), UnitKey(""));
  EXPECT_NE(UnitKey(std::string_view("a\0", 2)), UnitKey("a"));
  EXPECT_EQ(UnitKey("e\xCC\x81\xCC\x82\xCC\x83"), UnitKey("e\xCC\x81\xCC\x82\xCC\x83"));
  EXPECT_NE(UnitKey("e\xCC\x81\xCC\x82\xCC\x83"), UnitKey("e\xCC\x81\xCC\x82\xCC\x84"));
}

}  // namespace
