// The keys of the byte view: the moves act on its rows; the split, the
// marks, the offsets, the table, the rulers' setting, the prompts, the help
// and leaving go to the line view's tables; the keys of the comparison's
// options, Left and Right do nothing there.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "viewer/session.h"

enum class THexKeyUse : uint8_t {
  Taken = 0,   // acted on here, or nothing to do
  Shared = 1,  // for the line view's key tables
  Toggle = 2,  // X: back to the lines
};

// Acts on a movement key in the byte view (marking the panes due when the
// view moved) and tells what else the key is for.
THexKeyUse ActOnHexKey(TViewer& viewer, TKeyCode key);
