// The interactive comparison viewer.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "compare/byte_align.h"
#include "compare/codepages.h"
#include "compare/rowfeed.h"
#include "linestore/records.h"
#include "linestore/utf8_scan.h"
#include "platform/files.h"
#include "viewer/options.h"

// What the F2, F4 and F5 keys ask of the program that holds the files.
enum class TFileAction : uint8_t {
  faEdit1 = 0,   // F2: the first file in the editor, then both loaded again
  faEdit2 = 1,   // F4: the same for the second file
  faReload = 2,  // F5: both files loaded again
};

struct TFileActionRequest {
  TFileAction Action = TFileAction::faReload;
  // For an edit: the line (1-based) of the file edited that the editor
  // starts on, the first of that file at or below the top row; 0: none.
  int64_t EditLine = 0;
  // The line (1-based) of file 1 at or below the top row, to show at the
  // top again; 0: the first row.
  int64_t KeepLine1 = 0;
  TCompareOptions Compare;  // as the viewer compares now
  uint8_t Polarity = 0;     // the second file first
};

// How the program carried the request out.
enum class TFileActionEnd : uint8_t {
  faeKept = 0,      // the lists are as they were (Message tells why)
  faeReloaded = 1,  // the lists hold both files again, compared
  faeNoMem = 2,     // memory ran out: the viewer ends
};

struct TFileActionDone {
  TFileActionEnd End = TFileActionEnd::faeKept;
  std::string Message;     // for the bottom row; empty: none
  int32_t TopRow = 0;      // after a reload: the row to show at the top
  bool Identical = false;  // after a reload: the files are the same now
  int64_t File1Count = 0;  // after a reload: each file's lines as loaded
  int64_t File2Count = 0;
  // After a reload: what loading found of each file's bytes (none for a
  // file not read again), so that Auto decides each pane's form anew.
  std::optional<TUtf8Scan> Utf8File1 = std::nullopt;
  std::optional<TUtf8Scan> Utf8File2 = std::nullopt;
};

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
  // The colours file the colour setup saves into (empty: none).
  std::string_view ColorsFile = {};
  // Both files' bytes for the byte view (X, -x), asked for the first time
  // the view shows; false when they cannot be had (a file read from a pipe
  // that is gone). None: there is no byte view.
  std::function<bool(TBytes&, TBytes&)> LoadBytes = nullptr;
  // Fills and compares both line lists, for a viewer that opened in the
  // byte view without them; asked the first time the lines show. None: the
  // lists are there.
  std::function<bool()> LoadLines = nullptr;
  // F2, F4 and F5: carried out by the program, which loads the files again
  // into the lists; empty: the keys do nothing.
  std::function<TFileActionDone(const TFileActionRequest&)> FileAction = nullptr;
  // Whether a file shown changed on disk since it was loaded (its size or
  // time), asked at each key and every few seconds while no key comes.
  std::function<bool()> DiskChanged = nullptr;
  // The comparison still running on its own thread, whose rows the lists
  // hold as they come; nullptr when the lists come compared whole.
  TRowFeed* Feed = nullptr;
};

// How the viewer ended.
enum class TViewEnd : uint8_t {
  Enter = 0,      // left with ENTER or keypad ENTER
  Esc = 1,        // left with ESC
  NoMem = 2,      // memory ran out in a re-comparison
  NotShown = 3,   // the full screen could not be started: nothing was shown
  LoadError = 4,  // a file still loading could not be read (TRowFeed::LoadFailed tells which)
};

// Runs the viewer on the lists (already compared) until it ends.
TViewEnd ViewFiles(const TViewInput& input, const TViewOptions& options);
