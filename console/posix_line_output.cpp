// Line output of the terminal backend: relative moves, SGR colours and
// glyphs, or plain text on a terminal that cannot move its cursor.
#include "console/posix_line_output.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "console/utf8.h"

void TLineOutput::Start(int32_t width, int32_t height) {
  // The shadow first: when it cannot be had the size stays as it was.
  Shadow.Reset(width, height, kUnknownCell);
  // The shell's cursor is usually on the bottom row; moves are relative, so
  // moves along the row and to the top row are right wherever it is.
  TermCol = 1;
  TermRow = height;
  ColKnown = false;
  PendingWrap = false;
}

void TLineOutput::Resize(int32_t width, int32_t height) {
  Shadow.Reset(width, height, kUnknownCell);
  TermCol = std::min(TermCol, width);
  TermRow = std::min(TermRow, height);
  SavedCol = std::min(SavedCol, width);
  SavedRow = std::min(SavedRow, height);
}

void TLineOutput::AppendCsi(int32_t count, char final) {
  char text[24];
  const int length = count > 1 ? snprintf(text, sizeof text, "\x1b[%d%c", count, final)
                               : snprintf(text, sizeof text, "\x1b[%c", final);
  Out += std::string_view(text, static_cast<size_t>(length));
}

// The glyphs of the cells from..to of a row as the shadow knows them (a
// blank where it does not), for a terminal that moves right only by writing.
void TLineOutput::RewriteCells(int32_t row, int32_t from, int32_t to) {
  for (int32_t col = from; col <= to; ++col) {
    const TCell& shadow = Shadow.At(col, row);
    if (shadow == kUnknownCell) {
      Out += ' ';
    } else if (shadow.Char != kWideTail) {
      // (A wide character's second cell came with its first.)
      Out += CellUtf8(Printable(shadow));
    }
  }
}

// A move in plain text: a line feed for each row down (a row above cannot be
// reached: a fresh line stands for it), a carriage return to go left.
void TLineOutput::PlainMoveTo(int32_t col, int32_t row) {
  if (PendingWrap && col == 1 && row == TermRow + 1) {
    // A line running on past the right edge: the text runs on as well, and
    // the terminal wraps it (or not) itself.
    PendingWrap = false;
    TermCol = 1;
    TermRow = row;
    return;
  }
  if (PendingWrap || !ColKnown || col < TermCol || row != TermRow) {
    Out += '\r';
    TermCol = 1;
    PendingWrap = false;
    ColKnown = true;
  }
  if (row < TermRow) {
    Out += '\n';
    std::fill_n(&Shadow.At(1, row), Shadow.Width, kUnknownCell);
  }
  if (row > TermRow) Out.Append(static_cast<size_t>(row - TermRow), '\n');
  TermRow = row;
  if (col > TermCol) RewriteCells(row, TermCol, col - 1);
  TermCol = col;
}

void TLineOutput::MoveTo(int32_t col, int32_t row) {
  if (PlainText) {
    PlainMoveTo(col, row);
    return;
  }
  if (PendingWrap || !ColKnown) {
    Out += '\r';
    TermCol = 1;
    PendingWrap = false;
    ColKnown = true;
  }
  if (row < TermRow) AppendCsi(TermRow - row, 'A');
  if (row > TermRow) AppendCsi(row - TermRow, 'B');
  TermRow = row;
  if (col != TermCol) {
    if (col == 1) {
      Out += '\r';
    } else if (col > TermCol) {
      AppendCsi(col - TermCol, 'C');
    } else {
      AppendCsi(TermCol - col, 'D');
    }
    TermCol = col;
  }
}

void TLineOutput::SetAttr(uint8_t attr) {
  if (attr == LineAttr) return;
  LineAttr = attr;
  if (PlainText) return;
  if (attr == kTermPlainAttr) {
    Out += "\x1b[0m";
    return;
  }
  const int fg = attr & 0x0F;
  const int bg = attr >> 4;
  char text[24];
  const int length =
      snprintf(text, sizeof text, "\x1b[0;%d;%dm", (fg & 8 ? 90 : 30) + kAnsiColour[fg & 7],
               (bg & 8 ? 100 : 40) + kAnsiColour[bg & 7]);
  Out += std::string_view(text, static_cast<size_t>(length));
}

void TLineOutput::Present(int32_t row, int32_t col, std::span<const TCell> cells) {
  for (size_t i = 0; i < cells.size(); ++i) {
    const int32_t c = col + static_cast<int32_t>(i);
    if (c > Shadow.Width || row > Shadow.Height) break;
    TCell& shadow = Shadow.At(c, row);
    const TCell& value = cells[i];
    if (shadow == value) continue;
    shadow = value;
    // The second cell of a wide character goes out with the first; a wide
    // character sent as a placeholder leaves a blank there.
    if (value.Char == kWideTail) {
      if (c == 1 || Printable(Shadow.At(c - 1, row)).Char != 0xFFFD) continue;
      MoveTo(c, row);
      SetAttr(value.Attr);
      Out += ' ';
    } else {
      const TCell out = Printable(value);
      MoveTo(c, row);
      SetAttr(value.Attr);
      Out += CellUtf8(out);
      if (OutWidth(value, out) == 2) {
        if (c + 1 >= Shadow.Width) {
          PendingWrap = true;
        } else {
          TermCol = c + 2;
        }
        continue;
      }
    }
    if (c == Shadow.Width) {
      PendingWrap = true;
    } else {
      TermCol = c + 1;
    }
  }
}

void TLineOutput::Scroll() {
  SetAttr(kTermPlainAttr);
  if (PlainText && PendingWrap) {
    // The bottom row's text runs on: no line end of the program's own.
    PendingWrap = false;
    TermCol = 1;
  } else {
    MoveTo(ColKnown && !PendingWrap ? TermCol : 1, Shadow.Height);
    Out += '\n';
    ColKnown = false;  // the terminal may add a carriage return
  }
  std::vector<TCell>& cells = Shadow.Cells;
  std::move(cells.begin() + Shadow.Width, cells.end(), cells.begin());
  std::fill(cells.end() - Shadow.Width, cells.end(), TCell{' ', kTermPlainAttr});
}

void TLineOutput::Clear() {
  SetAttr(kTermPlainAttr);
  // Plain text cannot clear: a fresh line stands for the cleared screen.
  Out += PlainText ? "\r\n" : "\x1b[H\x1b[2J";
  TermCol = 1;
  TermRow = 1;
  ColKnown = true;
  PendingWrap = false;
  std::fill(Shadow.Cells.begin(), Shadow.Cells.end(), TCell{' ', kTermPlainAttr});
}

void TLineOutput::SaveCursor() {
  SavedCol = TermCol;
  SavedRow = TermRow;
  SavedColKnown = ColKnown && !PendingWrap;
}

void TLineOutput::RestoreCursor() {
  TermCol = SavedCol;
  TermRow = SavedRow;
  ColKnown = SavedColKnown;
  PendingWrap = false;
  LineAttr = kTermPlainAttr;
}
