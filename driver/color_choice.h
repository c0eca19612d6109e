// Whether a run shows colours, and the viewer's colours from the colours
// file.
#pragma once

#include "driver/options.h"

// Colours for --color's choice: always, never, or (auto) on a terminal of at
// least 8 colours while NO_COLOR is unset or empty.
bool ColorsWanted(TColorWhen when);

// The viewer's colours for the run: none when colours are not wanted, else
// the colours file's (the one --colors names, else the user's own), whose
// warnings go to standard error unless quiet. The file's place goes to
// file, for the colour setup to save into.
TViewColors ViewerColors(const TOptions& options, std::string& file);
