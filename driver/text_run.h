// A run that writes the comparison as text (-u, -y) instead of opening the
// viewer: both files read whole, their lines compared, the text written to
// standard output and nothing else there (no loading lines, no verdict);
// messages go to standard error.
#pragma once

#include <string>

#include "driver/options.h"
#include "driver/run.h"

// Exit codes: Identical when nothing was written, Differ when differences
// were, BadInput for a file that cannot be read, NoMemory.
TRunEnd RunAsText(const TOptions& options, const std::string& name1, const std::string& name2);
