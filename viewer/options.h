// How the viewer shows the two files: its own options, filled by the driver
// from the command line and toggled by the viewer's keys. They hold the
// comparison's options, which re-comparisons use.
#pragma once

#include <cstdint>

#include "compare/options.h"
#include "viewer/colors.h"

struct TViewOptions {
  TCompareOptions Compare;
  uint8_t Highlight = 1;    // highlight the differing characters of differing rows
  uint8_t Horizontal = 0;   // one file above the other instead of side by side
  uint8_t LineNumbers = 1;  // line numbers in the panes
  uint8_t Rulers = 0;       // show the rulers
  TViewColors Colors;       // the colour of each role, or none
  uint8_t Hex = 0;          // open in the byte view
  uint8_t Fold = 0;         // long stretches of same rows shown as one row each
  int32_t FoldContext = 3;  // same rows kept next to each difference when folding
};
