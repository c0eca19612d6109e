// Folder walking on POSIX: each entry's kind as the entry itself is (a link
// is a link, whatever it leads to), sizes, link targets; and the shell
// patterns of --exclude, against the system's fnmatch.
#include "platform/folders.h"

#include <fnmatch.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/shell_pattern.h"
#include "temp_dir.h"

namespace {

const TFolderEntry* Find(const std::vector<TFolderEntry>& entries, const std::string& name) {
  const auto at = std::find_if(entries.begin(), entries.end(),
                               [&](const TFolderEntry& entry) { return entry.Name == name; });
  return at == entries.end() ? nullptr : &*at;
}

TEST(Folders, EntriesAreTheEntriesThemselves) {
  TTempDir dir;
  dir.Write("file.txt", "12345");
  dir.MakeDir("sub");
  dir.Write("sub/inner.txt", "x");
  const std::string root = dir.Path.string();
  ASSERT_EQ(::symlink("file.txt", (dir.Path / "to-file").c_str()), 0);
  ASSERT_EQ(::symlink("sub", (dir.Path / "to-folder").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", (dir.Path / "dangling").c_str()), 0);
  ASSERT_EQ(::symlink("loop", (dir.Path / "loop").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir.Path / "fifo").c_str(), 0600), 0);
  const std::string blanks = "a name\nwith \xff lines";
  dir.Write(blanks, "");

  std::vector<TFolderEntry> entries;
  uint32_t error = 0;
  ASSERT_EQ(ListFolder(root, entries, error), TListResult::lrListed);
  EXPECT_EQ(entries.size(), 8u);  // no "." and ".."
  struct TCase {
    const char* Name;
    TEntryKind Kind;
    int64_t Size;
    const char* Target;
  };
  const TCase cases[] = {
      {"file.txt", TEntryKind::ekFile, 5, ""},        {"sub", TEntryKind::ekFolder, -1, ""},
      {"to-file", TEntryKind::ekLink, 8, "file.txt"}, {"to-folder", TEntryKind::ekLink, 3, "sub"},
      {"dangling", TEntryKind::ekLink, 7, "nowhere"}, {"loop", TEntryKind::ekLink, 4, "loop"},
      {"fifo", TEntryKind::ekOther, 0, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TFolderEntry* found = Find(entries, c.Name);
    ASSERT_NE(found, nullptr);
    TFolderEntry entry = *found;
    EXPECT_EQ(entry.Kind, c.Kind);
    // A link's target is read at once; the size and time of what the
    // listing told the kind of, when looked at as the walk does later.
    if (entry.Kind == TEntryKind::ekLink) {
      EXPECT_EQ(entry.SizeUnknown, 0);
    }
    if (entry.SizeUnknown) {
      ASSERT_EQ(LookAtEntry(root + "/" + c.Name, entry.Size, entry.ChangedAt), 1);
    }
    if (c.Size >= 0) {
      EXPECT_EQ(entry.Size, c.Size);
    }
    EXPECT_EQ(entry.LinkTarget, c.Target);
    EXPECT_GT(entry.ChangedAt, 0);
  }
  // Looking at a link tells of the link, not of what it leads to; an entry
  // gone since it was listed cannot be looked at.
  int64_t size = 0, changedAt = 0;
  ASSERT_EQ(LookAtEntry(root + "/to-folder", size, changedAt), 1);
  EXPECT_EQ(size, 3);
  EXPECT_EQ(LookAtEntry(root + "/gone", size, changedAt), 0);
  ASSERT_NE(Find(entries, blanks), nullptr);
  EXPECT_EQ(Find(entries, blanks)->Kind, TEntryKind::ekFile);
}

TEST(Folders, AFolderThatCannotBeListedSaysWhy) {
  TTempDir dir;
  std::vector<TFolderEntry> entries;
  uint32_t error = 0;
  EXPECT_EQ(ListFolder((dir.Path / "missing").string(), entries, error), TListResult::lrFailed);
  EXPECT_EQ(error, static_cast<uint32_t>(ENOENT));
  const std::string file = dir.Write("file", "x");
  EXPECT_EQ(ListFolder(file, entries, error), TListResult::lrFailed);
  EXPECT_EQ(error, static_cast<uint32_t>(ENOTDIR));
  // Without read permission (root reads every folder).
  if (::geteuid() != 0) {
    const std::string closed = dir.MakeDir("closed");
    ::chmod(closed.c_str(), 0);
    EXPECT_EQ(ListFolder(closed, entries, error), TListResult::lrFailed);
    EXPECT_EQ(error, static_cast<uint32_t>(EACCES));
    ::chmod(closed.c_str(), 0700);
  }
}

TEST(ShellPattern, MatchesAsTheShellDoes) {
  struct TCase {
    const char* Name;
    const char* Pattern;
    bool Matches;
  };
  const TCase cases[] = {
      {"a.o", "*.o", true},
      {"a.o.c", "*.o", false},
      {".hidden", "*", true},  // a leading dot is a byte like any other here
      {"", "*", true},
      {"", "?", false},
      {"abc", "a?c", true},
      {"ac", "a?c", false},
      {"abc", "a[bx]c", true},
      {"axc", "a[!b]c", true},
      {"abc", "a[!b]c", false},
      {"abc", "a[^b]c", false},
      {"a-c", "a[a-]c", true},
      {"a]c", "a[]]c", true},
      {"abc", "a[a-c]c", true},
      {"adc", "a[a-c]c", false},
      {"a[c", "a[c", true},  // no closing bracket: the '[' is itself
      {"a*c", "a\\*c", true},
      {"abc", "a\\*c", false},
      {"CVS", "CVS", true},
      {"cvs", "CVS", false},
      {"aaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*b", true},
      {"aaaaaaaaaaaaaaaaaaaaaaaac", "*a*a*a*a*a*a*b", false},
      {"x\xff", "x?", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + " / " + c.Pattern);
    EXPECT_EQ(MatchesShellPattern(c.Name, c.Pattern), c.Matches);
    EXPECT_EQ(::fnmatch(c.Pattern, c.Name, 0) == 0, c.Matches);
  }
  EXPECT_TRUE(MatchesShellPattern("cvs", "CVS", true));
  EXPECT_TRUE(MatchesShellPattern("Makefile", "m[a-c]KE*", true));
}

// Random names and patterns of a small alphabet: the matcher agrees with
// fnmatch on every one.
TEST(ShellPattern, AgreesWithFnmatch) {
  std::mt19937 random(29);
  const std::string names = "ab.-";
  const std::string tokens[] = {"a",    "b",    ".",     "-",   "*",    "?",
                                "[ab]", "[!a]", "[a-b]", "\\*", "[.-]", "[]a]"};
  for (int round = 0; round < 20000; ++round) {
    std::string name, pattern;
    for (int i = static_cast<int>(random() % 7); i > 0; --i) name += names[random() % names.size()];
    for (int i = static_cast<int>(random() % 5); i > 0; --i) pattern += tokens[random() % 12];
    ASSERT_EQ(MatchesShellPattern(name, pattern), ::fnmatch(pattern.c_str(), name.c_str(), 0) == 0)
        << "name '" << name << "' pattern '" << pattern << "'";
  }
}

}  // namespace
