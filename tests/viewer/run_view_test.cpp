// The whole run with the viewer open on the memory console: keys typed one at
// a time while the viewer waits, and the exit code and messages they lead to.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "console/memory_console.h"
#include "driver/run.h"
#include "linestore/heap.h"
#include "viewer_env.h"

namespace {

struct TKeyStep {
  TKeyCode Key;
  bool ExhaustMemory;  // the heap refuses everything from this key on
};

struct TViewRunCase {
  const char* Name;
  std::vector<TKeyStep> Keys;
  uint8_t Code;
  bool OutOfMemoryShown;
};

std::string WriteFile(const std::string& name, const std::string& bytes) {
  const std::string path = ::testing::TempDir() + "ltw_run_view_" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

bool ScreenHolds(const std::string& text) {
  for (int row = 1; row <= ConsoleHeight; ++row) {
    if (MemRowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

TEST(RunView, ViewerWaysOutGiveTheirExitCodes) {
  const std::string first = WriteFile("a.txt", "same\nold\nsame 2\nsame 3\nsame 4\nsame 5\n");
  // The second file has a line of its own: every comparison inserts a filler.
  const std::string second =
      WriteFile("b.txt", "same\nnew\nextra\nsame 2\nsame 3\nsame 4\nsame 5\n");
  const TViewRunCase cases[] = {
      {"enter", {{keys::Enter, false}}, 0, false},
      {"keypad enter", {{keys::PadEnter, false}}, 0, false},
      {"esc", {{keys::Esc, false}}, 1, false},
      {"moves, then enter",
       {{keys::Space, false}, {keys::Down, false}, {keys::Enter, false}},
       0,
       false},
      {"help, then esc twice",
       {{keys::F1, false}, {keys::Esc, false}, {keys::Esc, false}},
       1,
       false},
      {"compare again out of memory", {{keys::Digit(2), true}}, 3, true},
      {"polarity out of memory", {{keys::P, true}}, 3, true},
  };
  for (const TViewRunCase& c : cases) {
    SCOPED_TRACE(c.Name);
    HeapSetBudget(-1);
    MemReset(80, 25);
    MemTypeWhileWaiting(true);
    for (const TKeyStep& step : c.Keys) {
      if (step.ExhaustMemory) {
        MemPushKeyThen(step.Key, [] { HeapSetBudget(0); });
      } else {
        MemPushKey(step.Key);
      }
    }
    std::string program = "ltw", a = first, b = second;
    char* argv[] = {program.data(), a.data(), b.data(), nullptr};
    const TRunEnd end = RunSteps(3, argv);
    HeapSetBudget(-1);
    EXPECT_EQ(ExitCode(end.Code), c.Code);
    EXPECT_TRUE(end.Closing);
    EXPECT_EQ(MemKeysLeft(), 0u) << "every typed key was read";
    EXPECT_FALSE(MemFullScreen());
    EXPECT_EQ(ScreenHolds("Out of memory !"), c.OutOfMemoryShown);
    EXPECT_EQ(MemOutOfBoundsWrites(), 0u);
  }
  std::remove(first.c_str());
  std::remove(second.c_str());
}

// The comparison behind the viewer, its rows coming only as the viewer
// asks for them: End takes the viewer to the last rows, or, with memory
// running out from that key on, ends it with the message and exit code 3,
// the screen put back.
TEST(RunView, ComparisonBehindTheViewerEndsAsTheRunDoes) {
  std::string lines1, lines2;
  for (int n = 1; n <= 300; ++n) {
    lines1 += "line " + std::to_string(n) + "\n";
    lines2 += (n == 2 ? std::string("changed") : "line " + std::to_string(n)) + "\n";
    // A block late in the second file: a filler for each of its lines.
    if (n == 200) {
      for (int k = 1; k <= 3000; ++k) lines2 += "new " + std::to_string(k) + "\n";
    }
  }
  const std::string first = WriteFile("e.txt", lines1);
  const std::string second = WriteFile("f.txt", lines2);
  const TViewRunCase cases[] = {
      {"End, then enter", {{keys::End, false}, {keys::Enter, false}}, 0, false},
      {"End out of memory", {{keys::End, true}}, 3, true},
  };
  for (const TViewRunCase& c : cases) {
    SCOPED_TRACE(c.Name);
    HeapSetBudget(-1);
    MemReset(80, 25);
    MemTypeWhileWaiting(true);
    bool lastShown = false;
    for (const TKeyStep& step : c.Keys) {
      if (step.ExhaustMemory) {
        MemPushKeyThen(step.Key, [] { HeapSetBudget(0); });
      } else if (step.Key == keys::Enter) {
        // What End showed, looked at as the next key is read.
        MemPushKeyThen(step.Key, [&] { lastShown = ScreenHolds("line 300"); });
      } else {
        MemPushKey(step.Key);
      }
    }
    TRunConfig config;
    config.Rows = TFeedWays{8, 1, -1};
    std::string program = "ltw", a = first, b = second;
    char* argv[] = {program.data(), a.data(), b.data(), nullptr};
    const TRunEnd end = RunSteps(3, argv, config);
    HeapSetBudget(-1);
    EXPECT_EQ(ExitCode(end.Code), c.Code);
    EXPECT_TRUE(end.Closing);
    EXPECT_EQ(MemKeysLeft(), 0u) << "every typed key was read";
    EXPECT_FALSE(MemFullScreen());
    EXPECT_EQ(ScreenHolds("Out of memory !"), c.OutOfMemoryShown);
    EXPECT_EQ(lastShown, c.Code == 0);
  }
  std::remove(first.c_str());
  std::remove(second.c_str());
}

// A terminal that will not go full screen: no viewer, but the verdict is
// still told, with the exit code of differing files.
TEST(RunView, FullScreenRefusedGivesTheVerdict) {
  const std::string first = WriteFile("c.txt", "one\ntwo\n");
  const std::string second = WriteFile("d.txt", "one\nTWO\n");
  // Under a budget, which must come back whole: the lists are released.
  constexpr int64_t kBudget = int64_t{1} << 40;
  HeapSetBudget(kBudget);
  MemReset(80, 25);
  MemRefuseFullScreen(true);
  MemPushKey(keys::Enter);
  std::string program = "ltw", a = first, b = second;
  char* argv[] = {program.data(), a.data(), b.data(), nullptr};
  const TRunEnd end = RunSteps(3, argv);
  EXPECT_EQ(ExitCode(end.Code), 1);
  EXPECT_TRUE(end.Closing);
  EXPECT_TRUE(ScreenHolds("\"" + first + "\" and \"" + second + "\" are not identical"));
  EXPECT_EQ(MemKeysLeft(), 1u) << "no key was read";
  EXPECT_EQ(HeapBudgetLeft(), kBudget);
  HeapSetBudget(-1);
  std::remove(first.c_str());
  std::remove(second.c_str());
}

}  // namespace
