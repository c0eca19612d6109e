// The two trees of a folder comparison walked side by side: every path
// under either folder paired with the same path under the other, sorted by
// its bytes, each with what stands on either side. Links are looked at as
// links (their targets' texts compared), never followed; devices, FIFOs and
// sockets are never opened.
#pragma once

#include <string>
#include <vector>

#include "viewer/folder_rows.h"

// The rows of the two trees: two files as pending (to be compared), two
// links as identical or differing by their targets, a folder on both sides
// walked into (it has no row of its own), everything else settled.
// Names matching one of the shell patterns are left out, and so is
// everything under a folder so named.
std::vector<TFolderRow> WalkFolders(const std::string& folder1, const std::string& folder2,
                                    const std::vector<std::string>& excludes);

// The name of a path under a folder: the folder, a separator unless it ends
// in one, the path.
std::string PathUnder(const std::string& folder, const std::string& path);
