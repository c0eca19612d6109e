// Two folders: the listing of batch mode on trees the tests make (its
// lines, their order and the exit code), the refusals around folders, and
// the folder list on the memory console opening a pair and coming back.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console/memory_console.h"
#include "driver/folder_compare.h"
#include "driver/folder_run.h"
#include "driver/folder_walk.h"
#include "driver/run_args.h"
#include "driver/run_helpers.h"
#include "temp_dir.h"
#include "viewer/colors.h"
#include "viewer/folder_rows.h"

namespace {

namespace fs = std::filesystem;

// Two trees under one scratch folder: "a" and "b".
struct TTrees {
  TTrees() : A(Dir.MakeDir("a")), B(Dir.MakeDir("b")) {}
  // Writes the same file into both trees.
  void Both(const std::string& path, const std::string& bytes) { Write(path, bytes, bytes); }
  void Write(const std::string& path, const std::string& one, const std::string& two) {
    Dir.MakeDir(fs::path("a/" + path).parent_path().string());
    Dir.MakeDir(fs::path("b/" + path).parent_path().string());
    Dir.Write("a/" + path, one);
    Dir.Write("b/" + path, two);
  }
  void Link(const std::string& tree, const std::string& path, const std::string& target) {
    ASSERT_EQ(::symlink(target.c_str(), (Dir.Path / tree / path).c_str()), 0);
  }
  TTempDir Dir;
  std::string A, B;
};

class FolderTest : public ::testing::Test, public TTrees {};

TEST(FolderRows, EscapedPathsAreOneLineEach) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain/name.txt", "plain/name.txt"},
      {"with blank", "with blank"},
      {"line\nend", "line\\nend"},
      {"tab\there", "tab\\there"},
      {"cr\r", "cr\\x0d"},
      {"esc\x1b[31m", "esc\\x1b[31m"},
      {"del\x7f", "del\\x7f"},
      {"back\\slash", "back\\\\slash"},
      {"\xff\xfe bytes", "\xff\xfe bytes"},  // not UTF-8: the bytes as they are
      {"\xd0\xaf", "\xd0\xaf"},
  };
  for (const auto& [path, escaped] : cases) EXPECT_EQ(EscapedPath(path), escaped) << escaped;
}

// A tree case: what the test puts into both trees, the switches, the lines
// listed and the exit code.
struct TTreeCase {
  const char* Name;
  std::function<void(TTrees&)> Make;
  std::vector<std::string> Switches;
  std::vector<std::string> Lines;
  uint8_t Code;
};

void RunTreeCase(const TTreeCase& c) {
  SCOPED_TRACE(c.Name);
  TTrees test;
  c.Make(test);
  std::vector<std::string> arguments = {"-b"};
  arguments.insert(arguments.end(), c.Switches.begin(), c.Switches.end());
  arguments.push_back(test.A);
  arguments.push_back(test.B);
  const TRunEnd end = RunArguments(arguments);
  std::string expected = kWait;
  for (const std::string& line : c.Lines) {
    std::string shown = line;
    for (size_t at; (at = shown.find("{a}")) != shown.npos;) shown.replace(at, 3, test.A);
    for (size_t at; (at = shown.find("{b}")) != shown.npos;) shown.replace(at, 3, test.B);
    expected += shown + "\n";
  }
  EXPECT_EQ(MemRawOutput(), expected);
  EXPECT_EQ(ExitCode(end.Code), c.Code);
  EXPECT_TRUE(end.Closing);
}

using F = TTrees&;

TEST(FolderListing, TreesGiveTheirLinesAndExitCodes) {
  const TTreeCase cases[] = {
      {"identical trees, nested",
       [](F t) {
         t.Both("top.txt", "one\ntwo\n");
         t.Both("x/y/z/deep.txt", "deep\n");
         t.Both("x/empty", "");
         t.Dir.MakeDir("a/empty-folder");
         t.Dir.MakeDir("b/empty-folder");
       },
       {},
       {},
       0},
      {"one file changed deep down",
       [](F t) {
         t.Both("top.txt", "one\n");
         t.Write("x/y/z/deep.txt", "deep\n", "deeper\n");
       },
       {},
       {"differs: x/y/z/deep.txt"},
       1},
      {"same lines, other line ends: identical as the viewer finds them",
       [](F t) { t.Write("ends.txt", "one\r\ntwo\r\n", "one\ntwo"); },
       {},
       {},
       0},
      {"-x: other line ends differ byte for byte, as do files of other sizes",
       [](F t) {
         t.Write("ends.txt", "one\r\ntwo\r\n", "one\ntwo");
         t.Write("grown.bin", "ab", "abc");
         t.Both("same.bin", std::string("\0\x01\xff", 3));
       },
       {"-x"},
       {"differs: ends.txt", "differs: grown.bin"},
       1},
      {"files and folders on one side only, sorted by the path's bytes",
       [](F t) {
         t.Dir.Write("a/old.txt", "x");
         t.Dir.Write("b/new.txt", "x");
         t.Dir.MakeDir("a/gone/inner");
         t.Dir.Write("a/gone/inner/f", "x");
         t.Dir.MakeDir("b/added");
         t.Both("a.b", "1");
         t.Write("a-b", "1", "2");
         t.Write("a/x", "1", "2");
       },
       {},
       {"differs: a-b", "differs: a/x", "only in {b}: added/", "only in {a}: gone/",
        "only in {b}: new.txt", "only in {a}: old.txt"},
       1},
      {"a folder on one side, or against a file, with a name on that side sorting between the "
       "folder and its entries",
       [](F t) {
         t.Dir.MakeDir("a/d/deeper");
         t.Dir.Write("a/d/x", "x");
         t.Dir.Write("a/d/deeper/y", "y");
         t.Dir.Write("a/d-c", "x");
         t.Dir.MakeDir("a/k");
         t.Dir.Write("a/k/inner", "x");
         t.Dir.Write("b/k", "x");
         t.Dir.Write("a/k.txt", "x");
         t.Dir.Write("b/other", "x");
       },
       {},
       {"only in {a}: d-c", "only in {a}: d/", "only in {a}: k.txt", "differs in kind: k/",
        "only in {b}: other"},
       1},
      {"a file against a folder, a file against a link",
       [](F t) {
         t.Dir.Write("a/name", "x");
         t.Dir.MakeDir("b/name");
         t.Dir.MakeDir("a/folder");
         t.Dir.Write("b/folder", "x");
         t.Both("target", "t");
         t.Dir.Write("a/linked", "t");
         t.Link("b", "linked", "target");
       },
       {},
       {"differs in kind: folder/", "differs in kind: linked", "differs in kind: name"},
       1},
      {"links compared as their targets, never followed",
       [](F t) {
         t.Both("f.txt", "same\n");
         t.Dir.MakeDir("a/sub");
         t.Dir.MakeDir("b/sub");
         t.Link("a", "same-target", "f.txt");
         t.Link("b", "same-target", "f.txt");
         t.Link("a", "other-target", "f.txt");
         t.Link("b", "other-target", "sub");
         t.Link("a", "dangling", "nowhere");
         t.Link("b", "dangling", "nowhere");
         t.Link("a", "loop", "loop");
         t.Link("b", "loop", "loop/..");
         t.Link("a", "to-folder", "sub");
         t.Link("b", "to-folder", "sub");
         // A link into the tree above: never walked into.
         t.Link("a", "sub/up", "..");
         t.Link("b", "sub/up", "..");
       },
       {},
       {"differs: loop", "differs: other-target"},
       1},
      {"a FIFO is not a regular file, never opened",
       [](F t) {
         ASSERT_EQ(::mkfifo((t.Dir.Path / "a/pipe").c_str(), 0600), 0);
         ASSERT_EQ(::mkfifo((t.Dir.Path / "b/pipe").c_str(), 0600), 0);
       },
       {},
       {"not a regular file: pipe"},
       1},
      {"names with blanks, line ends, controls and bytes that are not UTF-8",
       [](F t) {
         t.Write("with blank.txt", "1", "2");
         t.Write("line\nend", "1", "2");
         t.Write("bad \xff\xfe", "1", "2");
         t.Write("back\\slash", "1", "2");
         t.Dir.Write("a/tab\there", "1");
       },
       {},
       {"differs: back\\\\slash", "differs: bad \xff\xfe", "differs: line\\nend",
        "only in {a}: tab\\there", "differs: with blank.txt"},
       1},
      {"--exclude leaves out files and whole folders by their names",
       [](F t) {
         t.Write("keep.txt", "1", "2");
         t.Write("skip.o", "1", "2");
         t.Write("build/out.txt", "1", "2");
         t.Write("deep/build/out.txt", "1", "2");
         t.Dir.Write("a/only.o", "1");
         t.Write("deep/x1", "1", "2");
         t.Write("deep/x2", "1", "2");
       },
       {"--exclude=*.o", "--exclude", "build", "--exclude=x[2-9]"},
       {"differs: deep/x1", "differs: keep.txt"},
       1},
      {"--report-identical lists the identical pairs too",
       [](F t) {
         t.Both("same.txt", "1\n");
         t.Write("other.txt", "1\n", "2\n");
         t.Link("a", "link", "same.txt");
         t.Link("b", "link", "same.txt");
       },
       {"--report-identical"},
       {"identical: link", "differs: other.txt", "identical: same.txt"},
       1},
      {"the comparison's switches decide identity: -w and -c",
       [](F t) {
         t.Write("blanks.txt", "a  b\n", "a b\n");
         t.Write("case.txt", "ABC\n", "abc\n");
       },
       {"-w", "-c"},
       {},
       0},
      {"without them the same pairs differ",
       [](F t) {
         t.Write("blanks.txt", "a  b\n", "a b\n");
         t.Write("case.txt", "ABC\n", "abc\n");
       },
       {},
       {"differs: blanks.txt", "differs: case.txt"},
       1},
  };
  for (const TTreeCase& c : cases) RunTreeCase(c);
}

// Many pairs on the pool: every verdict arrives, in the order of the paths.
TEST_F(FolderTest, ManyPairsAllCompared) {
  std::string expected = kWait;
  for (int i = 0; i < 300; ++i) {
    const std::string name = "f" + std::to_string(1000 + i);
    const bool differs = i % 7 == 3;
    Write("d" + std::to_string(i % 5) + "/" + name, Numbered(i),
          differs ? Numbered(i + 1) : Numbered(i));
  }
  std::vector<std::string> lines;
  for (int d = 0; d < 5; ++d) {
    for (int i = 0; i < 300; ++i) {
      if (i % 5 == d && i % 7 == 3)
        lines.push_back("differs: d" + std::to_string(d) + "/f" + std::to_string(1000 + i));
    }
  }
  for (const std::string& line : lines) expected += line + "\n";
  const TRunEnd end = RunArguments({"-b", A, B});
  EXPECT_EQ(MemRawOutput(), expected);
  EXPECT_EQ(end.Code, TExitStatus::Differ);
}

// The walk may leave the sizes and times of files and folders to the
// comparer's threads (the list opens without them): once those are done,
// every side of every row has its size and time, one-sided rows and rows
// of two kinds too, and the verdicts are what the walk alone would give.
TEST_F(FolderTest, SizesAndTimesKnownOnceTheComparisonsEnd) {
  Write("same.txt", "12", "12");
  Write("sub/changed.txt", "123", "1234");
  Dir.Write("a/only1.txt", "12345");
  Dir.MakeDir("b/only2");
  Dir.Write("a/kind", "123456");
  Dir.MakeDir("b/kind");
  Link("a", "link", "same.txt");
  Link("b", "link", "changed");
  std::vector<TFolderRow> rows = WalkFolders(A, B, {});
  {
    TFolderComparer comparer(A, B, rows, TCompareOptions{}, 0);
    comparer.Finish(rows);
  }
  struct TCase {
    const char* Path;
    int Side;
    const char* Name;  // under the scratch folder
    int64_t Size;      // -1: a folder's, not checked
    TPairState State;
  };
  const TCase cases[] = {
      {"kind", 1, "a/kind", 6, TPairState::psKind},
      {"kind", 2, "b/kind", -1, TPairState::psKind},
      {"link", 1, "a/link", 8, TPairState::psDiffers},
      {"link", 2, "b/link", 7, TPairState::psDiffers},
      {"only1.txt", 1, "a/only1.txt", 5, TPairState::psOnly1},
      {"only2/", 2, "b/only2", -1, TPairState::psOnly2},
      {"same.txt", 1, "a/same.txt", 2, TPairState::psIdentical},
      {"same.txt", 2, "b/same.txt", 2, TPairState::psIdentical},
      {"sub/changed.txt", 1, "a/sub/changed.txt", 3, TPairState::psDiffers},
      {"sub/changed.txt", 2, "b/sub/changed.txt", 4, TPairState::psDiffers},
  };
  ASSERT_EQ(rows.size(), 6u);
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Path) + " side " + std::to_string(c.Side));
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const TFolderRow& r) { return r.Path == c.Path; });
    ASSERT_NE(row, rows.end());
    EXPECT_EQ(row->State, c.State);
    const TPairSide& side = c.Side == 1 ? row->Side1 : row->Side2;
    EXPECT_EQ(side.Present, 1);
    EXPECT_EQ(side.SizeUnknown, 0);
    if (c.Size >= 0) {
      EXPECT_EQ(side.Size, c.Size);
    }
    struct stat info;
    ASSERT_EQ(::lstat((Dir.Path / c.Name).c_str(), &info), 0);
    EXPECT_EQ(side.ChangedAt, static_cast<int64_t>(info.st_mtime));
  }
}

// A file that cannot be opened: listed with the reason, exit code 2, the
// others still compared.
TEST_F(FolderTest, UnreadableFileAndFolder) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  Write("secret.txt", "1", "1");
  Write("other.txt", "1", "2");
  Write("closed/inner.txt", "1", "1");
  ::chmod((Dir.Path / "b/secret.txt").c_str(), 0);
  ::chmod((Dir.Path / "a/closed").c_str(), 0);
  const TRunEnd end = RunArguments({"-b", A, B});
  ::chmod((Dir.Path / "a/closed").c_str(), 0700);
  EXPECT_EQ(MemRawOutput(), kWait + "cannot read: closed/ (Permission denied)\n" +
                                "differs: other.txt\n" +
                                "cannot read: secret.txt (Permission denied)\n");
  EXPECT_EQ(end.Code, TExitStatus::BadInput);
}

// What the command line refuses around folders.
TEST_F(FolderTest, Refusals) {
  const std::string file = Dir.Write("file.txt", "x");
  struct TCase {
    const char* Name;
    std::vector<std::string> Arguments;
    std::string Output;
    std::string Error;
  };
  const TCase cases[] = {
      {"a folder and a file",
       {"-b", A, file},
       "\nA folder is compared with a folder, not with a file: \"" + file + "\"\n\n",
       ""},
      // An empty second name is the second name: a later one is not taken.
      {"a folder and an empty name",
       {"-b", A, "", B},
       "\nA folder is compared with a second folder: \"" + A + "\"\n\n",
       ""},
      {"a folder alone",
       {"-b", A},
       "\nA folder is compared with a second folder: \"" + A + "\"\n\n",
       ""},
      {"-u with two folders",
       {"-u", A, B},
       "",
       "ltw: -u and -y compare two files, not two folders\n"},
      {"-y with two folders",
       {"-y", A, B},
       "",
       "ltw: -u and -y compare two files, not two folders\n"},
      {"--exclude without a pattern",
       {"-b", "--exclude=", A, B},
       "",
       "ltw: bad value in option --exclude=\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TRunEnd end = RunArguments(c.Arguments);
    EXPECT_EQ(end.Code, TExitStatus::BadInput);
    EXPECT_EQ(MemRawOutput(), c.Output);
    EXPECT_EQ(MemErrorOutput(), c.Error);
  }
}

// A link to a folder on the command line is followed: it is the folder.
TEST_F(FolderTest, ALinkToAFolderOnTheCommandLineIsFollowed) {
  Write("x.txt", "1", "2");
  const std::string link = (Dir.Path / "to-a").string();
  ASSERT_EQ(::symlink(A.c_str(), link.c_str()), 0);
  const TRunEnd end = RunArguments({"-b", link, B});
  EXPECT_EQ(MemRawOutput(), kWait + "differs: x.txt\n");
  EXPECT_EQ(end.Code, TExitStatus::Differ);
}

// On a terminal: every pair identical opens no list, the verdict instead.
TEST_F(FolderTest, IdenticalTreesOpenNoList) {
  Both("x.txt", "1\n");
  const TRunEnd end = RunArguments({A, B}, true);
  EXPECT_EQ(end.Code, TExitStatus::Identical);
  EXPECT_EQ(MemRawOutput(), "");
  EXPECT_FALSE(MemFullScreen());
}

// The list's row of a path: where its path stands on screen.
int RowOf(const std::string& path) {
  for (int row = 2; row < ConsoleHeight - 1; ++row) {
    if (MemRowText(row).find(path) != std::string::npos) return row;
  }
  return 0;
}

// ENTER on a pair opens it in the file viewer; ESC there comes back to the
// list on the same row; ESC in the list ends with 1, F10 with 0.
TEST_F(FolderTest, OpenAPairAndComeBack) {
  Write("first.txt", "one\n", "two\n");
  Write("second.txt", "three\nfour\n", "three\nFOUR\n");
  Dir.Write("a/lonely.txt", "x");
  std::vector<std::string> seen;
  auto look = [&] { seen.push_back(MemRowText(1)); };
  auto selected = [&] {
    const int row = RowOf("second.txt");
    seen.push_back(row > 0 && MemCellAttr(20, row) == RoleColor(TViewColors{}, clFound) ? "selected"
                                                                                        : "not");
  };
  MemReset(80, 25, 0x07, true);
  MemTypeWhileWaiting(true);
  std::vector<std::string> owned = {"ltw", A, B};
  std::vector<char*> argv;
  for (std::string& argument : owned) argv.push_back(argument.data());
  // The rows: first.txt, lonely.txt, second.txt.
  MemPushKeyThen(kKeyEnd, look);        // the list: both folder names on the top edge
  MemPushKeyThen(kKeyEnter, selected);  // second.txt selected
  MemPushKeyThen(kKeyEsc, [&] {         // the file viewer: the pair's names in its header
    seen.push_back(MemRowText(1) + MemRowText(2) + MemRowText(3));
  });
  MemPushKeyThen(kKeyUp, selected);  // back in the list, on second.txt
  MemPushKeyThen(kKeyEnter, [] {});  // lonely.txt: only in a
  MemPushKeyThen(kKeyEsc, [&] { seen.push_back(MemRowText(25)); });
  const TRunEnd end = RunSteps(static_cast<int>(argv.size()), argv.data());
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_NE(seen[0].find(" " + A + " "), std::string::npos) << seen[0];
  EXPECT_NE(seen[0].find(" " + B + " "), std::string::npos) << seen[0];
  EXPECT_EQ(seen[1], "selected");
  EXPECT_NE(seen[2].find("second.txt"), std::string::npos) << seen[2];
  EXPECT_EQ(seen[3], "selected");
  EXPECT_NE(seen[4].find("Only in " + A + ": nothing to compare it with"), std::string::npos)
      << seen[4];
  EXPECT_EQ(end.Code, TExitStatus::Differ);
  EXPECT_FALSE(MemFullScreen());

  MemReset(80, 25, 0x07, true);
  MemTypeWhileWaiting(true);
  MemPushKey(FunctionKeyCode(10));
  EXPECT_EQ(RunSteps(static_cast<int>(argv.size()), argv.data()).Code, TExitStatus::Identical);
}

// A pair changed while it is open (an editor run from the file viewer) is
// compared again when the list comes back: made identical, it leaves the
// list of pairs that are not.
TEST_F(FolderTest, APairChangedWhileOpenIsComparedAgain) {
  Write("edited.txt", "one\n", "two\n");
  Write("other.txt", "1\n", "2\n");
  MemReset(80, 25, 0x07, true);
  MemTypeWhileWaiting(true);
  std::vector<std::string> owned = {"ltw", A, B};
  std::vector<char*> argv;
  for (std::string& argument : owned) argv.push_back(argument.data());
  int before = 0, after = 0;
  MemPushKeyThen(kKeyEnter, [&] { before = RowOf("edited.txt"); });
  MemPushKeyThen(kKeyEsc, [&] { Dir.Write("b/edited.txt", "one\n"); });
  MemPushKeyThen(kKeyEsc, [&] { after = RowOf("edited.txt"); });
  RunSteps(static_cast<int>(argv.size()), argv.data());
  EXPECT_EQ(before, 2);
  EXPECT_EQ(after, 0);
  EXPECT_FALSE(MemFullScreen());
}

}  // namespace
