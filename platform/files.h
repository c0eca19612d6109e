// Files, directories and the program's own path: the platform layer that
// the driver and the engine use. Names are byte strings as the platform
// gives them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// An open file; -1 (or invalid) when not open.
struct TFile {
  intptr_t Handle = -1;
};

// Opens for reading, sharing read and write with other programs. On failure
// returns false and sets errorNumber to the system's number.
bool OpenFile(const std::string& name, TFile& file, uint32_t& errorNumber);

// Reads up to size bytes; the count read (0 at the end), or -1 with
// errorNumber set. Retries interrupted reads.
int64_t ReadBlock(TFile& file, void* buffer, size_t size, uint32_t& errorNumber);

void CloseFile(TFile& file);

// The size of an open file that is a regular file (one whose reads never
// wait); -1 for a pipe, a FIFO, a device or when it cannot be told.
int64_t RegularFileSize(TFile& file);

// True when the name is an existing regular file. Looks at the name only: a
// FIFO or a device is never opened to find out.
bool IsRegularFile(const std::string& name);

// True when the open file is a regular file (on disk), which ends; false for
// a device, a pipe or a FIFO, which may never end.
bool IsRegularFile(const TFile& file);

// True when the name is an existing directory.
bool IsDirectory(const std::string& name);

// One entry of a directory listing.
struct TDirEntry {
  std::string Name;  // without the directory
  int64_t Size;
  bool Hidden;   // dot-file on POSIX, hidden attribute on Win32
  bool Regular;  // a regular file (not a directory or device)
};

// Calls visit for every entry of dir whose name matches the pattern ('*' and
// '?' wildcards, case-insensitive), in the order the system lists them.
void ListDirectory(const std::string& dir, std::string_view pattern,
                   const std::function<void(const TDirEntry&)>& visit);

// Full name of the program's own file; empty when it cannot be found.
std::string ProgramPath();

// The platform's path separator ('/' or '\\') and whether ':' separates too.
extern const char kPathSeparator;
extern const bool kColonSeparates;

// Whether a hidden file is one whose name starts with a dot (POSIX), rather
// than one with the hidden attribute (Win32).
extern const bool kHiddenByDot;
