// A plain reference line splitter, written from the line-end rules and taken
// one byte at a time, for checking the loader and batch mode against: CR, LF,
// CR LF and LF CR each end a line; a last line without a line end counts when
// it is not empty.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The lines of a byte stream, nothing cut; a tab is a byte of its line like
// any other.
inline std::vector<std::string> ModelLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string line;
  char partner = 0;
  for (char c : bytes) {
    if (partner != 0 && c == partner) {
      partner = 0;
      continue;
    }
    partner = 0;
    if (c == '\n' || c == '\r') {
      lines.push_back(line);
      line.clear();
      partner = c == '\n' ? '\r' : '\n';
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Where the last line of a byte stream starts, by the same rules: its
// offset, the count of lines before it, and the other half of the line-end
// pair that a byte right there would still complete (0: none).
struct TModelStart {
  size_t Offset = 0;
  size_t Lines = 0;
  char Pending = 0;
};

inline TModelStart ModelLastStart(std::string_view bytes) {
  TModelStart start;
  char partner = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (partner != 0 && c == partner) {
      partner = 0;
      start.Offset = i + 1;
      continue;
    }
    partner = 0;
    if (c == '\n' || c == '\r') {
      ++start.Lines;
      start.Offset = i + 1;
      partner = c == '\n' ? '\r' : '\n';
    }
  }
  start.Pending = partner;
  return start;
}

// Whether, by the same rules, a line ends at a return that starts no CR LF
// pair: a lone CR, or the CR of an LF CR pair (what a reader that ends lines
// at line feeds only takes otherwise).
inline bool ModelOddReturns(std::string_view bytes) {
  char partner = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (partner != 0 && c == partner) {
      if (c == '\r') return true;  // LF CR
      partner = 0;
      continue;
    }
    partner = 0;
    if (c == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) return true;
    if (c == '\n' || c == '\r') partner = c == '\n' ? '\r' : '\n';
  }
  return false;
}
