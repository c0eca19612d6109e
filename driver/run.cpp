#include "driver/run.h"

#include <new>
#include <string>
#include <vector>

#include "compare/codepages.h"
#include "compare/sync.h"
#include "console/console.h"
#include "driver/banner.h"
#include "driver/batch.h"
#include "driver/closing.h"
#include "driver/color_choice.h"
#include "driver/editing.h"
#include "driver/exit_status.h"
#include "driver/folder_run.h"
#include "driver/hex_run.h"
#include "driver/linepair.h"
#include "driver/loadpair.h"
#include "driver/longoptions.h"
#include "driver/messages.h"
#include "driver/progress.h"
#include "driver/text_run.h"
#include "driver/usage.h"
#include "linestore/heap.h"
#include "linestore/lines.h"
#include "linestore/loader.h"
#include "platform/files.h"
#include "viewer/text_views.h"
#include "viewer/viewer.h"

namespace {

// The rows of a first screen when the terminal's height is not known yet.
constexpr int32_t kFirstScreenRows = 100;

TExitStatus LoadFailureCode(TResult result) {
  return result == TResult::NoMem ? TExitStatus::NoMemory : TExitStatus::BadInput;
}

// The command line asks for no comparison, or cannot give one: what is
// shown, and the run's end.
TRunEnd CommandLineEnd(const TParsedCommandLine& parsed) {
  const TOptions& options = parsed.Options;
  switch (parsed.Outcome) {
    case TCommandLine::Help:
      ShowUsage();
      WriteLineEnd();
      ShowLongOptions();
      FlushOutput();
      return {TExitStatus::Identical, false};
    case TCommandLine::Version:
      WriteLine(BannerText());
      FlushOutput();
      return {TExitStatus::Identical, false};
    case TCommandLine::UnknownOption:
      FlushOutput();
      WriteError("unknown option " + parsed.Argument);
      return {TExitStatus::BadInput, false};
    case TCommandLine::BadValue:
      FlushOutput();
      WriteError("bad value in option " + parsed.Argument);
      return {TExitStatus::BadInput, false};
    case TCommandLine::Exclusive:
      FlushOutput();
      WriteError("-u, -y and -b exclude each other");
      return {TExitStatus::BadInput, false};
    case TCommandLine::NameTooLong:
      ReportRefusal(kMsgNameTooLong, parsed.Argument, options);
      return {TExitStatus::BadInput, true};
    case TCommandLine::InputAlone:
      ReportRefusal(kMsgInputAlone, options);
      return {TExitStatus::BadInput, true};
    case TCommandLine::FolderAlone:
      ReportRefusal(kMsgFolderAlone, parsed.Argument, options);
      return {TExitStatus::BadInput, true};
    case TCommandLine::FolderAndFile:
      ReportRefusal(kMsgFolderAndFile, parsed.Argument, options);
      return {TExitStatus::BadInput, true};
    case TCommandLine::FolderAsText:
      FlushOutput();
      WriteError(kMsgFolderAsText);
      return {TExitStatus::BadInput, false};
    case TCommandLine::Folders:
    case TCommandLine::NoFirstName:
    case TCommandLine::FirstIsPattern:
    case TCommandLine::FirstNoName:
    case TCommandLine::Names:
      break;
  }
  if (!options.Quiet && !options.Batch) {
    ShowUsage();
  } else if (parsed.Outcome == TCommandLine::FirstIsPattern) {
    ReportRefusal(kMsgPattern, parsed.Argument, options);
  } else if (parsed.Outcome == TCommandLine::FirstNoName) {
    ReportRefusal(kMsgNoNamePart, parsed.Argument, options);
  } else {
    ReportRefusal(kMsgNoName, options);
  }
  return {TExitStatus::BadInput, true};
}

// Batch mode from the loads on: the same messages and exit codes as loading
// both files and comparing them, without the line lists.
TRunEnd StreamedBatchRun(const TOptions& options, const std::string& name1,
                         const std::string& name2, bool oneFile) {
  TStreamVerdict verdict = StreamVerdict(name1, name2, options.View.Compare);
  if (verdict.File1 != TResult::Ok) {
    ReportFileFailure(verdict.File1, '1', name1, verdict.Error1, options);
    return {LoadFailureCode(verdict.File1), true};
  }
  if (verdict.File2 != TResult::Ok) {
    ReportFileFailure(verdict.File2, '2', name2, verdict.Error2, options);
    return {LoadFailureCode(verdict.File2), true};
  }
  ReportOneFile(oneFile);
  if (verdict.Identical) {
    ReportVerdict(name1, name2, "");
    return {TExitStatus::Identical, true};
  }
  ReportVerdict(name1, name2, kWordNot);
  return {TExitStatus::Differ, true};
}

// How the viewer's end turns into the run's exit code.
TExitStatus ViewEndStatus(TViewEnd end) {
  switch (end) {
    case TViewEnd::Enter:
      return TExitStatus::Identical;
    case TViewEnd::NoMem:
      return TExitStatus::NoMemory;
    case TViewEnd::Esc:
    case TViewEnd::NotShown:
    case TViewEnd::LoadError:
      break;
  }
  return TExitStatus::Differ;
}

// Bytes of a file enough for LinesLookBinary to see as far as it looks
// (64 KiB, each line end counted as one byte): a line end takes two bytes
// at most.
constexpr int64_t kBinaryLookBytes = int64_t{128} << 10;

// The two files of a streamed run, stopped (their threads ended) before
// the lists go, however the run ends.
struct TLineStreams {
  TLineStream File1;
  TLineStream File2;

  void Stop() {
    File1.Stop();
    File2.Stop();
  }
  // Both lists grown to `rows` rows (or whole), on this thread while no
  // comparison has them: Ok, or how the first failing file failed.
  TResult GrowTo(TLinePair& lines, int64_t rows) {
    if (!File1.Grow(lines.File1Lines, rows)) return File1.Result();
    if (!File2.Grow(lines.File2Lines, rows)) return File2.Result();
    return TResult::Ok;
  }
  // Both lists grown until their lines cover `bytes` bytes of each file
  // (or the whole file).
  TResult GrowToBytes(TLinePair& lines, int64_t bytes) {
    for (int file = 1; file <= 2; file++) {
      TLineStream& stream = file == 1 ? File1 : File2;
      TRecordList& list = file == 1 ? lines.File1Lines : lines.File2Lines;
      while (!stream.Whole() && stream.Seen().Bytes < bytes) {
        if (!stream.Grow(list, int64_t{list.Count} + 1)) return stream.Result();
      }
    }
    return TResult::Ok;
  }
};

// A streamed load failed (a read, or memory): the run ends with that
// file's failure, as a load that fails before the viewer opens ends.
TRunEnd StreamFailure(TLineStreams& streams, TLinePair& lines, const std::string& name1,
                      const std::string& name2, const TOptions& options) {
  const bool first = streams.File1.Result() != TResult::Ok;
  const TLineStream& failed = first ? streams.File1 : streams.File2;
  const TResult result = failed.Result();
  const uint32_t error = failed.Error();
  streams.Stop();
  lines.Release();
  ReportFileFailure(result, first ? '1' : '2', first ? name1 : name2, error, options);
  return {LoadFailureCode(result), true};
}

}  // namespace

TRunEnd RunParsed(const TParsedCommandLine& parsed, const TRunConfig& config) {
  if (parsed.Outcome == TCommandLine::Folders)
    return RunFolders(parsed.Options, parsed.File1Name, parsed.File2Name);
  if (parsed.Outcome != TCommandLine::Names) return CommandLineEnd(parsed);
  TOptions options = parsed.Options;
  const std::string& name1 = parsed.File1Name;
  const std::string& name2 = parsed.File2Name;
  if (config.InputClosed && (name1 == kStandardInputName || name2 == kStandardInputName)) {
    ReportRefusal(kMsgInputClosed, options);
    return {TExitStatus::BadInput, true};
  }
  // The name rules led the second name back to the first file: say so, as
  // the comparison that follows is of a file with itself.
  const bool oneFile = parsed.SecondBuilt && name1 != kStandardInputName &&
                       name2 != kStandardInputName && SameFile(name1, name2);
  // The comparison written as text: nothing else goes to standard output.
  if (options.Text.Unified || options.Text.SideBySide) return RunAsText(options, name1, name2);
  // Each progress line is flushed before the next open.
  const std::optional<TCodePages> codePages = StartLoading(options);
  if (!codePages) return {TExitStatus::NoMemory, false};

  // The files as bytes: the byte verdict, or the viewer showing bytes.
  if (options.View.Hex) return RunHex(options, name1, name2, oneFile, *codePages);

  // Batch mode needs only the verdict: both files are read side by side
  // without being kept.
  // Reading side by side answers only where each pair of lines decides on its
  // own: not when blank lines are ignored, nor when case folds by each file's
  // text form, which is known once the file is loaded.
  const TCompareOptions& compare = options.View.Compare;
  const bool pairwise = !compare.IgnoreBlankLines && !compare.IgnoreCase;
  if (options.Batch && config.StreamBatch && pairwise) {
    return StreamedBatchRun(options, name1, name2, oneFile);
  }

  TLinePair lines;
  // Taken before the loads: a change while they read shows as one.
  const TPairStamps stamps = StampPair(name1, name2);
  const bool viewing = !options.Batch && ConsoleCanView();
  // Two regular files for the viewer load a piece at a time while the
  // comparison takes their lines, where each pair of lines decides on its
  // own; with a memory budget set (tests) only on demand, so that where
  // memory runs out stays where it was. Stopped before the lists go.
  TLineStreams streams;
  const bool streamed = config.StreamLoad && viewing && pairwise &&
                        (HeapBudgetLeft() < 0 || config.Load.OnDemand) && RegularPair(name1, name2);
  const TLoadWays ways{config.StreamFirst && pairwise, config.LoadTogether};
  const TPairLoaded loaded = streamed ? StartPairStreams(streams.File1, streams.File2, name1, name2,
                                                         options.View.Compare, ways, config.Load)
                                      : LoadPair(lines.File1Lines, lines.File2Lines, name1, name2,
                                                 options.View.Compare, ways);
  if (loaded.File1 != TResult::Ok) {
    lines.Release();
    ReportFileFailure(loaded.File1, '1', name1, loaded.Error1, options);
    return {LoadFailureCode(loaded.File1), true};
  }
  if (loaded.File2 != TResult::Ok) {
    lines.Release();
    ReportFileFailure(loaded.File2, '2', name2, loaded.Error2, options);
    return {LoadFailureCode(loaded.File2), true};
  }

  // Streamed, the lines a binary file shows itself in are there first.
  if (streamed && !loaded.Identical) {
    const TResult looked = streams.GrowToBytes(lines, kBinaryLookBytes);
    if (looked != TResult::Ok) return StreamFailure(streams, lines, name1, name2, options);
  }
  // The lines loaded, before the comparison inserts fillers.
  int64_t loadedLines1 = lines.File1Lines.Count;
  int64_t loadedLines2 = lines.File2Lines.Count;
  // Looked at before the comparison takes the lists to its thread.
  const bool binary = LinesLookBinary(lines.File1Lines) || LinesLookBinary(lines.File2Lines);
  if (options.View.Compare.IgnoreCase) {
    // Case folds by each file's own text form, as the viewer shows it.
    TTextViews views;
    DecideTextViews(views, {lines.File1Lines, loaded.Utf8File1},
                    {lines.File2Lines, loaded.Utf8File2}, *codePages);
    TakeTextForms(views, options.View.Compare);
  }
  // A run that opens the viewer compares on a thread of its own and opens
  // it once the first difference and a screen of rows from it are known;
  // the viewer takes the other rows as they come. Stopped (and its lists
  // given back) before the lists go.
  TRowFeed feed;
  const TFeedStreams growing =
      streamed ? TFeedStreams{&streams.File1, &streams.File2} : TFeedStreams{};
  const bool fed =
      !loaded.Identical && viewing && (streamed || HeapBudgetLeft() < 0 || config.Rows.OnDemand) &&
      feed.Start(lines.File1Lines, lines.File2Lines, options.View.Compare, config.Rows, growing);
  if (streamed && !fed && !loaded.Identical) {
    // No thread for the comparison: the files are loaded whole first.
    if (streams.GrowTo(lines, INT64_MAX) != TResult::Ok) {
      return StreamFailure(streams, lines, name1, name2, options);
    }
    loadedLines1 = lines.File1Lines.Count;
    loadedLines2 = lines.File2Lines.Count;
  }
  TCompareResult compared = TCompareResult::Identical;
  if (fed) {
    feed.WaitFirstScreen(ConsoleHeight > 0 ? ConsoleHeight : kFirstScreenRows);
    compared = feed.Running() ? TCompareResult::Differ : feed.Result();
    if (!feed.Running() && feed.LoadFailed() != 0) {
      return StreamFailure(streams, lines, name1, name2, options);
    }
    if (streamed) {
      // What the viewer opens with; it follows the rest as it loads.
      loadedLines1 = LinesExpected(feed.Seen(1));
      loadedLines2 = LinesExpected(feed.Seen(2));
    }
  } else if (!loaded.Identical) {
    compared = CompareFiles(lines.File1Lines, lines.File2Lines, options.View.Compare);
  }
  if (compared == TCompareResult::NoMem) {
    feed.Stop();
    streams.Stop();
    lines.Release();
    ReportLoadError(TResult::NoMem, "", options.Pause);  // shown even when quiet
    return {TExitStatus::NoMemory, true};
  }
  ReportOneFile(oneFile);
  if (compared == TCompareResult::Identical) {
    feed.Stop();
    streams.Stop();
    lines.Release();
    ReportVerdict(name1, name2, "");
    if (!options.Batch) PauseIfWanted(options.Pause);
    return {TExitStatus::Identical, true};
  }
  // Without a terminal to show it on, the viewer is not opened: a script or
  // a pipe gets the batch verdict instead of waiting for a viewer nobody sees.
  if (options.Batch || !ConsoleCanView()) {
    lines.Release();
    ReportVerdict(name1, name2, kWordNot);
    return {TExitStatus::Differ, true};
  }

  TViewOptions view = options.View;
  std::string colorsFile;
  view.Colors = ViewerColors(options, colorsFile);
  TShownPair pair{lines, name1, name2, stamps};
  TViewInput shown{
      .File1Lines = lines.File1Lines,
      .File2Lines = lines.File2Lines,
      .File1Name = name1,
      .File2Name = name2,
      .Banner = BannerText(),
      .CodePages = *codePages,
      .Identical = false,
      .Utf8File1 = streamed ? feed.Seen(1).Utf8 : loaded.Utf8File1,
      .Utf8File2 = streamed ? feed.Seen(2).Utf8 : loaded.Utf8File2,
      .File1Count = loadedLines1,
      .File2Count = loadedLines2,
      .ColorsFile = colorsFile,
      .FileAction =
          [&pair](const TFileActionRequest& request) { return CarryOutFileAction(pair, request); },
      .DiskChanged = [&pair] { return PairChanged(pair.Stamps, pair.File1Name, pair.File2Name); },
      .Feed = fed ? &feed : nullptr,
  };
  // X shows the bytes, taken when first asked for; a binary file opens so.
  TLaterBytes later{name1, name2, nullptr, nullptr};
  shown.LoadBytes = BytesWhenAsked(later);
  if (binary) view.Hex = 1;
  if (options.Mouse != TMouseChoice::mcAsConsole) {
    SetMouseWheel(options.Mouse == TMouseChoice::mcOn);
  }
  const TViewEnd end = ViewFiles(shown, view);
  if (end == TViewEnd::LoadError) return StreamFailure(streams, lines, name1, name2, options);
  feed.Stop();
  streams.Stop();
  if (end == TViewEnd::NoMem) ReportLoadError(TResult::NoMem, "", options.Pause);
  lines.Release();
  if (end == TViewEnd::NotShown) {
    // The terminal would not go full screen: the user still learns the
    // outcome, as a run without a terminal does.
    ReportVerdict(name1, name2, kWordNot);
  }
  return {ViewEndStatus(end), true};
}

TRunEnd RunSteps(int argc, char** argv, const TRunConfig& config) {
  return RunParsed(ParseCommandLine(ProgramArguments(argc, argv)), config);
}

TExitStatus RunProgram(int argc, char** argv, const TRunConfig& config) {
  const TParsedCommandLine parsed = ParseCommandLine(ProgramArguments(argc, argv));
  try {
    const TRunEnd end = RunParsed(parsed, config);
    if (end.Code == TExitStatus::NoMemory) ConsoleMemoryRanOut();
    if (end.Closing) {
      Finish();
    } else {
      FlushOutput();
    }
    return CheckedExitCode(end.Code);
  } catch (const std::bad_alloc&) {
    // The program's own allocations fail softly; this is a library's. The
    // line lists went as the stack unwound.
    return FinishOutOfMemory(parsed.Options.Pause);
  }
}
