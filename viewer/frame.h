// The fixed parts of the viewer's screen: the header box with the help hint,
// the comparison's state and the file names (shortened to fit), the
// separator of the horizontal split, the blank pane background.
#pragma once

#include <cstdint>
#include <string>

#include "viewer/session.h"

// Draws the frame. In full (titlesOnly false) the screen is cleared and the
// pane rows blanked first; with titles only the pane rows stay as they are
// (and in the horizontal split the first file's title too). Sets PaneRows.
void DrawFrame(TViewer& viewer, bool titlesOnly);

// The comparison's state the top edge shows: the matching line count, then
// W, M, C, S and P for compression, mask mode, case folding, the search
// window of 500 lines and the reversed polarity when they are on ("4 W C").
// The top edge shows it whole or not at all, and the text form's name after
// it only where that fits too.
std::string StateText(const TViewer& viewer);
