// Files, directories, the program's own path and its arguments: the
// platform layer that the driver and the engine use. Names are byte strings:
// on POSIX as the system gives them, on Win32 UTF-8 (UTF-16 at every system
// call), so that every name Windows can hold works on any code page.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// An open file; -1 (or invalid) when not open.
struct TFile {
  intptr_t Handle = -1;
  int64_t PutBack = -1;  // the platform's own: what CloseFile restores (-1: nothing)
};

// The name that stands for standard input.
inline constexpr std::string_view kStandardInputName = "-";

// What opening a name gave.
enum class TOpenResult : uint8_t {
  Opened,  // the file is open
  Failed,  // nothing open; errorNumber holds the system's number
  Device,  // nothing open: the name is a character device (a terminal, a
           // serial port, the null device), whose reads wait for keys or
           // never end
};

// Opens for reading, sharing read and write with other programs; the name
// "-" opens (a duplicate of) standard input, whatever it is. A name means
// the file it names: on Win32 it is opened by its full \\?\ form, so that
// nul.txt, COM1 or a name ending in a dot or a blank is a file of that name
// in its directory, never a device nor another file. A pipe or a FIFO is
// opened (and read as a stream); a character device is refused.
TOpenResult OpenFile(const std::string& name, TFile& file, uint32_t& errorNumber);

// Whether the process was started without standard input (a closed
// descriptor on POSIX, no handle on Win32). Asked before the console is
// set up, which puts the null device in its place.
bool StandardInputClosed();

// Whether the platform can open a name this long (POSIX: shorter than
// PATH_MAX; Win32: within the wide functions' limit).
bool NameFitsPlatform(const std::string& name);

// Whether both names lead to one existing file (the same device and inode on
// POSIX, the same volume and file index on Win32).
bool SameFile(const std::string& name1, const std::string& name2);

// Reads up to size bytes; the count read (0 at the end), or -1 with
// errorNumber set. Retries interrupted reads.
int64_t ReadBlock(TFile& file, void* buffer, size_t size, uint32_t& errorNumber);

// Sets where the next read of an open regular file starts, `offset` bytes
// from its beginning; false with errorNumber set when the system refuses.
bool SeekFile(TFile& file, int64_t offset, uint32_t& errorNumber);

void CloseFile(TFile& file);

// The size of an open file that is a regular file (one whose reads never
// wait) read from its beginning; -1 for a pipe, a FIFO, a device, when it
// cannot be told, and (POSIX) for a regular file whose reading had moved on
// when it was opened (standard input read in part before the program
// started), which is then read from there on, as a pipe is.
int64_t RegularFileSize(TFile& file);

// An open regular file's bytes, mapped read-only into the program's memory.
struct TFileMap {
  const uint8_t* Bytes = nullptr;
  size_t Size = 0;
  int Slot = -1;  // the platform's own
};

// Maps the whole of an open regular file read-only, guarded: while the map
// lives, its bytes stay those the file held when it was mapped, even when
// another program then changes the file or cuts it short (its bytes are
// first copied into the program's own memory). False, with nothing mapped,
// where no such guard can be had, for an empty file, or when the system
// refuses; the caller reads the file instead.
bool MapFile(TFile& file, TFileMap& map);

// Starts, once, on a thread of its own beside what the caller does next:
// copies the map's bytes into the program's own memory at the same
// addresses, a piece at a time (each mapped piece given back as its copy
// lands, so memory grows by no more than a piece), then gives the file
// back: from then on no other program waits on the file or is turned away
// because of the map. Where no memory can be had the guard stays as it was.
void LetFileGo(const TFileMap& map);

// LetFileGo for every map alive: what a run that stays (the viewer) does
// once its files are loaded and compared. A run that ends at once keeps
// its maps guarded to its end and copies nothing.
void LetMapsGo();

// Waits until every copy LetFileGo started has ended and its file is given
// back: the viewer waits so before its first key, so that a program stopped
// there (Ctrl+Z, SIGSTOP) holds no other program up.
void WaitFilesLetGo();

// Whether a page of some map was lost: the file was cut short while the
// guard could not act (the program stopped by SIGSTOP while it held the
// file, longer than the system waits). Such a page reads as zeros.
bool MapLostPages();

// Releases a map from MapFile.
void UnmapFile(TFileMap& map);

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

// The system's text for one of its error numbers: SystemErrorUtf8 in
// platform/error_text.h.

// The program's arguments after its name: argv as given on POSIX; on Win32
// the command line read as UTF-16 (argv, in the ANSI code page, loses every
// character outside it) and turned into UTF-8.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Full name of the program's own file; empty when it cannot be found.
std::string ProgramPath();

// The platform's path separator ('/' or '\\') and whether ':' separates too.
extern const char kPathSeparator;
extern const bool kColonSeparates;

// Whether a hidden file is one whose name starts with a dot (POSIX), rather
// than one with the hidden attribute (Win32).
extern const bool kHiddenByDot;
