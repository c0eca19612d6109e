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
  MemPushKeys({0x47E0, 0x4700, 0x48E0, 0x73E0, 0xE00D, 0x35E0, 0x1C0D});
  EXPECT_EQ(ReadKeyCode(), 0x4700);
  EXPECT_EQ(ReadKeyCode(), 0x4700);
  EXPECT_EQ(ReadKeyCode(), 0x4800);
  EXPECT_EQ(ReadKeyCode(), 0x7300);
  EXPECT_EQ(ReadKeyCode(), 0xE00D);
  EXPECT_EQ(ReadKeyCode(), 0x35E0);
  EXPECT_EQ(ReadKeyCode(), 0x1C0D);
}

TEST(ReadKeyCode, AnEmptyScriptGivesEsc) {
  MemReset();
  EXPECT_EQ(ReadKeyCode(), 0x011B);
  EXPECT_EQ(ReadKeyCode(), 0x011B);
  EXPECT_FALSE(KeyWaiting());
}

TEST(ReadChar, TwoStepsForKeysWithoutACharacter) {
  MemReset();
  MemPushKeys({0x3B00, 0x1E61, 0x48E0, 0x2000, 0xE00D});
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
  MemPushKeys({0x3B00, 0x1E61});
  MemPushResize(90, 30);
  MemPushKey(0x011B);
  // The viewer's drain loop.
  int drained = 0;
  while (KeyWaiting()) {
    ReadChar();
    ++drained;
  }
  EXPECT_EQ(drained, 3);  // F1 (two steps) and 'a'
  EXPECT_EQ(ReadKeyCode(), kKeyResize);
  EXPECT_EQ(ConsoleWidth, 90);
  EXPECT_EQ(ReadKeyCode(), 0x011B);
}

TEST(ReadChar, LeavesAResizeQueuedForReadKeyCode) {
  MemReset(80, 25);
  MemPushResize(60, 20);
  MemPushKey(0x3062);
  EXPECT_EQ(ReadChar(), 'b');
  EXPECT_EQ(ConsoleWidth, 80);
  EXPECT_EQ(ReadKeyCode(), kKeyResize);
  EXPECT_EQ(ConsoleWidth, 60);
}

TEST(MemReset, ForgetsAPendingScanCode) {
  MemReset();
  MemPushKey(0x3B00);
  EXPECT_EQ(ReadChar(), 0);
  MemReset();
  EXPECT_FALSE(KeyWaiting());
}

}  // namespace
