// F2, F4 and F5 in the viewer: what the viewer asks of the program (the
// file, the line the editor starts on, the line of file 1 to keep at the
// top) and what it does with the answer; the "changed on disk: F5" notice.
#include "viewer/file_keys.h"

#include <gtest/gtest.h>

#include "viewer_env.h"

namespace {

// 80 rows as in the key tests: a line inserted into the second file at row
// 20 (a filler in the first), one line of the first file missing from the
// second at row 50 (a filler in the second).
std::vector<std::string> First80() { return NumberedLines("line ", 79); }
std::vector<std::string> Second80() {
  std::vector<std::string> lines = NumberedLines("line ", 79);
  lines.insert(lines.begin() + 20, "new line");
  lines.erase(lines.begin() + 50);
  return lines;
}

class FileKeysTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    Load(First80(), Second80());
    Viewer.FileAction = [this](const TFileActionRequest& request) {
      Requests.push_back(request);
      return Answer;
    };
    Open();
  }

  // The top edge, as the screen shows it.
  static std::string TopEdge() { return MemRowText(1); }

  std::vector<TFileActionRequest> Requests;
  TFileActionDone Answer;
};

// The request each key makes where the top row stands: the editor's line
// is that file's first line at or below the top row (a filler skipped).
TEST_F(FileKeysTest, WhatTheKeysAsk) {
  const struct {
    const char* Name;
    std::vector<TKeyCode> Before;
    TKeyCode Key;
    TFileAction Action;
    int64_t EditLine;
    int64_t KeepLine1;
  } cases[] = {
      {"F2 at the first row", {keys::Home}, keys::F2, TFileAction::faEdit1, 1, 1},
      {"F4 at the first row", {keys::Home}, keys::F4, TFileAction::faEdit2, 1, 1},
      {"F2 on file 1's filler", {keys::Home, keys::Space}, keys::F2, TFileAction::faEdit1, 21, 21},
      {"F4 where file 2 has its own line",
       {keys::Home, keys::Space},
       keys::F4,
       TFileAction::faEdit2,
       21,
       21},
      {"F4 on file 2's filler",
       {keys::End, keys::MainMinus},
       keys::F4,
       TFileAction::faEdit2,
       51,
       50},
      {"F2 where file 1 has its own line",
       {keys::End, keys::MainMinus},
       keys::F2,
       TFileAction::faEdit1,
       50,
       50},
      {"F5", {keys::Home, keys::PgDn}, keys::F5, TFileAction::faReload, 22, 22},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Requests.clear();
    for (const TKeyCode key : c.Before) Press(key);
    const int32_t top = TopRow();
    Press(c.Key);
    ASSERT_EQ(Requests.size(), 1u);
    EXPECT_EQ(Requests[0].Action, c.Action);
    EXPECT_EQ(Requests[0].EditLine, c.EditLine);
    EXPECT_EQ(Requests[0].KeepLine1, c.KeepLine1);
    EXPECT_EQ(TopRow(), top) << "nothing reloaded: the view stays";
  }
}

// The comparison's options and the polarity go with the request.
TEST_F(FileKeysTest, TheViewersOptionsGoAlong) {
  Press({keys::W, keys::P, keys::Digit(6), keys::F5});
  ASSERT_EQ(Requests.size(), 1u);
  EXPECT_EQ(Requests[0].Compare.CompressWhite, 1);
  EXPECT_EQ(Requests[0].Compare.MatchCount, 6);
  EXPECT_EQ(Requests[0].Polarity, 1);
}

// After a reload: the row the program gives at the top, the number field
// for the new counts, the screen drawn afresh; a message until the next key.
TEST_F(FileKeysTest, AfterAReload) {
  Answer.End = TFileActionEnd::faeReloaded;
  Answer.TopRow = 10;
  Answer.File1Count = 123456;
  Answer.File2Count = 5;
  Answer.Message = "\"a\" and \"b\" are identical";
  Press(keys::F5);
  EXPECT_EQ(TopRow(), 10);
  EXPECT_EQ(File2Lines.Index, 10);
  EXPECT_EQ(ViewState.LinesAbove1, 10);
  EXPECT_EQ(ViewState.NumberWidth, NumberWidthFor(123456, 5));
  EXPECT_NE(ViewState.NumberWidth, NumberWidthFor(79, 79));
  EXPECT_EQ(MemRowText(25).substr(0, Answer.Message.size()), Answer.Message);
  Press(keys::Down);
  EXPECT_EQ(MemRowText(25).find("identical"), std::string::npos) << "the message goes";
}

// A reload where a file's text changed form: Auto decides each pane's form
// from what the new load found (a file not read again keeps what it had),
// and the form step chosen stays.
TEST_F(FileKeysTest, AReloadDecidesTheTextFormsAgain) {
  ASSERT_EQ(PaneForm(Viewer.Text, 1), TTextForm::Table);
  ASSERT_EQ(PaneForm(Viewer.Text, 2), TTextForm::Table);
  Viewer.FileAction = [this](const TFileActionRequest&) {
    FreeTestLines(File1Lines);
    FreeTestLines(File2Lines);
    std::vector<std::string> first = First80();
    first[3] = "caf\xC3\xA9";
    EXPECT_TRUE(FillTestLines(File1Lines, first));
    EXPECT_TRUE(FillTestLines(File2Lines, Second80()));
    EXPECT_NE(CompareFiles(File1Lines, File2Lines, Options.Compare), TCompareResult::NoMem);
    TFileActionDone done;
    done.End = TFileActionEnd::faeReloaded;
    done.File1Count = 79;
    done.File2Count = 79;
    done.Utf8File1 = TUtf8Scan{true, true};
    return done;
  };
  Press(keys::F5);
  EXPECT_EQ(PaneForm(Viewer.Text, 1), TTextForm::Utf8);
  EXPECT_EQ(PaneForm(Viewer.Text, 2), TTextForm::Table);
  // Default chosen with T stays Default after the next reload.
  Press(keys::T);
  ASSERT_EQ(Viewer.Text.Step, 1);
  Press(keys::F5);
  EXPECT_EQ(Viewer.Text.Step, 1);
  EXPECT_EQ(PaneForm(Viewer.Text, 1), TTextForm::Table);
}

// A request the program could not carry out: the view as it was, the
// reason on the bottom row; out of memory ends the viewer.
TEST_F(FileKeysTest, KeptOrOutOfMemory) {
  Press(keys::Space);
  const int32_t top = TopRow();
  Answer.Message = "The editor ended with status 1";
  Press(keys::F2);
  EXPECT_EQ(TopRow(), top);
  EXPECT_EQ(MemRowText(25).substr(0, Answer.Message.size()), Answer.Message);
  EXPECT_FALSE(LoopEnds());
  Answer = TFileActionDone{};
  Answer.End = TFileActionEnd::faeNoMem;
  Press(keys::F4);
  EXPECT_TRUE(LoopEnds());
  EXPECT_EQ(EndView(), TViewEnd::NoMem);
}

// The notice: on at the first key after a file changed, in the prompt's
// colour after the state, until F5 loads the files again.
TEST_F(FileKeysTest, ChangedOnDiskUntilF5) {
  bool changed = false;
  Viewer.DiskChanged = [&changed] { return changed; };
  const std::string notice = " changed on disk: F5 ";
  Press(keys::Down);
  EXPECT_EQ(TopEdge().find(notice), std::string::npos);
  changed = true;
  Press(keys::Down);
  const size_t at = TopEdge().find(notice);
  ASSERT_NE(at, std::string::npos) << TopEdge();
  EXPECT_EQ(MemCellAttr(static_cast<int>(at) + 2, 1), RoleColor(TViewColors{}, clChanged));
  Press(keys::Up);
  EXPECT_NE(TopEdge().find(notice), std::string::npos) << "it stays";
  Answer.End = TFileActionEnd::faeReloaded;
  changed = false;  // the reload took the files as they are now
  Press(keys::F5);
  EXPECT_EQ(TopEdge().find(notice), std::string::npos) << TopEdge();
}

// While no key comes, the viewer looks at the files when its wait runs out:
// the notice shows before the next key.
TEST_F(FileKeysTest, ChangedOnDiskWhileWaiting) {
  bool changed = false;
  Viewer.DiskChanged = [&changed] { return changed; };
  const std::string notice = " changed on disk: F5 ";
  std::string shown;
  MemPushTimeout();
  MemPushTimeout([&changed] { changed = true; });
  MemPushKeyThen(keys::Esc, [&shown] { shown = MemRowText(1); });
  EXPECT_EQ(ViewFiles(), TViewEnd::Esc);
  EXPECT_NE(shown.find(notice), std::string::npos) << shown;
}

}  // namespace
