// A run on two folders: the trees walked and their pairs compared, then
// the listing of what is not identical (batch mode, or no terminal) or the
// folder list, from which each pair opens in the file viewer.
#pragma once

#include <string>
#include <vector>

#include "driver/options.h"
#include "driver/run.h"
#include "viewer/folder_rows.h"

// The exit status of a finished comparison: BadInput when something could
// not be read or compared, Differ when a row is not identical, else
// Identical.
TExitStatus FoldersStatus(const std::vector<TFolderRow>& rows);

// Writes the listing: a line per row that is not identical (every row with
// reportIdentical), in the rows' order.
void WriteListing(const std::vector<TFolderRow>& rows, const std::string& folder1,
                  const std::string& folder2, uint8_t reportIdentical);

// The run from the two folder names to its end.
TRunEnd RunFolders(const TOptions& options, const std::string& folder1, const std::string& folder2);
