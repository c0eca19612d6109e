// Key events of the Win32 console turned into PC key codes (scan code * 256
// + character, as the PC keyboard BIOS reports them). Kept free of Windows
// headers so that the table can be checked on any build machine; the values
// below are those of the Win32 console API.
#pragma once

#include <cstdint>

// dwControlKeyState bits.
constexpr uint32_t kWinRightAlt = 0x0001;
constexpr uint32_t kWinLeftAlt = 0x0002;
constexpr uint32_t kWinRightCtrl = 0x0004;
constexpr uint32_t kWinLeftCtrl = 0x0008;
constexpr uint32_t kWinShift = 0x0010;
constexpr uint32_t kWinEnhanced = 0x0100;

// The fields of one KEY_EVENT_RECORD.
struct TWin32KeyEvent {
  bool Down = true;
  uint16_t VirtualKey = 0;
  uint16_t ScanCode = 0;
  char16_t Char = 0;
  uint32_t ControlState = 0;
};

// The key code the event stands for, or -1 when it gives none (key
// releases, modifier keys alone, digits typed with Alt held on the numeric
// keypad before the composed character arrives). Keys of the grey cursor
// block keep the character E0h here; the console layer maps them onto their
// keypad twins.
int32_t Win32KeyCode(const TWin32KeyEvent& event);
