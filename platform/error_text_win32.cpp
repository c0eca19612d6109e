// The system's error texts through FormatMessageW: the ANSI call gives them
// in the ANSI code page (1251 for Cyrillic, 932 for Japanese), which a UTF-8
// reader shows as garbage.
#include <windows.h>

#include "platform/error_text.h"

std::string SystemErrorUtf8(uint32_t error) {
  WCHAR text[512];
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                error, 0, text, 512, nullptr);
  // The system's texts end in a line end (and often a full stop).
  while (length > 0 && (text[length - 1] == L'\r' || text[length - 1] == L'\n' ||
                        text[length - 1] == L'.' || text[length - 1] == L' ')) {
    --length;
  }
  if (length == 0) return "error " + std::to_string(error);
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  if (size <= 0) return "error " + std::to_string(error);
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), bytes.data(), size, nullptr,
                      nullptr);
  return bytes;
}
