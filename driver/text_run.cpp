#include "driver/text_run.h"

#include <new>
#include <system_error>
#include <thread>

#include "compare/codepages.h"
#include "compare/sync.h"
#include "console/console.h"
#include "driver/color_choice.h"
#include "driver/exit_status.h"
#include "driver/linepair.h"
#include "driver/messages.h"
#include "driver/raw_file.h"
#include "driver/side_by_side.h"
#include "driver/text_out.h"
#include "driver/unified.h"
#include "linestore/heap.h"
#include "linestore/loader.h"
#include "viewer/text_views.h"

namespace {

// A file that cannot be read, on standard error unless quiet.
TRunEnd FileFailure(TResult result, char digit, const std::string& name, uint32_t error,
                    const TOptions& options) {
  if (result == TResult::NoMem) {
    WriteError(kMsgOutOfMemory);
    return {TExitStatus::NoMemory, false};
  }
  if (!options.Quiet) {
    if (result == TResult::Device) {
      WriteError("\"" + name + "\"" + std::string(kMsgIsDevice));
    } else {
      WriteError(std::string(kMsgCantLoad) + FileLabel(digit, name, error));
    }
  }
  return {TExitStatus::BadInput, false};
}

// What LoadBytes gave for one file.
struct TTaken {
  TResult Result = TResult::Ok;
  TUtf8Scan Utf8{};
  TLineEndsSeen Ends{};
};

// Running out of memory, also where it throws, gives NoMem: the take may
// run on a thread of its own, which must end, and be joined, either way.
TTaken Take(TRecordList& list, const TRawFile& raw, TLineRule rule) {
  TTaken taken;
  try {
    taken.Result = LoadBytes(list, raw.Bytes, raw.Size, rule, &taken.Utf8, &taken.Ends);
  } catch (const std::bad_alloc&) {
    taken.Result = TResult::NoMem;
  }
  return taken;
}

// Takes both files' lines at the same time, file 2's on a thread of its
// own, as the viewer loads two files; one after the other where no thread
// can be had, or with a memory budget set (in tests), so that where memory
// runs out is the same in every run.
void TakeBoth(TLinePair& lines, const TRawFile& raw1, const TRawFile& raw2, TLineRule rule,
              TTaken& taken1, TTaken& taken2) {
  std::thread second;
  if (HeapBudgetLeft() < 0) {
    try {
      second = std::thread([&] { taken2 = Take(lines.File2Lines, raw2, rule); });
    } catch (const std::system_error&) {
    }
  }
  taken1 = Take(lines.File1Lines, raw1, rule);
  if (second.joinable()) {
    second.join();
  } else {
    taken2 = Take(lines.File2Lines, raw2, rule);
  }
}

}  // namespace

TRunEnd RunAsText(const TOptions& options, const std::string& name1, const std::string& name2) {
  TCompareOptions compare = options.View.Compare;
  const std::optional<TCodePages> codePages = LoadCodePages();
  if (!codePages) {
    WriteError(kMsgOutOfMemory);
    return {TExitStatus::NoMemory, false};
  }
  compare.Fold = &codePages->front().Fold;

  // The bytes outlive the lists, whose entries point into them.
  TRawFile raw1, raw2;
  uint32_t error = 0;
  TResult read = ReadRawFile(name1, raw1, error);
  if (read != TResult::Ok) return FileFailure(read, '1', name1, error, options);
  read = ReadRawFile(name2, raw2, error);
  if (read != TResult::Ok) return FileFailure(read, '2', name2, error, options);

  TLinePair lines;
  TTaken taken1, taken2;
  TakeBoth(lines, raw1, raw2, TLineRule::Ends, taken1, taken2);
  // GNU patch and git split lines at line feeds only: a unified diff of a
  // file with a lone CR or an LF CR pair takes both files' lines so, or its
  // hunks would not apply. The first take finds such returns on its way.
  const bool unified = options.Text.Unified != 0;
  if (unified && taken1.Result == TResult::Ok && taken2.Result == TResult::Ok &&
      (taken1.Ends.OddReturns != 0 || taken2.Ends.OddReturns != 0)) {
    TakeBoth(lines, raw1, raw2, TLineRule::LineFeeds, taken1, taken2);
  }
  if (taken1.Result != TResult::Ok || taken2.Result != TResult::Ok) {
    WriteError(kMsgOutOfMemory);
    return {TExitStatus::NoMemory, false};
  }
  const TUtf8Scan utf8a = taken1.Utf8;
  const TUtf8Scan utf8b = taken2.Utf8;
  const int64_t count1 = lines.File1Lines.Count;
  const int64_t count2 = lines.File2Lines.Count;
  TTextViews views;
  DecideTextViews(views, {lines.File1Lines, utf8a}, {lines.File2Lines, utf8b}, *codePages);
  TakeTextForms(views, compare);
  const TCompareResult compared = CompareFiles(lines.File1Lines, lines.File2Lines, compare);
  if (compared == TCompareResult::NoMem) {
    WriteError(kMsgOutOfMemory);
    return {TExitStatus::NoMemory, false};
  }

  TTextOut out = StartTextOut();
  bool differs = compared != TCompareResult::Identical;
  if (unified) {
    const TUnifiedInput input{
        .One = {lines.File1Lines, raw1, count1, name1, PaneForm(views, 1), taken1.Ends.Returns},
        .Two = {lines.File2Lines, raw2, count2, name2, PaneForm(views, 2), taken2.Ends.Returns},
        .Context = options.Text.Context,
        .SameRowsEqual = compare.CompressWhite || compare.Mask || compare.IgnoreCase,
        .IgnoreBlankLines = compare.IgnoreBlankLines != 0,
        .Display = views.Display,
    };
    differs = WriteUnified(input, out);
  } else {
    const TSideBySideInput input{
        .File1Lines = lines.File1Lines,
        .File2Lines = lines.File2Lines,
        .File1Count = count1,
        .File2Count = count2,
        .Views = views,
        .Compare = compare,
        .Width =
            options.Text.Width > 0 ? options.Text.Width : (OutputIsConsole() ? ConsoleWidth : 130),
        .Numbers = options.View.LineNumbers != 0,
        .Highlight = options.View.Highlight != 0,
        .Color = ColorsWanted(options.Text.Color),
        .SuppressCommon = options.Text.SuppressCommon != 0,
    };
    WriteSideBySide(input, out);
  }
  FinishTextOut(out);
  lines.Release();
  return {differs ? TExitStatus::Differ : TExitStatus::Identical, false};
}
