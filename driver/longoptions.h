// Long options in the GNU style ("--batch", "--lines=3", "--lines 3"), read
// from the table of switches (driver/switches.h), and their list in --help.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "driver/switches.h"

// Applies arguments[i], which starts with "--" and is not "--" alone:
// "--name" or "--name=value" (a switch whose value may be the next argument
// takes it from there when it has no "=", and i then steps over it). Names
// when it was applied; Help, Version, UnknownOption or BadValue end the parse.
TCommandLine ApplyLongOption(std::span<const TSwitch> table,
                             const std::vector<std::string>& arguments, size_t& i,
                             TOptions& options, TSwitchUses& uses);

// The table's long options, one line each, as --help lists them after the
// usage screen, then the lines for "--" and "-".
void ShowLongOptions(std::span<const TSwitch> table = ProgramSwitches());
