// The text window and its cursor: where console text output writes, and how
// the window scrolls when the text runs past its bottom row.
#include "console/text_window.h"

#include <algorithm>

#include "console/backend.h"
#include "console/console.h"
#include "console/screen.h"
#include "console/screen_grid.h"

TTextWindow TextWindow;

namespace {

// The window's contents move up one row; its bottom row becomes blank.
void ScrollWindow() {
  // Only here does the real screen scroll. In full-screen mode, or with a smaller window, the rows
  // are moved in the grid and marked for a later PresentDirty.
  if (!ConsoleFullScreen && WindowIsWholeScreen()) {
    // Let the backend scroll the real screen (a terminal keeps the row in
    // its history); what was drawn so far goes out first, in order.
    PresentDirty();
    BackendScrollScreen();
    // Repeats in the grid what the backend just did on the screen, so the two agree again with
    // nothing marked.
    ScrollGridUp();
    return;
  }
  // Going from the top down, each row is read before it is overwritten. A window of one row skips
  // the loop and is only blanked.
  for (int32_t row = TextWindow.Top; row < TextWindow.Bottom; ++row) {
    std::copy(&CellAt(TextWindow.Left, row + 1), &CellAt(TextWindow.Right, row + 1) + 1,
              &CellAt(TextWindow.Left, row));
    MarkDirty(row, TextWindow.Left, TextWindow.Right);
  }
  BlankRect(TextWindow.Left, TextWindow.Bottom, TextWindow.Right, TextWindow.Bottom);
}

}  // namespace

bool WindowIsWholeScreen() {
  return TextWindow.Left == 1 && TextWindow.Top == 1 && TextWindow.Right == ConsoleWidth &&
         TextWindow.Bottom == ConsoleHeight;
}

void ResetTextWindow(int32_t col, int32_t row) {
  TextWindow.Left = 1;
  TextWindow.Top = 1;
  TextWindow.Right = ConsoleWidth;
  TextWindow.Bottom = ConsoleHeight;
  TextWindow.CurCol = std::clamp<int32_t>(col, 1, ConsoleWidth);
  TextWindow.CurRow = std::clamp<int32_t>(row, 1, ConsoleHeight);
  TextWindow.CursorVisible = true;
}

// The caller must work out wasWhole before the size changes, because WindowIsWholeScreen compares
// with the current ConsoleWidth and ConsoleHeight.
void FitTextWindow(bool wasWhole) {
  if (wasWhole) {
    TextWindow.Left = 1;
    TextWindow.Top = 1;
    TextWindow.Right = ConsoleWidth;
    TextWindow.Bottom = ConsoleHeight;
  } else {
    TextWindow.Right = std::min(TextWindow.Right, ConsoleWidth);
    TextWindow.Bottom = std::min(TextWindow.Bottom, ConsoleHeight);
    // Right and Bottom are cut first, so Left and Top can follow them: columns 60-80 on a screen
    // now 50 wide become the single column 50.
    TextWindow.Left = std::min(TextWindow.Left, TextWindow.Right);
    TextWindow.Top = std::min(TextWindow.Top, TextWindow.Bottom);
  }
  TextWindow.CurCol = std::clamp(TextWindow.CurCol, TextWindow.Left, TextWindow.Right);
  TextWindow.CurRow = std::clamp(TextWindow.CurRow, TextWindow.Top, TextWindow.Bottom);
}

// The column stays as it is; callers that want the start of the line set CurCol themselves, as
// WriteText does for a carriage return.
void LineFeed() {
  if (TextWindow.CurRow < TextWindow.Bottom) {
    ++TextWindow.CurRow;
  } else {
    ScrollWindow();
  }
}

// --- Cursor-based operations -----------------------------------------------------

void SetTextWindow(int left, int top, int right, int bottom) {
  EnsureConsole();
  // A rectangle that is inverted or not wholly on the screen is ignored, leaving the old window
  // and cursor in place.
  if (left < 1 || top < 1 || left > right || right > ConsoleWidth || top > bottom ||
      bottom > ConsoleHeight) {
    return;
  }
  TextWindow.Left = left;
  TextWindow.Top = top;
  TextWindow.Right = right;
  TextWindow.Bottom = bottom;
  TextWindow.CurCol = left;
  TextWindow.CurRow = top;
}

void MoveCursor(int col, int row) {
  EnsureConsole();
  // col and row count from the window's corner: in a window over columns 10-20, col may be 1 to
  // 11, and col 3 puts the cursor at column 12. Anything outside is ignored.
  if (col < 1 || row < 1 || col > TextWindow.Right - TextWindow.Left + 1 ||
      row > TextWindow.Bottom - TextWindow.Top + 1) {
    return;
  }
  TextWindow.CurCol = TextWindow.Left + col - 1;
  TextWindow.CurRow = TextWindow.Top + row - 1;
}

int CursorRow() {
  EnsureConsole();
  return TextWindow.CurRow - TextWindow.Top + 1;
}

void ClearTextWindow() {
  if (!OutputIsConsole()) return;
  if (!ConsoleFullScreen && WindowIsWholeScreen()) {
    BlankGrid();
    // The backend clears the screen itself, so older marks are dropped rather than sent as blanks.
    MarkAllClean();
    BackendClearScreen();
  } else {
    BlankRect(TextWindow.Left, TextWindow.Top, TextWindow.Right, TextWindow.Bottom);
  }
  TextWindow.CurCol = TextWindow.Left;
  TextWindow.CurRow = TextWindow.Top;
}

void HideCursor() {
  EnsureConsole();
  TextWindow.CursorVisible = false;
}

void SaveCursor(uint32_t& position, uint32_t& shape) {
  EnsureConsole();
  // Packs the absolute position, row in the high half: row 5, column 12 gives 0005000Ch.
  position =
      (static_cast<uint32_t>(TextWindow.CurRow) << 16) | static_cast<uint32_t>(TextWindow.CurCol);
  shape = TextWindow.CursorVisible ? 1 : 0;
}

void RestoreCursor(uint32_t position, uint32_t shape) {
  EnsureConsole();
  TextWindow.CursorVisible = (shape & 1) != 0;
  // Clamped to the screen, so a position saved before the screen shrank still lands on it.
  TextWindow.CurCol = std::clamp<int32_t>(static_cast<int32_t>(position & 0xFFFF), 1, ConsoleWidth);
  TextWindow.CurRow = std::clamp<int32_t>(static_cast<int32_t>(position >> 16), 1, ConsoleHeight);
}
