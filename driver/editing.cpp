#include "driver/editing.h"

#include <array>

#include "console/console.h"
#include "driver/exit_status.h"
#include "driver/messages.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace {

// Editors that take "+N" before a file as the line to start on.
constexpr std::array<std::string_view, 10> kLineEditors = {
    "vi", "vim", "nvim", "nano", "emacs", "micro", "kak", "joe", "ne", "mcedit"};

constexpr std::string_view kMsgInputNotEdited = "Standard input can't be edited";
constexpr std::string_view kMsgNoEditor = "Can't start the editor: ";
constexpr std::string_view kMsgEditorFailed = "The editor ended with status ";

// The program's name in the command: its first word (or the first text in
// double quotes) without the directory and without ".exe", in lower case.
std::string ProgramName(std::string_view command) {
  const size_t start = command.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  command.remove_prefix(start);
  if (command.front() == '"') {
    command.remove_prefix(1);
    command = command.substr(0, command.find('"'));
  } else {
    command = command.substr(0, command.find_first_of(" \t"));
  }
  std::string name(command.substr(LastComponentStart(command, PlatformNameRules())));
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c | 0x20);
  }
  if (name.ends_with(".exe")) name.resize(name.size() - 4);
  return name;
}

// The editor run on the file with the terminal handed over; empty when it
// ended well, else the bottom row's message.
std::string Edit(const std::string& file, int64_t line) {
  const std::string command = EditorCommand();
  const std::vector<std::string> args = EditorArguments(command, line, file);
  ConsoleSuspend();
  const TProgramRun run = RunCommand(command, args);
  ConsoleResume();
  switch (run.End) {
    case TProgramEnd::peDone:
      return {};
    case TProgramEnd::peNotStarted:
      return std::string(kMsgNoEditor) + command;
    case TProgramEnd::peFailed:
      break;
  }
  return std::string(kMsgEditorFailed) + std::to_string(run.Status);
}

// The bottom row's line on a file that cannot be loaded again.
std::string LoadFailure(const TReloaded& reloaded, const std::string& name) {
  std::string line;
  if (reloaded.Result == TResult::Device) {
    line.append("\"").append(name).append("\"").append(kMsgIsDevice);
  } else {
    line.append(kMsgCantLoad).append(FileLabel(reloaded.Digit, name, reloaded.Error));
  }
  return line;
}

}  // namespace

std::vector<std::string> EditorArguments(std::string_view command, int64_t line,
                                         const std::string& file) {
  std::vector<std::string> args;
  const std::string name = ProgramName(command);
  bool takesLine = false;
  for (const std::string_view editor : kLineEditors) takesLine = takesLine || name == editor;
  if (takesLine && line > 0) args.push_back(std::string("+").append(std::to_string(line)));
  args.push_back(file);
  return args;
}

TFileActionDone CarryOutFileAction(TShownPair& pair, const TFileActionRequest& request) {
  TFileActionDone done;
  if (request.Action != TFileAction::faReload) {
    const std::string& file =
        request.Action == TFileAction::faEdit1 ? pair.File1Name : pair.File2Name;
    if (file == kStandardInputName) {
      done.Message = kMsgInputNotEdited;
      return done;
    }
    done.Message = Edit(file, request.EditLine);
    if (!done.Message.empty()) return done;
  }
  // What is loaded is what the watch compares with from now on.
  const TPairStamps stamps = StampPair(pair.File1Name, pair.File2Name);
  const TReloaded reloaded = ReloadPair(pair.Lines, pair.File1Name, pair.File2Name, request.Compare,
                                        request.Polarity, request.KeepLine1);
  if (reloaded.Result == TResult::NoMem) {
    done.End = TFileActionEnd::faeNoMem;
    return done;
  }
  if (reloaded.Result != TResult::Ok) {
    done.Message = LoadFailure(reloaded, reloaded.Digit == '1' ? pair.File1Name : pair.File2Name);
    return done;
  }
  pair.Stamps = stamps;
  done.End = TFileActionEnd::faeReloaded;
  done.TopRow = reloaded.TopRow;
  done.Identical = reloaded.Identical;
  done.File1Count = reloaded.File1Count;
  done.File2Count = reloaded.File2Count;
  done.Utf8File1 = reloaded.Utf8File1;
  done.Utf8File2 = reloaded.Utf8File2;
  if (reloaded.Identical) {
    done.Message.append("\"").append(pair.File1Name).append("\" and \"");
    done.Message.append(pair.File2Name).append("\" are identical");
  }
  return done;
}
