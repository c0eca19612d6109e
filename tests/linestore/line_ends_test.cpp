// The one line-end counter (the loader counts a large file's pieces with it,
// batch mode the bytes two files share) against the model splitter.
#include "linestore/line_ends.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "linestore/model_lines.h"

namespace {

// Texts of every line end and its pairs, tabs among them, long enough to
// run over several words of 64 bytes, fed in pieces of every size from one
// byte to the whole text: the count and the last line start are the
// model's, wherever a piece ends (inside a pair, on a word's edge).
TEST(LineEnds, CounterAgreesWithTheModelOnEveryPieceSize) {
  std::mt19937 random(2207);
  const std::vector<std::string> parts = {"\r", "\n",   "\r\n", "\n\r",
                                          "\t", "\r\r", "\n\n", "\n\r\n"};
  std::vector<std::string> texts = {"", "\r", "\n", "\r\n", "\n\r", "x", "\t", "x\r\n\ty"};
  for (int round = 0; round < 80; ++round) {
    std::string text;
    const size_t size = random() % 260;
    while (text.size() < size) {
      text += random() % 2 ? parts[random() % parts.size()] : std::string(random() % 70, 'q');
    }
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    const size_t lines = ModelLines(text).size();
    const TModelStart last = ModelLastStart(text);
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    for (size_t piece = 1; piece <= std::max<size_t>(text.size(), 1); ++piece) {
      TLineCounter counter;
      for (size_t at = 0; at < text.size(); at += piece) {
        CountLines(counter, bytes + at, std::min(piece, text.size() - at));
      }
      SCOPED_TRACE(::testing::PrintToString(text) + " in pieces of " + std::to_string(piece));
      ASSERT_EQ(CountedLines(counter), static_cast<int64_t>(lines));
      ASSERT_EQ(counter.Start.Offset, static_cast<int64_t>(last.Offset));
      ASSERT_EQ(counter.Start.Lines, static_cast<int64_t>(last.Lines));
      ASSERT_EQ(counter.Start.Pending, static_cast<uint8_t>(last.Pending));
    }
  }
}

}  // namespace
