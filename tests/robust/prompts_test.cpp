// A key prompt waits for a key: a change of the window's size while it waits
// is no answer.
#include <gtest/gtest.h>

#include "console/memory_console.h"
#include "driver/messages.h"
#include "driver/usage.h"

namespace {

constexpr TKeyCode kKeyA = KeyWithChar(kScanA, 'a');

TEST(PromptsTest, ResizeIsNoAnswer) {
  struct TCase {
    const char* Name;
    void (*Prompt)();
  };
  const TCase cases[] = {
      {"pause", [] { PauseIfWanted(1); }},
      {"usage screen", [] { ShowUsage(); }},
  };
  for (const TCase& c : cases) {
    MemReset(80, 25);
    MemPushResize(100, 30);
    MemPushResize(40, 10);
    MemPushKey(kKeyA);
    c.Prompt();
    EXPECT_EQ(MemKeysLeft(), 0u) << c.Name << ": the prompt ended before its key";
  }
}

}  // namespace
