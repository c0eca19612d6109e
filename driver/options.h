// The options of a run, as the command line sets them. They hold the
// viewer's options (and through them the comparison's), which the driver
// hands to the layers below, and the driver's own.
#pragma once

#include <cstdint>

#include "viewer/options.h"

struct TOptions {
  TViewOptions View;  // the panes, and the comparison's options in View.Compare
  uint8_t Batch = 0;  // no viewer: verdict and exit code only
  uint8_t Quiet = 0;  // no usage screen, no load messages, output from the top-left corner
  uint8_t Pause = 0;  // wait for a key after messages and the "identical" verdict
};
