// Outcome of loading one file or comparing two line lists.
#pragma once

#include <cstdint>

enum TResult : uint8_t {
  Ok = 0,     // done
  LdErr = 1,  // the file cannot be opened or read
  NoMem = 2,  // memory ran out
};
