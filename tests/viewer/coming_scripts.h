// What the tests of rows as they come share: a pair of numbered lines, the
// second file with lines changed, inserted and deleted here and there (one
// change near the start, so the first screen comes early), and scripts of
// keys played on it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "console/keycodes.h"
#include "console/memory_console.h"

struct TPair {
  std::vector<std::string> First;
  std::vector<std::string> Second;
};

inline TPair ScatteredPair(uint32_t seed, int32_t lines) {
  std::mt19937 random(seed);
  TPair pair;
  for (int32_t n = 1; n <= lines; n++) pair.First.push_back("line " + std::to_string(n));
  for (size_t n = 0; n < pair.First.size(); n++) {
    const std::string& line = pair.First[n];
    if (n == 3) {
      pair.Second.push_back("changed near the start");
      continue;
    }
    switch (random() % 25) {
      case 0:
        break;
      case 1:
        pair.Second.push_back("inserted " + std::to_string(n));
        pair.Second.push_back(line);
        break;
      case 2:
        pair.Second.push_back(line + " changed");
        break;
      default:
        pair.Second.push_back(line);
    }
  }
  return pair;
}

inline std::vector<TTypedKey> Keys(std::initializer_list<TKeyCode> codes) {
  return {codes.begin(), codes.end()};
}

inline std::vector<TTypedKey> Then(std::vector<TTypedKey> keys,
                                   const std::vector<TTypedKey>& more) {
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}

struct TScript {
  const char* Name;
  std::vector<TTypedKey> Keys;
};
