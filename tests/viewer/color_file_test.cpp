// The colours file: lines read or refused with their warnings, the text
// written back with only the changed roles' lines touched, and the file
// saved whole through a file renamed over it.
#include "viewer/color_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "temp_dir.h"

namespace {

// A role's colour as a file gives it.
struct TRoleColor {
  TColorRole Role;
  uint8_t Attr;
};

struct TColorTextCase {
  const char* Name;
  std::string Text;
  std::vector<TColorWarning> Warnings;  // line and the start of what was wrong
  std::vector<TRoleColor> Changed;      // roles off their defaults
};

std::vector<TColorTextCase> ColorTextCases() {
  return {
      {"a good line",
       "differing-chars = yellow on red\nsame = black on light-grey\n",
       {},
       {{clSame, 0x70}}},
      {"every colour name, and the grey spellings",
       "frame = light-magenta on dark-grey\nruler = light-gray on dark-gray\n"
       "prompt = white on brown\n",
       {},
       {{clFrame, 0x8D}, {clRuler, 0x87}, {clPrompt, 0x6F}}},
      {"comments and blank lines",
       "# my colours\n\n   # indented\n\t\nfound = red on black\n",
       {},
       {{clFound, 0x04}}},
      {"trailing and leading blanks",
       "  filler   =  blue   on   cyan  \t \n",
       {},
       {{clFiller, 0x31}}},
      {"CR LF line ends",
       "frame = white on blue\r\nruler = red on blue\r\n",
       {},
       {{clFrame, 0x1F}, {clRuler, 0x14}}},
      {"no line end on the last line", "fold = green on black", {}, {{clFold, 0x02}}},
      {"unknown role",
       "frame = white on blue\nframes = red on blue\n",
       {{2, "unknown role \"frames\""}},
       {{clFrame, 0x1F}}},
      {"unknown colour", "same = white on purple\n", {{1, "unknown colour \"purple\""}}, {}},
      {"unknown foreground", "same = Yellow on red\n", {{1, "unknown colour \"Yellow\""}}, {}},
      {"missing on", "same = white blue\n", {{1, "expected \"foreground on background\""}}, {}},
      {"one colour only", "same = white\n", {{1, "expected \"foreground on background\""}}, {}},
      {"words after the background",
       "same = white on blue now\n",
       {{1, "expected \"foreground on background\""}},
       {}},
      {"no equals sign", "same white on blue\n", {{1, "expected \"role = "}}, {}},
      {"a repeated role keeps its first line",
       "same = white on blue\nsame = red on black\n",
       {{2, "role \"same\" again (line 1"}},
       {{clSame, 0x1F}}},
      {"an unreadable line does not count as the role's first",
       "same = red on plum\nsame = red on black\n",
       {{1, "unknown colour \"plum\""}},
       {{clSame, 0x04}}},
      {"binary garbage",
       std::string("\x7f"
                   "ELF\x02\x01\0\0same = red on black\n",
                   26),
       {{0, "not a text file"}},
       {}},
      {"garbage without NUL bytes",
       "\xff\xfe\x01garbage\n=\n",
       {{1, "expected \"role = "}, {2, "unknown role \"\""}},
       {}},
  };
}

TEST(ColorFileTest, LinesReadOrRefused) {
  for (const TColorTextCase& c : ColorTextCases()) {
    SCOPED_TRACE(c.Name);
    const TColorText read = ReadColorText(c.Text);
    ASSERT_EQ(read.Warnings.size(), c.Warnings.size());
    for (size_t k = 0; k < c.Warnings.size(); ++k) {
      EXPECT_EQ(read.Warnings[k].Line, c.Warnings[k].Line) << k;
      EXPECT_EQ(read.Warnings[k].What.rfind(c.Warnings[k].What, 0), 0u) << read.Warnings[k].What;
    }
    TColorSet expected = DefaultColorSet();
    for (const TRoleColor& changed : c.Changed) expected[changed.Role] = changed.Attr;
    EXPECT_EQ(read.Colors, expected);
  }
}

// Every role's name reads back as itself, and every attribute as its text.
TEST(ColorFileTest, EveryRoleAndAttributeReadsBack) {
  for (int role = 0; role < kColorRoles; ++role) {
    for (int attr = 0; attr < 256; attr += 37) {
      const std::string line = std::string(kColorRoleTable[role].Name) + " = " +
                               ColorPairText(static_cast<uint8_t>(attr)) + "\n";
      const TColorText read = ReadColorText(line);
      EXPECT_TRUE(read.Warnings.empty()) << line;
      EXPECT_EQ(read.Colors[role], attr) << line;
    }
  }
}

struct TWriteCase {
  const char* Name;
  std::string Text;
  std::vector<TRoleColor> Set;  // the colours saved, off the text's own
  std::string Written;
};

// Writing back changes only the lines of roles whose colours changed.
TEST(ColorFileTest, WritingKeepsEveryOtherLine) {
  const std::vector<TWriteCase> cases = {
      {"a role's line rewritten, comments and bad lines kept",
       "# mine\nsame   =  white on blue # odd\nsame = red on black\nbogus = 1\n"
       "frame = white on black\n",
       {{clFrame, 0x1E}},
       "# mine\nsame   =  white on blue # odd\nsame = red on black\nbogus = 1\n"
       "frame = yellow on blue\n"},
      {"a role without a line added at the end",
       "# mine\nsame = white on blue\n",
       {{clFound, 0x0C}},
       "# mine\nsame = white on blue\nfound = light-red on black\n"},
      {"no line end at the end",
       "same = white on blue",
       {{clFound, 0x0C}},
       "same = white on blue\nfound = light-red on black\n"},
      {"CR LF kept, and used for a new line",
       "# mine\r\nsame = white on blue\r\n",
       {{clSame, 0x2F}, {clRuler, 0x01}},
       "# mine\r\nsame = white on green\r\nruler = blue on black\r\n"},
      {"an empty file", "", {{clSame, 0x2F}}, "same = white on green\n"},
      {"the unchanged text as it was", "# only a comment\n\n", {}, "# only a comment\n\n"},
      {"a role set back to its default keeps a line",
       "same = red on black\n",
       {{clSame, DefaultColor(clSame)}},
       "same = white on blue\n"},
  };
  for (const TWriteCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TColorSet colors = ReadColorText(c.Text).Colors;
    for (const TRoleColor& set : c.Set) colors[set.Role] = set.Attr;
    const std::string written = WriteColorText(c.Text, colors);
    EXPECT_EQ(written, c.Written);
    EXPECT_EQ(ReadColorText(written).Colors, colors) << "reads back as saved";
  }
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Whole files: a missing file is the defaults (a warning only when named),
// a directory or an unreadable file a warning naming it.
TEST(ColorFileTest, WholeFiles) {
  const TTempDir dir;
  const std::string good = dir.Write("good", "same = black on white\nsam = red on red\n");
  const std::string folder = dir.MakeDir("folder");
  const std::string missing = (dir.Path / "missing").string();
  struct {
    const char* Name;
    std::string Path;
    bool Named;
    std::vector<std::string> Warnings;
    uint8_t Same;
  } cases[] = {
      {"a file with a bad line", good, false, {good + ":2: unknown role \"sam\""}, 0xF0},
      {"the default file missing", missing, false, {}, DefaultColor(clSame)},
      {"a named file missing",
       missing,
       true,
       {missing + ": cannot be read: "},
       DefaultColor(clSame)},
      {"a directory", folder, false, {folder + ": is a directory"}, DefaultColor(clSame)},
      {"a named directory", folder, true, {folder + ": is a directory"}, DefaultColor(clSame)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TColorFile read = ReadColorFile(c.Path, c.Named);
    ASSERT_EQ(read.Warnings.size(), c.Warnings.size());
    for (size_t k = 0; k < c.Warnings.size(); ++k) {
      EXPECT_EQ(read.Warnings[k].rfind(c.Warnings[k], 0), 0u) << read.Warnings[k];
    }
    EXPECT_EQ(read.Colors[clSame], c.Same);
  }
}

// Root reads every file: the read then runs in a child that is nobody.
TEST(ColorFileDeathTest, UnreadableFileWarns) {
  const TTempDir dir;
  ::chmod(dir.Path.c_str(), 0755);
  const std::string locked = dir.Write("locked", "same = black on white\n");
  ::chmod(locked.c_str(), 0);
  EXPECT_EXIT(
      {
        if (::geteuid() == 0 && ::setuid(65534) != 0) std::exit(3);
        const TColorFile read = ReadColorFile(locked, false);
        for (const std::string& warning : read.Warnings)
          std::fprintf(stderr, "[%s]\n", warning.c_str());
        std::exit(read.Warnings.size() == 1 && read.Colors == DefaultColorSet() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "\\[.*/locked: cannot be read: Permission denied\\]");
}

// Many bad lines: the first ten, and a count of the rest.
TEST(ColorFileTest, ManyBadLinesAreCounted) {
  const TTempDir dir;
  std::string text;
  for (int k = 0; k < 25; ++k) text += "nonsense\n";
  const std::string path = dir.Write("many", text);
  const TColorFile read = ReadColorFile(path, false);
  ASSERT_EQ(read.Warnings.size(), 11u);
  EXPECT_EQ(read.Warnings[9].rfind(path + ":10: ", 0), 0u);
  EXPECT_EQ(read.Warnings[10], path + ": 15 more lines cannot be read");
}

TColorSet WithSame(uint8_t attr) {
  TColorSet colors = DefaultColorSet();
  colors[clSame] = attr;
  return colors;
}

// Saving makes the missing folders, changes only the changed role's line
// and leaves no other file behind.
TEST(ColorFileTest, SaveMakesTheFolderAndKeepsTheRest) {
  const TTempDir dir;
  const std::string path = (dir.Path / "config" / "linetwin" / "colors").string();
  EXPECT_EQ(SaveColorFile(path, DefaultColorSet(), WithSame(0x2F)), "");
  EXPECT_EQ(FileText(path), "same = white on green\n");
  // A line the user wrote meanwhile stays, and so does a role this save did
  // not change, although the viewer's colours differ from it.
  std::ofstream(path, std::ios::binary)
      << "# by hand\nsame = white on green\nframe = red on black\n";
  TColorSet before = WithSame(0x2F);
  TColorSet after = before;
  after[clRuler] = 0x0E;
  EXPECT_EQ(SaveColorFile(path, before, after), "");
  EXPECT_EQ(FileText(path),
            "# by hand\nsame = white on green\nframe = red on black\nruler = yellow on black\n");
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path / "config" / "linetwin")) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1u) << "no temporary file left";
}

// A symbolic link is followed: the file it leads to gets the text, and the
// link stays a link; the file's permissions stay.
TEST(ColorFileTest, SaveFollowsALinkAndKeepsPermissions) {
  const TTempDir dir;
  const std::string real = dir.Write("real", "# real\n");
  ::chmod(real.c_str(), 0604);
  const std::string link = (dir.Path / "colors").string();
  std::filesystem::create_symlink("real", link);
  EXPECT_EQ(SaveColorFile(link, DefaultColorSet(), WithSame(0x2F)), "");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(FileText(real), "# real\nsame = white on green\n");
  struct stat info {};
  ASSERT_EQ(::stat(real.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0604u);
}

// A folder the file cannot be written into: the message says why, and the
// file is as it was. Root writes into every folder: the save then runs in
// a child that is nobody.
TEST(ColorFileDeathTest, SaveIntoAReadOnlyFolderFails) {
  const TTempDir dir;
  const std::string folder = dir.MakeDir("locked");
  const std::string path = folder + "/colors";
  std::ofstream(path, std::ios::binary) << "# as it was\n";
  ::chmod(dir.Path.c_str(), 0755);
  ::chmod(folder.c_str(), 0555);
  EXPECT_EXIT(
      {
        if (::geteuid() == 0 && ::setuid(65534) != 0) std::exit(3);
        const std::string failed = SaveColorFile(path, DefaultColorSet(), WithSame(0x2F));
        std::fprintf(stderr, "[%s]\n", failed.c_str());
        std::exit(FileText(path) == "# as it was\n" ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "\\[Cannot save .*/locked/colors: Permission denied\\]");
  ::chmod(folder.c_str(), 0755);
}

}  // namespace
