// The interactive comparison viewer.
#pragma once

#include <cstdint>

// Runs the viewer on File1Lines and File2Lines (already compared) and returns
// the exit code: 0 (ENTER), 1 (ESC) or 3 (memory ran out in a re-comparison).
uint8_t ViewFiles();
