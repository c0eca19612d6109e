// The keys that hand the files to the program: F2 and F4 (edit the first or
// the second file, then both are loaded again), F5 (load both again); and
// the watch on the files on disk, whose change the top edge tells.
#pragma once

#include "viewer/session.h"

// Carries out F2, F4 or F5 through the session's FileAction: afterwards the
// same line of file 1 is at the top as near as the new lists allow, and
// the whole screen is due (an editor may have left anything on it).
void ActOnFiles(TViewer& viewer, TFileAction action);

// Asks whether a file changed on disk since it was loaded, once until the
// next reload tells so: the top edge is then due for its notice.
void CheckDisk(TViewer& viewer);

// How long the viewer waits for a key before it looks at the files again.
constexpr int32_t kDiskCheckMs = 2000;
