// The cell grid, the direct writes, boxes, the text window with its cursor,
// and console text output. The grid holds what the screen should show;
// FlushOutput hands the changed cells of each row to the backend, which
// shows them.
#include "console/screen.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "console/backend.h"
#include "console/console.h"
#include "console/cp866.h"
#include "console/unicode_width.h"

int32_t ConsoleWidth = 80;
int32_t ConsoleHeight = 25;
uint8_t PlainAttr = 0x07;
uint8_t BoxChars[6] = {0xD5, 0xD4, 0xB8, 0xBE, 0xCD, 0xB3};
uint32_t ConsoleDroppedWrites = 0;
bool ConsoleFullScreen = false;
bool ConsoleMemoryGone = false;

namespace {

constexpr uint8_t kInitialBoxChars[6] = {0xD5, 0xD4, 0xB8, 0xBE, 0xCD, 0xB3};

std::vector<TCell> gGrid;
// Changed columns of each row (1-based, inclusive); first > last when clean.
std::vector<int32_t> gDirtyFirst;
std::vector<int32_t> gDirtyLast;

bool gReady = false;
bool gExitHandler = false;
bool gOutputIsConsole = false;
uint32_t gOutputError = 0;  // the first failed write to standard output
bool gCanView = false;
bool gCanPrompt = false;
bool gBlankFullScreen = false;  // full-screen mode showed a fresh, blank screen

int32_t gWinLeft = 1, gWinTop = 1, gWinRight = 80, gWinBottom = 25;
int32_t gCurCol = 1, gCurRow = 1;  // absolute
bool gCursorVisible = true;

// Line-output cursor kept while full-screen mode runs.
int32_t gLineCol = 1, gLineRow = 1;
bool gLineCursorVisible = true;

void Ready() {
  if (!gReady) ConsoleInit();
}

void MarkAllClean() {
  std::fill(gDirtyFirst.begin(), gDirtyFirst.end(), ConsoleWidth + 1);
  std::fill(gDirtyLast.begin(), gDirtyLast.end(), 0);
}

void MarkAllDirty() {
  std::fill(gDirtyFirst.begin(), gDirtyFirst.end(), 1);
  std::fill(gDirtyLast.begin(), gDirtyLast.end(), ConsoleWidth);
}

void MarkDirty(int32_t row, int32_t firstCol, int32_t lastCol) {
  int32_t& first = gDirtyFirst[row - 1];
  int32_t& last = gDirtyLast[row - 1];
  first = std::min(first, firstCol);
  last = std::max(last, lastCol);
}

// All or nothing: when memory runs out the grid stays as it was.
void AllocateGrid(int32_t width, int32_t height) {
  std::vector<TCell> grid(static_cast<size_t>(width) * height, TCell{' ', PlainAttr});
  std::vector<int32_t> dirtyFirst(height, width + 1);
  std::vector<int32_t> dirtyLast(height, 0);
  gGrid.swap(grid);
  gDirtyFirst.swap(dirtyFirst);
  gDirtyLast.swap(dirtyLast);
}

TCell& CellAt(int32_t col, int32_t row) {
  return gGrid[static_cast<size_t>(row - 1) * ConsoleWidth + (col - 1)];
}

// The cell that shows a code page 866 byte.
TCell GlyphCell(uint8_t ch, uint8_t attr) { return TCell{kCp866ToUnicode[ch], attr}; }

// Mends the halves of wide characters around the cells [first, end) of the
// grid just written (old: whether the cell at first was a tail before the
// write): no character two cells wide is left without its second cell, and
// no second cell without its character.
void MendWideCharacters(int64_t first, int64_t end, bool firstWasTail) {
  auto blank = [](int64_t index) {
    gGrid[index].Char = ' ';
    gGrid[index].Marks = {};
    const int32_t r = static_cast<int32_t>(index / ConsoleWidth) + 1;
    const int32_t c = static_cast<int32_t>(index % ConsoleWidth) + 1;
    MarkDirty(r, c, c);
  };
  const auto total = static_cast<int64_t>(gGrid.size());
  if (firstWasTail && first > 0 && first % ConsoleWidth != 0) blank(first - 1);
  for (int64_t index = first; index < end; ++index) {
    TCell& cell = gGrid[index];
    const bool rowStart = index % ConsoleWidth == 0;
    const bool rowEnd = index % ConsoleWidth == ConsoleWidth - 1;
    if (cell.Char == kWideTail) {
      if (rowStart || CellWidth(gGrid[index - 1].Char) != 2) blank(index);
    } else if (CellWidth(cell.Char) == 2) {
      if (rowEnd || index + 1 >= end || gGrid[index + 1].Char != kWideTail) blank(index);
    }
  }
  if (end < total && end % ConsoleWidth != 0 && gGrid[end].Char == kWideTail) blank(end);
}

// Writes count cells from (col, row) in row-major order, as a screen buffer
// does: a run past the right edge goes on in the next row. Cells before the
// first or after the last cell of the screen are dropped.
template <typename CellOf>
void WriteCells(int row, int col, int64_t count, CellOf cellOf) {
  Ready();
  if (count <= 0) return;
  const int64_t total = static_cast<int64_t>(ConsoleWidth) * ConsoleHeight;
  const int64_t start = (static_cast<int64_t>(row) - 1) * ConsoleWidth + (col - 1);
  const int64_t first = std::max<int64_t>(start, 0);
  const int64_t end = std::min<int64_t>(start + count, total);
  if (first != start || end != start + count) ++ConsoleDroppedWrites;
  if (first >= end) return;
  const bool firstWasTail = gGrid[first].Char == kWideTail;
  bool wide = firstWasTail || (end < total && gGrid[end].Char == kWideTail);
  for (int64_t index = first; index < end; ++index) {
    gGrid[index] = cellOf(index - start);
    wide = wide || gGrid[index].Char > 0x2FF;
  }
  if (wide) MendWideCharacters(first, end, firstWasTail);
  // Mark the changed range row by row.
  for (int64_t index = first; index < end;) {
    const int32_t r = static_cast<int32_t>(index / ConsoleWidth) + 1;
    const int32_t c = static_cast<int32_t>(index % ConsoleWidth) + 1;
    const int64_t rowEnd = std::min<int64_t>(end, static_cast<int64_t>(r) * ConsoleWidth);
    MarkDirty(r, c, c + static_cast<int32_t>(rowEnd - index) - 1);
    index = rowEnd;
  }
}

bool WindowIsWholeScreen() {
  return gWinLeft == 1 && gWinTop == 1 && gWinRight == ConsoleWidth && gWinBottom == ConsoleHeight;
}

void PresentDirty() {
  for (int32_t row = 1; row <= ConsoleHeight; ++row) {
    const int32_t first = gDirtyFirst[row - 1];
    const int32_t last = gDirtyLast[row - 1];
    if (first > last) continue;
    BackendPresent(row, first, std::span<const TCell>(&CellAt(first, row), last - first + 1));
    gDirtyFirst[row - 1] = ConsoleWidth + 1;
    gDirtyLast[row - 1] = 0;
  }
}

void FillWindow(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  for (int32_t row = top; row <= bottom; ++row) {
    std::fill(&CellAt(left, row), &CellAt(right, row) + 1, TCell{' ', PlainAttr});
    MarkDirty(row, left, right);
  }
}

// The window's contents move up one row; its bottom row becomes blank.
void ScrollWindow() {
  if (!ConsoleFullScreen && WindowIsWholeScreen()) {
    // Let the backend scroll the real screen (a terminal keeps the row in
    // its history); what was drawn so far goes out first, in order.
    PresentDirty();
    BackendScrollScreen();
    std::move(gGrid.begin() + ConsoleWidth, gGrid.end(), gGrid.begin());
    std::fill(gGrid.end() - ConsoleWidth, gGrid.end(), TCell{' ', PlainAttr});
    return;
  }
  for (int32_t row = gWinTop; row < gWinBottom; ++row) {
    std::copy(&CellAt(gWinLeft, row + 1), &CellAt(gWinRight, row + 1) + 1, &CellAt(gWinLeft, row));
    MarkDirty(row, gWinLeft, gWinRight);
  }
  FillWindow(gWinLeft, gWinBottom, gWinRight, gWinBottom);
}

void LineFeed() {
  if (gCurRow < gWinBottom) {
    ++gCurRow;
  } else {
    ScrollWindow();
  }
}

void PutGlyphAtCursor(uint8_t ch) {
  const bool wasTail = CellAt(gCurCol, gCurRow).Char == kWideTail;
  CellAt(gCurCol, gCurRow) = GlyphCell(ch, PlainAttr);
  if (wasTail || (gCurCol < ConsoleWidth && CellAt(gCurCol + 1, gCurRow).Char == kWideTail)) {
    const int64_t index = static_cast<int64_t>(gCurRow - 1) * ConsoleWidth + (gCurCol - 1);
    MendWideCharacters(index, index + 1, wasTail);
  }
  MarkDirty(gCurRow, gCurCol, gCurCol);
  if (++gCurCol > gWinRight) {
    gCurCol = gWinLeft;
    LineFeed();
  }
}

// What a control or an invisible character of a name shows as.
constexpr char32_t kReplacementChar = 0xFFFD;

// Writes a character of `width` cells (1 or 2) at the cursor and moves on;
// a wide character that does not fit before the window's right edge starts
// the next line.
void PutCharAtCursor(char32_t c, int width) {
  if (width == 2 && gCurCol + 1 > gWinRight) {
    if (gWinLeft + 1 > gWinRight) {
      c = kReplacementChar;  // a window of one column holds no wide character
      width = 1;
    } else {
      PutGlyphAtCursor(' ');
    }
  }
  const bool wasTail = CellAt(gCurCol, gCurRow).Char == kWideTail;
  CellAt(gCurCol, gCurRow) = TCell{c, PlainAttr};
  if (width == 2) CellAt(gCurCol + 1, gCurRow) = TCell{kWideTail, PlainAttr};
  const int32_t last = gCurCol + width - 1;
  const int64_t index = static_cast<int64_t>(gCurRow - 1) * ConsoleWidth + (gCurCol - 1);
  MendWideCharacters(index, index + width, wasTail);
  MarkDirty(gCurRow, gCurCol, last);
  gCurCol = last + 1;
  if (gCurCol > gWinRight) {
    gCurCol = gWinLeft;
    LineFeed();
  }
}

// Adds a combining mark to the character left of the cursor on its row, if
// there is one and it has room; otherwise the mark is dropped.
void PutMarkBeforeCursor(char32_t mark) {
  int32_t col = gCurCol - 1;
  if (col < gWinLeft) return;
  if (CellAt(col, gCurRow).Char == kWideTail && col > gWinLeft) --col;
  for (char32_t& slot : CellAt(col, gCurRow).Marks) {
    if (slot == 0) {
      slot = mark;
      MarkDirty(gCurRow, col, col);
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

// --- Lifecycle ---------------------------------------------------------------

void ConsoleInit() {
  TBackendSetup setup;
  // Not ready until everything is had: memory may run out on the way (a
  // terminal of 65535 x 65535 cells), and the way out then writes straight.
  gReady = false;
  gOutputError = 0;  // the backend may note a failure as it starts
  BackendInit(setup);
  const int32_t width = std::max<int32_t>(setup.Width, 1);
  const int32_t height = std::max<int32_t>(setup.Height, 1);
  PlainAttr = setup.PlainAttr & 0x7F;
  AllocateGrid(width, height);
  ConsoleWidth = width;
  ConsoleHeight = height;
  gOutputIsConsole = setup.OutputIsConsole;
  gCanView = setup.CanView && setup.OutputIsConsole;
  gCanPrompt = setup.CanPrompt && setup.OutputIsConsole;
  ConsoleFullScreen = false;
  gBlankFullScreen = false;
  gWinLeft = 1;
  gWinTop = 1;
  gWinRight = ConsoleWidth;
  gWinBottom = ConsoleHeight;
  gCurCol = std::clamp<int32_t>(setup.CursorCol, 1, ConsoleWidth);
  gCurRow = std::clamp<int32_t>(setup.CursorRow, 1, ConsoleHeight);
  gCursorVisible = true;
  std::copy(std::begin(kInitialBoxChars), std::end(kInitialBoxChars), BoxChars);
  ConsoleDroppedWrites = 0;
  ConsoleMemoryGone = false;
  ConsoleResetKeyboard();
  if (!gExitHandler) {
    gExitHandler = true;
    std::atexit(ConsoleDone);
  }
  gReady = true;
}

bool ConsoleReady() { return gReady; }

void ConsoleMemoryRanOut() {
  ConsoleMemoryGone = true;
  BackendMemoryRanOut();
}

void WriteStraight(std::string_view text) { BackendWriteStraight(text); }

void ConsoleLeaveAtOnce() { BackendLeaveAtOnce(); }

void ConsoleDone() {
  if (!gReady) return;
  EndFullScreen();
  FlushOutput();
  BackendDone();
}

bool ConsoleCanPrompt() {
  Ready();
  return gCanPrompt;
}

bool ConsoleCanView() {
  Ready();
  return gCanView;
}

void NoteOutputError(uint32_t error) {
  if (gOutputError == 0) gOutputError = error != 0 ? error : 1;
}

uint32_t OutputWriteError() { return gOutputError; }

bool OutputIsConsole() {
  Ready();
  return gOutputIsConsole;
}

bool BeginFullScreen() {
  Ready();
  if (!gCanView) return false;
  if (ConsoleFullScreen) return true;
  FlushOutput();
  bool blank = false;
  if (!BackendBeginFullScreen(blank)) return false;
  ConsoleFullScreen = true;
  gBlankFullScreen = blank;
  gLineCol = gCurCol;
  gLineRow = gCurRow;
  gLineCursorVisible = gCursorVisible;
  if (blank) {
    std::fill(gGrid.begin(), gGrid.end(), TCell{' ', PlainAttr});
    MarkAllDirty();
  }
  return true;
}

void EndFullScreen() {
  Ready();
  if (!ConsoleFullScreen) return;
  // The full screen goes away; what is still unshown of it never matters.
  MarkAllClean();
  BackendEndFullScreen();
  ConsoleFullScreen = false;
  if (gBlankFullScreen) {
    // The screen that comes back shows what the grid never held.
    std::fill(gGrid.begin(), gGrid.end(), TCell{' ', PlainAttr});
    gCurCol = gLineCol;
    gCurRow = gLineRow;
    gCursorVisible = gLineCursorVisible;
  }
  gBlankFullScreen = false;
}

void FlushOutput() {
  Ready();
  if (gOutputIsConsole) {
    PresentDirty();
    BackendSetCursor(gCurCol, gCurRow, gCursorVisible);
  }
  BackendFlush();
}

void ConsoleApplyResize(int32_t width, int32_t height) {
  width = std::max<int32_t>(width, 1);
  height = std::max<int32_t>(height, 1);
  const bool whole = WindowIsWholeScreen();
  std::vector<TCell> old(gGrid);
  const int32_t oldWidth = ConsoleWidth;
  const int32_t oldHeight = ConsoleHeight;
  AllocateGrid(width, height);
  ConsoleWidth = width;
  ConsoleHeight = height;
  for (int32_t row = 1; row <= std::min(oldHeight, height); ++row) {
    const TCell* from = &old[static_cast<size_t>(row - 1) * oldWidth];
    std::copy(from, from + std::min(oldWidth, width), &CellAt(1, row));
  }
  if (whole) {
    gWinLeft = 1;
    gWinTop = 1;
    gWinRight = width;
    gWinBottom = height;
  } else {
    gWinRight = std::min(gWinRight, width);
    gWinBottom = std::min(gWinBottom, height);
    gWinLeft = std::min(gWinLeft, gWinRight);
    gWinTop = std::min(gWinTop, gWinBottom);
  }
  gCurCol = std::clamp(gCurCol, gWinLeft, gWinRight);
  gCurRow = std::clamp(gCurRow, gWinTop, gWinBottom);
  gLineCol = std::clamp<int32_t>(gLineCol, 1, width);
  gLineRow = std::clamp<int32_t>(gLineRow, 1, height);
  // Full-screen mode shows everything afresh. Outside it the screen belongs
  // to the shell's lines, which the terminal rearranges itself: repainting
  // the grid there would wipe them.
  if (ConsoleFullScreen) {
    MarkAllDirty();
  } else {
    MarkAllClean();
  }
}

// --- Direct writes -------------------------------------------------------------

void PutString(std::string_view text, int row, int col, uint8_t attr) {
  WriteCells(row, col, static_cast<int64_t>(text.size()),
             [&](int64_t i) { return GlyphCell(static_cast<uint8_t>(text[i]), attr); });
}

void PutStringAttrs(std::string_view text, int row, int col, std::string_view attrs) {
  if (text.size() != attrs.size()) return;
  WriteCells(row, col, static_cast<int64_t>(text.size()), [&](int64_t i) {
    return GlyphCell(static_cast<uint8_t>(text[i]), static_cast<uint8_t>(attrs[i]));
  });
}

void PutCells(std::span<const TCell> cells, int row, int col) {
  WriteCells(row, col, static_cast<int64_t>(cells.size()), [&](int64_t i) { return cells[i]; });
}

void PutRepeated(int count, uint8_t ch, int row, int col, uint8_t attr) {
  const TCell cell = GlyphCell(ch, attr);
  WriteCells(row, col, count, [&](int64_t) { return cell; });
}

void DrawBox(int left, int top, int right, int bottom, uint8_t frameAttr, uint8_t titleAttr,
             std::string_view title) {
  const int inner = right > left ? right - left - 1 : 0;
  PutRepeated(1, BoxChars[fcUpperLeft], top, left, frameAttr);
  if (inner > 0) PutRepeated(inner, BoxChars[fcHorizontal], top, left + 1, frameAttr);
  PutRepeated(1, BoxChars[fcUpperRight], top, right, frameAttr);
  if (!title.empty()) {
    if (static_cast<int>(title.size()) > inner) title = title.substr(0, inner);
    const int length = static_cast<int>(title.size());
    PutString(title, top, left + (inner - length) / 2 + 1, titleAttr);
  }
  for (int row = top + 1; row <= bottom - 1; ++row) {
    PutRepeated(1, BoxChars[fcVertical], row, left, frameAttr);
    PutRepeated(1, BoxChars[fcVertical], row, right, frameAttr);
  }
  PutRepeated(1, BoxChars[fcLowerLeft], bottom, left, frameAttr);
  if (inner > 0) PutRepeated(inner, BoxChars[fcHorizontal], bottom, left + 1, frameAttr);
  PutRepeated(1, BoxChars[fcLowerRight], bottom, right, frameAttr);
}

void SetBoxChars(uint8_t vertical, uint8_t horizontal, uint8_t lowerRight, uint8_t upperRight,
                 uint8_t lowerLeft, uint8_t upperLeft) {
  BoxChars[fcVertical] = vertical;
  BoxChars[fcHorizontal] = horizontal;
  BoxChars[fcLowerRight] = lowerRight;
  BoxChars[fcUpperRight] = upperRight;
  BoxChars[fcLowerLeft] = lowerLeft;
  BoxChars[fcUpperLeft] = upperLeft;
}

// --- Cursor-based operations -----------------------------------------------------

void SetTextWindow(int left, int top, int right, int bottom) {
  Ready();
  if (left < 1 || top < 1 || left > right || right > ConsoleWidth || top > bottom ||
      bottom > ConsoleHeight) {
    return;
  }
  gWinLeft = left;
  gWinTop = top;
  gWinRight = right;
  gWinBottom = bottom;
  gCurCol = left;
  gCurRow = top;
}

void MoveCursor(int col, int row) {
  Ready();
  if (col < 1 || row < 1 || col > gWinRight - gWinLeft + 1 || row > gWinBottom - gWinTop + 1) {
    return;
  }
  gCurCol = gWinLeft + col - 1;
  gCurRow = gWinTop + row - 1;
}

int CursorRow() {
  Ready();
  return gCurRow - gWinTop + 1;
}

void ClearTextWindow() {
  Ready();
  if (!gOutputIsConsole) return;
  if (!ConsoleFullScreen && WindowIsWholeScreen()) {
    std::fill(gGrid.begin(), gGrid.end(), TCell{' ', PlainAttr});
    MarkAllClean();
    BackendClearScreen();
  } else {
    FillWindow(gWinLeft, gWinTop, gWinRight, gWinBottom);
  }
  gCurCol = gWinLeft;
  gCurRow = gWinTop;
}

void HideCursor() {
  Ready();
  gCursorVisible = false;
}

void SaveCursor(uint32_t& position, uint32_t& shape) {
  Ready();
  position = (static_cast<uint32_t>(gCurRow) << 16) | static_cast<uint32_t>(gCurCol);
  shape = gCursorVisible ? 1 : 0;
}

void RestoreCursor(uint32_t position, uint32_t shape) {
  Ready();
  gCursorVisible = (shape & 1) != 0;
  gCurCol = std::clamp<int32_t>(static_cast<int32_t>(position & 0xFFFF), 1, ConsoleWidth);
  gCurRow = std::clamp<int32_t>(static_cast<int32_t>(position >> 16), 1, ConsoleHeight);
}

// --- Console text output -----------------------------------------------------------

void WriteText(std::string_view bytes) {
  Ready();
  if (!gOutputIsConsole) {
    BackendWriteRaw(bytes);
    return;
  }
  for (const char c : bytes) {
    const auto ch = static_cast<uint8_t>(c);
    switch (ch) {
      case 0x0D:
        gCurCol = gWinLeft;
        break;
      case 0x0A:
        LineFeed();
        break;
      case 0x08:
        if (gCurCol > gWinLeft) --gCurCol;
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
  Ready();
  if (!gOutputIsConsole) {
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

void WriteLineEnd() {
  Ready();
  if (gOutputIsConsole) {
    WriteText("\r\n");
  } else {
    BackendWriteRawLineEnd();
  }
}
