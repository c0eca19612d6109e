// Every key code the program names: scan code (set 1) * 256 + character, as
// the PC keyboard gives them. The key decoders produce these, the viewer's
// key tables act on them, the memory console and the tests type them.
#pragma once

#include <cstdint>

// Key codes: scan code * 256 + character.
using TKeyCode = uint16_t;

// The scan code and the character of a key code.
constexpr uint8_t ScanCode(TKeyCode key) { return static_cast<uint8_t>(key >> 8); }
constexpr uint8_t KeyChar(TKeyCode key) { return static_cast<uint8_t>(key & 0xFF); }

// Returned by ReadKeyCode when the screen size changed instead of a key;
// ConsoleWidth and ConsoleHeight already hold the new size.
constexpr TKeyCode kKeyResize = 0xFFFF;

// A notch of the mouse wheel, away from the user (up) or towards the user
// (down), as a terminal or the Win32 console reports it; no key of the PC
// keyboard has these scan codes.
constexpr TKeyCode kKeyWheelUp = 0xFE00;
constexpr TKeyCode kKeyWheelDown = 0xFD00;

// --- Keys with a character ---------------------------------------------------
constexpr TKeyCode kKeyEsc = 0x011B;
constexpr TKeyCode kKeyBackspace = 0x0E08;
constexpr TKeyCode kKeyTab = 0x0F09;
constexpr TKeyCode kKeyEnter = 0x1C0D;
constexpr TKeyCode kKeyCtrlEnter = 0x1C0A;
constexpr TKeyCode kKeySpace = 0x3920;
constexpr TKeyCode kKeyMainPlus = 0x0D2B;    // '+' on the main keyboard
constexpr TKeyCode kKeyMainMinus = 0x0C2D;   // '-' on the main keyboard
constexpr TKeyCode kKeyMainEquals = 0x0D3D;  // '=', the unshifted '+' key (the keypad's '=' too)
constexpr TKeyCode kKeySlash = 0x352F;       // '/' on the main keyboard
constexpr TKeyCode kKeyQuestion = 0x353F;    // '?' (Shift+/)
constexpr TKeyCode kKeyColon = 0x273A;       // ':' (Shift+;)

// Control characters typed with Ctrl.
constexpr TKeyCode kKeyCtrlAt = 0x0300;          // Ctrl+@ (Ctrl+2)
constexpr TKeyCode kKeyCtrlBackslash = 0x2B1C;   // Ctrl+Backslash
constexpr TKeyCode kKeyCtrlBracket = 0x1B1D;     // Ctrl+]
constexpr TKeyCode kKeyCtrlCaret = 0x071E;       // Ctrl+^ (Ctrl+6)
constexpr TKeyCode kKeyCtrlUnderscore = 0x0C1F;  // Ctrl+_ (Ctrl+-)

// --- The keypad (NumLock on) -------------------------------------------------
constexpr TKeyCode kKeyPadPlus = 0x4E2B;
constexpr TKeyCode kKeyPadMinus = 0x4A2D;
constexpr TKeyCode kKeyPadStar = 0x372A;
constexpr TKeyCode kKeyPadSlash = 0xE02F;
constexpr TKeyCode kKeyPadEnter = 0xE00D;
constexpr TKeyCode kKeyPadDot = 0x532E;
constexpr TKeyCode kKeyPadEquals = 0x0D3D;
constexpr TKeyCode kKeyPad0 = 0x5230;
constexpr TKeyCode kKeyPad1 = 0x4F31;
constexpr TKeyCode kKeyPad2 = 0x5032;
constexpr TKeyCode kKeyPad3 = 0x5133;
constexpr TKeyCode kKeyPad4 = 0x4B34;
constexpr TKeyCode kKeyPad5 = 0x4C35;
constexpr TKeyCode kKeyPad6 = 0x4D36;
constexpr TKeyCode kKeyPad7 = 0x4737;
constexpr TKeyCode kKeyPad8 = 0x4838;
constexpr TKeyCode kKeyPad9 = 0x4939;

// --- Movement keys: plain, Shift, Ctrl and Alt -------------------------------
constexpr TKeyCode kKeyUp = 0x4800;
constexpr TKeyCode kKeyCtrlUp = 0x8D00;
constexpr TKeyCode kKeyAltUp = 0x9800;
constexpr TKeyCode kKeyDown = 0x5000;
constexpr TKeyCode kKeyCtrlDown = 0x9100;
constexpr TKeyCode kKeyAltDown = 0xA000;
constexpr TKeyCode kKeyRight = 0x4D00;
constexpr TKeyCode kKeyCtrlRight = 0x7400;
constexpr TKeyCode kKeyAltRight = 0x9D00;
constexpr TKeyCode kKeyLeft = 0x4B00;
constexpr TKeyCode kKeyCtrlLeft = 0x7300;
constexpr TKeyCode kKeyAltLeft = 0x9B00;
constexpr TKeyCode kKeyHome = 0x4700;
constexpr TKeyCode kKeyCtrlHome = 0x7700;
constexpr TKeyCode kKeyAltHome = 0x9700;
constexpr TKeyCode kKeyEnd = 0x4F00;
constexpr TKeyCode kKeyCtrlEnd = 0x7500;
constexpr TKeyCode kKeyAltEnd = 0x9F00;
constexpr TKeyCode kKeyBegin = 0x4C00;  // keypad 5 with NumLock off
constexpr TKeyCode kKeyCtrlBegin = 0x8F00;
constexpr TKeyCode kKeyIns = 0x5200;
constexpr TKeyCode kKeyCtrlIns = 0x9200;
constexpr TKeyCode kKeyAltIns = 0xA200;
constexpr TKeyCode kKeyDel = 0x5300;
constexpr TKeyCode kKeyCtrlDel = 0x9300;
constexpr TKeyCode kKeyAltDel = 0xA300;
constexpr TKeyCode kKeyPgUp = 0x4900;
constexpr TKeyCode kKeyCtrlPgUp = 0x8400;
constexpr TKeyCode kKeyAltPgUp = 0x9900;
constexpr TKeyCode kKeyPgDn = 0x5100;
constexpr TKeyCode kKeyCtrlPgDn = 0x7600;
constexpr TKeyCode kKeyAltPgDn = 0xA100;
constexpr TKeyCode kKeyBackTab = 0x0F00;  // Shift+Tab

// --- Function keys -----------------------------------------------------------

// The function keys' modifiers, as their codes are grouped.
enum class TFnModifier : uint8_t { None, Shift, Ctrl, Alt };

// Function key n (1..12), alone or with one modifier.
constexpr TKeyCode FunctionKeyCode(int n, TFnModifier modifier = TFnModifier::None) {
  // F1..F10 and F11, F12 lie in two runs of scan codes, each grouped by modifier.
  constexpr uint8_t kLow[4] = {0x3B, 0x54, 0x5E, 0x68};
  constexpr uint8_t kHigh[4] = {0x85, 0x87, 0x89, 0x8B};
  const auto m = static_cast<int>(modifier);
  const int scan = n <= 10 ? kLow[m] + n - 1 : kHigh[m] + n - 11;
  return static_cast<TKeyCode>(scan << 8);
}

constexpr TKeyCode kKeyF1 = FunctionKeyCode(1);
constexpr TKeyCode kKeyF2 = FunctionKeyCode(2);
constexpr TKeyCode kKeyF3 = FunctionKeyCode(3);
constexpr TKeyCode kKeyShiftF3 = FunctionKeyCode(3, TFnModifier::Shift);
constexpr TKeyCode kKeyAltF2 = FunctionKeyCode(2, TFnModifier::Alt);
constexpr TKeyCode kKeyAltF3 = FunctionKeyCode(3, TFnModifier::Alt);
constexpr TKeyCode kKeyF4 = FunctionKeyCode(4);
constexpr TKeyCode kKeyF5 = FunctionKeyCode(5);

// --- Scan codes of the letter and digit keys (the first byte of their codes,
// whatever the case, layout or modifier) ---------------------------------------
constexpr uint8_t kScanA = 0x1E;
constexpr uint8_t kScanB = 0x30;
constexpr uint8_t kScanC = 0x2E;
constexpr uint8_t kScanD = 0x20;
constexpr uint8_t kScanE = 0x12;
constexpr uint8_t kScanF = 0x21;
constexpr uint8_t kScanG = 0x22;
constexpr uint8_t kScanH = 0x23;
constexpr uint8_t kScanI = 0x17;
constexpr uint8_t kScanJ = 0x24;
constexpr uint8_t kScanK = 0x25;
constexpr uint8_t kScanL = 0x26;
constexpr uint8_t kScanM = 0x32;
constexpr uint8_t kScanN = 0x31;
constexpr uint8_t kScanO = 0x18;
constexpr uint8_t kScanP = 0x19;
constexpr uint8_t kScanQ = 0x10;
constexpr uint8_t kScanR = 0x13;
constexpr uint8_t kScanS = 0x1F;
constexpr uint8_t kScanT = 0x14;
constexpr uint8_t kScanU = 0x16;
constexpr uint8_t kScanV = 0x2F;
constexpr uint8_t kScanW = 0x11;
constexpr uint8_t kScanX = 0x2D;
constexpr uint8_t kScanY = 0x15;
constexpr uint8_t kScanZ = 0x2C;
constexpr uint8_t kScanDigit1 = 0x02;  // the main keyboard's 1; 2..9 follow, then 0
constexpr uint8_t kScanDigit9 = 0x0A;

// The code of a key that gives a character (0 for Alt and the like).
constexpr TKeyCode KeyWithChar(uint8_t scan, uint8_t ch) {
  return static_cast<TKeyCode>((scan << 8) | ch);
}

// The main keyboard's digit d (0..9) with its character.
constexpr TKeyCode DigitKey(int d) {
  const int scan = d == 0 ? kScanDigit9 + 1 : kScanDigit1 + d - 1;
  return KeyWithChar(static_cast<uint8_t>(scan), static_cast<uint8_t>('0' + d));
}

// Alt+C: kept for a colour setup, so the C key's command leaves it alone.
constexpr TKeyCode kKeyAltC = KeyWithChar(kScanC, 0);
