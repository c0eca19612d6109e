// The console backend on the Win32 console API. The screen is the visible
// window of the console's screen buffer; cells go out through
// WriteConsoleOutputW as UTF-16 glyphs of code page 866, so the console's own
// code page never matters. A shadow copy of what each buffer shows keeps
// every write to the cells that really changed. Full-screen mode draws into
// a screen buffer of its own, so the lines written before come back
// untouched afterwards. Keys come from ReadConsoleInputW (from CONIN$ when
// standard input is redirected).
#include <windows.h>

#include <algorithm>
#include <array>
#include <vector>

#include "console/backend.h"
#include "console/cp866.h"
#include "console/keys_win32.h"

static_assert(kWinRightAlt == RIGHT_ALT_PRESSED && kWinLeftAlt == LEFT_ALT_PRESSED &&
              kWinRightCtrl == RIGHT_CTRL_PRESSED && kWinLeftCtrl == LEFT_CTRL_PRESSED &&
              kWinShift == SHIFT_PRESSED && kWinEnhanced == ENHANCED_KEY);

namespace {

// How often a key wait looks at the screen size while no key comes.
constexpr DWORD kKeyPollMs = 50;

// A screen buffer and the part of it that is the screen.
struct TScreen {
  HANDLE Handle = INVALID_HANDLE_VALUE;
  SHORT Left = 0;  // buffer position of screen cell (1, 1)
  SHORT Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  // What each cell shows (char | attr << 8), -1 when not known.
  std::vector<int32_t> Shown;
};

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

TScreen gMain;  // the console's own buffer
TScreen gFull;  // the full-screen buffer while it exists
TScreen* gActive = &gMain;
bool gFullScreen = false;
// Without a buffer of its own, full-screen mode saves the screen here.
std::vector<CHAR_INFO> gSavedScreen;

bool gCursorKnown = false;
bool gCursorShownVisible = true;

// Key codes read but not yet handed out.
std::array<TKeyCode, 128> gKeys;
size_t gKeyHead = 0;
size_t gKeyCount = 0;
bool gResizePending = false;
bool gSizeEvent = false;  // the console reported a new buffer size

void PushKey(TKeyCode code) {
  if (gKeyCount == gKeys.size()) return;  // typed far ahead: dropped
  gKeys[(gKeyHead + gKeyCount) % gKeys.size()] = code;
  ++gKeyCount;
}

TKeyCode PopKey() {
  const TKeyCode code = gKeys[gKeyHead];
  gKeyHead = (gKeyHead + 1) % gKeys.size();
  --gKeyCount;
  return code;
}

WCHAR Glyph(uint8_t ch) { return static_cast<WCHAR>(kCp866ToUnicode[ch]); }

int32_t Packed(const TCell& cell) { return cell.Char | (cell.Attr << 8); }

void Forget(TScreen& screen) {
  screen.Shown.assign(static_cast<size_t>(screen.Width) * screen.Height, -1);
}

// The window of the buffer as a screen; false when it cannot be read.
bool ReadWindow(HANDLE handle, CONSOLE_SCREEN_BUFFER_INFO& info) {
  return GetConsoleScreenBufferInfo(handle, &info) != 0;
}

int32_t WindowWidth(const CONSOLE_SCREEN_BUFFER_INFO& info) {
  return std::max<int32_t>(info.srWindow.Right - info.srWindow.Left + 1, 1);
}

int32_t WindowHeight(const CONSOLE_SCREEN_BUFFER_INFO& info) {
  return std::max<int32_t>(info.srWindow.Bottom - info.srWindow.Top + 1, 1);
}

// Takes the buffer's visible window as the screen. The cursor is kept on
// it: when it lies outside, the screen is the window that shows it.
void TakeWindow(TScreen& screen, const CONSOLE_SCREEN_BUFFER_INFO& info) {
  screen.Width = WindowWidth(info);
  screen.Height = WindowHeight(info);
  screen.Left = info.srWindow.Left;
  screen.Top = info.srWindow.Top;
  const SHORT y = info.dwCursorPosition.Y;
  if (y < screen.Top || y >= screen.Top + screen.Height) {
    screen.Top = static_cast<SHORT>(std::max<int32_t>(y - screen.Height + 1, 0));
  }
  Forget(screen);
}

// Makes a buffer exactly as large as its window of width x height, so that
// no scroll bars show and the screen is the whole buffer.
void FitBuffer(HANDLE handle, int32_t width, int32_t height) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!ReadWindow(handle, info)) return;
  const COORD larger = {static_cast<SHORT>(std::max<int32_t>(info.dwSize.X, width)),
                        static_cast<SHORT>(std::max<int32_t>(info.dwSize.Y, height))};
  SetConsoleScreenBufferSize(handle, larger);
  const SMALL_RECT window = {0, 0, static_cast<SHORT>(width - 1), static_cast<SHORT>(height - 1)};
  SetConsoleWindowInfo(handle, TRUE, &window);
  SetConsoleScreenBufferSize(handle, COORD{static_cast<SHORT>(width), static_cast<SHORT>(height)});
}

void WriteCells(TScreen& screen, int32_t row, int32_t col, const CHAR_INFO* cells, int32_t count) {
  SMALL_RECT region = {static_cast<SHORT>(screen.Left + col - 1),
                       static_cast<SHORT>(screen.Top + row - 1),
                       static_cast<SHORT>(screen.Left + col - 1 + count - 1),
                       static_cast<SHORT>(screen.Top + row - 1)};
  WriteConsoleOutputW(screen.Handle, cells, COORD{static_cast<SHORT>(count), 1}, COORD{0, 0},
                      &region);
}

// Blanks rows first..last of the screen in the plain attribute.
void BlankRows(TScreen& screen, int32_t first, int32_t last) {
  for (int32_t row = first; row <= last; ++row) {
    const COORD at = {screen.Left, static_cast<SHORT>(screen.Top + row - 1)};
    DWORD done = 0;
    FillConsoleOutputCharacterW(screen.Handle, L' ', static_cast<DWORD>(screen.Width), at, &done);
    FillConsoleOutputAttribute(screen.Handle, gPlainAttr, static_cast<DWORD>(screen.Width), at,
                               &done);
    std::fill_n(screen.Shown.begin() + static_cast<ptrdiff_t>(row - 1) * screen.Width, screen.Width,
                Packed(TCell{' ', gPlainAttr}));
  }
}

void ShowCursor(TScreen& screen, int32_t col, int32_t row, bool visible) {
  const COORD at = {static_cast<SHORT>(screen.Left + col - 1),
                    static_cast<SHORT>(screen.Top + row - 1)};
  SetConsoleCursorPosition(screen.Handle, at);
  if (!gCursorKnown || gCursorShownVisible != visible) {
    CONSOLE_CURSOR_INFO cursor = gCursorInfo;
    cursor.bVisible = visible ? TRUE : FALSE;
    SetConsoleCursorInfo(screen.Handle, &cursor);
    gCursorKnown = true;
    gCursorShownVisible = visible;
  }
}

// Leaves full-screen mode: the console's own buffer shows again, or the
// screen saved in its place comes back.
void LeaveFullScreen() {
  if (!gFullScreen) return;
  gFullScreen = false;
  gActive = &gMain;
  if (gFull.Handle != INVALID_HANDLE_VALUE) {
    SetConsoleActiveScreenBuffer(gMain.Handle);
    CloseHandle(gFull.Handle);
    gFull.Handle = INVALID_HANDLE_VALUE;
  } else if (gSavedScreen.size() == static_cast<size_t>(gMain.Width) * gMain.Height) {
    SMALL_RECT region = {gMain.Left, gMain.Top, static_cast<SHORT>(gMain.Left + gMain.Width - 1),
                         static_cast<SHORT>(gMain.Top + gMain.Height - 1)};
    WriteConsoleOutputW(gMain.Handle, gSavedScreen.data(),
                        COORD{static_cast<SHORT>(gMain.Width), static_cast<SHORT>(gMain.Height)},
                        COORD{0, 0}, &region);
    Forget(gMain);
  }
  gSavedScreen.clear();
  gCursorKnown = false;
}

// Puts the console back as it was found: its own buffer active, the input
// and output modes and the cursor's shape.
void RestoreConsole() {
  if (!gOpen) return;
  gOpen = false;
  LeaveFullScreen();
  if (gOutputIsConsole) {
    SetConsoleMode(gMain.Handle, gOutputMode);
    SetConsoleCursorInfo(gMain.Handle, &gCursorInfo);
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
    case CTRL_SHUTDOWN_EVENT: {
      EnterCriticalSection(&gLock);
      RestoreConsole();
      ExitProcess(STATUS_CONTROL_C_EXIT);
    }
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
  DWORD raw = mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                         ENABLE_MOUSE_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT);
  SetConsoleMode(gInput, raw | ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT);
}

// Turns the waiting input events into key codes; a size event makes a
// resize pending. False when the console input can no longer be read.
bool DrainInput() {
  for (;;) {
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(gInput, &waiting)) return false;
    if (waiting == 0) return true;
    INPUT_RECORD records[64];
    DWORD got = 0;
    if (!ReadConsoleInputW(gInput, records, 64, &got)) return false;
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
      for (int n = 0; n < repeat; ++n) PushKey(static_cast<TKeyCode>(code));
    }
  }
}

// True when the screen's size differs from what the program knows, or the
// console reported a new buffer size; the screen is then taken afresh (a
// full-screen buffer is fitted to its new window).
bool CheckSize() {
  if (!gOutputIsConsole) return false;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!ReadWindow(gActive->Handle, info)) return false;
  const int32_t width = WindowWidth(info);
  const int32_t height = WindowHeight(info);
  const bool reported = gSizeEvent;
  gSizeEvent = false;
  if (!reported && width == gActive->Width && height == gActive->Height) return false;
  if (gFullScreen && gActive == &gFull) {
    FitBuffer(gFull.Handle, width, height);
    if (ReadWindow(gFull.Handle, info)) TakeWindow(gFull, info);
    // The console's own buffer is measured again when it shows.
  } else {
    TakeWindow(*gActive, info);
  }
  gCursorKnown = false;
  return true;
}

void WriteAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1 << 20));
    if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0) return;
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
  gCursorKnown = false;
  gActive = &gMain;

  gStdOut = GetStdHandle(STD_OUTPUT_HANDLE);
  gOutputIsConsole = false;
  CONSOLE_SCREEN_BUFFER_INFO info;
  DWORD mode = 0;
  if (gStdOut != nullptr && gStdOut != INVALID_HANDLE_VALUE && GetConsoleMode(gStdOut, &mode) &&
      ReadWindow(gStdOut, info)) {
    gOutputIsConsole = true;
    gOutputMode = mode;
    // The screen scrolls by a line feed written to the console.
    SetConsoleMode(gStdOut, mode | ENABLE_PROCESSED_OUTPUT);
    gMain.Handle = gStdOut;
    TakeWindow(gMain, info);
    if (!GetConsoleCursorInfo(gStdOut, &gCursorInfo)) gCursorInfo = {25, TRUE};
    WORD attr = info.wAttributes;
    DWORD read = 0;
    if (!ReadConsoleOutputAttribute(gStdOut, &attr, 1, info.dwCursorPosition, &read) || read != 1) {
      attr = info.wAttributes;
    }
    gPlainAttr = static_cast<uint8_t>(attr & 0x7F);
    setup.Width = gMain.Width;
    setup.Height = gMain.Height;
    setup.CursorCol = info.dwCursorPosition.X - gMain.Left + 1;
    setup.CursorRow = info.dwCursorPosition.Y - gMain.Top + 1;
  } else {
    gMain = TScreen{};
    gPlainAttr = 0x07;
    setup.Width = 80;
    setup.Height = 25;
    setup.CursorCol = 1;
    setup.CursorRow = 1;
  }
  setup.PlainAttr = gPlainAttr;

  OpenInput();
  setup.OutputIsConsole = gOutputIsConsole;
  setup.CanView = gOutputIsConsole && gInput != INVALID_HANDLE_VALUE;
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
  HANDLE full =
      CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (full != INVALID_HANDLE_VALUE) {
    FitBuffer(full, gMain.Width, gMain.Height);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (SetConsoleActiveScreenBuffer(full) && ReadWindow(full, info)) {
      gFull.Handle = full;
      TakeWindow(gFull, info);
      // The shared grid has the size of the console's own window.
      if (gFull.Width != gMain.Width || gFull.Height != gMain.Height) {
        gResizePending = true;
      }
      gActive = &gFull;
      gFullScreen = true;
      gCursorKnown = false;
      blankScreen = true;
      return true;
    }
    SetConsoleActiveScreenBuffer(gMain.Handle);
    CloseHandle(full);
  }
  // No buffer of its own: draw over the screen and put it back afterwards.
  gSavedScreen.assign(static_cast<size_t>(gMain.Width) * gMain.Height, CHAR_INFO{});
  SMALL_RECT region = {gMain.Left, gMain.Top, static_cast<SHORT>(gMain.Left + gMain.Width - 1),
                       static_cast<SHORT>(gMain.Top + gMain.Height - 1)};
  if (!ReadConsoleOutputW(gMain.Handle, gSavedScreen.data(),
                          COORD{static_cast<SHORT>(gMain.Width), static_cast<SHORT>(gMain.Height)},
                          COORD{0, 0}, &region)) {
    gSavedScreen.clear();
  }
  gFull.Handle = INVALID_HANDLE_VALUE;
  gActive = &gMain;
  gFullScreen = true;
  return true;
}

void BackendEndFullScreen() {
  TLockGuard guard;
  LeaveFullScreen();
  // The window may have changed meanwhile.
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (gOutputIsConsole && ReadWindow(gMain.Handle, info) &&
      (WindowWidth(info) != gMain.Width || WindowHeight(info) != gMain.Height)) {
    TakeWindow(gMain, info);
    gResizePending = true;
  }
}

// --- Output ------------------------------------------------------------------------

void BackendPresent(int32_t row, int32_t col, std::span<const TCell> cells) {
  TLockGuard guard;
  TScreen& screen = *gActive;
  if (!gOpen || !gOutputIsConsole || row < 1 || row > screen.Height || col < 1) return;
  const int32_t count =
      std::min<int32_t>(static_cast<int32_t>(cells.size()), screen.Width - col + 1);
  if (count <= 0) return;
  int32_t* shown = &screen.Shown[static_cast<size_t>(row - 1) * screen.Width + (col - 1)];
  // Only the span from the first to the last changed cell is written.
  int32_t first = 0;
  while (first < count && shown[first] == Packed(cells[first])) ++first;
  if (first == count) return;
  int32_t last = count - 1;
  while (last > first && shown[last] == Packed(cells[last])) --last;
  CHAR_INFO out[512];
  for (int32_t start = first; start <= last; start += 512) {
    const int32_t n = std::min<int32_t>(last - start + 1, 512);
    for (int32_t i = 0; i < n; ++i) {
      const TCell& cell = cells[start + i];
      out[i].Char.UnicodeChar = Glyph(cell.Char);
      out[i].Attributes = cell.Attr;
      shown[start + i] = Packed(cell);
    }
    WriteCells(screen, row, col + start, out, n);
  }
}

void BackendScrollScreen() {
  TLockGuard guard;
  TScreen& screen = gMain;
  if (!gOpen || !gOutputIsConsole || gFullScreen) return;
  // A line feed on the bottom row lets the console scroll as it does for
  // any program: the top row stays in its history where there is one.
  const COORD bottom = {screen.Left, static_cast<SHORT>(screen.Top + screen.Height - 1)};
  SetConsoleCursorPosition(screen.Handle, bottom);
  DWORD written = 0;
  WriteConsoleW(screen.Handle, L"\n", 1, &written, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (ReadWindow(screen.Handle, info)) {
    screen.Top =
        static_cast<SHORT>(std::max<int32_t>(info.dwCursorPosition.Y - (screen.Height - 1), 0));
  }
  std::move(screen.Shown.begin() + screen.Width, screen.Shown.end(), screen.Shown.begin());
  BlankRows(screen, screen.Height, screen.Height);
  gCursorKnown = false;
}

void BackendClearScreen() {
  TLockGuard guard;
  if (!gOpen || !gOutputIsConsole || gFullScreen) return;
  BlankRows(gMain, 1, gMain.Height);
}

void BackendSetCursor(int32_t col, int32_t row, bool visible) {
  TLockGuard guard;
  TScreen& screen = *gActive;
  if (!gOpen || !gOutputIsConsole) return;
  ShowCursor(screen, std::clamp<int32_t>(col, 1, screen.Width),
             std::clamp<int32_t>(row, 1, screen.Height), visible);
}

void BackendFlush() {}

void BackendWriteRaw(std::string_view bytes) {
  if (gStdOut == nullptr || gStdOut == INVALID_HANDLE_VALUE) return;
  WriteAll(gStdOut, bytes);
}

void BackendWriteRawLineEnd() { BackendWriteRaw("\r\n"); }

void BackendBeep() { MessageBeep(MB_OK); }

// --- Keyboard --------------------------------------------------------------------------

TKeyCode BackendReadKey(bool allowResize) {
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
    const DWORD wait = WaitForSingleObject(gInput, kKeyPollMs);
    if (wait == WAIT_FAILED) return kKeyNone;
  }
}

bool BackendKeyWaiting() {
  TLockGuard guard;
  if (!gOpen || gInput == INVALID_HANDLE_VALUE) return false;
  DrainInput();
  return gKeyCount > 0;
}

void BackendScreenSize(int32_t& width, int32_t& height) {
  TLockGuard guard;
  width = gActive->Width;
  height = gActive->Height;
}
