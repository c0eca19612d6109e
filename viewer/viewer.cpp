#include "viewer/viewer.h"

#include "viewer/loop.h"
#include "viewer/session.h"

TViewEnd ViewFiles(const TViewInput& input, const TViewOptions& options) {
  TViewer viewer(input, options);
  if (!StartView(viewer)) return TViewEnd::NotShown;
  // Keys typed while the files loaded were meant for nothing shown yet.
  DropTypeAhead();
  do {
    // Every key is acted on; keys that come together (a paste, a slow
    // link) are drawn once, when none is left waiting.
    if (!KeysWaiting(viewer)) DrawDue(viewer);
    const TWaitingKey key = NextKey(viewer);
    ActOnKey(viewer, key.Code, key.Text);
  } while (!LoopEnds(viewer));
  return EndView(viewer);
}
