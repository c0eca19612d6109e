// Console text output: bytes and UTF-8 names written at the cursor of the
// text window, teletype fashion (carriage return, line feed, backspace and
// bell act; the window scrolls at its bottom), or straight to standard
// output when that is not the console.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "console/backend.h"
#include "console/console.h"
#include "console/screen.h"
#include "console/screen_grid.h"
#include "console/text_window.h"
#include "console/unicode_width.h"
#include "console/utf8.h"
#include "console/wide_cells.h"

namespace {

// The index in the grid of the cell at (col, row).
int64_t GridIndex(int32_t col, int32_t row) {
  return static_cast<int64_t>(row - 1) * ConsoleWidth + (col - 1);
}

void PutGlyphAtCursor(uint8_t ch) {
  TTextWindow& w = TextWindow;
  const bool wasTail = CellAt(w.CurCol, w.CurRow).Char == kWideTail;
  CellAt(w.CurCol, w.CurRow) = GlyphCell(ch, PlainAttr);
  if (wasTail || (w.CurCol < ConsoleWidth && CellAt(w.CurCol + 1, w.CurRow).Char == kWideTail)) {
    const int64_t index = GridIndex(w.CurCol, w.CurRow);
    MendWideCharacters(index, index + 1, wasTail);
  }
  MarkDirty(w.CurRow, w.CurCol, w.CurCol);
  if (++w.CurCol > w.Right) {
    w.CurCol = w.Left;
    LineFeed();
  }
}

// What a control or an invisible character of a name shows as.
constexpr char32_t kReplacementChar = 0xFFFD;

// Writes a character of `width` cells (1 or 2) at the cursor and moves on;
// a wide character that does not fit before the window's right edge starts
// the next line.
void PutCharAtCursor(char32_t c, int width) {
  TTextWindow& w = TextWindow;
  if (width == 2 && w.CurCol + 1 > w.Right) {
    if (w.Left + 1 > w.Right) {
      c = kReplacementChar;  // a window of one column holds no wide character
      width = 1;
    } else {
      PutGlyphAtCursor(' ');
    }
  }
  const bool wasTail = CellAt(w.CurCol, w.CurRow).Char == kWideTail;
  CellAt(w.CurCol, w.CurRow) = TCell{c, PlainAttr};
  if (width == 2) CellAt(w.CurCol + 1, w.CurRow) = TCell{kWideTail, PlainAttr};
  const int32_t last = w.CurCol + width - 1;
  const int64_t index = GridIndex(w.CurCol, w.CurRow);
  MendWideCharacters(index, index + width, wasTail);
  MarkDirty(w.CurRow, w.CurCol, last);
  w.CurCol = last + 1;
  if (w.CurCol > w.Right) {
    w.CurCol = w.Left;
    LineFeed();
  }
}

// Adds a combining mark to the character left of the cursor on its row, if
// there is one and it has room; otherwise the mark is dropped.
void PutMarkBeforeCursor(char32_t mark) {
  const TTextWindow& w = TextWindow;
  int32_t col = w.CurCol - 1;
  if (col < w.Left) return;
  if (CellAt(col, w.CurRow).Char == kWideTail && col > w.Left) --col;
  for (char32_t& slot : CellAt(col, w.CurRow).Marks) {
    if (slot == 0) {
      slot = mark;
      MarkDirty(w.CurRow, col, col);
      return;
    }
  }
}

// True when the bytes are valid UTF-8 throughout.
bool ValidUtf8(std::string_view bytes) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  for (size_t at = 0; at < bytes.size();) {
    char32_t c = 0;
    const int used = Utf8Decode(data + at, bytes.size() - at, c);
    if (used == 0) return false;
    at += static_cast<size_t>(used);
  }
  return true;
}

}  // namespace

void WriteText(std::string_view bytes) {
  if (!OutputIsConsole()) {
    BackendWriteRaw(bytes);
    return;
  }
  for (const char c : bytes) {
    const auto ch = static_cast<uint8_t>(c);
    switch (ch) {
      case 0x0D:
        TextWindow.CurCol = TextWindow.Left;
        break;
      case 0x0A:
        LineFeed();
        break;
      case 0x08:
        if (TextWindow.CurCol > TextWindow.Left) --TextWindow.CurCol;
        break;
      case 0x07:
        // The beep comes after what was written before it.
        if (!ConsoleFullScreen) PresentDirty();
        BackendBeep();
        break;
      default:
        PutGlyphAtCursor(ch);
        break;
    }
  }
}

void WriteGlyphs(std::string_view bytes) {
  if (!OutputIsConsole()) {
    BackendWriteRaw(bytes);
    return;
  }
  if (!ValidUtf8(bytes)) {
    for (const char c : bytes) PutGlyphAtCursor(static_cast<uint8_t>(c));
    return;
  }
  // Valid UTF-8: its characters. Bytes below 80h keep their glyphs (a
  // control as its code page 866 symbol); C1 controls and the invisible
  // format characters (the bidirectional controls among them) show as a
  // visible mark, so that a name can neither act on the terminal nor hide
  // or reorder what follows it.
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  for (size_t at = 0; at < bytes.size();) {
    char32_t c = 0;
    at += static_cast<size_t>(Utf8Decode(data + at, bytes.size() - at, c));
    if (c < 0x80) {
      PutGlyphAtCursor(static_cast<uint8_t>(c));
    } else if (c <= 0x9F || IsFormatCharacter(c)) {
      PutCharAtCursor(kReplacementChar, 1);
    } else if (CellWidth(c) == 0) {
      PutMarkBeforeCursor(c);
    } else {
      PutCharAtCursor(c, CellWidth(c));
    }
  }
}

void WriteErrorLine(std::string_view text) {
  FlushOutput();
  int32_t col = TextWindow.CurCol;
  int32_t row = TextWindow.CurRow;
  if (!BackendWriteError(text, col, row)) return;
  // The line moved the cursor on the screen this output shows on: what
  // comes next goes below it, not over it, and the way out leaves the
  // cursor there too.
  TextWindow.CurCol = std::clamp<int32_t>(col, TextWindow.Left, TextWindow.Right);
  TextWindow.CurRow = std::clamp<int32_t>(row, TextWindow.Top, TextWindow.Bottom);
}

void WriteLineEnd() {
  if (OutputIsConsole()) {
    WriteText("\r\n");
  } else {
    BackendWriteRawLineEnd();
  }
}
