// The rulers above the text areas of the panes.
#pragma once

#include <cstdint>
#include <string>

#include "viewer/session.h"

// The ruler's cells from position from (1-based) on, length of them: "┬"
// everywhere, "│" at 5, 15, 25, ..., and each multiple of ten with its last
// digit at its own position; as long as lines are.
std::string RulerSlice(int32_t from, int32_t length);

// Draws the titles (DrawFrame, titles only), then the rulers above the text
// areas of both panes.
void DrawRulers(TViewer& viewer);
