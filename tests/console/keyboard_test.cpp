// Key codes on the scripted keyboard: grey keys, two-step ReadChar,
// KeyWaiting, and the end of the script.
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/memory_console.h"

namespace {

TEST(ReadKeyCode, GreyKeysGiveTheirKeypadTwinsCode) {
  MemReset();
  // Grey Home (E0h), keypad Home, grey Up, grey Ctrl+Left; keypad Enter and
  // E0h with a scan code outside the grey set keep their character.
  MemPushKeys({0x47E0, kKeyHome, 0x48E0, 0x73E0, kKeyPadEnter, 0x35E0, kKeyEnter});
  EXPECT_EQ(ReadKeyCode(), kKeyHome);
  EXPECT_EQ(ReadKeyCode(), kKeyHome);
  EXPECT_EQ(ReadKeyCode(), kKeyUp);
  EXPECT_EQ(ReadKeyCode(), kKeyCtrlLeft);
  EXPECT_EQ(ReadKeyCode(), kKeyPadEnter);
  EXPECT_EQ(ReadKeyCode(), 0x35E0);
  EXPECT_EQ(ReadKeyCode(), kKeyEnter);
}

TEST(ReadKeyCode, AnEmptyScriptGivesEsc) {
  MemReset();
  EXPECT_EQ(ReadKeyCode(), kKeyEsc);
  EXPECT_EQ(ReadKeyCode(), kKeyEsc);
  EXPECT_FALSE(KeyWaiting());
}

TEST(ReadChar, TwoStepsForKeysWithoutACharacter) {
  MemReset();
  MemPushKeys(
      {FunctionKeyCode(1), KeyWithChar(kScanA, 'a'), 0x48E0, KeyWithChar(kScanD, 0), kKeyPadEnter});
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadChar(), 0x00);  // F1
  EXPECT_TRUE(KeyWaiting());    // its scan code is pending
  EXPECT_EQ(MemKeysLeft(), 4u);
  EXPECT_EQ(ReadChar(), 0x3B);  // without reading a key
  EXPECT_EQ(MemKeysLeft(), 4u);
  EXPECT_EQ(ReadChar(), 'a');
  EXPECT_EQ(ReadChar(), 0x00);  // grey Up: E0h counts as no character
  EXPECT_EQ(ReadChar(), 0x48);
  EXPECT_EQ(ReadChar(), 0x00);  // Alt+D
  EXPECT_EQ(ReadChar(), 0x20);
  EXPECT_EQ(ReadChar(), 0x0D);  // keypad Enter has a character
  EXPECT_FALSE(KeyWaiting());
}

TEST(KeyWaiting, DrainingTypedAheadKeysLeavesAResizeForReadKeyCode) {
  MemReset(80, 25);
  MemPushKeys({FunctionKeyCode(1), KeyWithChar(kScanA, 'a')});
  MemPushResize(90, 30);
  MemPushKey(kKeyEsc);
  // The viewer's drain loop.
  int drained = 0;
  while (KeyWaiting()) {
    ReadChar();
    ++drained;
  }
  EXPECT_EQ(drained, 3);  // F1 (two steps) and 'a'
  EXPECT_EQ(ReadKeyCode(), kKeyResize);
  EXPECT_EQ(ConsoleWidth, 90);
  EXPECT_EQ(ReadKeyCode(), kKeyEsc);
}

TEST(ReadChar, LeavesAResizeQueuedForReadKeyCode) {
  MemReset(80, 25);
  MemPushResize(60, 20);
  MemPushKey(KeyWithChar(kScanB, 'b'));
  EXPECT_EQ(ReadChar(), 'b');
  EXPECT_EQ(ConsoleWidth, 80);
  EXPECT_EQ(ReadKeyCode(), kKeyResize);
  EXPECT_EQ(ConsoleWidth, 60);
}

TEST(MemReset, ForgetsAPendingScanCode) {
  MemReset();
  MemPushKey(FunctionKeyCode(1));
  EXPECT_EQ(ReadChar(), 0);
  MemReset();
  EXPECT_FALSE(KeyWaiting());
}

}  // namespace
