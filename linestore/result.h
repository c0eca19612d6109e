// Outcome of loading one file.
#pragma once

#include <cstdint>

enum class TResult : uint8_t {
  Ok = 0,     // done
  LdErr = 1,  // the file cannot be opened or read
  NoMem = 2,  // memory ran out
  // The name is a character device (a terminal, a serial port, the null
  // device), refused unopened: its reads wait for keys or never end.
  Device = 3,
};
