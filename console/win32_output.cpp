// The console backend on the Win32 console API. The screen is the visible
// window of the console's screen buffer; cells go out through
// WriteConsoleOutputW as UTF-16, so the console's own code page never
// matters. A cell holds one UTF-16 unit: a character outside the Basic
// Multilingual Plane shows as U+FFFD, combining marks are composed with
// their character where Unicode has the composed form (and dropped where
// not), and a wide character takes its two cells as the console's leading
// and trailing halves. A shadow copy of what the window shows keeps
// every write to the cells that really changed. Full-screen mode saves the
// window's cells and puts them back when it ends, so the lines written
// before come back untouched. (A second screen buffer would do the same on
// Windows, but consoles that draw on a terminal, as Wine's does, do not
// repaint when the active buffer changes back.) This file holds the output
// and the backend's lifecycle; keys are in win32_keyboard.cpp, the control
// handlers in win32_signals.cpp.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/backend.h"
#include "console/unicode_width.h"
#include "console/win32_console.h"

namespace {

DWORD gOutputMode = 0;                         // as found
CONSOLE_CURSOR_INFO gCursorInfo = {25, TRUE};  // as found
uint8_t gPlainAttr = 0x07;
bool gColorless = false;  // cells shown as a monochrome display shows them

// The screen: the console buffer's window with its top-left cell at buffer
// position (gLeft, gTop).
SHORT gLeft = 0;
SHORT gTop = 0;
int32_t gWidth = 80;
int32_t gHeight = 25;
// What each cell shows (char | attr << 8), -1 when not known.
std::vector<int32_t> gShown;

// Full-screen mode: the window's cells as they were when it began, and
// where they were.
bool gFullScreen = false;
bool gSuspended = false;  // full-screen mode put away for another program
std::vector<CHAR_INFO> gSavedCells;
SMALL_RECT gSavedRect = {0, 0, -1, -1};
COORD gSavedCursor = {0, 0};

bool gCursorKnown = false;
bool gCursorShownVisible = true;

// The UTF-16 unit a cell shows.
WCHAR Glyph(const TCell& cell) {
  if (cell.Char > 0xFFFF || (cell.Char >= 0xD800 && cell.Char <= 0xDFFF)) return 0xFFFD;
  if (cell.Marks[0] == 0 || cell.Marks[0] > 0xFFFF) return static_cast<WCHAR>(cell.Char);
  WCHAR decomposed[kCellMarks + 1] = {static_cast<WCHAR>(cell.Char)};
  int n = 1;
  for (const char32_t mark : cell.Marks) {
    if (mark != 0 && mark <= 0xFFFF) decomposed[n++] = static_cast<WCHAR>(mark);
  }
  WCHAR composed[8] = {};
  const int length = FoldStringW(MAP_PRECOMPOSED, decomposed, n, composed, 8);
  return length >= 1 ? composed[0] : static_cast<WCHAR>(cell.Char);
}

// A cell as it goes out, with the halves of a wide character marked. The
// second half holds a zero-width space: the Win32 console takes the pair
// from the halves' marks, and a console that writes every cell's character
// to a terminal (Wine's) sends the wide character once, followed by
// nothing the terminal gives a cell to.
// An attribute as a monochrome display shows it (see SetColorless).
WORD ColorlessAttr(uint8_t attr) {
  const int fg = attr & 0x0F;
  const int bg = attr >> 4;
  if (fg == 1 && bg == 0) return 0x07 | COMMON_LVB_UNDERSCORE;
  if (bg != 0) return 0x70;
  return fg & 8 ? 0x0F : 0x07;
}

CHAR_INFO OutCell(const TCell& cell, const TCell* previous) {
  CHAR_INFO out{};
  out.Attributes = gColorless ? ColorlessAttr(cell.Attr) : cell.Attr;
  if (cell.Char == kWideTail) {
    const WCHAR head = previous != nullptr ? Glyph(*previous) : L' ';
    out.Char.UnicodeChar = head == 0xFFFD ? L' ' : 0x200B;
    if (head != 0xFFFD) out.Attributes |= COMMON_LVB_TRAILING_BYTE;
    return out;
  }
  out.Char.UnicodeChar = Glyph(cell);
  if (out.Char.UnicodeChar != 0xFFFD && CellWidth(cell.Char) == 2) {
    out.Attributes |= COMMON_LVB_LEADING_BYTE;
  }
  return out;
}

int32_t Packed(const CHAR_INFO& cell) {
  return static_cast<int32_t>(cell.Char.UnicodeChar |
                              (static_cast<uint32_t>(cell.Attributes) << 16));
}

int32_t Packed(const TCell& cell) { return Packed(OutCell(cell, nullptr)); }

void ForgetShown() { gShown.assign(static_cast<size_t>(gWidth) * gHeight, -1); }

bool ReadInfo(CONSOLE_SCREEN_BUFFER_INFO& info) {
  return GetConsoleScreenBufferInfo(WinCon.Buffer, &info) != 0;
}

int32_t WindowWidth(const CONSOLE_SCREEN_BUFFER_INFO& info) {
  return std::max<int32_t>(info.srWindow.Right - info.srWindow.Left + 1, 1);
}

int32_t WindowHeight(const CONSOLE_SCREEN_BUFFER_INFO& info) {
  return std::max<int32_t>(info.srWindow.Bottom - info.srWindow.Top + 1, 1);
}

// Takes the buffer's visible window as the screen. The cursor is kept on
// it: when it lies outside, the screen is the window that shows it.
void TakeWindow(const CONSOLE_SCREEN_BUFFER_INFO& info) {
  gWidth = WindowWidth(info);
  gHeight = WindowHeight(info);
  gLeft = info.srWindow.Left;
  gTop = info.srWindow.Top;
  const SHORT y = info.dwCursorPosition.Y;
  if (y < gTop || y >= gTop + gHeight) {
    gTop = static_cast<SHORT>(std::max<int32_t>(y - gHeight + 1, 0));
  }
  ForgetShown();
  gCursorKnown = false;
}

SMALL_RECT WindowRect() {
  return SMALL_RECT{gLeft, gTop, static_cast<SHORT>(gLeft + gWidth - 1),
                    static_cast<SHORT>(gTop + gHeight - 1)};
}

// Reads the cells of a rectangle of the buffer into cells, or writes them
// back, one row per call (older consoles refuse large transfers).
bool CopyRows(const SMALL_RECT& rect, std::vector<CHAR_INFO>& cells, bool read) {
  const SHORT width = static_cast<SHORT>(rect.Right - rect.Left + 1);
  bool ok = true;
  for (SHORT y = rect.Top; y <= rect.Bottom; ++y) {
    SMALL_RECT row = {rect.Left, y, rect.Right, y};
    CHAR_INFO* at = cells.data() + static_cast<size_t>(y - rect.Top) * width;
    ok = (read ? ReadConsoleOutputW(WinCon.Buffer, at, COORD{width, 1}, COORD{0, 0}, &row)
               : WriteConsoleOutputW(WinCon.Buffer, at, COORD{width, 1}, COORD{0, 0}, &row)) &&
         ok;
  }
  return ok;
}

void WriteCells(int32_t row, int32_t col, const CHAR_INFO* cells, int32_t count) {
  SMALL_RECT region = {static_cast<SHORT>(gLeft + col - 1), static_cast<SHORT>(gTop + row - 1),
                       static_cast<SHORT>(gLeft + col - 1 + count - 1),
                       static_cast<SHORT>(gTop + row - 1)};
  WriteConsoleOutputW(WinCon.Buffer, cells, COORD{static_cast<SHORT>(count), 1}, COORD{0, 0},
                      &region);
}

// Blanks rows first..last of the screen in the plain attribute.
void BlankRows(int32_t first, int32_t last) {
  for (int32_t row = first; row <= last; ++row) {
    const COORD at = {gLeft, static_cast<SHORT>(gTop + row - 1)};
    DWORD done = 0;
    FillConsoleOutputCharacterW(WinCon.Buffer, L' ', static_cast<DWORD>(gWidth), at, &done);
    FillConsoleOutputAttribute(WinCon.Buffer, gPlainAttr, static_cast<DWORD>(gWidth), at, &done);
    std::fill_n(gShown.begin() + static_cast<ptrdiff_t>(row - 1) * gWidth, gWidth,
                Packed(TCell{' ', gPlainAttr}));
  }
}

void ShowCursor(int32_t col, int32_t row, bool visible) {
  const COORD at = {static_cast<SHORT>(gLeft + col - 1), static_cast<SHORT>(gTop + row - 1)};
  SetConsoleCursorPosition(WinCon.Buffer, at);
  if (!gCursorKnown || gCursorShownVisible != visible) {
    CONSOLE_CURSOR_INFO cursor = gCursorInfo;
    cursor.bVisible = visible ? TRUE : FALSE;
    SetConsoleCursorInfo(WinCon.Buffer, &cursor);
    gCursorKnown = true;
    gCursorShownVisible = visible;
  }
}

// Ends full-screen mode: the cells saved when it began come back where they
// were, and the cursor to where line output had left it.
void LeaveFullScreen() {
  if (!gFullScreen) return;
  gFullScreen = false;
  if (!gSavedCells.empty()) CopyRows(gSavedRect, gSavedCells, false);
  SetConsoleCursorPosition(WinCon.Buffer, gSavedCursor);
  gSavedCells.clear();
  ForgetShown();
  gCursorKnown = false;
}

void WriteAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1 << 20));
    if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr)) {
      // The reader of the pipe is gone: the run ends now, console put back,
      // rather than loading on and reporting to no one.
      const DWORD error = GetLastError();
      if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE ||
          error == ERROR_PIPE_NOT_CONNECTED) {
        OutputGone();
      }
      if (handle == WinCon.StdOut) NoteOutputError(error);
      return;
    }
    if (written == 0) return;
    bytes.remove_prefix(written);
  }
}

// A line for WriteConsoleW: the UTF-8 text as UTF-16 (a broken sequence as
// U+FFFD), each control and invisible format character as U+FFFD, so that
// a name in a message can neither move the cursor nor start a terminal
// sequence on a console that takes them; then the line end.
std::wstring ConsoleLine(std::string_view text) {
  std::wstring wide;
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (length > 0) {
    wide.resize(static_cast<size_t>(length));
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        length);
  }
  for (WCHAR& unit : wide) {
    if (unit < 0x20 || (unit >= 0x7F && unit <= 0x9F) || IsFormatCharacter(unit)) unit = 0xFFFD;
  }
  wide.append(L"\r\n");
  return wide;
}

bool SameCursor(const COORD& a, const COORD& b) { return a.X == b.X && a.Y == b.Y; }

}  // namespace

TWin32Console WinCon;

void RestoreConsole() {
  if (!WinCon.Open) return;
  WinCon.Open = false;
  if (WinCon.OutputIsConsole) {
    LeaveFullScreen();
    SetConsoleMode(WinCon.Buffer, gOutputMode);
    SetConsoleCursorInfo(WinCon.Buffer, &gCursorInfo);
  }
  CloseInput();
}

bool CheckSize() {
  if (!WinCon.OutputIsConsole) return false;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!ReadInfo(info)) return false;
  const bool reported = WinCon.SizeEvent;
  WinCon.SizeEvent = false;
  if (!reported && WindowWidth(info) == gWidth && WindowHeight(info) == gHeight) return false;
  TakeWindow(info);
  return true;
}

// --- Lifecycle -------------------------------------------------------------------

void BackendInit(TBackendSetup& setup) {
  InitConsoleLock();
  TLockGuard guard;
  RestoreConsole();
  ResetKeys();
  WinCon.ResizePending = false;
  WinCon.SizeEvent = false;
  gCursorKnown = false;
  gFullScreen = false;

  WinCon.StdOut = GetStdHandle(STD_OUTPUT_HANDLE);
  WinCon.OutputIsConsole = false;
  WinCon.Buffer = INVALID_HANDLE_VALUE;
  gPlainAttr = 0x07;
  gWidth = 80;
  gHeight = 25;
  setup.CursorCol = 1;
  setup.CursorRow = 1;
  CONSOLE_SCREEN_BUFFER_INFO info;
  DWORD mode = 0;
  if (WinCon.StdOut != nullptr && WinCon.StdOut != INVALID_HANDLE_VALUE &&
      GetConsoleMode(WinCon.StdOut, &mode) && GetConsoleScreenBufferInfo(WinCon.StdOut, &info)) {
    WinCon.OutputIsConsole = true;
    WinCon.Buffer = WinCon.StdOut;
    gOutputMode = mode;
    // The screen scrolls by a line feed written to the console.
    SetConsoleMode(WinCon.Buffer, mode | ENABLE_PROCESSED_OUTPUT);
    TakeWindow(info);
    if (!GetConsoleCursorInfo(WinCon.Buffer, &gCursorInfo)) gCursorInfo = {25, TRUE};
    WORD attr = info.wAttributes;
    DWORD read = 0;
    if (!ReadConsoleOutputAttribute(WinCon.Buffer, &attr, 1, info.dwCursorPosition, &read) ||
        read != 1) {
      attr = info.wAttributes;
    }
    gPlainAttr = static_cast<uint8_t>(attr & 0x7F);
    setup.CursorCol = info.dwCursorPosition.X - gLeft + 1;
    setup.CursorRow = info.dwCursorPosition.Y - gTop + 1;
  }
  setup.Width = gWidth;
  setup.Height = gHeight;
  setup.PlainAttr = gPlainAttr;

  OpenInput();
  setup.OutputIsConsole = WinCon.OutputIsConsole;
  setup.CanView = WinCon.OutputIsConsole && WinCon.Input != INVALID_HANDLE_VALUE;
  setup.CanPrompt = setup.CanView;
  WinCon.Open = true;

  InstallControlHandlers();
}

void BackendDone() {
  if (!ConsoleLockReady()) return;
  TLockGuard guard;
  RestoreConsole();
}

bool BackendBeginFullScreen(bool& blankScreen) {
  TLockGuard guard;
  blankScreen = false;
  if (!WinCon.Open || !WinCon.OutputIsConsole) return false;
  if (gFullScreen) return true;
  CONSOLE_SCREEN_BUFFER_INFO info;
  gSavedCursor = ReadInfo(info) ? info.dwCursorPosition : COORD{gLeft, gTop};
  gSavedRect = WindowRect();
  gSavedCells.assign(static_cast<size_t>(gWidth) * gHeight, CHAR_INFO{});
  if (!CopyRows(gSavedRect, gSavedCells, true)) gSavedCells.clear();
  gFullScreen = true;
  if (WinCon.MouseWanted) SetInputMode(TInputMode::imKeysAndMouse);
  return true;
}

void BackendEndFullScreen() {
  TLockGuard guard;
  if (!WinCon.Open || !WinCon.OutputIsConsole) return;
  if (gFullScreen) SetInputMode(TInputMode::imKeys);
  LeaveFullScreen();
  // The window may have changed meanwhile.
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (ReadInfo(info) && (WindowWidth(info) != gWidth || WindowHeight(info) != gHeight)) {
    TakeWindow(info);
    WinCon.ResizePending = true;
  }
}

// --- Output ------------------------------------------------------------------------

void BackendPresent(int32_t row, int32_t col, std::span<const TCell> cells) {
  TLockGuard guard;
  if (!WinCon.Open || !WinCon.OutputIsConsole || row < 1 || row > gHeight || col < 1) return;
  const int32_t count = std::min<int32_t>(static_cast<int32_t>(cells.size()), gWidth - col + 1);
  if (count <= 0) return;
  int32_t* shown = &gShown[static_cast<size_t>(row - 1) * gWidth + (col - 1)];
  std::vector<CHAR_INFO> out(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) out[i] = OutCell(cells[i], i > 0 ? &cells[i - 1] : nullptr);
  // Only the span from the first to the last changed cell is written, and
  // the halves of a wide character together.
  int32_t first = 0;
  while (first < count && shown[first] == Packed(out[first])) ++first;
  if (first == count) return;
  int32_t last = count - 1;
  while (last > first && shown[last] == Packed(out[last])) --last;
  if (first > 0 && (out[first].Attributes & COMMON_LVB_TRAILING_BYTE) != 0) --first;
  if (last + 1 < count && (out[last + 1].Attributes & COMMON_LVB_TRAILING_BYTE) != 0) ++last;
  for (int32_t start = first; start <= last; start += 512) {
    const int32_t n = std::min<int32_t>(last - start + 1, 512);
    for (int32_t i = 0; i < n; ++i) shown[start + i] = Packed(out[start + i]);
    WriteCells(row, col + start, out.data() + start, n);
  }
}

void BackendScrollScreen() {
  TLockGuard guard;
  if (!WinCon.Open || !WinCon.OutputIsConsole) return;
  // A line feed on the bottom row lets the console scroll as it does for
  // any program: the top row stays in its history where there is one.
  SetConsoleCursorPosition(WinCon.Buffer, COORD{gLeft, static_cast<SHORT>(gTop + gHeight - 1)});
  DWORD written = 0;
  WriteConsoleW(WinCon.Buffer, L"\n", 1, &written, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (ReadInfo(info)) {
    gTop = static_cast<SHORT>(std::max<int32_t>(info.dwCursorPosition.Y - (gHeight - 1), 0));
  }
  std::move(gShown.begin() + gWidth, gShown.end(), gShown.begin());
  BlankRows(gHeight, gHeight);
  gCursorKnown = false;
}

void BackendClearScreen() {
  TLockGuard guard;
  if (!WinCon.Open || !WinCon.OutputIsConsole) return;
  BlankRows(1, gHeight);
}

void BackendSetCursor(int32_t col, int32_t row, bool visible) {
  TLockGuard guard;
  if (!WinCon.Open || !WinCon.OutputIsConsole) return;
  ShowCursor(std::clamp<int32_t>(col, 1, gWidth), std::clamp<int32_t>(row, 1, gHeight), visible);
}

void BackendFlush() {}

void BackendWriteRaw(std::string_view bytes) {
  if (WinCon.StdOut == nullptr || WinCon.StdOut == INVALID_HANDLE_VALUE) return;
  WriteAll(WinCon.StdOut, bytes);
}

void BackendWriteRawLineEnd() { BackendWriteRaw("\r\n"); }

void BackendMemoryRanOut() {}

// The console's modes and screen back as at the end of every run; the
// system calls it makes take none of the program's memory.
void BackendLeaveAtOnce() { BackendDone(); }

void BackendWriteStraight(std::string_view text) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    WriteAll(out, text.substr(0, end));
    if (end == text.size()) break;
    WriteAll(out, "\r\n");
    text.remove_prefix(end + 1);
  }
}

bool BackendWriteError(std::string_view text, int32_t& col, int32_t& row) {
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (err == nullptr || err == INVALID_HANDLE_VALUE) return false;
  DWORD mode = 0;
  DWORD written = 0;
  if (!GetConsoleMode(err, &mode)) {
    // A pipe or a file: UTF-8, whatever the code pages. A failure here has
    // no one to be told to.
    std::string line(text);
    line.append("\r\n");
    std::string_view rest = line;
    while (!rest.empty() &&
           WriteFile(err, rest.data(), static_cast<DWORD>(rest.size()), &written, nullptr) &&
           written > 0) {
      rest.remove_prefix(written);
    }
    return false;
  }
  TLockGuard guard;
  CONSOLE_SCREEN_BUFFER_INFO before;
  const bool onScreen = WinCon.Open && WinCon.OutputIsConsole && !gFullScreen && ReadInfo(before);
  const std::wstring line = ConsoleLine(text);
  WriteConsoleW(err, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO after;
  // The line showed on the screen when standard output's cursor moved.
  if (!onScreen || !ReadInfo(after) ||
      SameCursor(before.dwCursorPosition, after.dwCursorPosition)) {
    return false;
  }
  // The screen follows the cursor, as TakeWindow keeps it, at its size (a
  // change of size is still reported by CheckSize); what it shows is known
  // no more.
  const SHORT y = after.dwCursorPosition.Y;
  if (y < gTop || y >= gTop + gHeight) {
    gTop = static_cast<SHORT>(std::max<int32_t>(y - gHeight + 1, 0));
  }
  ForgetShown();
  gCursorKnown = false;
  col = after.dwCursorPosition.X - gLeft + 1;
  row = y - gTop + 1;
  return true;
}

void BackendBeep() { MessageBeep(MB_OK); }

int32_t BackendColors() { return 16; }

void BackendSetColorless(bool on) {
  gColorless = on;
  ForgetShown();  // every cell goes out again
}

void BackendScreenSize(int32_t& width, int32_t& height) {
  TLockGuard guard;
  width = gWidth;
  height = gHeight;
}

void BackendSuspend() {
  TLockGuard guard;
  if (!WinCon.Open || !WinCon.OutputIsConsole || !gFullScreen || gSuspended) return;
  // The other program gets the screen from before the viewer (kept for the
  // end: what it leaves is never put back), the cursor as found and the
  // input mode as found (Quick Edit too).
  if (!gSavedCells.empty()) CopyRows(gSavedRect, gSavedCells, false);
  SetConsoleCursorPosition(WinCon.Buffer, gSavedCursor);
  SetConsoleCursorInfo(WinCon.Buffer, &gCursorInfo);
  SetInputMode(TInputMode::imFound);
  gSuspended = true;
}

void BackendResume() {
  TLockGuard guard;
  if (!gSuspended) return;
  gSuspended = false;
  SetInputMode(WinCon.MouseWanted ? TInputMode::imKeysAndMouse : TInputMode::imKeys);
  // The other program may have left anything on the screen, or a new size.
  ForgetShown();
  gCursorKnown = false;
  if (CheckSize()) WinCon.ResizePending = true;
}
