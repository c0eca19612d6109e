// Line lists made from strings, for the tests and the fuzz targets: the
// lines as the loader would store them (their first 255 bytes), all lmSame.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "linestore/heap.h"
#include "linestore/lines.h"

// A stored text for the line, cut at 255 bytes; nullptr when memory ran out.
inline uint8_t* TestText(std::string_view line) {
  const size_t length = std::min<size_t>(line.size(), kMaxLine);
  return NewText(reinterpret_cast<const uint8_t*>(line.data()), static_cast<uint8_t>(length));
}

// Makes `list` a fresh line list holding the lines; false when memory ran
// out (what was stored stays in the list).
inline bool FillTestLines(TRecordList& list, const std::vector<std::string>& lines) {
  if (list.Valid) FreeLines(list);
  Init(list, sizeof(TLineEntry));
  for (const std::string& line : lines) {
    const TLineEntry entry{lmSame, TestText(line)};
    if (entry.Text == nullptr) return false;
    if (!Append(list, &entry)) {
      FreeText(entry.Text);
      return false;
    }
  }
  return true;
}
