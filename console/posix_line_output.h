// Line output of the terminal backend, outside full-screen mode: the
// terminal's normal screen as a stream. Changed cells are written as UTF-8
// glyphs after relative cursor moves, so that the program needs no idea
// where on the screen the shell left the cursor; scrolling is a line feed on
// the bottom row (so the terminal keeps the history), and a shadow of the
// cells remembers what was written. On a terminal that cannot move its
// cursor (TERM=dumb, TERM unset or unknown) it writes plain text only:
// glyphs, carriage returns and line feeds, a move to the right rewrites the
// cells it passes, a move to the left starts the row again, and no colour is
// set.
#pragma once

#include <cstdint>
#include <span>

#include "console/console.h"
#include "console/posix_cells.h"
#include "console/posix_out_buffer.h"

class TLineOutput {
 public:
  // The bytes go into out, for the backend to flush.
  explicit TLineOutput(TOutBuffer& out) : Out(out) {}

  // Plain text only: the terminal cannot move its cursor.
  void SetPlainText(bool on) { PlainText = on; }
  bool IsPlainText() const { return PlainText; }

  // The screen's size.
  int32_t Width() const { return Shadow.Width; }
  int32_t Height() const { return Shadow.Height; }

  // A screen of width x height cells whose content is not known, the cursor
  // on the bottom row at a column not known (where the shell usually leaves
  // it). When memory runs out nothing has changed.
  void Start(int32_t width, int32_t height);

  // A new screen size: nothing on it is known. When memory runs out nothing
  // has changed.
  void Resize(int32_t width, int32_t height);

  // Writes the cells of one row from (col, row) that differ from what the
  // shadow holds.
  void Present(int32_t row, int32_t col, std::span<const TCell> cells);

  // Moves the terminal's cursor to (col, row), with relative moves only.
  void MoveTo(int32_t col, int32_t row);

  // Draws in attr from now on (SGR in the 16-colour palette; kTermPlainAttr
  // is the terminal's own default colours).
  void SetAttr(uint8_t attr);

  // The screen scrolls up one row, in the default colours.
  void Scroll();

  // The screen becomes blank, the cursor at its top left.
  void Clear();

  // Full-screen mode begins: the cursor's place is kept for its end.
  void SaveCursor();

  // Full-screen mode ended: the normal screen is back, the cursor where line
  // output left it, the default colours set.
  void RestoreCursor();

 private:
  void AppendCsi(int32_t count, char final);
  void RewriteCells(int32_t row, int32_t from, int32_t to);
  void PlainMoveTo(int32_t col, int32_t row);

  TOutBuffer& Out;
  bool PlainText = false;  // the terminal cannot move its cursor: plain text only
  TShadowGrid Shadow;
  int32_t TermCol = 1;
  int32_t TermRow = 1;
  bool ColKnown = true;
  bool PendingWrap = false;           // the last column was written; no wrap yet
  uint8_t LineAttr = kTermPlainAttr;  // attribute line output draws in now
  int32_t SavedCol = 1, SavedRow = 1;
  bool SavedColKnown = true;
};
