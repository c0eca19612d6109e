// Finding a text in the rows of both files and going to a line of the first
// file: each moves the view as the difference keys do (the row becomes the
// top row, or the view stops at the end limit) and keeps LinesAbove1 and
// LinesAbove2.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "compare/equality.h"
#include "compare/options.h"
#include "viewer/session.h"
#include "viewer/text_cells.h"

// A text to search for, prepared once for a search through many lines.
struct TNeedle {
  std::string Text;           // as the lines are searched: compressed and folded as they are
  std::string Leads;          // the bytes of a stored line that can start a match
  TCompareOptions Options;    // what the lines pass through before they are searched
  TSide Side = TSide::First;  // whose lines: case folds by that file's text form
};

// The needle of a text as typed under the options: the text compressed as
// the lines are (runs of blanks and tabs squeezed, or every one dropped
// under IgnoreAllWhite) and folded when the comparison ignores case, and the
// line bytes that mask and fold into its first byte (and a tab, which
// compresses into a first blank; compression only removes blanks otherwise,
// so a line without any of them holds no match). The lines searched are those of the side's file.
TNeedle MakeNeedle(std::string_view text, const TCompareOptions& options,
                   TSide side = TSide::First);

// The 1-based position of the needle in a line's bytes as they are searched:
// the whole line (also past the 255 characters the panes hold), compressed,
// masked and folded as the options say (the line's equality form); 0 when
// the line does not hold it. work is scratch space kept between calls.
int32_t FindInBytes(std::string_view line, const TNeedle& needle, TFormBuffer& work);

// The typed text (UTF-8) in the bytes of a pane's form: unchanged for a
// UTF-8 pane, each character as the byte the display table shows it for in
// a table pane (a byte that is no valid UTF-8 as itself); empty when the
// table shows a character for no byte, so that the pane holds no match.
std::string TypedInForm(std::string_view typed, TTextForm form, const TByteTable& display);

// How a search ended.
enum class TSearchEnd : uint8_t {
  Found = 0,
  NotFound = 1,
  Stopped = 2,  // ESC stopped it: nothing changed
};

// Searches Search.Last downwards or upwards in each pane as it shows its
// lines: the typed text (UTF-8) in the pane's form (its display table's
// bytes in a table pane). A new search starts at the top row itself; a
// search again (F3, Shift+F3, ENTER on an empty prompt) goes on from the
// row after (or before) the last find while the view is where that find
// left it, else from the top row itself. On a find the row is brought to
// the top, the view scrolls sideways when the match lies outside the
// columns shown (counted in the cells of the pane's text form, not in
// bytes), and Search.Found tells where the match is. Nothing changes when
// no row holds the text, or when ESC stopped a search that ran long.
TSearchEnd SearchRows(TViewer& viewer, bool forward, bool again = false);

// Brings the row of line `line` of the first file to the top: line 0 counts
// as line 1, a number past the end as the last line, and filler rows of the
// first file belong to the real line after them (the top-line label then
// reads that number). True when the view moved.
bool GoToLine(TViewer& viewer, int64_t line);
