// The interactive comparison viewer.
#pragma once

#include <cstdint>

// What ViewFiles returns when the full screen could not be started: no
// viewer was shown.
inline constexpr uint8_t kViewNotShown = 255;

// Runs the viewer on File1Lines and File2Lines (already compared) and returns
// the exit code: 0 (ENTER), 1 (ESC) or 3 (memory ran out in a re-comparison),
// or kViewNotShown.
uint8_t ViewFiles();
