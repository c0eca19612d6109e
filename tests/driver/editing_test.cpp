// The viewer's F2, F4 and F5 as the driver carries them out: the editor's
// command line, the editor run on a file with the console handed over, and
// both files loaded again and compared at the same line of file 1.
#include "driver/editing.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compare/sync.h"
#include "console/memory_console.h"
#include "driver/run.h"
#include "linestore/lines.h"
#include "linestore/loader.h"
#include "temp_dir.h"

namespace {

TEST(EditorArguments, PlusLineOnlyForEditorsKnownToTakeIt) {
  const struct {
    const char* Command;
    int64_t Line;
    std::vector<std::string> Args;
  } cases[] = {
      {"vi", 12, {"+12", "a.txt"}},
      {"/usr/bin/vim -u NONE", 7, {"+7", "a.txt"}},
      {"  nvim", 1, {"+1", "a.txt"}},
      {"NANO", 3, {"+3", "a.txt"}},
      {"emacs -nw", 3, {"+3", "a.txt"}},
      {"micro", 3, {"+3", "a.txt"}},
      {"kak", 3, {"+3", "a.txt"}},
      {"joe", 3, {"+3", "a.txt"}},
      {"ne", 3, {"+3", "a.txt"}},
      {"mcedit", 3, {"+3", "a.txt"}},
      {"\"/opt/my editors/vim\" -n", 4, {"+4", "a.txt"}},
      {"vi", 0, {"a.txt"}},  // no line to start on (an empty file)
      {"code -w", 12, {"a.txt"}},
      {"emacsclient -t", 12, {"a.txt"}},
      {"vimdiff", 12, {"a.txt"}},
      {"/usr/bin/gedit", 12, {"a.txt"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EditorArguments(c.Command, c.Line, "a.txt"), c.Args) << c.Command;
  }
}

std::string Numbered(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

std::string ReadAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The editor of the tests: its arguments one a line into args.txt beside
// it; then, as $EDIT_DOES says, a line added at the top of the file it got
// last ("add"), or status 1 ("fail").
constexpr const char* kEditor = R"(#!/bin/sh
dir=$(dirname "$0")
printf '%s\n' "$@" > "$dir/args.txt"
last=
for arg in "$@"; do last=$arg; done
case "$EDIT_DOES" in
  add) { echo 'added'; cat "$last"; } > "$dir/edited.tmp" && cat "$dir/edited.tmp" > "$last" ;;
  fail) exit 1 ;;
esac
)";

class EditingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MemReset(80, 25);
    editor_ = dir_.Write("editor.sh", kEditor);
    std::filesystem::permissions(editor_, std::filesystem::perms::owner_all);
    setenv("EDITOR", editor_.c_str(), 1);
    unsetenv("VISUAL");
    setenv("EDIT_DOES", "add", 1);
  }
  void TearDown() override {
    unsetenv("EDITOR");
    unsetenv("EDIT_DOES");
  }

  // Loads and compares the two files into the pair's lists, as a run does.
  void Load(TLinePair& lines, const std::string& name1, const std::string& name2) {
    ASSERT_EQ(LoadFile(lines.File1Lines, name1), TResult::Ok);
    ASSERT_EQ(LoadFile(lines.File2Lines, name2), TResult::Ok);
    CompareFiles(lines.File1Lines, lines.File2Lines, TCompareOptions{});
  }

  // The text of file 1's entry on the row (empty for a filler).
  static std::string File1Row(TLinePair& lines, int32_t row) {
    Seek(lines.File1Lines, row);
    const TLineEntry& entry = CurrentLine(lines.File1Lines);
    return IsFiller(entry) ? "" : std::string(TextView(entry.Text));
  }

  TTempDir dir_;
  std::string editor_;
};

// An editor run on a file: what it gets, and what the viewer is left with.
// "{file}" in the expected arguments stands for the file edited.
TEST_F(EditingTest, EditorsAndNames) {
  const struct {
    const char* Name;
    std::string Editor;  // $EDITOR; "{editor}" stands for the test's editor
    std::string FileName;
    const char* Does;
    std::vector<std::string> Args;
    std::string Message;
    bool Reloaded;
  } cases[] = {
      {"an editor with arguments",
       "{editor} --wait -x",
       "plain.txt",
       "add",
       {"--wait", "-x", "{file}"},
       "",
       true},
      {"blanks, quotes and $(...) in the name",
       "{editor}",
       "a b 'c' \"d\" $(touch pwned); e.txt",
       "add",
       {"{file}"},
       "",
       true},
      {"an editor that exits with 1",
       "{editor}",
       "plain.txt",
       "fail",
       {"{file}"},
       "The editor ended with status 1",
       false},
      {"an editor that is not there",
       "/nonexistent/editor",
       "plain.txt",
       "add",
       {},
       "Can't start the editor: /nonexistent/editor",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    MemReset(80, 25);
    std::filesystem::remove(dir_.Path / "args.txt");
    const std::string file1 = dir_.Write(c.FileName, Numbered(1, 40));
    const std::string file2 = dir_.Write("other.txt", Numbered(1, 39) + "changed\n");
    std::string editor = c.Editor;
    if (editor.starts_with("{editor}")) editor.replace(0, 8, editor_);
    setenv("EDITOR", editor.c_str(), 1);
    setenv("EDIT_DOES", c.Does, 1);
    TLinePair lines;
    Load(lines, file1, file2);
    TShownPair pair{lines, file1, file2, StampPair(file1, file2)};
    TFileActionRequest request;
    request.Action = TFileAction::faEdit1;
    request.EditLine = 20;
    request.KeepLine1 = 20;
    const TFileActionDone done = CarryOutFileAction(pair, request);

    std::vector<std::string> args;
    for (const std::string& arg : c.Args) args.push_back(arg == "{file}" ? file1 : arg);
    EXPECT_EQ(LinesOf(ReadAll((dir_.Path / "args.txt").string())), args);
    EXPECT_FALSE(std::filesystem::exists("pwned")) << "a name was run by a shell";
    EXPECT_EQ(done.Message, c.Message);
    EXPECT_EQ(MemSuspendCount(), 1u) << "the console handed over once";
    EXPECT_FALSE(MemSuspended()) << "the console taken back";
    EXPECT_EQ(done.End, c.Reloaded ? TFileActionEnd::faeReloaded : TFileActionEnd::faeKept);
    // The edited file's line 20 at the top again; otherwise the old lists.
    EXPECT_EQ(File1Row(lines, c.Reloaded ? done.TopRow : 0), c.Reloaded ? "line 19" : "line 1");
    EXPECT_EQ(lines.File1Lines.Count, c.Reloaded ? 41 : 40);
  }
}

// F2 on standard input, F4 on a second file named "-": no editor runs.
TEST_F(EditingTest, StandardInputIsNotEdited) {
  const std::string file = dir_.Write("plain.txt", Numbered(1, 3));
  const std::string input = "-";
  for (const TFileAction action : {TFileAction::faEdit1, TFileAction::faEdit2}) {
    MemReset(80, 25);
    TLinePair lines;
    const std::string& name1 = action == TFileAction::faEdit1 ? input : file;
    const std::string& name2 = action == TFileAction::faEdit1 ? file : input;
    TShownPair pair{lines, name1, name2, {}};
    TFileActionRequest request;
    request.Action = action;
    const TFileActionDone done = CarryOutFileAction(pair, request);
    EXPECT_EQ(done.Message, "Standard input can't be edited");
    EXPECT_EQ(done.End, TFileActionEnd::faeKept);
    EXPECT_EQ(MemSuspendCount(), 0u);
    EXPECT_FALSE(std::filesystem::exists(dir_.Path / "args.txt"));
  }
}

// F5 after the files changed on disk: the same line number of file 1 at the
// top as near as the new files allow; a file that cannot be read leaves
// the lists as they were.
TEST_F(EditingTest, LoadAgainAfterChanges) {
  const struct {
    const char* Name;
    std::string New1;  // file 1 now; "" : removed
    std::string New2;
    int64_t Keep;
    TFileActionEnd End;
    std::string Top;  // file 1's text on the top row afterwards
    std::string Message;
    bool Identical;
  } cases[] = {
      {"lines added above the top row", Numbered(-4, 40), Numbered(1, 39) + "x\n", 20,
       TFileActionEnd::faeReloaded, "line 15", "", false},
      {"the file cut short", Numbered(1, 10), Numbered(1, 39) + "x\n", 20,
       TFileActionEnd::faeReloaded, "line 10", "", false},
      {"both files now the same", Numbered(1, 40), Numbered(1, 40), 30, TFileActionEnd::faeReloaded,
       "line 30", "identical", true},
      {"the file removed", "", Numbered(1, 39) + "x\n", 20, TFileActionEnd::faeKept, "line 1",
       "Can't load file 1 \"{file}\": No such file or directory", false},
      {"back to the first row", Numbered(1, 40), Numbered(2, 40), 0, TFileActionEnd::faeReloaded,
       "line 1", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string file1 = dir_.Write("one.txt", Numbered(1, 40));
    const std::string file2 = dir_.Write("two.txt", Numbered(1, 39) + "changed\n");
    TLinePair lines;
    Load(lines, file1, file2);
    TShownPair pair{lines, file1, file2, StampPair(file1, file2)};
    if (c.New1.empty()) {
      std::filesystem::remove(file1);
    } else {
      dir_.Write("one.txt", c.New1);
    }
    dir_.Write("two.txt", c.New2);
    TFileActionRequest request;
    request.KeepLine1 = c.Keep;
    const TFileActionDone done = CarryOutFileAction(pair, request);
    EXPECT_EQ(done.End, c.End);
    EXPECT_EQ(File1Row(lines, done.TopRow), c.Top);
    std::string message = c.Message;
    if (const size_t at = message.find("{file}"); at != std::string::npos) {
      message.replace(at, 6, file1);
    }
    if (c.Identical) {
      EXPECT_NE(done.Message.find(message), std::string::npos) << done.Message;
    } else {
      EXPECT_EQ(done.Message, message);
    }
    EXPECT_EQ(done.Identical, c.Identical);
    if (c.End == TFileActionEnd::faeKept) {
      EXPECT_EQ(lines.File1Lines.Count, 40) << "the shown rows are kept";
    }
  }
}

// The watch: a file written by another program, or removed, changed; a
// reload takes its new stamp.
TEST_F(EditingTest, ChangedOnDisk) {
  const std::string file1 = dir_.Write("one.txt", "a\n");
  const std::string file2 = dir_.Write("two.txt", "b\n");
  const TPairStamps stamps = StampPair(file1, file2);
  EXPECT_FALSE(PairChanged(stamps, file1, file2));
  dir_.Write("two.txt", "b\nc\n");
  EXPECT_TRUE(PairChanged(stamps, file1, file2)) << "the size";
  const TPairStamps grown = StampPair(file1, file2);
  EXPECT_FALSE(PairChanged(grown, file1, file2));
  std::filesystem::last_write_time(
      file1, std::filesystem::last_write_time(file1) - std::chrono::seconds(5));
  EXPECT_TRUE(PairChanged(grown, file1, file2)) << "the time alone";
  const TPairStamps older = StampPair(file1, file2);
  std::filesystem::remove(file2);
  EXPECT_TRUE(PairChanged(older, file1, file2)) << "removed";
  EXPECT_FALSE(PairChanged(StampPair("-", file1), "-", file1)) << "standard input has none";
}

}  // namespace
