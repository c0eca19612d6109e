// The folder list: one row per path of two compared folders with its state,
// filling in as the comparisons come in; ENTER opens a pair in the file
// viewer and the list comes back at the same row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/colors.h"
#include "viewer/folder_rows.h"

// What the comparisons gave since the last look.
struct TFolderNews {
  uint8_t Changed = 0;  // a row's state changed
  uint8_t Pending = 0;  // some rows are still to be compared
};

// Where the rows come from and what opening a pair does; the driver's.
struct TFolderListSource {
  std::string_view Folder1Name;
  std::string_view Folder2Name;
  std::vector<TFolderRow>& Rows;  // sorted by path; states change through Poll
  // Takes the results that came in into Rows, waiting up to waitMs for one
  // while none has; first called once the first screen is out.
  std::function<TFolderNews(int32_t waitMs)> Poll;
  // Opens the pair of Rows[row] in the file viewer, then compares it again
  // (it may have been edited there). Gives a line for the bottom row when
  // it could not be shown, else empty.
  std::function<std::string(size_t row)> OpenPair;
  TViewColors Colors{};  // the viewer's colours, or none
};

// How the folder list ended.
enum class TFolderListEnd : uint8_t {
  fleEnter = 0,     // left with ENTER (keypad ENTER too)
  fleEsc = 1,       // left with ESC or q
  fleNotShown = 2,  // the full screen could not be started
};

// The list's state: which rows it shows and where the selection is.
struct TFolderListView {
  uint8_t ShowAll = 0;     // identical pairs shown too (A toggles)
  size_t Selected = 0;     // index into Rows of the selected row
  size_t Top = 0;          // index into the shown rows of the top row
  std::string Message;     // the bottom row's line until the next key
  uint8_t Prompting = 0;   // the search prompt is open
  std::string Typed;       // what the prompt holds (UTF-8)
  std::string LastSearch;  // the last text searched for
};

// The indices of Rows the list shows: every row, or those that are not
// identical.
std::vector<size_t> ShownRows(const std::vector<TFolderRow>& rows, uint8_t showAll);

// Runs the list until ESC, q or ENTER.
TFolderListEnd ShowFolderList(TFolderListSource& source);
