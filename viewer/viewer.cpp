#include "viewer/viewer.h"

#include "console/console.h"
#include "platform/files.h"
#include "viewer/file_keys.h"
#include "viewer/loop.h"
#include "viewer/rows.h"
#include "viewer/session.h"

TViewEnd ViewFiles(const TViewInput& input, const TViewOptions& options) {
  TViewer viewer(input, options);
  // The viewer stays: its files become its own, copied aside beside the
  // first screen (a run that ends at once copies nothing).
  LetMapsGo();
  if (!StartView(viewer)) return TViewEnd::NotShown;
  // Keys typed while the files loaded were meant for nothing shown yet.
  DropTypeAhead();
  bool first = true;
  do {
    // Every key is acted on; keys that come together (a paste, a slow
    // link) are drawn once, when none is left waiting.
    if (!KeysWaiting(viewer)) DrawDue(viewer);
    if (LoopEnds(viewer)) break;  // the comparison behind ran out of memory
    // The first screen is out while the loaded files are still copied
    // aside; from the first key wait on, they are the program's own.
    if (first) {
      FlushOutput();  // the first screen shows while the copies end
      WaitFilesLetGo();
      first = false;
    }
    // While no key comes, the files on disk are looked at now and then
    // (and a fold that grows on screen is drawn as it grows).
    while (!KeysWaiting(viewer) && !WaitForKey(IdleWaitMs(viewer, kDiskCheckMs))) {
      CheckDisk(viewer);
      DrawDue(viewer);
    }
    const TWaitingKey key = NextKey(viewer);
    ActOnKey(viewer, key.Code, key.Text);
  } while (!LoopEnds(viewer));
  return EndView(viewer);
}
