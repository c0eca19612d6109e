// The command line read into a value: the switches into the options, the two
// file names (with the rules that derive the second from the first), and
// what the command line asks for.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "driver/names.h"
#include "driver/options.h"
#include "driver/switches.h"

struct TParsedCommandLine {
  TCommandLine Outcome = TCommandLine::NoFirstName;
  std::string Argument;   // the option or the name the outcome is about
  TOptions Options;       // as the switches up to the parse's end set them
  std::string File1Name;  // both set for Names, both empty otherwise
  std::string File2Name;
  bool SecondBuilt = false;  // File2Name was built by the name rules, not taken as typed
  bool FirstFolder = false;  // the first name is a folder: both names are taken as typed
};

// Visits the arguments (after the program's name): switches wherever they
// stand (single letters after '-', long names after "--"; a lone "--" ends
// them, a lone "-" is a name), then the first and the second file name. The
// arguments after a bad first name, --help, --version or a bad long option
// are not looked at.
TParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                                    const TNameRules& rules = PlatformNameRules(),
                                    std::span<const TSwitch> switches = ProgramSwitches());
