#include "driver/cmdline.h"

#include "console/console.h"
#include "driver/banner.h"
#include "driver/exit_status.h"
#include "driver/globals.h"
#include "driver/longoptions.h"
#include "driver/options.h"
#include "platform/files.h"

namespace {

// '/' separates on every platform; Win32 takes '\\' and a drive's ':' too.
bool IsSeparator(char c, const TNameRules& rules) {
  return c == '/' || (rules.Win32 && (c == '\\' || c == ':'));
}

// The Win32 prefixes that name a path as it stands (\\?\) or a device
// (\\.\): their '?' and '.' are no pattern and no extension.
size_t PrefixLength(std::string_view name, const TNameRules& rules) {
  if (!rules.Win32 || name.size() < 4) return 0;
  if (name[0] != '\\' || name[1] != '\\' || name[3] != '\\') return 0;
  return name[2] == '?' || name[2] == '.' ? 4 : 0;
}

// Copies pattern with every '*' replaced by fill.
std::string ReplaceStars(std::string_view pattern, std::string_view fill) {
  std::string result;
  for (char c : pattern) {
    if (c == '*') {
      result.append(fill);
    } else {
      result.push_back(c);
    }
  }
  return result;
}

bool HasWildcard(std::string_view name, const TNameRules& rules) {
  return name.find_first_of("?*", PrefixLength(name, rules)) != name.npos;
}

}  // namespace

TNameRules PlatformNameRules() { return {kPathSeparator, kPathSeparator == '\\'}; }

TNameParts SplitName(std::string_view name, const TNameRules& rules) {
  size_t nameStart = PrefixLength(name, rules);
  for (size_t i = name.size(); i > nameStart; --i) {
    if (IsSeparator(name[i - 1], rules)) {
      nameStart = i;
      break;
    }
  }
  size_t searchFrom = nameStart;
  // Dot-files are a POSIX convention: there the leading dots of a name
  // belong to its name part.
  if (!rules.Win32) {
    while (searchFrom < name.size() && name[searchFrom] == '.') ++searchFrom;
  }
  size_t dot = name.find_last_of('.');
  size_t extStart = dot != name.npos && dot >= searchFrom ? dot : name.size();
  TNameParts parts;
  parts.Dir = std::string(name.substr(0, nameStart));
  parts.Name = std::string(name.substr(nameStart, extStart - nameStart));
  parts.Ext = std::string(name.substr(extStart));
  return parts;
}

void ParseSwitches(std::string_view argument) {
  for (char c : argument.substr(1)) {
    if (c >= '1' && c <= '9') {
      Options.View.Compare.MatchCount = static_cast<uint8_t>(c - '0');
      continue;
    }
    switch (c | 0x20) {  // letters without regard to case
      case 'b':
        Options.Batch = 1;
        break;
      case 'c':
        Options.View.Compare.IgnoreCase = 1;
        break;
      case 'd':
        Options.View.Highlight = 1;
        break;
      case 'h':
        Options.View.Horizontal = 1;
        break;
      case 'm':
        Options.View.Compare.Mask = 1;
        break;
      case 'n':
        Options.View.LineNumbers = 0;
        break;
      case 'p':
        Options.Pause = 1;
        break;
      case 'r':
        Options.View.Rulers = 1;
        break;
      case 's':
        Options.View.Compare.SyncWindow = kWideSyncWindow;
        break;
      case 'w':
        Options.View.Compare.CompressWhite = 1;
        break;
      case 'z':
        Options.Quiet = 1;
        break;
      default:
        break;  // anything else is ignored without a message
    }
  }
}

std::string ApplyNamePattern(std::string_view n1, std::string_view e1, std::string_view n2,
                             std::string& e2) {
  std::string_view bareExt = e1;
  if (!bareExt.empty() && bareExt.front() == '.') bareExt.remove_prefix(1);

  std::string name = ReplaceStars(n2, n1);
  bool fromFirst = false;
  if (name.empty()) {
    name = std::string(n1);
    fromFirst = true;
  }
  std::string ext = ReplaceStars(e2, bareExt);
  if (ext.empty() && fromFirst) {
    ext.push_back('.');
    ext.append(bareExt);
  }
  e2 = ext;
  return name;
}

TParsedCommandLine ParseCommandLine(int argc, char** argv, const TNameRules& rules) {
  File1Name.clear();
  File2Name.clear();
  TParsedCommandLine parsed;
  TNameParts first;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    bool option = !optionsEnded && argument.size() > 1 && argument.front() == '-';
    if (option && argument == "--") {
      optionsEnded = true;
    } else if (option && argument[1] == '-') {
      TCommandLine outcome = ApplyLongOption(argument, argc, argv, i);
      if (outcome != TCommandLine::Names) {
        File1Name.clear();
        File2Name.clear();
        return {outcome, std::string(argument), false};
      }
    } else if (option) {
      ParseSwitches(argument);
    } else if (File1Name.empty()) {
      first = SplitName(argument, rules);
      if (HasWildcard(argument, rules) || first.Name.empty()) {
        parsed.Outcome =
            HasWildcard(argument, rules) ? TCommandLine::FirstIsPattern : TCommandLine::FirstNoName;
        parsed.Argument = argument;
        return parsed;
      }
      File1Name = argument;
    } else if (File2Name.empty()) {
      TNameParts second = SplitName(argument, rules);
      if (!second.Dir.empty() || HasWildcard(argument, rules) || argument.empty()) {
        // A pattern (or nothing) is built from the first name, in the first
        // file's directory unless it has one of its own.
        if (second.Dir.empty()) second.Dir = first.Dir;
        second.Name = ApplyNamePattern(first.Name, first.Ext, second.Name, second.Ext);
        File2Name = second.Dir + second.Name + second.Ext;
      } else {
        // A plain name is where the shell says it is: in the current directory.
        File2Name = argument;
      }
      if (File2Name != kStandardInputName && IsDirectory(File2Name)) {
        // A directory: the first file's name inside it.
        std::string dir = File2Name;
        if (!IsSeparator(dir.back(), rules)) dir.push_back(rules.Separator);
        std::string ext;
        std::string name = ApplyNamePattern(first.Name, first.Ext, "", ext);
        File2Name = dir + name + ext;
      }
      parsed.SecondBuilt = File2Name != argument;
    }
    // Any further name is ignored.
  }
  if (File1Name.empty()) return parsed;
  if (File2Name.empty()) {
    File2Name = first.Dir + first.Name + ".BAK";
    parsed.SecondBuilt = true;
  }
  for (const std::string* name : {&File1Name, &File2Name}) {
    if (!NameFitsPlatform(*name)) {
      parsed.Outcome = TCommandLine::NameTooLong;
      parsed.Argument = *name;
      File1Name.clear();
      File2Name.clear();
      return parsed;
    }
  }
  parsed.Outcome = TCommandLine::Names;
  return parsed;
}

namespace {

constexpr std::string_view kUsagePage1[] = {
    "  command line usage: LTW  [-options]  file1  [file2, or a different path]",
    "",
    "  options:  #  matching line count [1..9]             (default is 4       )",
    "            b  batch mode; no display                 (default is no      )",
    "            c  case insensitive compare               (default is sensitiv)",
    "            d  differing chars highlighting mode      (default is on      )",
    "            h  horizontal split                       (default is vertical)",
    "            m  mask mode; show 20h .. 7Fh symbol only (default is off     )",
    "            n  line numbers off                       (default is on      )",
    "            o  obtuse compare                         (default is off     )",
    "            r  show ruler                             (default is no      )",
    "            s  sync scan 500 lines                    (default is 100     )",
    "            w  compress white space                   (default is no      )",
    "            x  HEX mode                               (default is off     )",
    "",
    " \"file1\" is the first file to compare. If \"file2\" is omitted, \"file1\" with its",
    "  extension changed to .bak will be used. If \"file2\" specifies a directory,",
    " \"file1\" (without the path portion) will be appended.",
};

constexpr std::string_view kUsagePage2[] = {
    "  In batch mode, LTW returns immediately with the following errorlevels:",
    "    0: files are identical    1: files are not identical",
    "    2: file not found         3: out of memory",
    "  In not batch mode, LTW returns with the following errorlevels:",
    "    0: exit by <ENTER>        1: exit by <ESC>",
    "    2: file not found         3: out of memory",
};

void WriteLine(std::string_view text) {
  WriteText(text);
  WriteLineEnd();
}

}  // namespace

void ShowUsage() {
  ClearTextWindow();
  WriteLineEnd();
  WriteLine(CentredLine(BannerText()));
  WriteLineEnd();
  for (std::string_view line : kUsagePage1) WriteLine(line);
  WriteLineEnd();
  WriteText(kMsgPressKey);
  FlushOutput();
  // The key is waited for only where the prompt can be seen and answered:
  // with the screen going into a pipe or a pager, a wait would block the
  // pipe (or fight the pager for the terminal's keys) for nothing.
  if (ConsoleCanPrompt()) {
    while (ReadKeyCode() == kKeyResize) {
      // a change of the window's size is no key
    }
  }
  // The second page overwrites the prompt.
  MoveCursor(1, CursorRow());
  for (std::string_view line : kUsagePage2) WriteLine(line);
}
