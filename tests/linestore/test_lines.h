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

// A stored text for the line from the text store, cut at 255 bytes; no
// characters when memory ran out.
inline TLineText TestText(std::string_view line) {
  const size_t length = std::min<size_t>(line.size(), kMaxLine);
  return CountedText(
      NewText(reinterpret_cast<const uint8_t*>(line.data()), static_cast<uint8_t>(length)));
}

// Gives a text from TestText back.
inline void FreeTestText(TLineText text) { FreeText(CountedOf(text)); }

// Makes `list` a fresh line list holding the lines; false when memory ran
// out (what was stored stays in the list).
inline bool FillTestLines(TRecordList& list, const std::vector<std::string>& lines) {
  if (list.Valid) FreeLines(list);
  Init(list, sizeof(TLineEntry));
  for (const std::string& line : lines) {
    const TLineEntry entry{lmSame, TestText(line)};
    if (entry.Text == nullptr) return false;
    if (line.size() > kMaxLine) {
      auto* whole = static_cast<uint8_t*>(HeapAlloc(line.size()));
      if (whole != nullptr) std::memcpy(whole, line.data(), line.size());
      const TLineText text = entry.Text;
      if (whole == nullptr || !KeepWholeLine(text.Chars, whole, line.size(), line.size())) {
        if (whole != nullptr) HeapFree(whole, line.size());
        FreeTestText(entry.Text);
        return false;
      }
    }
    if (!Append(list, &entry)) {
      ForgetWholeLine(TLineText(entry.Text).Chars);
      FreeTestText(entry.Text);
      return false;
    }
  }
  return true;
}
