// The loader on any bytes, read in any block sizes, with an optional read
// error and an optional memory budget. Every line it stores matches a plain
// reference splitter written from the line-end rules: lines end at CR, LF,
// CR LF and LF CR (also split between two reads), a tab kept as it is, a
// final line without a line end counts when it is not empty; the stored text
// is the first 255 characters and the whole line stays available for
// comparing. After a failure the lines kept are the first lines of the file.
// A regular file may be cut short while it is read (as by another program):
// the lines are then those of the bytes the reads gave.
// Releasing the lines gives back every byte of the budget.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/memory_console.h"
#include "driver/progress.h"
#include "fuzz/fake_files.h"
#include "linestore/heap.h"
#include "linestore/lines.h"
#include "linestore/loader.h"
#include "linestore/longlines.h"
#include "linestore/model_lines.h"

namespace {

void Fail(const char* what, size_t line) {
  std::fprintf(stderr, "loader: %s (line %zu)\n", what, line);
  std::abort();
}

size_t BlockSize(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
      return in.ConsumeIntegralInRange<size_t>(1, 4);
    case 1:
      return in.ConsumeIntegralInRange<size_t>(1, 300);
    case 2:
      return 32768;
    default:
      return in.ConsumeIntegralInRange<size_t>(1, 40000);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const bool progress = in.ConsumeBool();
  TFakeFile file;
  for (int n = in.ConsumeIntegralInRange(0, 6); n > 0; --n) file.Blocks.push_back(BlockSize(in));
  const bool failing = in.ConsumeIntegralInRange(0, 7) == 0;
  const size_t failAt = in.ConsumeIntegral<uint16_t>();
  const bool budgeted = in.ConsumeIntegralInRange(0, 3) == 0;
  const int64_t budget = 32769 + in.ConsumeIntegralInRange<int64_t>(0, 1 << 16);
  file.Regular = in.ConsumeBool();
  const bool cutting = !failing && in.ConsumeIntegralInRange(0, 3) == 0;
  const size_t cutAfter = in.ConsumeIntegralInRange<size_t>(0, 8);
  const size_t cutTo = in.ConsumeIntegral<uint16_t>();
  file.Bytes = in.ConsumeRemainingBytesAsString();
  if (failing) file.FailAt = failAt;
  if (cutting) {
    file.CutAfterReads = cutAfter;
    file.CutTo = cutTo;
  }

  ResetFakeFiles();
  FakeFiles["f"] = file;
  MemReset(80, 25, 0x07, false);  // standard output a pipe: the progress line is kept
  HeapSetBudget(budgeted ? budget : -1);

  TRecordList list;
  Init(list, sizeof(TLineEntry));
  TProgressLine shown;
  const TResult result = LoadFile(list, "f", progress ? &shown : nullptr);

  const size_t seen = cutting ? FakeFiles["f"].Delivered : file.Bytes.size();
  const std::vector<std::string> reference = ModelLines(file.Bytes.substr(0, seen));
  // The loader reads until a read returns nothing, so a read at the very
  // end is made too and fails when the error sits there.
  const bool complete = file.FailAt > file.Bytes.size();
  if (result == TResult::LdErr && complete) Fail("a read error that never happened", 0);
  if (result == TResult::Ok && !complete) Fail("a read error went unnoticed", 0);
  if (result == TResult::Ok && static_cast<size_t>(list.Count) != reference.size()) {
    Fail("line count", static_cast<size_t>(list.Count));
  }
  if (static_cast<size_t>(list.Count) > reference.size()) Fail("more lines than the file has", 0);
  size_t i = 0;
  if (First(list)) {
    do {
      const TLineEntry& entry = CurrentLine(list);
      if (entry.Mark != lmSame || entry.Text == nullptr) Fail("entry", i);
      const std::string& expected = reference[i];
      const std::string stored(expected.substr(0, kMaxLine));
      if (TextView(entry.Text) != stored) Fail("stored text", i);
      if (WholeLine(entry.Text) != expected) Fail("whole line", i);
      ++i;
    } while (Next(list));
  }
  if (static_cast<int32_t>(i) != list.Count) Fail("walk and count disagree", i);

  if (progress) {
    const std::string& out = MemRawOutput();
    // Into a pipe: no spinner steps, whatever the number of lines; a load
    // that ran out of memory ends its line without "Ok".
    const std::string start = "\"f\"  loading ";
    const std::string end = result == TResult::LdErr   ? " Error(5)\n"
                            : result == TResult::NoMem ? "\n"
                                                       : "Ok\n";
    if (out.compare(0, start.size(), start) != 0) Fail("progress line start", 0);
    if (out != start + end) Fail("progress line end", 0);
  }

  FreeLines(list);
  PoolRelease(list.Nodes);
  if (WholeLinesKept() != 0) Fail("whole lines kept after release", 0);
  if (budgeted && HeapBudgetLeft() != budget) Fail("budget not given back", 0);
  HeapSetBudget(-1);
  return 0;
}
