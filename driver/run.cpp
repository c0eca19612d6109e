#include "driver/run.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "compare/codepages.h"
#include "compare/sync.h"
#include "console/console.h"
#include "driver/banner.h"
#include "driver/batch.h"
#include "driver/cmdline.h"
#include "driver/exit_status.h"
#include "driver/globals.h"
#include "driver/loadpair.h"
#include "driver/longoptions.h"
#include "driver/options.h"
#include "driver/progress.h"
#include "linestore/lines.h"
#include "platform/files.h"
#include "viewer/viewer.h"

namespace {

// The closing line, kept only in scrambled form.
constexpr std::array<uint8_t, 29> kClosingScrambled = {
    0x23, 0x7C, 0xB7, 0xD5, 0x48, 0x48, 0x9C, 0xD8, 0x5C, 0x6D, 0x75, 0xAE, 0xFC, 0x3C, 0x7C,
    0xFF, 0xCB, 0x1E, 0x5A, 0xD3, 0x82, 0x13, 0x2B, 0x70, 0xB8, 0xF4, 0x38, 0x72, 0xAC,
};

// The key byte for the i-th character taken (i = 1 for the last one).
uint8_t ScrambleKey(size_t i) { return static_cast<uint8_t>(i * 0x3B + 0xA5); }

// Unscrambles into `text` (stored.size() characters of room).
void UnscrambleInto(std::string_view stored, char* text) {
  for (size_t i = 1; i <= stored.size(); ++i) {
    text[i - 1] =
        static_cast<char>(static_cast<uint8_t>(stored[stored.size() - i]) ^ ScrambleKey(i));
  }
}

std::string_view ClosingScrambled() {
  return {reinterpret_cast<const char*>(kClosingScrambled.data()), kClosingScrambled.size()};
}

// The closing line centred in 79 columns, as CentredLine gives it, made in
// a fixed buffer: the way out after memory ran out writes it too.
struct TClosingLine {
  std::array<char, 79> Text;
  TClosingLine() {
    Text.fill(' ');
    UnscrambleInto(ClosingScrambled(), Text.data() + (Text.size() - kClosingScrambled.size()) / 2);
  }
  std::string_view View() const { return {Text.data(), Text.size()}; }
};

void WriteLine(std::string_view text) {
  WriteText(text);
  WriteLineEnd();
}

void ReleaseLines() {
  FreeLines(File1Lines);
  FreeLines(File2Lines);
}

// The text that names a file in a load failure: the digit, a blank and the
// name in double quotes.
std::string FileLabel(char digit, const std::string& name) {
  std::string label;
  label.push_back(digit);
  label.append(" \"");
  label.append(ShortenedName(name));
  label.push_back('"');
  return label;
}

TExitStatus LoadFailureCode(TResult result) {
  return result == TResult::NoMem ? TExitStatus::NoMemory : TExitStatus::BadInput;
}

// A line on standard error, as command-line tools report a bad command line.
void WriteError(std::string_view text) {
  std::string line = "ltw: ";
  line.append(text);
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

// A name the command line cannot use, in the form of the load failures: a
// line end, the message and the name in double quotes (when there is one),
// an empty line and the key prompt when wanted. Nothing when quiet.
void ReportRefusal(std::string_view message, const std::string& name) {
  if (Options.Quiet) return;
  WriteLineEnd();
  WriteText(message);
  if (!name.empty()) {
    WriteText("\"");
    WriteGlyphs(ShortenedName(name));  // shown, never acted on
    WriteText("\"");
  }
  WriteLineEnd();
  WriteLineEnd();
  PauseIfWanted();
}

// The command line asks for no comparison, or cannot give one: what is
// shown, and the run's end.
TRunEnd CommandLineEnd(const TParsedCommandLine& parsed) {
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
    case TCommandLine::NameTooLong:
      ReportRefusal(kMsgNameTooLong, parsed.Argument);
      return {TExitStatus::BadInput, true};
    case TCommandLine::NoFirstName:
    case TCommandLine::FirstIsPattern:
    case TCommandLine::FirstNoName:
    case TCommandLine::Names:
      break;
  }
  if (!Options.Quiet && !Options.Batch) {
    ShowUsage();
  } else if (parsed.Outcome == TCommandLine::FirstIsPattern) {
    ReportRefusal(kMsgPattern, parsed.Argument);
  } else if (parsed.Outcome == TCommandLine::FirstNoName) {
    ReportRefusal(kMsgNoNamePart, parsed.Argument);
  } else {
    ReportRefusal(kMsgNoName, "");
  }
  return {TExitStatus::BadInput, true};
}

// Batch mode from the loads on: the same messages and exit codes as loading
// both files and comparing them, without the line lists.
// Before the verdict on a file compared with itself.
void ReportOneFile(bool oneFile) {
  if (!oneFile) return;
  WriteLineEnd();
  WriteText(kMsgOneFile);
  WriteLineEnd();
}

TRunEnd StreamedBatchRun(bool oneFile) {
  TStreamVerdict verdict = StreamVerdict(File1Name, File2Name, Options.View.Compare);
  if (verdict.File1 != TResult::Ok) {
    if (!Options.Quiet) ReportLoadError(verdict.File1, FileLabel('1', File1Name));
    return {LoadFailureCode(verdict.File1), true};
  }
  if (verdict.File2 != TResult::Ok) {
    if (!Options.Quiet) ReportLoadError(verdict.File2, FileLabel('2', File2Name));
    return {LoadFailureCode(verdict.File2), true};
  }
  ReportOneFile(oneFile);
  if (verdict.Identical) {
    ReportVerdict(File1Name, File2Name, "");
    return {TExitStatus::Identical, true};
  }
  ReportVerdict(File1Name, File2Name, kWordNot);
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
      break;
  }
  return TExitStatus::Differ;
}

}  // namespace

std::string Unscramble(std::string_view stored) {
  std::string text(stored.size(), '\0');
  UnscrambleInto(stored, text.data());
  return text;
}

std::string ClosingLine() { return Unscramble(ClosingScrambled()); }

void WriteClosing() {
  WriteLineEnd();
  WriteLine(TClosingLine().View());
  WriteLineEnd();
}

TExitStatus CheckedExitCode(TExitStatus code) {
  FlushOutput();
  uint32_t error = OutputWriteError();
  if (error == 0) return code;
  // A verdict that never reached its reader is no verdict.
  WriteError("standard output: " + SystemErrorText(error));
  return TExitStatus::BadInput;
}

void Finish() {
  WriteClosing();
  FlushOutput();
}

void PauseIfWanted() {
  if (!Options.Pause) return;
  WriteText(kMsgPressKey);
  FlushOutput();
  // The key is waited for only where the prompt can be seen, as at the
  // usage screen's page break: with output going into a file or a pipe the
  // wait would hold the run for a prompt nobody sees.
  if (ConsoleCanPrompt()) {
    while (ReadKeyCode() == kKeyResize) {
      // a change of the window's size is no key
    }
  }
  WriteLineEnd();
}

void ReportLoadError(TResult result, std::string_view text) {
  WriteLineEnd();
  if (result == TResult::Ok) return;
  if (result == TResult::NoMem) {
    WriteLine(kMsgOutOfMemory);
  } else {
    WriteText(kMsgCantLoad);
    WriteGlyphs(text);  // holds a file name: shown, never acted on
    WriteLineEnd();
  }
  WriteLineEnd();
  PauseIfWanted();
}

void ReportVerdict(std::string_view name1, std::string_view name2, std::string_view word) {
  WriteLineEnd();
  WriteText("\"");
  WriteGlyphs(ShortenedName(name1));
  WriteText("\" and \"");
  WriteGlyphs(ShortenedName(name2));
  WriteText("\" are ");
  WriteText(word);
  WriteLine("identical");
}

TRunEnd RunSteps(int argc, char** argv, const TRunConfig& config) {
  // The arguments as the platform holds names (UTF-8 on Win32).
  std::vector<std::string> arguments = ProgramArguments(argc, argv);
  std::vector<char*> pointers = {argv[0]};
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  TParsedCommandLine parsed =
      ParseCommandLine(static_cast<int>(arguments.size() + 1), pointers.data());
  if (parsed.Outcome != TCommandLine::Names) return CommandLineEnd(parsed);
  // The name rules led the second name back to the first file: say so, as
  // the comparison that follows is of a file with itself.
  const bool oneFile = parsed.SecondBuilt && File1Name != kStandardInputName &&
                       File2Name != kStandardInputName && SameFile(File1Name, File2Name);
  if (Options.Quiet) MoveCursor(1, 1);
  WriteLine(kMsgWorking);
  // Shown before the first open, which may wait (a FIFO without a writer
  // yet, a slow mount); each progress line is flushed before the next open.
  FlushOutput();

  const std::optional<TCodePages> codePages = LoadCodePages();
  if (!codePages) {
    WriteLine(kMsgOutOfMemory);
    return {TExitStatus::NoMemory, false};
  }
  // Case folds through the first code page's table (for this run only).
  Options.View.Compare.Fold = &codePages->front().Fold;

  Init(File1Lines, sizeof(TLineEntry));
  Init(File2Lines, sizeof(TLineEntry));

  // Batch mode needs only the verdict: both files are read side by side
  // without being kept.
  if (Options.Batch && config.StreamBatch) return StreamedBatchRun(oneFile);

  const TPairLoaded loaded =
      LoadPair(File1Lines, File2Lines, File1Name, File2Name, Options.View.Compare,
               {config.StreamFirst, config.LoadTogether});
  if (loaded.File1 != TResult::Ok) {
    ReleaseLines();
    if (!Options.Quiet) ReportLoadError(loaded.File1, FileLabel('1', File1Name));
    return {LoadFailureCode(loaded.File1), true};
  }
  if (loaded.File2 != TResult::Ok) {
    ReleaseLines();
    if (!Options.Quiet) ReportLoadError(loaded.File2, FileLabel('2', File2Name));
    return {LoadFailureCode(loaded.File2), true};
  }

  // The lines loaded, before the comparison inserts fillers.
  const int64_t loadedLines1 = File1Lines.Count;
  const int64_t loadedLines2 = File2Lines.Count;
  const TCompareResult compared = loaded.Identical
                                      ? TCompareResult::Identical
                                      : CompareFiles(File1Lines, File2Lines, Options.View.Compare);
  if (compared == TCompareResult::NoMem) {
    ReleaseLines();
    ReportLoadError(TResult::NoMem, "");  // shown even when quiet
    return {TExitStatus::NoMemory, true};
  }
  ReportOneFile(oneFile);
  if (compared == TCompareResult::Identical) {
    ReleaseLines();
    ReportVerdict(File1Name, File2Name, "");
    if (!Options.Batch) PauseIfWanted();
    return {TExitStatus::Identical, true};
  }
  // Without a terminal to show it on, the viewer is not opened: a script or
  // a pipe gets the batch verdict instead of waiting for a viewer nobody sees.
  if (Options.Batch || !ConsoleCanView()) {
    ReleaseLines();
    ReportVerdict(File1Name, File2Name, kWordNot);
    return {TExitStatus::Differ, true};
  }

  const TViewInput shown{File1Lines,       File2Lines,   File1Name,   File2Name,
                         BannerText(),     *codePages,   false,       loaded.Utf8File1,
                         loaded.Utf8File2, loadedLines1, loadedLines2};
  const TViewEnd end = ViewFiles(shown, Options.View);
  if (end == TViewEnd::NoMem) ReportLoadError(TResult::NoMem, "");
  ReleaseLines();
  if (end == TViewEnd::NotShown) {
    // The terminal would not go full screen: the user still learns the
    // outcome, as a run without a terminal does.
    ReportVerdict(File1Name, File2Name, kWordNot);
  }
  return {ViewEndStatus(end), true};
}

TExitStatus RunProgram(int argc, char** argv) {
  const TRunEnd end = RunSteps(argc, argv);
  if (end.Code == TExitStatus::NoMemory) ConsoleMemoryRanOut();
  if (end.Closing) {
    Finish();
  } else {
    FlushOutput();
  }
  return CheckedExitCode(end.Code);
}

TExitStatus FinishOutOfMemory() {
  // The lists go first: what they free lets the rest write its lines.
  // Nothing on this way out takes memory of its own.
  ReleaseLines();
  if (!ConsoleReady()) {
    // Memory ran out before the console was ready: the lines go straight
    // to standard output.
    WriteStraight("\n");
    WriteStraight(kMsgOutOfMemory);
    WriteStraight("\n\n\n");
    WriteStraight(TClosingLine().View());
    WriteStraight("\n\n");
    return TExitStatus::NoMemory;
  }
  ConsoleMemoryRanOut();
  EndFullScreen();
  ReportLoadError(TResult::NoMem, "");
  Finish();
  return TExitStatus::NoMemory;
}
