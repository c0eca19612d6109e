// A comparison again (a key that changes how lines compare) on the
// comparison's thread: the rows come as it goes on, the view back at its
// place as soon as the rows for it are there.
#pragma once

#include <cstdint>

#include "viewer/session.h"

// Whether a comparison again can run on the comparison's thread: the
// viewer has one, and no memory budget is set (under one, the comparison
// runs on the viewer's thread, so that running out of it comes at the same
// point every run).
bool CanCompareComing(const TViewer& viewer);

// Both lists compared again on the comparison's thread, in the order the
// polarity gives (the options already changed by the key; `before` and
// `polarity` as they were before it): the view comes back to the same row
// index as soon as the rows for it are there. A comparison still running
// is stopped first (its lists still hold every line); one that set blank
// lines aside is waited for instead, as those lines are back only once it
// ends (ESC during that wait undoes the key). ESC during the wait for the
// new rows stops the wait: the option stays, the rows there are show from
// the top. False when the comparison could not start (nothing changed but
// the lists prepared for a comparison, the row to come back to kept in
// Loop.SavedRow).
bool CompareComing(TViewer& viewer, const TViewOptions& before, uint8_t polarity);
