// The interactive comparison viewer.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "compare/codepages.h"
#include "compare/rowfeed.h"
#include "linestore/records.h"
#include "linestore/utf8_scan.h"
#include "platform/files.h"
#include "viewer/options.h"

// What the viewer shows: two compared line lists and their names.
struct TViewInput {
  TRecordList& File1Lines;
  TRecordList& File2Lines;
  std::string_view File1Name;
  std::string_view File2Name;
  std::string_view Banner;      // the program's banner line, on the help pages
  const TCodePages& CodePages;  // what the T key steps through after Auto, Default and UTF-8
  bool Identical = false;       // the comparison found no difference
  // What loading found of each file's bytes (UTF-8 or not), when it looked;
  // otherwise the viewer looks at the lines itself.
  std::optional<TUtf8Scan> Utf8File1 = std::nullopt;
  std::optional<TUtf8Scan> Utf8File2 = std::nullopt;
  // Each file's number of lines, as loaded before the comparison inserted
  // fillers, when known; otherwise the viewer counts them in the lists.
  std::optional<int64_t> File1Count = std::nullopt;
  std::optional<int64_t> File2Count = std::nullopt;
  // Whether a file shown changed on disk while it was held, so that what is
  // shown may be cut short (the frame then says so); asked at each drawing.
  bool (*FilesChanged)() = MapLostPages;
  // The comparison still running on its own thread, whose rows the lists
  // hold as they come; nullptr when the lists come compared whole.
  TRowFeed* Feed = nullptr;
};

// How the viewer ended.
enum class TViewEnd : uint8_t {
  Enter = 0,     // left with ENTER or keypad ENTER
  Esc = 1,       // left with ESC
  NoMem = 2,     // memory ran out in a re-comparison
  NotShown = 3,  // the full screen could not be started: nothing was shown
};

// Runs the viewer on the lists (already compared) until it ends.
TViewEnd ViewFiles(const TViewInput& input, const TViewOptions& options);
