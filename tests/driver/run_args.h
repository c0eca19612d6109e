// Runs RunSteps as the program would run it with these arguments (after the
// program's name), on a fresh memory console whose standard output is a pipe
// (or the console).
#pragma once

#include <string>
#include <vector>

#include "console/memory_console.h"
#include "driver/run.h"

inline TRunEnd RunArguments(const std::vector<std::string>& arguments, bool console = false,
                            const TRunConfig& config = {}) {
  MemReset(80, 25, 0x07, console);
  std::vector<std::string> owned = {"ltw"};
  owned.insert(owned.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : owned) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return RunSteps(static_cast<int>(owned.size()), argv.data(), config);
}
