// Keys of the Win32 console backend: key events from ReadConsoleInputW (from
// CONIN$ when standard input is redirected) turned into key codes by the
// table in keys_win32.cpp, queued with the characters they typed; a size
// event of the console is noted for CheckSize.
#include <windows.h>

#include <algorithm>
#include <array>
#include <string>

#include "console/backend.h"
#include "console/keys_win32.h"
#include "console/utf8.h"
#include "console/win32_console.h"

static_assert(kWinRightAlt == RIGHT_ALT_PRESSED && kWinLeftAlt == LEFT_ALT_PRESSED &&
              kWinRightCtrl == RIGHT_CTRL_PRESSED && kWinLeftCtrl == LEFT_CTRL_PRESSED &&
              kWinShift == SHIFT_PRESSED && kWinEnhanced == ENHANCED_KEY);

namespace {

// How often a key wait looks at the screen size while no key comes.
constexpr DWORD kKeyPollMs = 50;

bool gInputOpened = false;  // WinCon.Input is our own CONIN$ handle
DWORD gInputMode = 0;       // as found
DWORD gKeysMode = 0;        // key and size events, as the viewer reads them

// Key codes read but not yet handed out, with the characters they typed.
std::array<TKeyCode, 128> gKeys;
std::array<char16_t, 128> gKeyChars;
size_t gKeyHead = 0;
size_t gKeyCount = 0;
std::string gKeyText;  // the text of the key handed out last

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

// Turns the waiting input events into key codes; a size event is noted for
// CheckSize. False when the console input can no longer be read.
bool DrainInput() {
  for (;;) {
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(WinCon.Input, &waiting)) return false;
    if (waiting == 0) return true;
    INPUT_RECORD records[64];
    DWORD got = 0;
    if (!ReadConsoleInputW(WinCon.Input, records, 64, &got)) return false;
    if (got == 0) return true;
    for (DWORD i = 0; i < got; ++i) {
      const INPUT_RECORD& record = records[i];
      if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        WinCon.SizeEvent = true;
        continue;
      }
      if (record.EventType == MOUSE_EVENT) {
        // A notch of the wheel: the high word of the button state tells
        // which way (positive: away from the user). Clicks are no key.
        const MOUSE_EVENT_RECORD& mouse = record.Event.MouseEvent;
        if ((mouse.dwEventFlags & MOUSE_WHEELED) != 0) {
          const auto delta = static_cast<int16_t>(HIWORD(mouse.dwButtonState));
          if (delta != 0) PushKey(delta > 0 ? kKeyWheelUp : kKeyWheelDown, 0);
        }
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

}  // namespace

void OpenInput() {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (in != nullptr && in != INVALID_HANDLE_VALUE && GetConsoleMode(in, &mode)) {
    WinCon.Input = in;
  } else {
    in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
    if (in == INVALID_HANDLE_VALUE) return;
    if (!GetConsoleMode(in, &mode)) {
      CloseHandle(in);
      return;
    }
    WinCon.Input = in;
    gInputOpened = true;
  }
  gInputMode = mode;
  // Key and size events one by one; Ctrl+C stays a signal (the control
  // handler); no terminal sequences in place of keys, no mouse.
  const DWORD raw = mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                               ENABLE_MOUSE_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT);
  gKeysMode = raw | ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT;
  SetConsoleMode(WinCon.Input, gKeysMode);
}

void SetInputMode(TInputMode mode) {
  if (WinCon.Input == INVALID_HANDLE_VALUE) return;
  DWORD value = gKeysMode;
  if (mode == TInputMode::imFound) value = gInputMode;
  if (mode == TInputMode::imKeysAndMouse) {
    // Quick Edit would take the mouse for its selection: off while the
    // wheel is the viewer's.
    value = (value | ENABLE_MOUSE_INPUT | ENABLE_EXTENDED_FLAGS) & ~ENABLE_QUICK_EDIT_MODE;
  }
  SetConsoleMode(WinCon.Input, value);
}

void CloseInput() {
  if (WinCon.Input != INVALID_HANDLE_VALUE) {
    SetConsoleMode(WinCon.Input, gInputMode);
    if (gInputOpened) CloseHandle(WinCon.Input);
  }
  WinCon.Input = INVALID_HANDLE_VALUE;
  gInputOpened = false;
}

void ResetKeys() { gKeyHead = gKeyCount = 0; }

TKeyCode BackendReadKey(bool allowResize) {
  FailWhenTestAsks();
  gKeyText.clear();
  for (;;) {
    {
      TLockGuard guard;
      if (!WinCon.Open || WinCon.Input == INVALID_HANDLE_VALUE) return kKeyNone;
      if (!DrainInput() && gKeyCount == 0) return kKeyNone;
      if (CheckSize()) WinCon.ResizePending = true;
      if (allowResize && WinCon.ResizePending) {
        WinCon.ResizePending = false;
        return kKeyResize;
      }
      if (gKeyCount > 0) return PopKey();
    }
    if (WaitForSingleObject(WinCon.Input, kKeyPollMs) == WAIT_FAILED) return kKeyNone;
  }
}

std::string_view BackendKeyText() { return gKeyText; }

bool BackendKeyWaiting() {
  TLockGuard guard;
  if (!WinCon.Open || WinCon.Input == INVALID_HANDLE_VALUE) return false;
  DrainInput();
  return gKeyCount > 0;
}

bool BackendWaitKey(int32_t ms) {
  FailWhenTestAsks();  // a wait for a key as much as a read of one
  const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(std::max<int32_t>(ms, 0));
  for (;;) {
    {
      TLockGuard guard;
      if (!WinCon.Open || WinCon.Input == INVALID_HANDLE_VALUE) return true;
      if (!DrainInput()) return true;
      if (CheckSize()) WinCon.ResizePending = true;
      if (gKeyCount > 0 || WinCon.ResizePending) return true;
    }
    const ULONGLONG now = GetTickCount64();
    if (now >= until) return false;
    const DWORD left = static_cast<DWORD>(std::min<ULONGLONG>(until - now, kKeyPollMs));
    if (WaitForSingleObject(WinCon.Input, left) == WAIT_FAILED) return true;
  }
}

void BackendSetMouseWheel(bool on) {
  TLockGuard guard;
  WinCon.MouseWanted = on;  // taken when full-screen mode begins
}
