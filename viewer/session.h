// One run of the viewer: what it shows, its options, its geometry and scroll
// state, and its loop's state. Every part of the viewer works on the one
// session it is handed.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "linestore/records.h"
#include "viewer/fold_map.h"
#include "viewer/hex_rows.h"
#include "viewer/layout.h"
#include "viewer/options.h"
#include "viewer/text_views.h"
#include "viewer/viewer.h"

// A key read while work ran, with the text it typed, for the loop to act on
// afterwards.
struct TWaitingKey {
  TKeyCode Code = 0;
  std::string Text;
};

// Work running longer than this tells so on the bottom row, and from then on
// ESC stops it.
constexpr int32_t kWorkNoticeMs = 200;
// The share compared shows once a wait for rows has lasted this long.
constexpr int32_t kShareAfterMs = 100;

// The loop's own state.
struct TViewerLoop {
  uint8_t Polarity = 0;             // a re-comparison passes the second file first
  int32_t SavedRow = -1;            // top row index to come back to after a re-comparison
  uint8_t FrameDue = 0;             // the frame must be drawn in full
  uint8_t RulerDue = 0;             // the rulers (or the titles) and the panes must be drawn
  uint8_t PanesDue = 0;             // the panes must be drawn
  uint8_t CompareDue = 0;           // both lists must be compared again
  uint8_t ChangeShown = 0;          // the frame was drawn since a file changed on disk
  uint8_t DiskChanged = 0;          // a file changed on disk since it was loaded (until F5)
  uint8_t LoadShown = 0;            // the top edge says the load goes on
  TKeyCode Key = 0;                 // the last key read
  TViewEnd Result = TViewEnd::Esc;  // how the viewer ends
  uint32_t CursorPosition = 0;      // the cursor as found at the start
  uint32_t CursorShape = 0;
  std::deque<TWaitingKey> Waiting;       // keys read during long work, not yet acted on
  int32_t WorkNoticeMs = kWorkNoticeMs;  // when long work tells that it runs
  int32_t ShareAfterMs = kShareAfterMs;  // when a wait for rows shows the share compared
};

// What the bottom row's prompt asks for.
enum class TPromptKind : uint8_t {
  None = 0,      // no prompt open
  Forward = 1,   // "/": a text to search for downwards
  Backward = 2,  // "?": a text to search for upwards
  Line = 3,      // ":": a line number of the first file
};

// Where the last search found its text: the row, and in each pane the
// 1-based position of the match in the line's shown form (0 when that
// pane's line does not hold it) and its length in that form's bytes (the
// text as typed in a UTF-8 pane, one byte a character in a table pane).
struct TFoundText {
  int32_t Row = -1;  // row index; -1 when nothing is highlighted
  int32_t Column1 = 0;
  int32_t Column2 = 0;
  int32_t Length1 = 0;
  int32_t Length2 = 0;
  int32_t ViewTop = -1;  // the top row the find left the view on
};

// The prompt, the last search and what it found.
struct TViewerSearch {
  TPromptKind Prompt = TPromptKind::None;
  std::string Typed;    // the prompt's text as typed (UTF-8)
  std::string Last;     // the last text searched for, as typed
  std::string Message;  // a line the bottom row shows until the next key
  TFoundText Found;
};

struct TViewer {
  TRecordList& File1Lines;
  TRecordList& File2Lines;
  std::string_view File1Name;
  std::string_view File2Name;
  std::string_view Banner;
  const TCodePages& CodePages;
  bool Identical = false;  // as compared before the viewer opened
  TViewOptions Options;
  TViewState State;
  TTextViews Text;                     // the text form of each pane
  std::optional<TUtf8Scan> Utf8File1;  // what loading found of each file's bytes
  std::optional<TUtf8Scan> Utf8File2;
  std::optional<int64_t> File1Count;  // the files' lines as loaded, when known
  std::optional<int64_t> File2Count;
  bool (*FilesChanged)() = nullptr;  // whether a file shown changed on disk
  std::string_view ColorsFile;       // where the colour setup saves
  std::function<TFileActionDone(const TFileActionRequest&)> FileAction;  // F2, F4, F5
  std::function<bool()> DiskChanged;  // whether a file changed on disk since loaded
  TRowFeed* Feed = nullptr;           // the comparison whose rows still come, if any
  uint8_t LoadFollowed = 0;  // what depends on the whole files followed the load to its end
  TViewerLoop Loop;
  TViewerSearch Search;
  THexState Hex;  // the byte view
  std::function<bool(TBytes&, TBytes&)> LoadBytes;
  std::function<bool()> LoadLines;
  TFoldMap Folds;  // the screen rows over the rows while folding is on

  TViewer(const TViewInput& input, const TViewOptions& options)
      : File1Lines(input.File1Lines),
        File2Lines(input.File2Lines),
        File1Name(input.File1Name),
        File2Name(input.File2Name),
        Banner(input.Banner),
        CodePages(input.CodePages),
        Identical(input.Identical),
        Options(options),
        Utf8File1(input.Utf8File1),
        Utf8File2(input.Utf8File2),
        File1Count(input.File1Count),
        File2Count(input.File2Count),
        FilesChanged(input.FilesChanged),
        ColorsFile(input.ColorsFile),
        FileAction(input.FileAction),
        DiskChanged(input.DiskChanged),
        Feed(input.Feed),
        LoadBytes(input.LoadBytes),
        LoadLines(input.LoadLines) {}
};
