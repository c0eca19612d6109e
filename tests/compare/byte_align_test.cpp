// The byte alignment behind the byte view: inserted, deleted and changed
// runs line the files up again after them, files sharing nothing stay at
// equal offsets, and the runs always cover both files without a gap.
#include "compare/byte_align.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::string RandomBytes(size_t count, uint32_t seed) {
  std::mt19937 random(seed);
  std::string bytes(count, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

TBytes BytesOf(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The runs as "B100 S9 B500": B both files, F the first only, S the second only.
std::string RunsText(const TByteAlign& align) {
  std::string text;
  for (const TByteRun& run : align.Runs) {
    if (!text.empty()) text += ' ';
    text += "BFS"[static_cast<int>(run.Kind)];
    text += std::to_string(run.Length);
  }
  return text;
}

// Every run starts where the one before ended, and together they reach
// both files' ends.
void ExpectCovered(const TByteAlign& align) {
  int64_t at1 = 0;
  int64_t at2 = 0;
  for (const TByteRun& run : align.Runs) {
    EXPECT_EQ(run.From1, at1);
    EXPECT_EQ(run.From2, at2);
    if (run.Kind != TByteRunKind::Second) at1 += run.Length;
    if (run.Kind != TByteRunKind::First) at2 += run.Length;
  }
  EXPECT_EQ(at1, static_cast<int64_t>(align.File1.size()));
  EXPECT_EQ(at2, static_cast<int64_t>(align.File2.size()));
}

struct TAlignCase {
  const char* Name;
  std::string First;
  std::string Second;
  const char* Runs;
};

TEST(ByteAlignTest, RunsOfEditedFiles) {
  const std::string base = RandomBytes(600, 1);
  const std::string other = RandomBytes(700, 2);
  const std::string far = RandomBytes(100 * 1024, 3);  // past the first window
  std::string changed = base;
  changed[300] = static_cast<char>(changed[300] ^ 1);
  std::string changedRun = base;
  for (size_t k = 300; k < 350; ++k) changedRun[k] = static_cast<char>(~changedRun[k]);
  const TAlignCase cases[] = {
      {"identical", base, base, "B600"},
      {"both empty", "", "", ""},
      {"the first empty", "", base.substr(0, 16), "S16"},
      {"an inserted byte", base, base.substr(0, 100) + "x" + base.substr(100), "B100 S1 B500"},
      {"an inserted run of 1,000 bytes", base,
       base.substr(0, 100) + RandomBytes(1000, 4) + base.substr(100), "B100 S1000 B500"},
      {"a deleted run", base, base.substr(0, 100) + base.substr(300), "B100 F200 B300"},
      {"a changed byte stays in step", base, changed, "B600"},
      {"a changed run stays in step", base, changedRun, "B600"},
      // One byte inserted is as near as one changed: the change keeps step.
      {"a changed byte among equal bytes stays in step", std::string(32, 'a'),
       "aaab" + std::string(28, 'a'), "B32"},
      {"10 bytes replaced by 30", base, base.substr(0, 100) + RandomBytes(30, 5) + base.substr(110),
       "B110 S20 B490"},
      {"bytes added at the end", base, base + "xyz", "B600 S3"},
      {"files sharing nothing", base, other, "B600 S100"},
      {"an insertion past the first window", base, base.substr(0, 100) + far + base.substr(100),
       "B100 S102400 B500"},
  };
  for (const TAlignCase& c : cases) {
    TByteAlign align;
    StartByteAlign(align, BytesOf(c.First), BytesOf(c.Second));
    FinishByteAlign(align);
    EXPECT_EQ(RunsText(align), c.Runs) << c.Name;
    ExpectCovered(align);
  }
}

// The runs are found a piece at a time: a large pair's first piece is in
// step without the rest looked at.
TEST(ByteAlignTest, FirstStepLooksAtThePieceOnly) {
  const std::string big = RandomBytes(3 << 20, 6);
  std::string other = big;
  other[other.size() - 1] = static_cast<char>(other.back() ^ 1);
  TByteAlign align;
  StartByteAlign(align, BytesOf(big), BytesOf(other));
  ASSERT_TRUE(ExtendByteAlign(align));
  EXPECT_EQ(align.Runs.size(), 1u);
  EXPECT_LT(align.End1, static_cast<int64_t>(big.size()));
  FinishByteAlign(align);
  EXPECT_EQ(RunsText(align), "B" + std::to_string(big.size()));
}

TEST(ByteAlignTest, EqualPrefixAndSameBytes) {
  const std::string a = RandomBytes(1000, 7);
  for (const size_t at : {0u, 7u, 8u, 255u, 256u, 999u}) {
    std::string b = a;
    b[at] = static_cast<char>(b[at] ^ 0x80);
    EXPECT_EQ(EqualPrefix(BytesOf(a).data(), BytesOf(b).data(), 1000), static_cast<int64_t>(at));
    EXPECT_FALSE(SameBytes(BytesOf(a), BytesOf(b)));
  }
  EXPECT_TRUE(SameBytes(BytesOf(a), BytesOf(a)));
  EXPECT_FALSE(SameBytes(BytesOf(a), BytesOf(a.substr(0, 999))));
}

}  // namespace
