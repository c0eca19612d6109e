// How a run ends: the process exit codes and the fixed console messages that
// go with them, kept together so that every way out reads the same.
#pragma once

#include <cstdint>
#include <string_view>

// Exit codes; a calling script acts on them.
enum class TExitStatus : uint8_t {
  Identical = 0,  // the files are identical, or the viewer was left with ENTER
  Differ = 1,     // the files differ (no viewer), or the viewer was left with ESC
  BadInput = 2,   // no usable first file, or a file cannot be opened or read
  NoMemory = 3,   // memory ran out
};

// The process exit code of a status.
constexpr int ExitCode(TExitStatus status) { return static_cast<int>(status); }

inline constexpr std::string_view kMsgWorking = "Please wait, loading and comparing...";
inline constexpr std::string_view kMsgOutOfMemory = "Out of memory !";
inline constexpr std::string_view kMsgCantLoad = "Can't load file ";
inline constexpr std::string_view kMsgIsDevice = " is a device, not a file";
inline constexpr std::string_view kMsgNameTooLong = "Name too long for this system: ";
inline constexpr std::string_view kMsgPattern = "A pattern can't be file 1: ";
inline constexpr std::string_view kMsgNoNamePart = "No file name in file 1: ";
inline constexpr std::string_view kMsgNoName = "No file to compare";
inline constexpr std::string_view kMsgInputAlone =
    "Standard input needs one other file to compare with";
inline constexpr std::string_view kMsgInputClosed = "Standard input is closed";
inline constexpr std::string_view kMsgOneFile =
    "Warning: both names lead to one file, which is compared with itself";
inline constexpr std::string_view kMsgFolderAlone = "A folder is compared with a second folder: ";
inline constexpr std::string_view kMsgFolderAndFile =
    "A folder is compared with a folder, not with a file: ";
inline constexpr std::string_view kMsgFolderAsText = "-u and -y compare two files, not two folders";
inline constexpr std::string_view kMsgPressKey = "Press any key to continue . . .";
inline constexpr std::string_view kWordNot = "not ";
