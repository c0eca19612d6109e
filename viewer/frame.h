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
// The text form's name follows it, and "File changed on disk" when a file
// shown lost bytes on disk. Where the top edge is too short for all of them
// beside the help hint, the text form's name goes first, then the letters
// one at a time from the right; the matching count stays while anything of
// the state fits, and the notice longest.
std::string StateText(const TViewer& viewer);

// Whether a file shown changed on disk (the session's FilesChanged says so).
bool FilesChanged(const TViewer& viewer);

// Whether a file changed on disk since the frame was drawn: the frame must
// be drawn again to say so.
bool ChangeNoticeDue(const TViewer& viewer);
