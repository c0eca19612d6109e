/*
 * The long work itself calls in here between its steps, so the notice and ESC take effect only as
 * promptly as it asks, and it must end itself on true.
 */
#include "viewer/work.h"

#include <algorithm>
#include <string>

#include "console/console.h"
#include "viewer/clip.h"
#include "viewer/colors.h"

TLongWork StartWork(TViewer& viewer, std::string_view notice) {
  return TLongWork{viewer, notice, std::chrono::steady_clock::now()};
}

bool WorkStopped(TLongWork& work) {
  if (work.Stopped) return true;
  TViewer& viewer = work.Viewer;
  if (!work.Told) {
    const auto ran = std::chrono::steady_clock::now() - work.Start;
    // Until then keys stay unread in the console, so an early ESC still counts at the first check
    // after the notice.
    if (ran < std::chrono::milliseconds(viewer.Loop.WorkNoticeMs)) return false;
    work.Told = 1;
    const int32_t cols = viewer.State.ScreenCols;
    if (cols > 0 && viewer.State.ScreenRows > 0) {
      std::string line(work.Notice);
      // Pads or cuts to the full width, so nothing of the old row shows beside the notice.
      line.resize(static_cast<size_t>(cols), ' ');
      ClipPutString(line, viewer.State.ScreenRows, 1, RoleColor(viewer.Options.Colors, clPrompt));
    }
    // The bottom row is drawn afresh once the work is over.
    viewer.Loop.RulerDue = 1;
    viewer.Loop.PanesDue = 1;
    FlushOutput();
  }
  while (KeyWaiting()) {
    const TKeyCode key = ReadKeyCode();
    if (key == kKeyEsc) {
      work.Stopped = 1;
      // Keys read before ESC stay queued in order; those behind it are left unread.
      return true;
    }
    viewer.Loop.Waiting.push_back(TWaitingKey{key, std::string(KeyText())});
  }
  return false;
}

bool AskWorkStopped(void* context) { return WorkStopped(*static_cast<TLongWork*>(context)); }
