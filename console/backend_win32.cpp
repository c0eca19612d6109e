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
// repaint when the active buffer changes back.) Keys come from
// ReadConsoleInputW, from CONIN$ when standard input is redirected.
#include <windows.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "console/backend.h"
#include "console/cp866.h"
#include "console/keys_win32.h"
#include "console/unicode_width.h"

static_assert(kWinRightAlt == RIGHT_ALT_PRESSED && kWinLeftAlt == LEFT_ALT_PRESSED &&
              kWinRightCtrl == RIGHT_CTRL_PRESSED && kWinLeftCtrl == LEFT_CTRL_PRESSED &&
              kWinShift == SHIFT_PRESSED && kWinEnhanced == ENHANCED_KEY);

namespace {

// How often a key wait looks at the screen size while no key comes.
constexpr DWORD kKeyPollMs = 50;

// Serialises the console work of the program's thread with the control
// handler, which the system runs on a thread of its own.
CRITICAL_SECTION gLock;
bool gLockReady = false;

struct TLockGuard {
  TLockGuard() { EnterCriticalSection(&gLock); }
  ~TLockGuard() { LeaveCriticalSection(&gLock); }
  TLockGuard(const TLockGuard&) = delete;
  TLockGuard& operator=(const TLockGuard&) = delete;
};

bool gOpen = false;
bool gHandlersInstalled = false;

HANDLE gStdOut = INVALID_HANDLE_VALUE;  // standard output, console or not
bool gOutputIsConsole = false;
DWORD gOutputMode = 0;                         // as found
CONSOLE_CURSOR_INFO gCursorInfo = {25, TRUE};  // as found
uint8_t gPlainAttr = 0x07;

HANDLE gInput = INVALID_HANDLE_VALUE;  // console input, or invalid when none
bool gInputOpened = false;             // gInput is our own CONIN$ handle
DWORD gInputMode = 0;                  // as found

// The screen: the console buffer's window with its top-left cell at buffer
// position (gLeft, gTop).
HANDLE gBuffer = INVALID_HANDLE_VALUE;
SHORT gLeft = 0;
SHORT gTop = 0;
int32_t gWidth = 80;
int32_t gHeight = 25;
// What each cell shows (char | attr << 8), -1 when not known.
std::vector<int32_t> gShown;

// Full-screen mode: the window's cells as they were when it began, and
// where they were.
bool gFullScreen = false;
std::vector<CHAR_INFO> gSavedCells;
SMALL_RECT gSavedRect = {0, 0, -1, -1};
COORD gSavedCursor = {0, 0};

bool gCursorKnown = false;
bool gCursorShownVisible = true;

// Key codes read but not yet handed out, with the characters they typed.
std::array<TKeyCode, 128> gKeys;
std::array<char16_t, 128> gKeyChars;
size_t gKeyHead = 0;
size_t gKeyCount = 0;
std::string gKeyText;  // the text of the key handed out last
bool gResizePending = false;
bool gSizeEvent = false;  // the console reported a new buffer size

void PushKey(TKeyCode code, char16_t typed) {
  if (gKeyCount == gKeys.size()) return;  // typed far ahead: dropped
  gKeys[(gKeyHead + gKeyCount) % gKeys.size()] = code;
  gKeyChars[(gKeyHead + gKeyCount) % gKeys.size()] = typed;
  ++gKeyCount;
}

// A key's text: the character it typed (not for Alt combinations and
// control characters, whose codes carry no character or a control byte).
void TakeKeyText(TKeyCode code, char16_t typed) {
  gKeyText.clear();
  const auto ch = static_cast<uint8_t>(code & 0xFF);
  const bool surrogate = typed >= 0xD800 && typed <= 0xDFFF;
  if (ch >= 0x20 && ch != 0x7F && typed >= 0x20 && typed != 0x7F && !surrogate) {
    gKeyText = Utf8Of(typed);
  }
}

TKeyCode PopKey() {
  const TKeyCode code = gKeys[gKeyHead];
  TakeKeyText(code, gKeyChars[gKeyHead]);
  gKeyHead = (gKeyHead + 1) % gKeys.size();
  --gKeyCount;
  return code;
}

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
CHAR_INFO OutCell(const TCell& cell, const TCell* previous) {
  CHAR_INFO out{};
  out.Attributes = cell.Attr;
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
  return GetConsoleScreenBufferInfo(gBuffer, &info) != 0;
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
    ok = (read ? ReadConsoleOutputW(gBuffer, at, COORD{width, 1}, COORD{0, 0}, &row)
               : WriteConsoleOutputW(gBuffer, at, COORD{width, 1}, COORD{0, 0}, &row)) &&
         ok;
  }
  return ok;
}

void WriteCells(int32_t row, int32_t col, const CHAR_INFO* cells, int32_t count) {
  SMALL_RECT region = {static_cast<SHORT>(gLeft + col - 1), static_cast<SHORT>(gTop + row - 1),
                       static_cast<SHORT>(gLeft + col - 1 + count - 1),
                       static_cast<SHORT>(gTop + row - 1)};
  WriteConsoleOutputW(gBuffer, cells, COORD{static_cast<SHORT>(count), 1}, COORD{0, 0}, &region);
}

// Blanks rows first..last of the screen in the plain attribute.
void BlankRows(int32_t first, int32_t last) {
  for (int32_t row = first; row <= last; ++row) {
    const COORD at = {gLeft, static_cast<SHORT>(gTop + row - 1)};
    DWORD done = 0;
    FillConsoleOutputCharacterW(gBuffer, L' ', static_cast<DWORD>(gWidth), at, &done);
    FillConsoleOutputAttribute(gBuffer, gPlainAttr, static_cast<DWORD>(gWidth), at, &done);
    std::fill_n(gShown.begin() + static_cast<ptrdiff_t>(row - 1) * gWidth, gWidth,
                Packed(TCell{' ', gPlainAttr}));
  }
}

void ShowCursor(int32_t col, int32_t row, bool visible) {
  const COORD at = {static_cast<SHORT>(gLeft + col - 1), static_cast<SHORT>(gTop + row - 1)};
  SetConsoleCursorPosition(gBuffer, at);
  if (!gCursorKnown || gCursorShownVisible != visible) {
    CONSOLE_CURSOR_INFO cursor = gCursorInfo;
    cursor.bVisible = visible ? TRUE : FALSE;
    SetConsoleCursorInfo(gBuffer, &cursor);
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
  SetConsoleCursorPosition(gBuffer, gSavedCursor);
  gSavedCells.clear();
  ForgetShown();
  gCursorKnown = false;
}

// Puts the console back as it was found: the screen under full-screen mode,
// the input and output modes and the cursor's shape.
void RestoreConsole() {
  if (!gOpen) return;
  gOpen = false;
  if (gOutputIsConsole) {
    LeaveFullScreen();
    SetConsoleMode(gBuffer, gOutputMode);
    SetConsoleCursorInfo(gBuffer, &gCursorInfo);
  }
  if (gInput != INVALID_HANDLE_VALUE) {
    SetConsoleMode(gInput, gInputMode);
    if (gInputOpened) CloseHandle(gInput);
  }
  gInput = INVALID_HANDLE_VALUE;
  gInputOpened = false;
}

// Ctrl+C, Ctrl+Break and the console's closing end the program; the console
// is put in order first.
BOOL WINAPI OnConsoleControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      EnterCriticalSection(&gLock);
      RestoreConsole();
      ExitProcess(STATUS_CONTROL_C_EXIT);
    default:
      return FALSE;
  }
}

// A crash puts the console in order before the system reports it.
LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS*) {
  if (TryEnterCriticalSection(&gLock)) {
    RestoreConsole();
    LeaveCriticalSection(&gLock);
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

// Console input: standard input when it is the console, else the console
// itself; invalid when there is none.
void OpenInput() {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (in != nullptr && in != INVALID_HANDLE_VALUE && GetConsoleMode(in, &mode)) {
    gInput = in;
  } else {
    in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
    if (in == INVALID_HANDLE_VALUE) return;
    if (!GetConsoleMode(in, &mode)) {
      CloseHandle(in);
      return;
    }
    gInput = in;
    gInputOpened = true;
  }
  gInputMode = mode;
  // Key and size events one by one; Ctrl+C stays a signal (the handler
  // above); no terminal sequences in place of keys, no mouse.
  const DWORD raw = mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                               ENABLE_MOUSE_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT);
  SetConsoleMode(gInput, raw | ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT);
}

// Turns the waiting input events into key codes; a size event is noted for
// CheckSize. False when the console input can no longer be read.
bool DrainInput() {
  for (;;) {
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(gInput, &waiting)) return false;
    if (waiting == 0) return true;
    INPUT_RECORD records[64];
    DWORD got = 0;
    if (!ReadConsoleInputW(gInput, records, 64, &got)) return false;
    if (got == 0) return true;
    for (DWORD i = 0; i < got; ++i) {
      const INPUT_RECORD& record = records[i];
      if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        gSizeEvent = true;
        continue;
      }
      if (record.EventType != KEY_EVENT) continue;
      const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
      TWin32KeyEvent event;
      event.Down = key.bKeyDown != 0;
      event.VirtualKey = key.wVirtualKeyCode;
      event.ScanCode = key.wVirtualScanCode;
      if (event.ScanCode == 0 && event.VirtualKey != 0) {
        event.ScanCode = static_cast<uint16_t>(MapVirtualKeyW(event.VirtualKey, MAPVK_VK_TO_VSC));
      }
      event.Char = static_cast<char16_t>(key.uChar.UnicodeChar);
      event.ControlState = key.dwControlKeyState;
      const int32_t code = Win32KeyCode(event);
      if (code < 0) continue;
      const int repeat = std::clamp<int>(key.wRepeatCount, 1, 16);
      for (int n = 0; n < repeat; ++n) PushKey(static_cast<TKeyCode>(code), event.Char);
    }
  }
}

// True when the window's size differs from the screen's, or the console
// reported a new buffer size; the window is then taken afresh as the screen.
bool CheckSize() {
  if (!gOutputIsConsole) return false;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!ReadInfo(info)) return false;
  const bool reported = gSizeEvent;
  gSizeEvent = false;
  if (!reported && WindowWidth(info) == gWidth && WindowHeight(info) == gHeight) return false;
  TakeWindow(info);
  return true;
}

// The status of a run whose output nobody reads any more: 128 + 13, as the
// POSIX build ends when a write meets a closed pipe.
constexpr UINT kOutputGoneStatus = 141;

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
        if (gLockReady) EnterCriticalSection(&gLock);
        RestoreConsole();
        ExitProcess(kOutputGoneStatus);
      }
      if (handle == gStdOut) NoteOutputError(error);
      return;
    }
    if (written == 0) return;
    bytes.remove_prefix(written);
  }
}

}  // namespace

// --- Lifecycle -------------------------------------------------------------------

void BackendInit(TBackendSetup& setup) {
  if (!gLockReady) {
    InitializeCriticalSection(&gLock);
    gLockReady = true;
  }
  TLockGuard guard;
  RestoreConsole();
  gKeyHead = gKeyCount = 0;
  gResizePending = false;
  gSizeEvent = false;
  gCursorKnown = false;
  gFullScreen = false;

  gStdOut = GetStdHandle(STD_OUTPUT_HANDLE);
  gOutputIsConsole = false;
  gBuffer = INVALID_HANDLE_VALUE;
  gPlainAttr = 0x07;
  gWidth = 80;
  gHeight = 25;
  setup.CursorCol = 1;
  setup.CursorRow = 1;
  CONSOLE_SCREEN_BUFFER_INFO info;
  DWORD mode = 0;
  if (gStdOut != nullptr && gStdOut != INVALID_HANDLE_VALUE && GetConsoleMode(gStdOut, &mode) &&
      GetConsoleScreenBufferInfo(gStdOut, &info)) {
    gOutputIsConsole = true;
    gBuffer = gStdOut;
    gOutputMode = mode;
    // The screen scrolls by a line feed written to the console.
    SetConsoleMode(gBuffer, mode | ENABLE_PROCESSED_OUTPUT);
    TakeWindow(info);
    if (!GetConsoleCursorInfo(gBuffer, &gCursorInfo)) gCursorInfo = {25, TRUE};
    WORD attr = info.wAttributes;
    DWORD read = 0;
    if (!ReadConsoleOutputAttribute(gBuffer, &attr, 1, info.dwCursorPosition, &read) || read != 1) {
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
  setup.OutputIsConsole = gOutputIsConsole;
  setup.CanView = gOutputIsConsole && gInput != INVALID_HANDLE_VALUE;
  setup.CanPrompt = setup.CanView;
  gOpen = true;

  if (!gHandlersInstalled) {
    gHandlersInstalled = true;
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
    SetUnhandledExceptionFilter(OnUnhandledException);
  }
}

void BackendDone() {
  if (!gLockReady) return;
  TLockGuard guard;
  RestoreConsole();
}

bool BackendBeginFullScreen(bool& blankScreen) {
  TLockGuard guard;
  blankScreen = false;
  if (!gOpen || !gOutputIsConsole) return false;
  if (gFullScreen) return true;
  CONSOLE_SCREEN_BUFFER_INFO info;
  gSavedCursor = ReadInfo(info) ? info.dwCursorPosition : COORD{gLeft, gTop};
  gSavedRect = WindowRect();
  gSavedCells.assign(static_cast<size_t>(gWidth) * gHeight, CHAR_INFO{});
  if (!CopyRows(gSavedRect, gSavedCells, true)) gSavedCells.clear();
  gFullScreen = true;
  return true;
}

void BackendEndFullScreen() {
  TLockGuard guard;
  if (!gOpen || !gOutputIsConsole) return;
  LeaveFullScreen();
  // The window may have changed meanwhile.
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (ReadInfo(info) && (WindowWidth(info) != gWidth || WindowHeight(info) != gHeight)) {
    TakeWindow(info);
    gResizePending = true;
  }
}

// --- Output ------------------------------------------------------------------------

void BackendPresent(int32_t row, int32_t col, std::span<const TCell> cells) {
  TLockGuard guard;
  if (!gOpen || !gOutputIsConsole || row < 1 || row > gHeight || col < 1) return;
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
  if (!gOpen || !gOutputIsConsole) return;
  // A line feed on the bottom row lets the console scroll as it does for
  // any program: the top row stays in its history where there is one.
  SetConsoleCursorPosition(gBuffer, COORD{gLeft, static_cast<SHORT>(gTop + gHeight - 1)});
  DWORD written = 0;
  WriteConsoleW(gBuffer, L"\n", 1, &written, nullptr);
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
  if (!gOpen || !gOutputIsConsole) return;
  BlankRows(1, gHeight);
}

void BackendSetCursor(int32_t col, int32_t row, bool visible) {
  TLockGuard guard;
  if (!gOpen || !gOutputIsConsole) return;
  ShowCursor(std::clamp<int32_t>(col, 1, gWidth), std::clamp<int32_t>(row, 1, gHeight), visible);
}

void BackendFlush() {}

void BackendWriteRaw(std::string_view bytes) {
  if (gStdOut == nullptr || gStdOut == INVALID_HANDLE_VALUE) return;
  WriteAll(gStdOut, bytes);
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

void BackendBeep() { MessageBeep(MB_OK); }

// --- Keyboard --------------------------------------------------------------------------

TKeyCode BackendReadKey(bool allowResize) {
  gKeyText.clear();
  for (;;) {
    {
      TLockGuard guard;
      if (!gOpen || gInput == INVALID_HANDLE_VALUE) return kKeyNone;
      if (!DrainInput() && gKeyCount == 0) return kKeyNone;
      if (CheckSize()) gResizePending = true;
      if (allowResize && gResizePending) {
        gResizePending = false;
        return kKeyResize;
      }
      if (gKeyCount > 0) return PopKey();
    }
    if (WaitForSingleObject(gInput, kKeyPollMs) == WAIT_FAILED) return kKeyNone;
  }
}

std::string_view BackendKeyText() { return gKeyText; }

bool BackendKeyWaiting() {
  TLockGuard guard;
  if (!gOpen || gInput == INVALID_HANDLE_VALUE) return false;
  DrainInput();
  return gKeyCount > 0;
}

void BackendScreenSize(int32_t& width, int32_t& height) {
  TLockGuard guard;
  width = gWidth;
  height = gHeight;
}
