#include "driver/options.h"

// Holds the defaults from the start, so that code run before the command
// line is parsed (and tests) sees sensible values.
TOptions Options;

void ResetOptions() { Options = TOptions{}; }
