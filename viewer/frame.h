// The fixed parts of the viewer's screen: the header box with the help hint
// and the file names, the separator of the horizontal split, the blank pane
// background, the rulers; file names shortened to fit; the two help pages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "viewer/session.h"

// Draws the frame. In full (titlesOnly false) the screen is cleared and the
// pane rows blanked first; with titles only the pane rows stay as they are
// (and in the horizontal split the first file's title too). Sets PaneRows.
void DrawFrame(TViewer& viewer, bool titlesOnly);

// The comparison's state the top edge shows: the matching line count, then
// W, M, C, S and P for compression, mask mode, case folding, the search
// window of 500 lines and the reversed polarity when they are on ("4 W C").
std::string StateText(const TViewer& viewer);

// Fills the ruler: "┬" everywhere, "│" at 5, 15, ..., 245, and each multiple
// of ten from 10 to 250 with its last digit at its own position.
void BuildRuler(TViewState& view);

// Draws the titles (DrawFrame, titles only), then the rulers above the text
// areas of both panes.
void DrawRulers(TViewer& viewer);

// The path unchanged when it has at most maxLength characters; otherwise a
// shortened form of at most maxLength: leading directories give way to the
// marker "/..." (or "\..." where backslash separates), then the directory
// part goes, and only then is the name itself cut and ended with "...".
std::string ShortenPath(std::string_view path, int32_t maxLength);

// ShortenPath for a given separator, and whether a colon separates too (and
// a drive "X:" leads the path): the form of either platform.
std::string ShortenPathFor(std::string_view path, int32_t maxLength, char separator,
                           bool colonSeparates);

// Draws the first screen of help page 1 or 2 on a cleared screen of that
// height. A page runs on over as many screens as the height needs, so the
// footer on row rows - 1 never covers a line.
void DrawHelpPage(const TViewer& viewer, int page, int32_t rows);

// Shows the help's first screen; F1 leads to the next while there is one,
// ESC leaves; the screen is cleared on return. A resize takes the new size
// and redraws the screen shown.
void ShowHelp(TViewer& viewer);
