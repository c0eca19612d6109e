/*
 * Looks a long option up in one table and turns it into a short switch string such as "-b" or
 * "-3", which ParseSwitches then applies, so no option field is set here. The --help listing walks
 * the same table, so a new row is both accepted and listed.
 */
#include "driver/longoptions.h"

#include <string>

#include "console/console.h"

namespace {

// A long option: its name after "--", the switch letter (or digit, for a
// value) it stands for, and its line in --help.
struct TLongOption {
  std::string_view Name;
  char Letter;  // '#' for the matching line count, given as --name=N
  std::string_view Help;
};

constexpr TLongOption kLongOptions[] = {
    {"batch", 'b', "-b  batch mode: only the verdict and the exit code"},
    {"lines", '#', "-N  matching line count N, 1 to 9 (default 4)"},
    {"match", '#', "-N  the same as --lines=N"},
    {"ignore-case", 'c', "-c  compare without regard to case (A..Z as a..z)"},
    {"highlight", 'd', "-d  highlight the differing characters (the default)"},
    {"horizontal", 'h', "-h  one file above the other"},
    {"mask", 'm', "-m  mask mode: bytes outside 20h..7Fh as one symbol"},
    {"no-numbers", 'n', "-n  no line numbers"},
    {"pause", 'p', "-p  wait for a key after messages and verdicts"},
    {"rulers", 'r', "-r  show rulers"},
    {"sync500", 's', "-s  search 500 lines ahead for the way back in step"},
    {"white", 'w', "-w  compress white space before comparing"},
    {"quiet", 'z', "-z  quiet: no usage screen and no load messages"},
    {"help", 'H', "    this screen"},
    {"version", 'V', "    the banner line"},
};

// Caught before ParseSwitches is called: it takes letters in either case, so 'H' would act as -h.
constexpr char kHelpLetter = 'H';
constexpr char kVersionLetter = 'V';

// The match is exact, case included: "--Batch" or a shortened "--ign" gives nullptr.
const TLongOption* FindLongOption(std::string_view name) {
  for (const TLongOption& option : kLongOptions) {
    if (option.Name == name) return &option;
  }
  return nullptr;
}

}  // namespace

TCommandLine ApplyLongOption(std::string_view argument, int argc, char** argv, int& i) {
  std::string_view body = argument.substr(2);
  size_t equals = body.find('=');
  // Without '=' equals is npos, and substr takes the whole body.
  std::string_view name = body.substr(0, equals);
  const TLongOption* option = FindLongOption(name);
  if (option == nullptr) return TCommandLine::UnknownOption;
  bool hasValue = equals != body.npos;
  if (option->Letter != '#') {
    if (hasValue) return TCommandLine::BadValue;
    if (option->Letter == kHelpLetter) return TCommandLine::Help;
    if (option->Letter == kVersionLetter) return TCommandLine::Version;
    const char letters[2] = {'-', option->Letter};
    ParseSwitches(std::string_view(letters, 2));
    return TCommandLine::Names;
  }
  std::string_view value;
  if (hasValue) {
    value = body.substr(equals + 1);
  } else if (i + 1 < argc) {
    // Taken whatever it looks like: in "--lines --batch" the second argument is used up as the
    // value and fails the check below.
    value = argv[++i];
  }
  // The size test comes first, so value[0] is not read when the value is empty, as from "--lines="
  // or a final "--lines".
  if (value.size() != 1 || value[0] < '1' || value[0] > '9') return TCommandLine::BadValue;
  const char digit[2] = {'-', value[0]};
  ParseSwitches(std::string_view(digit, 2));
  return TCommandLine::Names;
}

void ShowLongOptions() {
  auto line = [](std::string_view left, std::string_view help) {
    std::string text = "    ";
    text.append(left);
    // Pads to column 22: "--batch" with its indent is 11 characters, so 11 blanks follow. A left
    // part reaching the column still gets one.
    text.append(text.size() < 22 ? 22 - text.size() : 1, ' ');
    text.append(help);
    WriteText(text);
    WriteLineEnd();
  };
  WriteText("  long options:");
  WriteLineEnd();
  for (const TLongOption& option : kLongOptions) {
    std::string name = "--";
    name.append(option.Name);
    if (option.Letter == '#') name.append("=N");
    line(name, option.Help);
  }
  line("--", "    ends the options: every later argument is a file name");
  line("-", "    as a file name: standard input, read once to its end");
}
