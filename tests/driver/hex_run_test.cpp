// The rule that opens the viewer on a binary pair in HEX mode: a NUL byte
// among the first 64 KiB of a file's lines, UTF-16 text among them.
#include "driver/hex_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linestore/lines.h"
#include "linestore/loader.h"
#include "linestore/test_lines.h"

namespace {

TEST(HexRunTest, NulInTheFirst64KiB) {
  const std::string line(1000, 'a');
  std::vector<std::string> late(70, line);  // 70 lines of 1,001 bytes: past 64 KiB
  late.back()[10] = '\0';
  std::vector<std::string> early(70, line);
  early[60][999] = '\0';  // byte 61,059
  const struct {
    const char* Name;
    std::vector<std::string> Lines;
    bool Binary;
  } cases[] = {
      {"plain text", {"one", "two"}, false},
      {"no lines", {}, false},
      {"a NUL in the first line", {std::string("ELF\0", 4), "x"}, true},
      {"UTF-16 text", {std::string("a\0b\0", 4), std::string("\0c\0", 3)}, true},
      {"a NUL within 64 KiB", early, true},
      {"a NUL past 64 KiB", late, false},
  };
  for (const auto& c : cases) {
    TRecordList list;
    ASSERT_TRUE(FillTestLines(list, c.Lines));
    EXPECT_EQ(LinesLookBinary(list), c.Binary) << c.Name;
    FreeLines(list);
  }
}

}  // namespace
