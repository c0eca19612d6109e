#include "driver/cmdline.h"

#include "console/console.h"
#include "driver/banner.h"
#include "driver/exit_status.h"
#include "driver/globals.h"
#include "driver/options.h"
#include "linestore/lines.h"
#include "platform/files.h"

namespace {

bool IsSeparator(char c) { return c == kPathSeparator || (kColonSeparates && c == ':'); }

// Dot-files are a convention of the systems whose only separator is '/':
// there the leading dots of a name belong to its name part.
bool DotFilesAreNames() { return kPathSeparator == '/'; }

void CutToLimit(std::string& text) {
  if (text.size() > kMaxLine) text.resize(kMaxLine);
}

std::string Cut(std::string text) {
  CutToLimit(text);
  return text;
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
  CutToLimit(result);
  return result;
}

bool HasWildcard(std::string_view name) { return name.find_first_of("?*") != name.npos; }

}  // namespace

TNameParts SplitName(std::string_view name) {
  size_t nameStart = 0;
  for (size_t i = name.size(); i > 0; --i) {
    if (IsSeparator(name[i - 1])) {
      nameStart = i;
      break;
    }
  }
  size_t searchFrom = nameStart;
  if (DotFilesAreNames()) {
    while (searchFrom < name.size() && name[searchFrom] == '.') ++searchFrom;
  }
  size_t dot = name.find_last_of('.');
  size_t extStart = dot != name.npos && dot >= searchFrom ? dot : name.size();
  TNameParts parts;
  parts.Dir = Cut(std::string(name.substr(0, nameStart)));
  parts.Name = Cut(std::string(name.substr(nameStart, extStart - nameStart)));
  parts.Ext = Cut(std::string(name.substr(extStart)));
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
    name = Cut(std::string(n1));
    fromFirst = true;
  }
  std::string ext = ReplaceStars(e2, bareExt);
  if (ext.empty() && fromFirst) {
    ext.push_back('.');
    ext.append(bareExt);
    CutToLimit(ext);
  }
  e2 = ext;
  return name;
}

bool ParseCommandLine(int argc, char** argv) {
  File1Name.clear();
  File2Name.clear();
  TNameParts first;
  bool resolved = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (!argument.empty() && argument.front() == '-') {
      ParseSwitches(argument);
    } else if (File1Name.empty()) {
      std::string name = Cut(std::string(argument));
      first = SplitName(name);
      if (HasWildcard(argument) || first.Name.empty()) return false;
      File1Name = name;
    } else if (File2Name.empty()) {
      TNameParts second = SplitName(argument);
      if (second.Dir.empty()) second.Dir = first.Dir;
      second.Name = ApplyNamePattern(first.Name, first.Ext, second.Name, second.Ext);
      File2Name = Cut(second.Dir + second.Name + second.Ext);
      if (IsDirectory(File2Name)) {
        // A directory: the first file's name inside it.
        std::string dir = File2Name;
        if (!IsSeparator(dir.back())) dir.push_back(kPathSeparator);
        std::string ext;
        std::string name = ApplyNamePattern(first.Name, first.Ext, "", ext);
        File2Name = Cut(dir + name + ext);
      }
      resolved = true;
    }
    // Any further name is ignored.
  }
  if (!File1Name.empty() && File2Name.empty()) {
    File2Name = Cut(first.Dir + first.Name + ".BAK");
    resolved = true;
  }
  return resolved;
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
