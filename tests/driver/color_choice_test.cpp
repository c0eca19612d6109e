// Whether a run shows colours (--color, --no-color, NO_COLOR, the
// terminal's colours), and the viewer's colours from the colours file with
// its warnings.
#include "driver/color_choice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "console/memory_console.h"
#include "driver/cmdline.h"
#include "temp_dir.h"

namespace {

// NO_COLOR as a case sets it (nullopt: unset), put back afterwards.
class TNoColor {
 public:
  // The old value is copied into a string before the variable is touched, because setenv and
  // unsetenv may invalidate the pointer getenv returned.
  explicit TNoColor(std::optional<std::string> value) {
    if (const char* old = std::getenv("NO_COLOR")) Old = old;
    if (value) {
      ::setenv("NO_COLOR", value->c_str(), 1);
    } else {
      ::unsetenv("NO_COLOR");
    }
  }
  // Unsets the variable when it was not set before, so that later tests see the environment as it
  // was.
  ~TNoColor() {
    if (Old) {
      ::setenv("NO_COLOR", Old->c_str(), 1);
    } else {
      ::unsetenv("NO_COLOR");
    }
  }

 private:
  // nullopt means the variable was not set, which is not the same as set to an empty string; the
  // destructor needs the difference.
  std::optional<std::string> Old;
};

// Uses EXPECT_EQ because gtest's ASSERT macros cannot be used in a function that returns a value;
// on a wrong outcome the failure is recorded and the options are still returned.
TOptions Parsed(const std::vector<std::string>& arguments) {
  const TParsedCommandLine parsed = ParseCommandLine(arguments);
  EXPECT_EQ(parsed.Outcome, TCommandLine::Names);
  return parsed.Options;
}

TEST(ColorChoiceTest, ColoursOrNone) {
  const struct {
    const char* Name;
    std::vector<std::string> Arguments;
    std::optional<std::string> NoColor;
    int32_t Colors;  // what the terminal's entry tells
    bool IsConsole;  // standard output is the terminal
    bool Wanted;
  } cases[] = {
      {"a terminal of 16 colours", {"a", "b"}, std::nullopt, 16, true, true},
      {"a terminal of 8 colours", {"a", "b"}, std::nullopt, 8, true, true},
      {"a terminal of 2 colours", {"a", "b"}, std::nullopt, 2, true, false},
      {"a terminal whose entry names none", {"a", "b"}, std::nullopt, 0, true, false},
      {"NO_COLOR set", {"a", "b"}, "1", 16, true, false},
      {"NO_COLOR empty still colours", {"a", "b"}, "", 16, true, true},
      {"no terminal", {"a", "b"}, std::nullopt, 16, false, false},
      {"--no-color", {"--no-color", "a", "b"}, std::nullopt, 16, true, false},
      {"--color=never", {"--color=never", "a", "b"}, std::nullopt, 16, true, false},
      {"--color=always over NO_COLOR and 2 colours",
       {"--color=always", "a", "b"},
       "1",
       2,
       true,
       true},
      {"--color=auto after --no-color",
       {"--no-color", "--color=auto", "a", "b"},
       std::nullopt,
       16,
       true,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Lives for one pass of the loop, so each case starts again from the environment the test was
    // run with.
    const TNoColor noColor(c.NoColor);
    MemReset(80, 25, 0x07, c.IsConsole);
    MemSetColors(c.Colors);
    const TOptions options = Parsed(c.Arguments);
    // Only the switch's value is passed in, so NO_COLOR and the console have to be set up before
    // this call.
    EXPECT_EQ(ColorsWanted(options.Text.Color), c.Wanted);
    std::string file;
    const TViewColors colors = ViewerColors(options, file);
    // Plain is the reverse of Wanted: 1 when the run shows no colours.
    EXPECT_EQ(colors.Plain, c.Wanted ? 0 : 1);
  }
}

// The file --colors names, else the user's own under XDG_CONFIG_HOME; its
// warnings on standard error unless -z, and none read without colours.
TEST(ColorChoiceTest, ColoursFileAndItsWarnings) {
  // Stays unset for the whole test: a NO_COLOR from outside would turn colours off, and then no
  // colours file would be read.
  const TNoColor noColor(std::nullopt);
  const TTempDir dir;
  const std::string named = dir.Write("mine", "same = black on white\nsame = oops\n");
  dir.MakeDir("config/linetwin");
  const std::string own = dir.Write("config/linetwin/colors", "differs = yellow on blue\n# fine\n");
  const std::string config = (dir.Path / "config").string();
  const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
  const std::optional<std::string> keep =
      oldConfig ? std::optional<std::string>(oldConfig) : std::nullopt;
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  const struct {
    const char* Name;
    std::vector<std::string> Arguments;
    // What ViewerColors hands back through its second argument: the name even when that file is
    // missing, empty when none is read.
    std::string File;
    std::string Errors;
    TColorRole Role;  // a role the file sets, and its colours
    // Background in the high four bits, foreground in the low four: yellow (14) on blue (1) is
    // 0x1E, black (0) on white (15) is 0xF0.
    uint8_t Attr;
  } cases[] = {
      {"the user's own file", {"a", "b"}, own, "", clDiffers, 0x1E},
      {"--colors FILE",
       {"--colors", named, "a", "b"},
       named,
       "ltw: " + named + ":2: expected \"foreground on background\" after \"same =\"\n",
       clSame,
       0xF0},
      {"--colors=FILE, quiet", {"--colors=" + named, "-z", "a", "b"}, named, "", clSame, 0xF0},
      {"a named file missing",
       {"--colors", named + "x", "a", "b"},
       named + "x",
       "ltw: " + named + "x: cannot be read: No such file or directory\n",
       clSame,
       DefaultColor(clSame)},
      {"without colours nothing is read",
       {"--no-color", "--colors", named, "a", "b"},
       "",
       "",
       clSame,
       DefaultColor(clSame)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case expects its own warnings alone, so the console starts afresh.
    MemReset();
    std::string file;
    const TViewColors colors = ViewerColors(Parsed(c.Arguments), file);
    EXPECT_EQ(file, c.File);
    EXPECT_EQ(MemErrorOutput(), c.Errors);
    EXPECT_EQ(colors.Attr[c.Role], c.Attr);
  }
  // Reached even after a failed case, since EXPECT does not leave the test; an ASSERT in the loop
  // would skip this and leave the variable on the scratch folder.
  if (keep) {
    ::setenv("XDG_CONFIG_HOME", keep->c_str(), 1);
  } else {
    ::unsetenv("XDG_CONFIG_HOME");
  }
}

}  // namespace
