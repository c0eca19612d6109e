// A key prompt waits for a key: a change of the window's size while it waits
// is no answer.
#include <gtest/gtest.h>

#include "console/memory_console.h"
#include "driver/cmdline.h"
#include "driver/options.h"
#include "driver/run.h"

namespace {

constexpr TKeyCode kKeyA = KeyWithChar(kScanA, 'a');

TEST(PromptsTest, ResizeIsNoAnswer) {
  struct TCase {
    const char* Name;
    void (*Prompt)();
  };
  const TCase cases[] = {
      {"pause",
       [] {
         Options.Pause = 1;
         PauseIfWanted();
       }},
      {"usage screen", [] { ShowUsage(); }},
  };
  for (const TCase& c : cases) {
    MemReset(80, 25);
    ResetOptions();
    MemPushResize(100, 30);
    MemPushResize(40, 10);
    MemPushKey(kKeyA);
    c.Prompt();
    EXPECT_EQ(MemKeysLeft(), 0u) << c.Name << ": the prompt ended before its key";
  }
  ResetOptions();
}

}  // namespace
