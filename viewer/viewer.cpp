/*
 * Runs the viewer as one loop: draw what is due, read a key, act on it, until LoopEnds says stop
 * and EndView gives the result.
 */
#include "viewer/viewer.h"

#include "viewer/loop.h"
#include "viewer/session.h"

TViewEnd ViewFiles(const TViewInput& input, const TViewOptions& options) {
  TViewer viewer(input, options);
  if (!StartView(viewer)) return TViewEnd::NotShown;
  do {
    // Keys typed into the prompt are all taken.
    if (viewer.Search.Prompt == TPromptKind::None) DropTypeAhead();
    DrawDue(viewer);
    const TKeyCode key = ReadKeyCode();
    ActOnKey(viewer, key, KeyText());
  } while (!LoopEnds(viewer));
  return EndView(viewer);
}
