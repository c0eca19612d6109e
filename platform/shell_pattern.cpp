#include "platform/shell_pattern.h"

#include <cstddef>
#include <cstdint>

namespace {

uint8_t Folded(uint8_t c, bool ignoreCase) {
  return ignoreCase && c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c | 0x20) : c;
}

// Matches one byte against the set that starts just after the '[' at
// `open`; gives where the pattern goes on after the set's ']', or npos when
// the set has no closing ']' (the '[' is then a byte of its own).
size_t MatchSet(std::string_view pattern, size_t open, uint8_t c, bool ignoreCase, bool& inSet) {
  size_t i = open + 1;
  bool negated = false;
  if (i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^')) {
    negated = true;
    ++i;
  }
  bool found = false;
  bool first = true;
  const uint8_t folded = Folded(c, ignoreCase);
  while (i < pattern.size() && (first || pattern[i] != ']')) {
    first = false;
    uint8_t low = static_cast<uint8_t>(pattern[i]);
    if (low == '\\' && i + 1 < pattern.size()) low = static_cast<uint8_t>(pattern[++i]);
    ++i;
    uint8_t high = low;
    if (i + 1 < pattern.size() && pattern[i] == '-' && pattern[i + 1] != ']') {
      high = static_cast<uint8_t>(pattern[i + 1]);
      if (high == '\\' && i + 2 < pattern.size()) high = static_cast<uint8_t>(pattern[++i + 1]);
      i += 2;
    }
    if (c >= low && c <= high) found = true;
    if (ignoreCase && folded >= Folded(low, true) && folded <= Folded(high, true)) found = true;
  }
  if (i >= pattern.size()) return std::string_view::npos;
  inSet = found != negated;
  return i + 1;
}

}  // namespace

bool MatchesShellPattern(std::string_view name, std::string_view pattern, bool ignoreCase) {
  // Backtracking to the last '*' only: each '*' takes one more byte when
  // what follows it fails, so the match takes time linear in each '*'.
  size_t n = 0;
  size_t p = 0;
  size_t starP = std::string_view::npos;
  size_t starN = 0;
  while (n < name.size()) {
    const uint8_t c = static_cast<uint8_t>(name[n]);
    if (p < pattern.size()) {
      const char token = pattern[p];
      if (token == '*') {
        starP = ++p;
        starN = n;
        continue;
      }
      if (token == '?') {
        ++p;
        ++n;
        continue;
      }
      if (token == '[') {
        bool inSet = false;
        const size_t after = MatchSet(pattern, p, c, ignoreCase, inSet);
        if (after != std::string_view::npos) {
          if (inSet) {
            p = after;
            ++n;
            continue;
          }
        } else if (c == '[') {
          ++p;
          ++n;
          continue;
        }
      } else {
        size_t literal = p;
        if (token == '\\' && p + 1 < pattern.size()) literal = p + 1;
        if (Folded(static_cast<uint8_t>(pattern[literal]), ignoreCase) == Folded(c, ignoreCase)) {
          p = literal + 1;
          ++n;
          continue;
        }
      }
    }
    if (starP == std::string_view::npos) return false;
    p = starP;
    n = ++starN;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}
