// What the folder list draws: its top edge with the two folder names, one
// row per path, the status on the bottom row.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/colors.h"
#include "viewer/folder_rows.h"

struct TFolderListView;

// The folder names on the top edge (each shortened to its half), the help
// hint at its right end.
void DrawListTop(const TViewColors& colors, std::string_view folder1, std::string_view folder2);

// One row of the list on a screen row: its state, its path and both sides'
// sizes (and times, where the screen is wide enough), in the colours of its
// state; the selected row in the selection's colours. Without colours a
// column of one cell before the state marks the row as the panes mark
// theirs: '|' differing, '<' only in the first folder, '>' only in the
// second, blank identical or not yet known.
void DrawListRow(const TViewColors& colors, const TFolderRow& row, int screenRow, bool selected);

// The short word of a state in the list's first column.
std::string_view StateLabel(TPairState state);

// A time as "YYYY-MM-DD HH:MM" (UTC).
std::string TimeText(int64_t seconds);

// The bottom row when nothing else is due: the selected row's place, the
// pairs still pending, which rows are shown, the selected row's sides.
std::string StatusText(const std::vector<TFolderRow>& rows, const std::vector<size_t>& shown,
                       const TFolderListView& view);

// Why ENTER does not open a row's pair.
std::string WhyNotOpened(const TFolderRow& row, std::string_view folder1, std::string_view folder2);
