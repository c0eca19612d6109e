// How names are taken apart under either platform's rules: separators, the
// Win32 prefixes, and where the last component starts.
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Paths, LastComponentUnderBothRules) {
  struct TCase {
    std::string Name;
    size_t Posix, Win32;  // where the last component starts
  };
  const std::vector<TCase> cases = {
      {"", 0, 0},
      {"a.txt", 0, 0},
      {"/x/a.txt", 3, 3},
      {"/x/", 3, 3},
      {"dir.d/file", 6, 6},
      {"c:\\x\\a.txt", 0, 5},  // neither ':' nor '\\' separates on POSIX
      {"Z:a.txt", 0, 2},
      {"x\\y/z", 4, 4},
      {"\\\\?\\Z:\\tmp\\p.txt", 0, 11},
      {"\\\\?\\p.txt", 0, 4},  // the prefix alone is the directory
      {"\\\\.\\COM1", 0, 4},
      {"\\\\x\\share\\f", 0, 10},  // a server share is no prefix
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(LastComponentStart(c.Name, kPosixNameRules), c.Posix);
    EXPECT_EQ(LastComponentStart(c.Name, kWin32NameRules), c.Win32);
  }
}

TEST(Paths, SeparatorsAndPrefixes) {
  for (const char c : {'/', '\\', ':', '.', 'a'}) {
    SCOPED_TRACE(c);
    EXPECT_EQ(IsPathSeparator(c, kPosixNameRules), c == '/');
    EXPECT_EQ(IsPathSeparator(c, kWin32NameRules), c == '/' || c == '\\' || c == ':');
  }
  struct TCase {
    std::string Name;
    size_t Win32;
  };
  const std::vector<TCase> cases = {
      {"\\\\?\\Z:\\a", 4}, {"\\\\.\\COM1", 4}, {"\\\\?\\", 4},  {"\\\\?", 0},
      {"\\\\x\\a", 0},     {"//?/Z:/a", 0},    {"\\?\\\\a", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(PathPrefixLength(c.Name, kPosixNameRules), 0u);
    EXPECT_EQ(PathPrefixLength(c.Name, kWin32NameRules), c.Win32);
  }
  EXPECT_EQ(PlatformNameRules().Separator, '/');
  EXPECT_FALSE(PlatformNameRules().Win32);
}

}  // namespace
