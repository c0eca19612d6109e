// The command line: switches into the options record, the two file names
// (with the rules that derive the second from the first), and the usage
// screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A name split into its directory part (up to and including the last path
// separator), its name part and its extension part (from the last dot after
// the directory part). The three together give the name back. On POSIX a
// leading dot of the last component belongs to the name part, so ".profile"
// is a name part with no extension. A Win32 \\?\ or \\.\ prefix is part of
// the directory.
struct TNameParts {
  std::string Dir;
  std::string Name;
  std::string Ext;
};

// How a platform writes names: the separator the program puts into names it
// builds, and whether the Win32 forms hold ('\\', '/' and ':' separate, the
// \\?\ and \\.\ prefixes, no dot-files). '/' separates on both.
struct TNameRules {
  char Separator;
  bool Win32;
};

inline constexpr TNameRules kPosixNameRules = {'/', false};
inline constexpr TNameRules kWin32NameRules = {'\\', true};

// The rules of the platform the program is built for.
TNameRules PlatformNameRules();

TNameParts SplitName(std::string_view name, const TNameRules& rules = PlatformNameRules());

// Applies one argument that starts with '-': each character after it sets
// an option (letters in either case); unknown characters are ignored.
void ParseSwitches(std::string_view argument);

// What the command line asks for.
enum class TCommandLine : uint8_t {
  Names,           // compare File1Name with File2Name
  NoFirstName,     // no file name at all
  FirstIsPattern,  // the first name holds '*' or '?'
  FirstNoName,     // the first name has no name part (a directory, ".", "adir/")
  Help,            // --help
  Version,         // --version
  UnknownOption,   // a long option that does not exist
  BadValue,        // a long option without the value it needs, or with one it does not take
  NameTooLong,     // a name (given or built) longer than the platform can open
};

struct TParsedCommandLine {
  TCommandLine Outcome = TCommandLine::NoFirstName;
  std::string Argument;      // the option or the name the outcome is about
  bool SecondBuilt = false;  // File2Name was built by the name rules, not taken as typed
};

// The second file's name part from the pattern n2, where '*' stands for the
// first file's name part n1; e2 is replaced by its pattern applied to the
// first file's extension e1 ('*' stands for e1 without its dot). An empty
// result takes the first file's name, and then an empty extension the first
// file's one, so a bare directory gives "name.ext" (or "name." when the first
// file has no extension).
std::string ApplyNamePattern(std::string_view n1, std::string_view e1, std::string_view n2,
                             std::string& e2);

// Visits argv[1..argc-1]: switches wherever they stand (single letters after
// '-', long names after "--"; a lone "--" ends them, a lone "-" is a name),
// then the first and the second file name; sets Options, File1Name and
// File2Name. The arguments after a bad first name, --help, --version or a
// bad long option are not looked at.
TParsedCommandLine ParseCommandLine(int argc, char** argv,
                                    const TNameRules& rules = PlatformNameRules());

// Writes the two pages of the usage screen, waiting for a key between them.
void ShowUsage();
