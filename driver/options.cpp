#include "driver/options.h"

namespace {

constexpr TOptions kDefaults = {
    .MatchCount = 4,
    .Batch = 0,
    .Highlight = 1,
    .Horizontal = 0,
    .LineNumbers = 1,
    .SyncWindow = 100,
    .CompressWhite = 0,
    .Quiet = 0,
    .Pause = 0,
    .Rulers = 0,
    .Mask = 0,
    .SeveralCodePages = 0,
};

}  // namespace

// Holds the defaults from the start, so that code run before the command
// line is parsed (and tests) sees sensible values.
TOptions Options = kDefaults;

void ResetOptions() { Options = kDefaults; }
