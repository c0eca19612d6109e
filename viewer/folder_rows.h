// The paths of two compared folders, one row each: what stands on each
// side and what comparing them found. The folder comparison fills them in;
// the batch listing and the folder list show them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/folders.h"

// What is known of a path of the two folders.
enum class TPairState : uint8_t {
  psPending = 0,     // two files, not compared yet
  psIdentical = 1,   // two files (or links) that are identical
  psDiffers = 2,     // two files (or links) that differ
  psOnly1 = 3,       // only in the first folder
  psOnly2 = 4,       // only in the second folder
  psKind = 5,        // of different kinds on the two sides (a file and a folder)
  psNotRegular = 6,  // a device, a FIFO or a socket on a side: never opened
  psCannotRead = 7,  // a side could not be read (Reason says why)
  psNoMemory = 8,    // too big to compare in the memory there was
};

// One side of a path.
struct TPairSide {
  uint8_t Present = 0;  // 1: the path exists on this side
  TEntryKind Kind = TEntryKind::ekOther;
  int64_t Size = 0;
  int64_t ChangedAt = 0;    // seconds since 1970 UTC
  uint8_t SizeUnknown = 0;  // 1: Size and ChangedAt not read yet (shown blank until they are)
};

struct TFolderRow {
  std::string Path;   // under both folders, '/' between its parts; a folder ends in '/'
  std::string Path2;  // the path under the second folder where it is written
                      // otherwise (another case, where case does not count); else empty
  TPairState State = TPairState::psPending;
  TPairSide Side1;
  TPairSide Side2;
  std::string Reason;  // why it cannot be read or compared
};

// Whether the state counts as differing for the exit code and the list
// that leaves identical pairs out: everything but identical (a pending
// pair is not known to be identical).
inline bool RowDiffers(TPairState state) { return state != TPairState::psIdentical; }

// Whether a pair in the state can be opened in the file viewer.
bool CanOpenPair(TPairState state);

// The path as one line of text: a line end as \n, a tab as \t, every other
// control (and DEL) as \xNN, a backslash as \\ (unless it separates, as
// in a Win32 folder name: separators kept); every other byte as it is.
std::string EscapedPath(std::string_view path, bool separators = false);

// A folder name from the command line as one line: EscapedPath with the
// platform's separators kept.
std::string EscapedFolderName(std::string_view folder);

// The line the batch listing writes for a row: "differs: sub/a.txt",
// "only in dir1: old.txt", "cannot read: x (Permission denied)", ...; the
// folder names as given on the command line (their separators as typed).
std::string ListingLine(const TFolderRow& row, std::string_view folder1, std::string_view folder2);
