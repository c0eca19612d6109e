// Long options in the GNU style ("--batch", "--lines=3"): each stands for a
// single-letter switch and is applied through it, so both forms set the same
// fields; --help and --version end the parse.
#pragma once

#include <string_view>

#include "driver/cmdline.h"

// Applies argv[i], which starts with "--" and is not "--" alone: "--name" or
// "--name=value" (the value of --lines may also be the next argument, which
// i then steps over). Names when it was applied; Help, Version,
// UnknownOption or BadValue end the parse.
TCommandLine ApplyLongOption(std::string_view argument, int argc, char** argv, int& i);

// The long options, one line each, as --help lists them after the usage
// screen.
void ShowLongOptions();
