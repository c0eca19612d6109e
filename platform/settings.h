// The user's settings files: where they lie, and writing one so that it is
// either as it was or whole, never half written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Where the user's settings file of this program called name lies: on POSIX
// $XDG_CONFIG_HOME/linetwin/name (an absolute XDG_CONFIG_HOME), else
// $HOME/.config/linetwin/name; on Win32 %APPDATA%\Linetwin\name. Empty when
// the environment gives no such place.
std::string SettingsFilePath(std::string_view name);

// Makes bytes the whole of the file at path: they are written into a new
// file beside it (beside the file a symbolic link leads to: the link stays),
// which takes the old file's permissions and is then renamed over it.
// Folders missing on the way are made. 0, or the system's error number of
// the step that failed (the file is then as it was).
uint32_t ReplaceFileBytes(const std::string& path, std::string_view bytes);
