// Line lists for the comparison's tests: one line per word of a text, or
// the lines given, released with the list.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "linestore/loader.h"
#include "linestore/test_lines.h"

inline std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// A line list holding the lines (one per word of a text).
struct TTestLines {
  TRecordList List;
  explicit TTestLines(const std::vector<std::string>& lines) {
    EXPECT_TRUE(FillTestLines(List, lines));
  }
  explicit TTestLines(const std::string& words) : TTestLines(Words(words)) {}
  ~TTestLines() { FreeLines(List); }
};
