// The switches of the command line, one table for all of them: each entry
// says how it is written (a single letter, a long name after "--" and the
// value it takes), whether it may be given again, its line in --help and what
// it sets. The single-letter parser, the long options and their --help list
// all read the table, so a new switch is one entry in it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "driver/options.h"

// What the command line asks for.
enum class TCommandLine : uint8_t {
  Names,           // compare the two names found
  NoFirstName,     // no file name at all
  FirstIsPattern,  // the first name holds '*' or '?' (and, on POSIX, names no existing file)
  FirstNoName,     // the first name has no name part (a directory, ".", "adir/")
  Help,            // --help
  Version,         // --version
  UnknownOption,   // a long option that does not exist
  BadValue,        // a long option without the value it needs, or with one it does not take
  NameTooLong,     // a name (given or built) longer than the platform can open
  InputAlone,      // standard input with no other file: "-" twice, or the second built from "-"
  Exclusive,       // switches that exclude each other: -u, -y and -b
  Folders,         // compare the two folders found
  FolderAlone,     // the first name is a folder, and no second name was given
  FolderAndFile,   // the first name is a folder, the second is not
  FolderAsText,    // two folders with -u or -y
};

// How a switch's long form takes a value.
enum class TSwitchValue : uint8_t {
  None,            // "--name" alone; "--name=..." is a bad value
  Attached,        // "--name=VALUE" only
  AttachedOrNext,  // "--name=VALUE", or "--name VALUE" with the next argument
  Optional,        // "--name" alone (an empty value), or "--name=VALUE"
};

// What a switch does: sets the options from its value (empty for a switch
// without one) and says how the parse goes on: Names to go on, BadValue for
// a value it does not take, Help or Version to end the parse.
using TSwitchApply = TCommandLine (*)(TOptions& options, std::string_view value);

// The letter of the switch that the digits 1..9 are, each digit its value
// ("-3" as "--lines=3").
inline constexpr char kDigitSwitch = '#';

struct TSwitch {
  char Letter;                 // single letter, lower case (either case is taken); 0: none
  std::string_view Name;       // long name after "--"; empty: none
  TSwitchValue Value;          // how the long form takes its value
  std::string_view ValueName;  // the value in --help ("N" in "--lines=N")
  uint8_t Repeats;             // 1: may be given again (the later use counts); 0: once only
  std::string_view Help;       // its --help line, after the letter
  TSwitchApply Apply;
};

// The program's switches, in the order --help lists them.
std::span<const TSwitch> ProgramSwitches();

// How often each switch of a table has been given so far in one parse.
struct TSwitchUses {
  explicit TSwitchUses(std::span<const TSwitch> table) : Count(table.size(), 0) {}
  std::vector<uint8_t> Count;
};

// Counts one more use of table[index]: false when that switch may not repeat
// and was given before.
bool CountUse(std::span<const TSwitch> table, size_t index, TSwitchUses& uses);

// Applies one argument that starts with '-': each character after it is a
// switch letter (either case) or a digit 1..9; characters without a switch
// are ignored without a message. Names, or BadValue for a letter given again
// that may not repeat.
TCommandLine ApplyLetters(std::span<const TSwitch> table, std::string_view argument,
                          TOptions& options, TSwitchUses& uses);
