// Walking a folder: its entries as the system lists them, each looked at
// itself (a symbolic link is a link, never what it leads to), so that a walk
// of a tree can neither leave the tree nor go round a loop of links.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What an entry of a folder is.
enum class TEntryKind : uint8_t {
  ekFile = 0,    // a regular file
  ekFolder = 1,  // a folder (directory)
  ekLink = 2,    // a symbolic link (on Win32 any reparse point that is a link)
  ekOther = 3,   // a device, a FIFO, a socket: never opened
};

// One entry of a folder.
struct TFolderEntry {
  std::string Name;  // without the folder (UTF-8 on Win32)
  TEntryKind Kind = TEntryKind::ekOther;
  int64_t Size = 0;         // bytes of a regular file (of a link: its target's text)
  int64_t ChangedAt = 0;    // last change of the content, seconds since 1970 UTC
  std::string LinkTarget;   // a link's target text, as stored
  uint8_t SizeUnknown = 0;  // 1: Size and ChangedAt not read yet (the listing told the kind)
};

// What listing a folder gave.
enum class TListResult : uint8_t {
  lrListed = 0,  // every entry is in the list
  lrFailed = 1,  // the folder could not be opened or read; errorNumber says why
};

// Lists the entries of the folder (without "." and ".."), in no set order.
// Where the system's listing tells an entry's kind (POSIX d_type), a file,
// a folder or a device is not looked at further: its size and time are
// left to LookAtEntry (SizeUnknown 1); links and entries of an unknown
// kind are looked at here.
TListResult ListFolder(const std::string& folder, std::vector<TFolderEntry>& entries,
                       uint32_t& errorNumber);

// Reads the size and last change of the named entry itself (a link is not
// followed) into size and changedAt; 0 when it cannot be looked at (gone
// since it was listed).
uint8_t LookAtEntry(const std::string& name, int64_t& size, int64_t& changedAt);

// Whether the platform's file system takes two names that differ only in
// case as one (Win32), so that the entries of two folders pair so too.
extern const bool kNamesIgnoreCase;

// The form of a name by which entries of two folders are paired: the name
// itself where case counts, else its upper-case form as the file system
// folds it.
std::string PairingKey(std::string_view name);
