/*
 * Builds the texts a run is expected to print, and does whole runs under a heap budget.
 * RunBothWays calls RunOnce twice, streamed and then fully loaded, and compares the outcomes.
 * Console and budget are shared state, so the runs must follow one another.
 */
#include "driver/run_helpers.h"

#include <gtest/gtest.h>

#include "compare/codepages.h"
#include "console/memory_console.h"
#include "driver/run_args.h"
#include "linestore/heap.h"
#include "linestore/longlines.h"

std::string Progress(const std::string& name, const std::string& end) {
  return "\"" + name + "\"  loading " + end + "\n";
}

std::string CantLoad(int digit, const std::string& name, const std::string& reason) {
  return "\nCan't load file " + std::to_string(digit) + " \"" + name + "\": " + reason + "\n\n";
}

std::string Numbered(int n, int from) {
  std::string text;
  for (int i = from; i < from + n; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

TOutcome RunOnce(const std::vector<std::string>& arguments, bool streamed, int64_t budget) {
  HeapSetBudget(budget);
  TRunConfig config;
  // The reference is the plain way: both files loaded in full, one after
  // the other, and then compared.
  config.StreamBatch = streamed;
  config.StreamFirst = streamed;
  config.LoadTogether = streamed;
  TRunEnd end = RunArguments(arguments, false, config);
  // The output is copied now, since the next run resets the console.
  TOutcome outcome{static_cast<uint8_t>(ExitCode(end.Code)), end.Closing, MemRawOutput()};
  // Every byte given back: the line lists released, whichever way it ended.
  EXPECT_EQ(HeapBudgetLeft(), budget);
  EXPECT_EQ(WholeLinesKept(), 0u);
  // Lifted only after the check above has compared what is left with the budget.
  HeapSetBudget(-1);
  return outcome;
}

TOutcome RunBothWays(const std::vector<std::string>& arguments, int64_t budget) {
  TOutcome streamed = RunOnce(arguments, true, budget);
  TOutcome loaded = RunOnce(arguments, false, budget);
  EXPECT_EQ(streamed.Output, loaded.Output);
  EXPECT_EQ(streamed.Code, loaded.Code);
  EXPECT_EQ(streamed.Closing, loaded.Closing);
  // Reached even when the two ways differ, as EXPECT_EQ doesn't stop the test.
  return streamed;
}
