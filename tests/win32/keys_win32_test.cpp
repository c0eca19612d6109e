// Win32 console key events as the program's key codes: the table of the
// keys the viewer acts on and of the combinations it must not mistake for
// them, read through the console layer as the viewer reads them.
#include "console/keys_win32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "console/console.h"
#include "console/memory_console.h"

namespace {

// Modifier bits for the tables below, joined with | where a case needs several, so a grey key with
// Ctrl held is kGrey | kCtrl. Windows reports AltGr as right Alt together with left Ctrl, which is
// why kAltGr holds two bits and has to be told apart from a plain Alt.
constexpr uint32_t kAlt = kWinLeftAlt;
constexpr uint32_t kCtrl = kWinLeftCtrl;
constexpr uint32_t kShift = kWinShift;
constexpr uint32_t kGrey = kWinEnhanced;
constexpr uint32_t kAltGr = kWinRightAlt | kWinLeftCtrl;

// One key press and the code it must give. The cases are brace-initialised by position, so the
// order of the fields is part of every table. Expected is signed and wider than the 16-bit codes,
// which leaves -1 free to mean that there is no key.
struct TKeyCase {
  const char* What;
  uint16_t VirtualKey;
  uint16_t ScanCode;
  char16_t Char;
  uint32_t State;
  int32_t Expected;  // what ReadKeyCode gives; -1 for no key at all
};

// The code ReadKeyCode returns for the event, or -1 when the event gives
// no key (the scripted keyboard then answers Esc for its empty script).
int32_t ReadThroughConsole(const TWin32KeyEvent& event) {
  const int32_t raw = Win32KeyCode(event);
  // Stops before the cast, which would turn -1 into a key code and push a key that was never
  // pressed.
  if (raw < 0) return -1;
  MemReset();
  MemPushKey(static_cast<TKeyCode>(raw));
  return ReadKeyCode();
}

// Runs each case as a key press: Down is left at the event's default, and the release tests set it
// to false themselves. EXPECT_EQ lets the loop go on after a mismatch, so one run reports all
// failing rows, each by its What text.
void CheckKeys(std::initializer_list<TKeyCase> cases) {
  for (const TKeyCase& c : cases) {
    TWin32KeyEvent event;
    event.VirtualKey = c.VirtualKey;
    event.ScanCode = c.ScanCode;
    event.Char = c.Char;
    event.ControlState = c.State;
    char expected[16];
    // The codes read best in hexadecimal, high byte first. The mask keeps four digits, so an
    // expected -1 shows as FFFF.
    std::snprintf(expected, sizeof expected, "%04X", static_cast<unsigned>(c.Expected & 0xFFFF));
    EXPECT_EQ(ReadThroughConsole(event), c.Expected) << c.What << ", expected " << expected;
  }
}

// Several pairs differ in one field only. Enter becomes the keypad's Enter through kGrey alone,
// while Home gives the same code with and without it. Esc must work even when the event carries no
// character.
TEST(Win32Keys, KeysTheViewerActsOn) {
  CheckKeys({
      {"Esc", 0x1B, 0x01, 0x1B, 0, kKeyEsc},
      {"Esc without its character (as Wine reports it)", 0x1B, 0x01, 0, 0, kKeyEsc},
      {"Enter", 0x0D, 0x1C, 0x0D, 0, kKeyEnter},
      {"Enter of the numeric keypad", 0x0D, 0x1C, 0x0D, kGrey, kKeyPadEnter},
      {"Space", 0x20, 0x39, u' ', 0, kKeySpace},
      {"+ of the numeric keypad", 0x6B, 0x4E, u'+', 0, kKeyPadPlus},
      {"- of the numeric keypad", 0x6D, 0x4A, u'-', 0, kKeyPadMinus},
      {"grey Home", 0x24, 0x47, 0, kGrey, kKeyHome},
      {"keypad Home, NumLock off", 0x24, 0x47, 0, 0, kKeyHome},
      {"grey End", 0x23, 0x4F, 0, kGrey, kKeyEnd},
      {"grey Up", 0x26, 0x48, 0, kGrey, kKeyUp},
      {"keypad Down", 0x28, 0x50, 0, 0, kKeyDown},
      {"grey PgUp", 0x21, 0x49, 0, kGrey, kKeyPgUp},
      {"grey PgDn", 0x22, 0x51, 0, kGrey, kKeyPgDn},
      {"grey Left", 0x25, 0x4B, 0, kGrey, kKeyLeft},
      {"grey Right", 0x27, 0x4D, 0, kGrey, kKeyRight},
      {"F1", 0x70, 0x3B, 0, 0, FunctionKeyCode(1)},
  });
}

// A code holds the scan code in its high byte and the character, in code page 866, in its low
// byte: scan code 20h with U+0432 (A2h there) gives 20A2h. A character outside the code page
// becomes 3Fh, a question mark, so the W key still gives 113Fh. Alt clears the low byte, as in
// 0200h for Alt+1, but AltGr keeps it, as in 1040h for @.
TEST(Win32Keys, LettersAndDigitsKeepTheirScanCode) {
  CheckKeys({
      {"d", 0x44, 0x20, u'd', 0, KeyWithChar(kScanD, 'd')},
      {"Shift+D", 0x44, 0x20, u'D', kShift, KeyWithChar(kScanD, 'D')},
      {"Alt+D", 0x44, 0x20, u'd', kAlt, KeyWithChar(kScanD, 0)},
      {"Right Alt+D", 0x44, 0x20, u'd', kWinRightAlt, KeyWithChar(kScanD, 0)},
      {"Ctrl+D", 0x44, 0x20, 0x04, kCtrl, KeyWithChar(kScanD, 0x04)},
      {"D on a Cyrillic layout", 0x44, 0x20, u'\u0432', 0, 0x20A2},
      {"W on a Cyrillic layout, a letter outside code page 866", 0x57, 0x11, u'\u00E9', 0, 0x113F},
      {"a Cyrillic letter without a key takes its key's scan code", 0, 0, u'\u0432', 0, 0x20A2},
      {"other characters without a key have none", 0, 0, u'\u00E9', 0, 0x003F},
      {"1", 0x31, 0x02, u'1', 0, DigitKey(1)},
      {"Shift+1", 0x31, 0x02, u'!', kShift, 0x0221},
      {"Alt+1", 0x31, 0x02, u'1', kAlt, 0x0200},
      {"9", 0x39, 0x0A, u'9', 0, DigitKey(9)},
      {"AltGr+Q typing @ is a character, not Alt+Q", 0x51, 0x10, u'@', kAltGr, 0x1040},
      {"+ of the main keyboard", 0xBB, 0x0D, u'+', kShift, kKeyMainPlus},
      {"7 of the numeric keypad, NumLock on", 0x67, 0x47, u'7', 0, kKeyPad7},
  });
}

// Modified keys must not fall together with the plain ones. Some get a high byte other than their
// scan code: Ctrl with the keypad's + has scan code 4Eh but gives 9000h. E0h marks grey keys in
// either byte, low in 92E0h and high in E00Ah. Alt drops the character of Enter and Esc and leaves
// 1C00h and 0100h.
TEST(Win32Keys, CombinationsGiveTheirOwnCodes) {
  CheckKeys({
      {"Shift+F1", 0x70, 0x3B, 0, kShift, FunctionKeyCode(1, TFnModifier::Shift)},
      {"Ctrl+F1", 0x70, 0x3B, 0, kCtrl, FunctionKeyCode(1, TFnModifier::Ctrl)},
      {"Alt+F1", 0x70, 0x3B, 0, kAlt, FunctionKeyCode(1, TFnModifier::Alt)},
      {"F10", 0x79, 0x44, 0, 0, FunctionKeyCode(10)},
      {"F11", 0x7A, 0x57, 0, 0, FunctionKeyCode(11)},
      {"Alt+F12", 0x7B, 0x58, 0, kAlt, FunctionKeyCode(12, TFnModifier::Alt)},
      {"Ctrl+grey Left", 0x25, 0x4B, 0, kGrey | kCtrl, kKeyCtrlLeft},
      {"Ctrl+keypad Left", 0x25, 0x4B, 0, kCtrl, kKeyCtrlLeft},
      {"Ctrl+grey PgUp", 0x21, 0x49, 0, kGrey | kCtrl, kKeyCtrlPgUp},
      {"Ctrl+grey Up", 0x26, 0x48, 0, kGrey | kCtrl, kKeyCtrlUp},
      {"Alt+grey Left", 0x25, 0x4B, 0, kGrey | kAlt, kKeyAltLeft},
      {"Ctrl+grey Ins keeps E0h", 0x2D, 0x52, 0, kGrey | kCtrl, 0x92E0},
      {"Ctrl+Enter", 0x0D, 0x1C, 0x0A, kCtrl, kKeyCtrlEnter},
      {"Ctrl+keypad Enter", 0x0D, 0x1C, 0x0A, kGrey | kCtrl, 0xE00A},
      {"Alt+Enter", 0x0D, 0x1C, 0x0D, kAlt, 0x1C00},
      {"Alt+Esc", 0x1B, 0x01, 0x1B, kAlt, 0x0100},
      {"/ of the numeric keypad", 0x6F, 0x35, u'/', kGrey, kKeyPadSlash},
      {"Tab", 0x09, 0x0F, 0x09, 0, kKeyTab},
      {"Shift+Tab", 0x09, 0x0F, 0x09, kShift, kKeyBackTab},
      {"Backspace", 0x08, 0x0E, 0x08, 0, kKeyBackspace},
      {"Ctrl+Backspace", 0x08, 0x0E, 0x7F, kCtrl, 0x0E7F},
      {"Ctrl+keypad +", 0x6B, 0x4E, 0, kCtrl, 0x9000},
  });
}

// A scan code alone does not make a key, since the modifier and lock keys have one too. Digits
// typed with Alt held are swallowed because their character comes later, with the release of Alt.
// With NumLock off they look like cursor keys, and the missing kGrey tells them from grey ones
// such as Alt+grey Left, which does give a code.
TEST(Win32Keys, EventsThatAreNoKey) {
  CheckKeys({
      {"Shift alone", 0x10, 0x2A, 0, kShift, -1},
      {"Ctrl alone", 0x11, 0x1D, 0, kCtrl, -1},
      {"Alt alone", 0x12, 0x38, 0, kAlt, -1},
      {"Caps Lock", 0x14, 0x3A, 0, 0, -1},
      {"Num Lock", 0x90, 0x45, 0, kGrey, -1},
      {"Alt with a keypad digit, NumLock on (composes a character)", 0x61, 0x4F, 0, kAlt, -1},
      {"Alt with keypad End, NumLock off (composes a character)", 0x23, 0x4F, 0, kAlt, -1},
      {"an event without key or character", 0, 0, 0, 0, -1},
  });
}

// Calls Win32KeyCode directly, as TKeyCase has no field for a release.
TEST(Win32Keys, KeyReleasesGiveNothingButAComposedCharacter) {
  TWin32KeyEvent release;
  // Apart from Down, this is the event that gives the letter d in the table above.
  release.Down = false;
  release.VirtualKey = 0x44;
  release.ScanCode = 0x20;
  release.Char = u'd';
  EXPECT_EQ(Win32KeyCode(release), -1);

  // Alt+0150 on the keypad: the character comes with the release of Alt,
  // without a scan code.
  TWin32KeyEvent composed;
  // 12h is the Alt key itself. Its scan code 38h must not reach the result, so the high byte stays
  // 0.
  composed.Down = false;
  composed.VirtualKey = 0x12;
  composed.ScanCode = 0x38;
  composed.Char = u'\u0416';  // Ж, 86h in code page 866
  EXPECT_EQ(Win32KeyCode(composed), 0x0086);
}

TEST(Win32Keys, TypedCharactersWithoutAKey) {
  // Characters that an input method or a paste injects come as VK_PACKET.
  TWin32KeyEvent packet;
  // No scan code is set, and unlike the Cyrillic letter above, x is not given one: the result is
  // the bare character 78h.
  packet.VirtualKey = 0xE7;
  packet.Char = u'x';
  EXPECT_EQ(Win32KeyCode(packet), 0x0078);
  // The first half of a surrogate pair has no byte of its own.
  packet.Char = 0xD83D;
  // Half a pair is dropped entirely, not replaced by 3Fh as a whole character outside the code
  // page is.
  EXPECT_EQ(Win32KeyCode(packet), -1);
}

}  // namespace
