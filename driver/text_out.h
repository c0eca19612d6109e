// Standard output for the comparison written as text (-u, -y), through the
// console's text output so that a write error or a closed pipe ends the run
// as it ends every other run. Into a pipe or a file the bytes go out as they
// are, in large writes; on a terminal nothing can act on it: a file's bytes
// show as the viewer shows them (controls as their glyphs, format
// characters as a mark), a tab as blanks to the next stop of eight.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compare/options.h"
#include "console/console.h"
#include "viewer/text_cells.h"

struct TTextOut {
  bool Console = false;   // standard output is the console (a terminal)
  std::string Pending;    // bytes not yet handed to the console's output
  int64_t Column = 0;     // cells written on the line so far (on the console)
  uint8_t ShownAttr = 0;  // the console's own attribute, to go back to
};

// Starts output: whether it goes to the console.
TTextOut StartTextOut();

// The program's own text (ASCII without line ends).
void PutText(TTextOut& out, std::string_view text);

// A name from outside the program, as the console writes names.
void PutName(TTextOut& out, std::string_view name);

// A file's bytes without the line feed that ends them: unchanged into a pipe
// or a file; on the console in the text form given, every control but the
// tab shown as its glyph.
void PutFileBytes(TTextOut& out, std::string_view bytes, TTextForm form, const TByteTable& display);

// Cells as a pane holds them: their characters as UTF-8, with the colour of
// each cell when colour is on (SGR sequences into a pipe or a file, the
// cells' attributes on the console), in the attribute kPlainCellAttr
// without colour.
void PutCells(TTextOut& out, const std::vector<TCell>& cells, bool color);

// The attribute of a cell that is written without colour.
constexpr uint8_t kPlainCellAttr = 0x07;

// Ends the line: a line feed into a pipe or a file (on every platform), the
// console's line end on the console.
void EndTextLine(TTextOut& out);

// Hands whatever is pending to the console's output and shows it.
void FinishTextOut(TTextOut& out);
