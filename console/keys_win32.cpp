#include "console/keys_win32.h"

#include "console/cp866.h"
#include "console/russian_layout.h"

namespace {

// Virtual-key codes.
enum : uint16_t {
  vkBack = 0x08,
  vkTab = 0x09,
  vkClear = 0x0C,
  vkReturn = 0x0D,
  vkShift = 0x10,
  vkControl = 0x11,
  vkMenu = 0x12,
  vkPause = 0x13,
  vkCapital = 0x14,
  vkEscape = 0x1B,
  vkPrior = 0x21,
  vkNext = 0x22,
  vkEnd = 0x23,
  vkHome = 0x24,
  vkLeft = 0x25,
  vkUp = 0x26,
  vkRight = 0x27,
  vkDown = 0x28,
  vkInsert = 0x2D,
  vkDelete = 0x2E,
  vkLeftWin = 0x5B,
  vkApps = 0x5D,
  vkNumpad0 = 0x60,
  vkNumpad9 = 0x69,
  vkMultiply = 0x6A,
  vkAdd = 0x6B,
  vkSubtract = 0x6D,
  vkDecimal = 0x6E,
  vkDivide = 0x6F,
  vkF1 = 0x70,
  vkF10 = 0x79,
  vkF11 = 0x7A,
  vkF12 = 0x7B,
  vkNumLock = 0x90,
  vkScroll = 0x91,
  vkLeftShift = 0xA0,
  vkRightMenu = 0xA5,
  vkBrowserBack = 0xA6,
  vkLaunchApp2 = 0xB7,
  vkPacket = 0xE7,
};

constexpr uint8_t kGreyChar = 0xE0;

int32_t Code(uint8_t scan, uint8_t ch) { return (scan << 8) | ch; }

// The byte a typed character stands for in code page 866.
uint8_t CharByte(char16_t c) {
  if (c < 0x80) return static_cast<uint8_t>(c);
  const int byte = UnicodeToCp866(c);
  return byte < 0 ? '?' : static_cast<uint8_t>(byte);
}

// One key of the cursor block: its own scan code, and those the BIOS
// reports with Ctrl and with Alt held (Alt only for the grey keys; 0 where
// there is none).
struct TCursorKey {
  uint16_t VirtualKey;
  uint8_t Scan;
  uint8_t CtrlScan;
  uint8_t AltScan;
};

constexpr TCursorKey kCursorKeys[] = {
    {vkHome, 0x47, 0x77, 0x97},   {vkUp, 0x48, 0x8D, 0x98},     {vkPrior, 0x49, 0x84, 0x99},
    {vkLeft, 0x4B, 0x73, 0x9B},   {vkClear, 0x4C, 0x8F, 0x00},  {vkRight, 0x4D, 0x74, 0x9D},
    {vkEnd, 0x4F, 0x75, 0x9F},    {vkDown, 0x50, 0x91, 0xA0},   {vkNext, 0x51, 0x76, 0xA1},
    {vkInsert, 0x52, 0x92, 0xA2}, {vkDelete, 0x53, 0x93, 0xA3},
};

const TCursorKey* FindCursorKey(uint16_t virtualKey) {
  for (const TCursorKey& key : kCursorKeys) {
    if (key.VirtualKey == virtualKey) return &key;
  }
  return nullptr;
}

// The cursor-block key that sits on a keypad digit (NumLock on).
const TCursorKey* FindKeypadDigit(uint16_t virtualKey) {
  constexpr uint16_t kOnDigit[10] = {vkInsert, vkEnd,   vkDown, vkNext, vkLeft,
                                     vkClear,  vkRight, vkHome, vkUp,   vkPrior};
  return FindCursorKey(kOnDigit[virtualKey - vkNumpad0]);
}

bool IsModifierOrLock(uint16_t vk) {
  return vk == vkShift || vk == vkControl || vk == vkMenu || vk == vkPause || vk == vkCapital ||
         vk == vkNumLock || vk == vkScroll || (vk >= vkLeftWin && vk <= vkApps) ||
         (vk >= vkLeftShift && vk <= vkRightMenu) || (vk >= vkBrowserBack && vk <= vkLaunchApp2);
}

}  // namespace

int32_t Win32KeyCode(const TWin32KeyEvent& event) {
  const uint16_t vk = event.VirtualKey;
  const uint32_t state = event.ControlState;
  const char16_t c = event.Char;

  // A character composed with Alt and the keypad digits arrives when Alt is
  // released; it has no scan code.
  if (!event.Down) return vk == vkMenu && c != 0 ? Code(0, CharByte(c)) : -1;
  // One half of a character outside the basic plane: it has no byte.
  if (c >= 0xD800 && c <= 0xDBFF) return -1;
  // A character without a key (Wine's console on a terminal sends Cyrillic
  // letters so): a Cyrillic letter counts as the key it sits on.
  if (vk == vkPacket || vk == 0) {
    return c == 0 ? -1 : Code(RussianLayoutScanCode(c), CharByte(c));
  }
  if (IsModifierOrLock(vk)) return -1;

  const auto scan = static_cast<uint8_t>(event.ScanCode);
  bool alt = (state & (kWinLeftAlt | kWinRightAlt)) != 0;
  bool ctrl = (state & (kWinLeftCtrl | kWinRightCtrl)) != 0;
  const bool shift = (state & kWinShift) != 0;
  const bool enhanced = (state & kWinEnhanced) != 0;
  // AltGr (reported as Right Alt with Left Ctrl) typing a character is no
  // Alt combination.
  if (alt && ctrl && c >= 0x20) alt = ctrl = false;

  // Function keys.
  if (vk >= vkF1 && vk <= vkF10) {
    const int n = vk - vkF1;
    const int base = alt ? 0x68 : ctrl ? 0x5E : shift ? 0x54 : 0x3B;
    return Code(static_cast<uint8_t>(base + n), 0);
  }
  if (vk == vkF11 || vk == vkF12) {
    const int n = vk - vkF11;
    const int base = alt ? 0x8B : ctrl ? 0x89 : shift ? 0x87 : 0x85;
    return Code(static_cast<uint8_t>(base + n), 0);
  }

  // The cursor block: the grey keys report E0h, their keypad twins 0.
  if (const TCursorKey* key = FindCursorKey(vk)) {
    if (enhanced) {
      if (alt) return key->AltScan == 0 ? -1 : Code(key->AltScan, 0);
      return Code(ctrl ? key->CtrlScan : key->Scan, kGreyChar);
    }
    if (alt) return -1;  // Alt with keypad digits composes a character
    return Code(ctrl ? key->CtrlScan : key->Scan, 0);
  }
  if (vk >= vkNumpad0 && vk <= vkNumpad9) {
    if (alt) return -1;
    if (ctrl || c == 0) {
      const TCursorKey* key = FindKeypadDigit(vk);
      return Code(ctrl ? key->CtrlScan : key->Scan, 0);
    }
    return Code(scan, CharByte(c));
  }

  // The rest of the numeric keypad.
  switch (vk) {
    case vkDecimal:
      if (alt) return -1;
      return ctrl ? Code(0x93, 0) : Code(0x53, CharByte(c == 0 ? u'.' : c));
    case vkAdd:
      return alt ? Code(0x4E, 0) : ctrl ? Code(0x90, 0) : Code(0x4E, '+');
    case vkSubtract:
      return alt ? Code(0x4A, 0) : ctrl ? Code(0x8E, 0) : Code(0x4A, '-');
    case vkMultiply:
      return alt ? Code(0x37, 0) : ctrl ? Code(0x96, 0) : Code(0x37, '*');
    case vkDivide:
      return alt ? Code(0xA4, 0) : ctrl ? Code(0x95, 0) : Code(0xE0, '/');
    case vkReturn:
      if (enhanced) return alt ? Code(0xA6, 0) : Code(0xE0, ctrl ? 0x0A : 0x0D);
      return alt ? Code(0x1C, 0) : Code(0x1C, ctrl ? 0x0A : 0x0D);
    case vkEscape:
      return Code(0x01, alt ? 0 : 0x1B);
    case vkBack:
      return alt ? Code(0x0E, 0) : Code(0x0E, ctrl ? 0x7F : 0x08);
    case vkTab:
      return alt ? Code(0xA5, 0) : ctrl ? Code(0x94, 0) : shift ? Code(0x0F, 0) : Code(0x0F, 0x09);
    default:
      break;
  }

  // Letters, digits and the other keys of the main block keep their scan
  // code; Alt combinations carry no character.
  if (scan == 0) return c == 0 ? -1 : Code(0, CharByte(c));
  if (alt || c == 0) return Code(scan, 0);
  return Code(scan, CharByte(c));
}
