// File names are outside input: on the console every byte of a name is shown
// as its glyph, line ends, backspace and bell included, wherever the program
// writes a name (progress line, verdict, load failure). Into a pipe the bytes
// go unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compare/codepages.h"
#include "console/memory_console.h"
#include "driver/run.h"
#include "linestore/heap.h"
#include "temp_dir.h"

namespace {

// Every byte that console text output would act on, and an escape sequence.
const std::string kName = "n\r\n\b\a\x1b[2Jx.txt";

class NamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HeapSetBudget(-1);
    named_ = dir_.Write(kName, "one\ntwo\n");
    same_ = dir_.Write("same.txt", "one\r\ntwo\r\n");
    missing_ = (dir_.Path / ("m" + kName)).string();
  }

  uint8_t Run(std::vector<std::string> arguments, bool console) {
    MemReset(120, 25, 0x07, console);
    arguments.insert(arguments.begin(), "ltw");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return static_cast<uint8_t>(
        ExitCode(RunSteps(static_cast<int>(arguments.size()), argv.data()).Code));
  }

  static std::string Row(int row) {
    std::string text = MemRowText(row);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  TTempDir dir_;
  std::string named_, same_, missing_;
};

TEST_F(NamesTest, ShownAsGlyphsOnTheConsole) {
  EXPECT_EQ(Run({"-b", named_, same_}, true), 0);
  EXPECT_EQ(Row(1), "Please wait, loading and comparing...");
  EXPECT_EQ(Row(2), "\"" + named_ + "\"  loading Ok");
  EXPECT_EQ(Row(3), "\"" + same_ + "\"  loading Ok");
  EXPECT_EQ(Row(5), "\"" + named_ + "\" and \"" + same_ + "\" are identical");
  EXPECT_EQ(MemBeepCount(), 0u);

  EXPECT_EQ(Run({"-b", same_, missing_}, true), 2);
  EXPECT_EQ(Row(4), "Can't load file 2 \"" + missing_ + "\": No such file or directory");
  EXPECT_EQ(MemBeepCount(), 0u);
}

TEST_F(NamesTest, UnchangedIntoAPipe) {
  EXPECT_EQ(Run({"-b", same_, missing_}, false), 2);
  EXPECT_NE(
      MemRawOutput().find("\nCan't load file 2 \"" + missing_ + "\": No such file or directory\n"),
      std::string::npos);
  EXPECT_EQ(Run({"-b", named_, same_}, false), 0);
  EXPECT_NE(MemRawOutput().find("\"" + named_ + "\"  loading Ok\n"), std::string::npos);
}

}  // namespace
