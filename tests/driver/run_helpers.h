// Helpers shared by the tests of whole runs: the texts a run writes to
// standard output, and batch mode's streamed verdict run against the full load.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline const std::string kWait = "Please wait, loading and comparing...\n";
// The system's texts for the failures the tests make (POSIX).
inline const std::string kNoSuchFile = "No such file or directory";
inline const std::string kIsDirectory = "Is a directory";

// Enough that no run here runs out; a budget lets every run check that it
// gave back every byte it took.
constexpr int64_t kPlenty = int64_t{1} << 40;
// No budget at all.
constexpr int64_t kNoBudget = -1;

// The progress line into a pipe: "name"  loading , then the end (no spinner).
std::string Progress(const std::string& name, const std::string& end = "Ok");

// The load failure's lines: the file's digit and name, and the system's
// text for why it failed.
std::string CantLoad(int digit, const std::string& name, const std::string& reason);

// n numbered lines with LF ends.
std::string Numbered(int n, int from = 0);

// One whole run as a row of a table: the arguments after the program's
// name, the exit code, and what standard output shows before the closing
// block.
struct TRunCase {
  const char* Name;
  std::vector<std::string> Arguments;
  uint8_t Code;
  std::string Output;
};

struct TOutcome {
  uint8_t Code;
  bool Closing;
  std::string Output;
};

// One run, the verdict streamed or from the full load, under a budget; it
// must give back every byte and leave no line behind.
TOutcome RunOnce(const std::vector<std::string>& arguments, bool streamed,
                 int64_t budget = kPlenty);

// The run both ways: they must agree in everything. Gives the outcome.
TOutcome RunBothWays(const std::vector<std::string>& arguments, int64_t budget = kPlenty);
