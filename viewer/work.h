// Work of the viewer that may take long (a search, a comparison again):
// once it has run a short while, the bottom row says that it runs, and from
// then on ESC stops it. Other keys typed meanwhile wait in the loop's queue
// and are acted on afterwards. No thread: the work asks now and then.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

#include "viewer/session.h"

struct TLongWork {
  TViewer& Viewer;
  std::string_view Notice;  // what the bottom row says once the work runs long
  std::chrono::steady_clock::time_point Start;
  uint8_t Told = 0;     // the notice is shown: keys are looked at from now on
  uint8_t Stopped = 0;  // ESC was pressed
};

// The work starts now.
TLongWork StartWork(TViewer& viewer, std::string_view notice);

// Asked now and then by the work: once it has run Loop.WorkNoticeMs, the
// notice shows (once, on the bottom row) and the keys waiting are read: ESC
// stops the work (true, then and on every later call), any other key joins
// Loop.Waiting.
bool WorkStopped(TLongWork& work);

// WorkStopped for a comparison's stop check (context: the TLongWork).
bool AskWorkStopped(void* context);
