// Names between the program's UTF-8 and the wide functions of Win32, for
// the platform's Win32 sources (defined in files_win32.cpp).
#pragma once

#include <string>
#include <string_view>

// The full \\?\ form of a UTF-8 name, as every wide call takes it; false
// for a name that is not valid UTF-8 or too long.
bool WideName(const std::string& name, std::wstring& wide);

// UTF-16 to UTF-8; false for a lone surrogate.
bool Utf8Name(std::wstring_view wide, std::string& bytes);
