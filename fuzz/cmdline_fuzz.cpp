// The command line on any arguments (any bytes but NUL, any number, some of
// the names existing directories: a first one is compared with a second
// folder). Never a crash; both names whole and
// shorter than the fake platform's limit of 4096; the result, the options and
// both names as the rules give them, computed here by a second, plain reading
// of the rules (POSIX form: "/" separates, a leading dot of the last
// component belongs to the name part). A long option ("--name") is left to
// the unit tests' table: from one on, only "no crash" is checked.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver/cmdline.h"
#include "driver/options.h"
#include "fuzz/fake_files.h"

namespace {

constexpr size_t kLimit = 4096;  // the fake platform's: a name must be shorter

struct TParts {
  std::string Dir, Name, Ext;
};

TParts Split(const std::string& name) {
  const size_t slash = name.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  size_t afterDots = nameStart;
  while (afterDots < name.size() && name[afterDots] == '.') ++afterDots;
  size_t extStart = name.size();
  for (size_t k = name.size(); k > afterDots; --k) {
    if (name[k - 1] == '.') {
      extStart = k - 1;
      break;
    }
  }
  return {name.substr(0, nameStart), name.substr(nameStart, extStart - nameStart),
          name.substr(extStart)};
}

std::string Stars(const std::string& pattern, const std::string& fill) {
  std::string out;
  for (const char c : pattern) {
    if (c == '*') {
      out += fill;
    } else {
      out += c;
    }
  }
  return out;
}

// The second name's name part and (in place) extension from the patterns.
std::string Pattern(const std::string& n1, const std::string& e1, const std::string& n2,
                    std::string& e2) {
  const std::string bare = !e1.empty() && e1[0] == '.' ? e1.substr(1) : e1;
  std::string name = Stars(n2, n1);
  bool fromFirst = false;
  if (name.empty()) {
    name = n1;
    fromFirst = true;
  }
  std::string ext = Stars(e2, bare);
  if (ext.empty() && fromFirst) ext = e1;
  e2 = ext;
  return name;
}

struct TExpected {
  bool Modelled = true;  // false from a long option on
  bool Result = false;
  bool Folders = false;  // two folders to compare (Result stays false)
  TOptions Options{};
  std::string Name1, Name2;
};

TExpected Expect(const std::vector<std::string>& args) {
  TExpected e;
  TOptions& o = e.Options;
  TParts first;
  bool haveFirst = false, haveSecond = false, optionsEnded = false;
  bool secondBuilt = false;  // the second name comes from the name rules
  bool folder = false;       // the first name is a folder: the second is taken as typed
  for (const std::string& arg : args) {
    const bool option = !optionsEnded && arg.size() > 1 && arg[0] == '-';
    if (option && arg == "--") {
      optionsEnded = true;
    } else if (option && arg[1] == '-') {
      e.Modelled = false;
      return e;
    } else if (option) {
      for (size_t k = 1; k < arg.size(); ++k) {
        const char c = arg[k];
        if (c >= '1' && c <= '9') o.View.Compare.MatchCount = static_cast<uint8_t>(c - '0');
        switch (c) {
          case 'b':
          case 'B':
            o.Batch = 1;
            break;
          case 'c':
          case 'C':
            o.View.Compare.IgnoreCase = 1;
            break;
          case 'd':
          case 'D':
            o.View.Highlight = 1;
            break;
          case 'h':
          case 'H':
            o.View.Horizontal = 1;
            break;
          case 'm':
          case 'M':
            o.View.Compare.Mask = 1;
            break;
          case 'n':
          case 'N':
            o.View.LineNumbers = 0;
            break;
          case 'p':
          case 'P':
            o.Pause = 1;
            break;
          case 'r':
          case 'R':
            o.View.Rulers = 1;
            break;
          case 's':
          case 'S':
            o.View.Compare.SyncWindow = 500;
            break;
          case 'w':
          case 'W':
            o.View.Compare.CompressWhite = 1;
            break;
          case 'x':
          case 'X':
            o.View.Hex = 1;
            break;
          case 'u':
          case 'U':
            o.Text.Unified = 1;
            break;
          case 'y':
          case 'Y':
            o.Text.SideBySide = 1;
            break;
          case 'z':
          case 'Z':
            o.Quiet = 1;
            break;
          default:
            break;
        }
      }
    } else if (!haveFirst && !arg.empty() && FakeDirectories.count(arg) != 0) {
      e.Name1 = arg;
      haveFirst = true;
      folder = true;
    } else if (!haveSecond && folder) {
      e.Name2 = arg;
      haveSecond = true;
    } else if (!haveFirst) {
      const std::string name = arg;
      first = Split(name);
      // A wildcard makes a pattern unless the name exists.
      const auto file = FakeFiles.find(arg);
      const bool exists =
          FakeDirectories.count(arg) != 0 || (file != FakeFiles.end() && file->second.Regular);
      if ((arg.find_first_of("?*") != std::string::npos && !exists) || first.Name.empty()) {
        e.Name1.clear();
        e.Result = false;
        return e;
      }
      e.Name1 = name;
      haveFirst = true;
    } else if (!haveSecond) {
      TParts second = Split(arg);
      if (!second.Dir.empty() || arg.find_first_of("?*") != std::string::npos || arg.empty()) {
        if (second.Dir.empty()) second.Dir = first.Dir;
        second.Name = Pattern(first.Name, first.Ext, second.Name, second.Ext);
        e.Name2 = second.Dir + second.Name + second.Ext;
      } else {
        e.Name2 = arg;  // a plain name: the current directory's
      }
      if (e.Name2 != "-" && FakeDirectories.count(e.Name2) != 0) {
        std::string dir = e.Name2;
        if (dir.back() != '/') dir += '/';
        std::string ext;
        const std::string name = Pattern(first.Name, first.Ext, "", ext);
        e.Name2 = dir + name + ext;
      }
      secondBuilt = e.Name2 != arg;
      haveSecond = true;
    }
  }
  // A unified diff, two columns and the verdict exclude each other.
  if (o.Text.Unified + o.Text.SideBySide + o.Batch > 1) {
    e.Name1 = e.Name2 = "";
    e.Result = false;
    return e;
  }
  // A folder is compared with a second folder, and not as text.
  if (folder) {
    e.Folders = haveSecond && !e.Name2.empty() && FakeDirectories.count(e.Name2) != 0 &&
                !o.Text.Unified && !o.Text.SideBySide && e.Name1.size() < kLimit &&
                e.Name2.size() < kLimit;
    if (!e.Folders) e.Name1 = e.Name2 = "";
    return e;
  }
  if (haveFirst && !haveSecond) {
    e.Name2 = first.Dir + first.Name + ".BAK";
    haveSecond = true;
    secondBuilt = true;
  }
  // Standard input needs another file: not itself, not a name built from "-".
  if (haveFirst && e.Name1 == "-" && (e.Name2 == "-" || secondBuilt)) haveSecond = false;
  e.Result = haveFirst && haveSecond && e.Name1.size() < kLimit && e.Name2.size() < kLimit;
  if (!e.Result) e.Name1 = e.Name2 = "";
  return e;
}

void Fail(const char* what) {
  std::fprintf(stderr, "command line: %s\n", what);
  std::abort();
}

bool SameOptions(const TOptions& a, const TOptions& b) {
  return a.View.Compare.MatchCount == b.View.Compare.MatchCount && a.Batch == b.Batch &&
         a.View.Highlight == b.View.Highlight && a.View.Horizontal == b.View.Horizontal &&
         a.View.LineNumbers == b.View.LineNumbers &&
         a.View.Compare.SyncWindow == b.View.Compare.SyncWindow &&
         a.View.Compare.CompressWhite == b.View.Compare.CompressWhite && a.Quiet == b.Quiet &&
         a.Pause == b.Pause && a.View.Rulers == b.View.Rulers &&
         a.View.Compare.Mask == b.View.Compare.Mask &&
         a.View.Compare.IgnoreCase == b.View.Compare.IgnoreCase &&
         a.Text.Unified == b.Text.Unified && a.Text.SideBySide == b.Text.SideBySide &&
         a.View.Hex == b.View.Hex;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  ResetFakeFiles();
  std::vector<std::string> args;
  for (int n = in.ConsumeIntegralInRange(0, 6); n > 0 && in.remaining_bytes() > 0; --n) {
    std::string arg = in.ConsumeRandomLengthString(400);
    arg.resize(std::strlen(arg.c_str()));  // an argument ends at its first NUL
    // Some arguments name existing directories, as given and with the
    // first name's directory in front.
    if (in.ConsumeIntegralInRange(0, 3) == 0) FakeDirectories.insert(arg);
    if (!args.empty() && in.ConsumeIntegralInRange(0, 3) == 0) {
      FakeDirectories.insert(Split(args[0]).Dir + arg);
    }
    args.push_back(arg);
  }
  const TExpected expected = Expect(args);

  const TParsedCommandLine parsed = ParseCommandLine(args);
  const bool result = parsed.Outcome == TCommandLine::Names;
  const std::string& File1Name = parsed.File1Name;
  const std::string& File2Name = parsed.File2Name;

  if (File1Name.size() >= kLimit || File2Name.size() >= kLimit) Fail("a name beyond the limit");
  if (!expected.Modelled) return 0;
  if (result != expected.Result) Fail("result");
  const bool folders = parsed.Outcome == TCommandLine::Folders;
  if (folders != expected.Folders) Fail("folders");
  if (folders && (File1Name != expected.Name1 || File2Name != expected.Name2)) Fail("folder names");
  if (!SameOptions(parsed.Options, expected.Options)) Fail("options");
  if (result && (File1Name != expected.Name1 || File2Name != expected.Name2)) Fail("names");
  if (!result && !folders && !File1Name.empty() && !File2Name.empty())
    Fail("both names set on failure");
  return 0;
}
