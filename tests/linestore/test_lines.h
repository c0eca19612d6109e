// Line lists made from strings, for the tests and the fuzz targets: the
// lines as the loader would store them (their first 255 bytes, and the whole
// text of a longer line kept aside), all lmSame.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "linestore/heap.h"
#include "linestore/lines.h"
#include "linestore/loader.h"
#include "linestore/longlines.h"

// A stored text for the line, cut at 255 bytes, in a block of its own from
// the heap (a length byte, then the characters); no characters when memory
// ran out. For texts that no list owns.
inline TLineText TestText(std::string_view line) {
  const size_t length = std::min<size_t>(line.size(), kMaxLine);
  auto* counted = static_cast<uint8_t*>(HeapAlloc(length + 1));
  if (counted == nullptr) return {};
  counted[0] = static_cast<uint8_t>(length);
  if (length > 0) std::memcpy(counted + 1, line.data(), length);
  return {counted + 1, static_cast<uint8_t>(length)};
}

// Gives a text from TestText back.
inline void FreeTestText(TLineText text) {
  HeapFree(const_cast<uint8_t*>(text.Chars) - 1, size_t{text.Length} + 1);
}

// Makes `list` a fresh line list holding the lines; false when memory ran
// out (what was stored stays in the list). As in a loaded list, the lines'
// bytes lie in a block the list owns, one after the other, so that a cut
// line's whole text follows its stored characters; FreeLines releases it.
inline bool FillTestLines(TRecordList& list, const std::vector<std::string>& lines) {
  if (list.Valid) FreeLines(list);
  Init(list, sizeof(TLineEntry));
  size_t bytes = 1;  // an empty line's characters still lie somewhere
  for (const std::string& line : lines) bytes += line.size();
  uint8_t* at = NewOwnedBlock(list.Owned, bytes);
  if (at == nullptr) return false;
  for (const std::string& line : lines) {
    if (!line.empty()) std::memcpy(at, line.data(), line.size());
    const uint8_t length = static_cast<uint8_t>(std::min<size_t>(line.size(), kMaxLine));
    const TLineEntry entry{lmSame, TLineText{at, length}};
    if (line.size() > kMaxLine && !KeepWholeLine(at, at, line.size(), 0)) return false;
    if (!Append(list, &entry)) {
      if (line.size() > kMaxLine) ForgetWholeLine(at);
      return false;
    }
    at += line.size();
  }
  return true;
}
