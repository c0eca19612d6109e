// The folder list on the memory console: its rows cell by cell (state,
// path, sizes, the colours of each state), the keys that move, filter and
// search, the pairs it opens, and rows that fill in as results come.
#include "viewer/folder_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/memory_console.h"
#include "viewer/colors.h"

namespace {

TFolderRow Row(const std::string& path, TPairState state, int64_t size1, int64_t size2) {
  TFolderRow row;
  row.Path = path;
  row.State = state;
  if (state != TPairState::psOnly2) row.Side1 = {1, TEntryKind::ekFile, size1, 86400 * 365};
  if (state != TPairState::psOnly1) row.Side2 = {1, TEntryKind::ekFile, size2, 86400 * 366};
  return row;
}

// A list of rows whose pending states turn into `later` a row per poll.
struct TFakeSource {
  std::vector<TFolderRow> Rows;
  std::vector<TPairState> Later;  // per row: what a pending row turns into
  std::vector<size_t> Opened;     // the rows ENTER opened
  std::vector<std::string> Screens;
  TFolderListSource Source{"/one/left", "/two/right", Rows,
                           [this](int32_t) {
                             TFolderNews news;
                             for (size_t i = 0; i < Rows.size(); ++i) {
                               if (Rows[i].State != TPairState::psPending) continue;
                               if (news.Changed) {
                                 news.Pending = 1;
                                 break;
                               }
                               Rows[i].State = Later[i];
                               news.Changed = 1;
                             }
                             return news;
                           },
                           [this](size_t row) {
                             Opened.push_back(row);
                             return std::string();
                           }};
};

// The row of the screen whose text holds the path (0: none).
int ScreenRowOf(const std::string& path) {
  for (int row = 2; row < ConsoleHeight - 1; ++row) {
    if (MemRowText(row).find(path) != std::string::npos) return row;
  }
  return 0;
}

class FolderListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MemReset(80, 25, 0x07, true);
    MemTypeWhileWaiting(true);
    Fake.Opened.clear();
    Fake.Screens.clear();
    Fake.Rows = {
        Row("a.txt", TPairState::psIdentical, 10, 10),
        Row("b.txt", TPairState::psDiffers, 10, 12),
        Row("gone.txt", TPairState::psOnly1, 5, 0),
        Row("new/", TPairState::psOnly2, 0, 0),
        Row("x.txt", TPairState::psIdentical, 1, 1),
        Row("zz.txt", TPairState::psCannotRead, 1, 1),
    };
    Fake.Rows[3].Side2.Kind = TEntryKind::ekFolder;
    Fake.Rows[5].Reason = "Permission denied";
    Fake.Later.assign(Fake.Rows.size(), TPairState::psPending);
  }
  // Runs the list with the keys, each followed by a look at the screen:
  // the list's rows of text, row 2 on, as the key is read.
  TFolderListEnd Run(const std::vector<TKeyCode>& keys) {
    for (const TKeyCode key : keys) {
      MemPushKeyThen(key, [this] {
        std::string screen;
        for (int row = 1; row <= ConsoleHeight; ++row) screen += MemRowText(row) + "\n";
        Fake.Screens.push_back(screen);
      });
    }
    return ShowFolderList(Fake.Source);
  }
  TFakeSource Fake;
};

TEST_F(FolderListTest, RowsCellByCell) {
  MemPushKeyThen(kKeyEsc, [] {
    // Not identical rows only, in their order, from row 2.
    EXPECT_EQ(ScreenRowOf("b.txt"), 2);
    EXPECT_EQ(ScreenRowOf("gone.txt"), 3);
    EXPECT_EQ(ScreenRowOf("new/"), 4);
    EXPECT_EQ(ScreenRowOf("zz.txt"), 5);
    EXPECT_EQ(ScreenRowOf("a.txt"), 0);
    const std::string first = MemRowText(2);
    EXPECT_EQ(first.substr(1, 20), "differs    b.txt    ");
    EXPECT_EQ(first.substr(58, 21), "        10         12");
    EXPECT_EQ(MemRowText(3).substr(1, 11), "only 1     ");
    EXPECT_EQ(MemRowText(4).substr(58, 21), "             <folder>");
    EXPECT_EQ(MemRowText(5).substr(1, 11), "unreadable ");
    // The selected row in the selection's colours, the others in their states'.
    struct TLook {
      int Row;
      TColorRole Role;
    };
    for (const TLook look : {TLook{2, clFound}, TLook{3, clFiller}, TLook{4, clFiller},
                             TLook{5, clDiffers}, TLook{6, clFiller}}) {
      EXPECT_EQ(MemCellAttr(2, look.Row), RoleColor(TViewColors{}, look.Role)) << look.Row;
      EXPECT_EQ(MemCellAttr(79, look.Row), RoleColor(TViewColors{}, look.Role)) << look.Row;
    }
    // Both folder names and the help hint on the top edge.
    const std::string top = MemRowText(1);
    EXPECT_EQ(top.find(" /one/left "), 2u);
    EXPECT_EQ(top.find(" /two/right "), 40u);
    EXPECT_EQ(top.find(" F1=Help "), 69u);
    // The bottom row: where the selection is, what is shown, the sides.
    EXPECT_EQ(MemRowText(25).substr(0, 51), " 1/4  not identical  1: 10 1971-01-01 00:00  2: 12 ");
  });
  EXPECT_EQ(ShowFolderList(Fake.Source), TFolderListEnd::fleEsc);
  EXPECT_FALSE(MemFullScreen());
}

// Without colours each row is marked in a column before its state, as the
// panes mark theirs (just inside the frame's edge), and the rest of the
// row moves one cell right.
TEST_F(FolderListTest, RowsMarkedWithoutColours) {
  Fake.Source.Colors.Plain = 1;
  Fake.Source.Rows[0].State = TPairState::psPending;
  MemPushKey('a');  // every path
  MemPushKeyThen(kKeyEsc, [] {
    const struct {
      const char* Path;
      std::string_view Start;
    } rows[] = {
        {"a.txt", "\xB3 pending    a.txt"},   {"b.txt", "\xB3|differs    b.txt"},
        {"gone.txt", "\xB3<only 1     gone"}, {"new/", "\xB3>only 2     new/"},
        {"x.txt", "\xB3 identical  x.txt"},   {"zz.txt", "\xB3|unreadable zz.t"},
    };
    for (const auto& row : rows) {
      const int at = ScreenRowOf(row.Path);
      ASSERT_GT(at, 0) << row.Path;
      EXPECT_EQ(MemRowText(at).substr(0, row.Start.size()), row.Start) << row.Path;
    }
  });
  EXPECT_EQ(ShowFolderList(Fake.Source), TFolderListEnd::fleEsc);
}

// Each key sequence from the start: the selected path and the first row.
TEST_F(FolderListTest, KeysMoveFilterAndSearch) {
  struct TCase {
    const char* Name;
    std::vector<TKeyCode> Keys;
    std::string Selected;  // the path in the selection's colours at the end
    std::string Bottom;    // the start of the bottom row at the end
  };
  const TCase cases[] = {
      {"Down", {kKeyDown}, "gone.txt", " 2/4"},
      {"Down past the end stays on the last",
       {kKeyDown, kKeyDown, kKeyDown, kKeyDown},
       "zz.txt",
       " 4/4"},
      {"Up at the top stays", {kKeyUp}, "b.txt", " 1/4"},
      {"End, then Home", {kKeyEnd, kKeyHome}, "b.txt", " 1/4"},
      {"PgDn goes to the last row of a short list", {kKeyPgDn}, "zz.txt", " 4/4"},
      {"A shows every path, the selection stays", {kKeyDown, 'a'}, "gone.txt", " 3/6  all paths"},
      {"A twice: not identical again", {'A', kKeyHome, 'A'}, "b.txt", " 1/4  not identical"},
      {"/ finds the next path that holds the text",
       {'/', 'n', 'e', 'w', kKeyEnter},
       "new/",
       " 3/4"},
      {"/ wraps round to the top", {kKeyEnd, '/', 'b', '.', kKeyEnter}, "b.txt", " 1/4"},
      {"/ ENTER again finds the next",
       {'A', '/', 't', 'x', 't', kKeyEnter, '/', kKeyEnter},
       "x.txt",
       " 5/6"},
      {"/ without a match says so", {'/', 'q', 'q', kKeyEnter}, "b.txt", "Not found: qq"},
      {"/ ESC closes the prompt only", {'/', 'x', kKeyEsc}, "b.txt", " 1/4"},
      {"ENTER on a one-sided path says why it does not open",
       {kKeyDown, kKeyEnter},
       "gone.txt",
       "Only in /one/left: nothing to compare it with"},
      {"ENTER on an unreadable path",
       {kKeyEnd, kKeyEnter},
       "zz.txt",
       "Cannot read: Permission denied"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    std::string selected, bottom;
    for (const TKeyCode key : c.Keys) MemPushKey(key);
    MemPushKeyThen(kKeyEsc, [&] {
      for (int row = 2; row < 24; ++row) {
        if (MemCellAttr(2, row) == RoleColor(TViewColors{}, clFound))
          selected = MemRowText(row).substr(12, 10);
      }
      bottom = MemRowText(25);
    });
    ShowFolderList(Fake.Source);
    EXPECT_EQ(selected.substr(0, c.Selected.size()), c.Selected);
    EXPECT_EQ(bottom.substr(0, c.Bottom.size()), c.Bottom);
    EXPECT_TRUE(Fake.Opened.empty());
  }
}

TEST_F(FolderListTest, EnterOpensThePairAndTheListComesBack) {
  Fake.Rows[0].State = TPairState::psDiffers;
  EXPECT_EQ(Run({kKeyDown, kKeyEnter, kKeyEnter}), TFolderListEnd::fleEsc);
  ASSERT_EQ(Fake.Opened.size(), 2u);
  EXPECT_EQ(Fake.Opened[0], 1u);  // b.txt
  EXPECT_EQ(Fake.Opened[1], 1u);  // the selection stayed on it
  // An identical pair opens too, where every path is shown.
  SetUp();
  EXPECT_EQ(Run({'a', kKeyHome, kKeyEnter}), TFolderListEnd::fleEsc);
  ASSERT_EQ(Fake.Opened.size(), 1u);
  EXPECT_EQ(Fake.Opened[0], 0u);
}

TEST_F(FolderListTest, EndsAsTheFileViewerDoes) {
  struct TCase {
    TKeyCode Key;
    TFolderListEnd End;
  };
  for (const TCase c : {TCase{kKeyEsc, TFolderListEnd::fleEsc}, TCase{'q', TFolderListEnd::fleEsc},
                        TCase{FunctionKeyCode(10), TFolderListEnd::fleEnter}}) {
    SetUp();
    MemPushKey(c.Key);
    MemPushKey('x');  // never read
    EXPECT_EQ(ShowFolderList(Fake.Source), c.End);
    EXPECT_EQ(MemKeysLeft(), 1u);
  }
  SetUp();
  MemRefuseFullScreen(true);
  EXPECT_EQ(ShowFolderList(Fake.Source), TFolderListEnd::fleNotShown);
}

// Pending rows show as pending and fill in while no key is typed.
TEST_F(FolderListTest, PendingRowsFillIn) {
  Fake.Rows[0].State = TPairState::psPending;
  Fake.Rows[4].State = TPairState::psPending;
  Fake.Later[0] = TPairState::psDiffers;
  Fake.Later[4] = TPairState::psIdentical;
  // The first screen is out before the first poll: the rows as they were.
  TFolderListSource source = Fake.Source;
  int polls = 0;
  source.Poll = [&](int32_t waitMs) {
    if (polls++ == 0) {
      EXPECT_EQ(ScreenRowOf("a.txt"), 2);
      EXPECT_EQ(MemRowText(2).substr(1, 8), "pending ");
      EXPECT_EQ(ScreenRowOf("x.txt"), 6);
      EXPECT_EQ(MemRowText(6).substr(1, 8), "pending ");
      EXPECT_EQ(MemCellAttr(3, 6), RoleColor(TViewColors{}, clPending));
      EXPECT_NE(MemRowText(25).find("2 pending"), std::string::npos);
    }
    return Fake.Source.Poll(waitMs);
  };
  MemPushKeyThen(kKeyEsc, [] {
    EXPECT_EQ(MemRowText(2).substr(1, 8), "differs ");
    EXPECT_EQ(ScreenRowOf("x.txt"), 0);  // identical: left out
    EXPECT_EQ(MemRowText(25).find("pending"), std::string::npos);
  });
  ShowFolderList(source);
  EXPECT_GE(polls, 3);
}

// Sizes and times not read yet show blank (a folder still as one, the
// bottom row's as "?") and fill in as the polls bring them, on a screen
// wide enough for the times too.
TEST_F(FolderListTest, SizesShowOnceKnown) {
  MemReset(100, 25, 0x07, true);
  Fake.Rows[1].Side1.SizeUnknown = 1;
  Fake.Rows[1].Side2.SizeUnknown = 1;
  Fake.Rows[3].Side2.SizeUnknown = 1;
  TFolderListSource source = Fake.Source;
  int polls = 0;
  struct TLook {
    int Row;
    std::string Sides;  // the columns of both sides: size and time each
  };
  auto expect = [](const std::vector<TLook>& looks, const std::string& bottom) {
    for (const TLook& look : looks) {
      EXPECT_EQ(MemRowText(look.Row).substr(99 - look.Sides.size(), look.Sides.size()), look.Sides)
          << look.Row;
    }
    EXPECT_EQ(MemRowText(25).substr(0, bottom.size()), bottom);
  };
  const std::string blank(16, ' ');
  source.Poll = [&](int32_t) {
    if (polls++ == 0) {
      expect({{2, std::string(10, ' ') + " " + blank + std::string(10, ' ') + " " + blank},
              {4, "  <folder> " + blank}},
             " 1/4  not identical  1: ?  2: ? ");
      for (TPairSide* side : {&Fake.Rows[1].Side1, &Fake.Rows[1].Side2, &Fake.Rows[3].Side2})
        side->SizeUnknown = 0;
      return TFolderNews{1, 0};
    }
    return TFolderNews{};
  };
  MemPushKeyThen(kKeyHome, [] {});  // typed keys come first: the poll after it
  MemPushKeyThen(kKeyEsc, [&] {
    expect({{2, "        10 1971-01-01 00:00         12 1971-01-02 00:00"},
            {4, "  <folder> 1971-01-02 00:00"}},
           " 1/4  not identical  1: 10 1971-01-01 00:00  2: 12 1971-01-02 00:00");
  });
  ShowFolderList(source);
  EXPECT_GE(polls, 1);
}

TEST_F(FolderListTest, HelpShowsTheKeys) {
  EXPECT_EQ(Run({kKeyF1, kKeySpace, kKeyEsc}), TFolderListEnd::fleEsc);
  ASSERT_EQ(Fake.Screens.size(), 3u);
  EXPECT_NE(Fake.Screens[1].find("Folder list keys"), std::string::npos);
  EXPECT_NE(Fake.Screens[1].find("ENTER     open the selected pair"), std::string::npos);
  EXPECT_NE(Fake.Screens[2].find("differs    b.txt"), std::string::npos);
}

}  // namespace
