// The code-page list built from the code-page files of a directory.
#include "compare/codepages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "linestore/heap.h"
#include "temp_dir.h"

namespace {

// A code-page file's bytes: the identity display table except that `from`
// shows as `to`, and a fold table of all `fold`.
std::string PageFile(uint8_t from, uint8_t to, uint8_t fold = 0, size_t size = 512) {
  // `size` must be at least 256, since the display half is written without a check. Sizes other
  // than 512 give the wrong-length files of the size test.
  std::string bytes(size, '\0');
  for (int b = 0; b < 256; b++) bytes[b] = static_cast<char>(b);
  bytes[from] = static_cast<char>(to);
  for (size_t b = 256; b < size; b++) bytes[b] = static_cast<char>(fold);
  return bytes;
}

struct TPage {
  std::string Name;
  uint8_t Display41;  // what 'A' shows as
  uint8_t Fold0;      // first byte of the fold table
};

class CodePagesTest : public ::testing::Test {
 protected:
  TTempDir Dir;
  std::optional<TCodePages> Loaded;
  void SetUp() override { HeapSetBudget(-1); }
  void TearDown() override {
    HeapSetBudget(-1);
    Loaded.reset();
  }
  bool Init() {
    Loaded = LoadCodePages(Dir.Path.string());
    return Loaded.has_value();
  }

  std::vector<TPage> Pages() const {
    std::vector<TPage> pages;
    if (Loaded) {
      for (const TCodePage& page : *Loaded) {
        pages.push_back({page.Name, page.Display[0x41], page.Fold[0]});
      }
    }
    return pages;
  }

  // The first entry's tables (those in use when the viewer opens, and the
  // comparison's fold table) are the built-in ones.
  bool DefaultTablesActive() const {
    const TCodePage& first = Loaded->front();
    for (int b = 0; b < 256; b++) {
      if (first.Display[b] != b) return false;
      int fold = b >= 'A' && b <= 'Z' ? b + 0x20 : b;
      if (first.Fold[b] != fold) return false;
    }
    return true;
  }
  const TByteTable& Display() const { return Loaded->front().Display; }
};

TEST_F(CodePagesTest, NoFilesKeepsTheBuiltInTables) {
  Dir.Write("notes.txt", PageFile(0x41, 0x42));
  ASSERT_TRUE(Init());
  EXPECT_TRUE(DefaultTablesActive());
  ASSERT_EQ(Pages().size(), 1u);
  EXPECT_EQ(Pages()[0].Name, "Default");
}

TEST_F(CodePagesTest, HiddenFileReplacesTheDefaultTables) {
  Dir.Write(".LTW-866.TB", PageFile(0x41, 0x42, 9));
  ASSERT_TRUE(Init());
  EXPECT_EQ(Display()[0x41], 0x42);
  EXPECT_EQ(Display()[0x43], 0x43);
  EXPECT_EQ(Loaded->front().Fold[0], 9);
  ASSERT_EQ(Pages().size(), 1u);
  EXPECT_EQ(Pages()[0].Name, "Default");
  EXPECT_EQ(Pages()[0].Display41, 0x42);
}

TEST_F(CodePagesTest, VisibleFileAddsACodePage) {
  Dir.Write("LTW-KOI8.CP", PageFile(0x41, 0x42));
  ASSERT_TRUE(Init());
  EXPECT_TRUE(DefaultTablesActive());
  std::vector<TPage> pages = Pages();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].Name, "Default");
  EXPECT_EQ(pages[1].Name, "KOI8");
  EXPECT_EQ(pages[1].Display41, 0x42);
}

TEST_F(CodePagesTest, OnlyFilesOfExactly512BytesCount) {
  Dir.Write("LTW-BIG.CP", PageFile(0x41, 0x42, 0, 513));
  Dir.Write("LTW-SMALL.CP", PageFile(0x41, 0x42, 0, 511));
  Dir.Write(".LTW-HID.TB", PageFile(0x41, 0x42, 0, 513));
  Dir.Write("LTW-EMPTY.CP", "");
  ASSERT_TRUE(Init());
  EXPECT_TRUE(DefaultTablesActive());
  EXPECT_EQ(Pages().size(), 1u);
}

TEST_F(CodePagesTest, NamesFollowThePattern) {
  Dir.Write("ltw-win.cp", PageFile(0x41, 1));      // any case
  Dir.Write("LTW-LONGNAME.C", PageFile(0x41, 2));  // name cut to 4, one-letter extension
  Dir.Write("LTW-866.TBL", PageFile(0x41, 3));     // extension too long
  Dir.Write("XLTW-866.TB", PageFile(0x41, 4));     // does not start with LTW-
  Dir.Write("LTW-437", PageFile(0x41, 5));         // no extension
  Dir.Write("..LTW-866.TB", PageFile(0x41, 6));    // not the hidden form
  // A directory with a fitting name is no code page.
  std::filesystem::create_directory(Dir.Path / "LTW-DIR.CP");
  ASSERT_TRUE(Init());
  std::vector<TPage> pages = Pages();
  std::vector<std::string> names;
  for (size_t n = 1; n < pages.size(); n++) names.push_back(pages[n].Name);
  // The listing order is not fixed, so the names are sorted before comparing. Byte order puts
  // digits before capitals and capitals before small letters; "win" also shows that the file
  // name's case is kept.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"437", "LONG", "win"}));
  EXPECT_EQ(pages[0].Name, "Default");
  EXPECT_TRUE(DefaultTablesActive());
}

TEST_F(CodePagesTest, SecondHiddenFileIsAnOrdinaryEntry) {
  Dir.Write(".LTW-866.TB", PageFile(0x41, 0x42));
  Dir.Write(".LTW-437.TB", PageFile(0x41, 0x43));
  ASSERT_TRUE(Init());
  std::vector<TPage> pages = Pages();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].Name, "Default");
  // Whichever the listing gives first becomes the default tables.
  if (pages[0].Display41 == 0x42) {
    EXPECT_EQ(pages[1].Name, "437");
    EXPECT_EQ(pages[1].Display41, 0x43);
  } else {
    EXPECT_EQ(pages[0].Display41, 0x43);
    EXPECT_EQ(pages[1].Name, "866");
    EXPECT_EQ(pages[1].Display41, 0x42);
  }
  EXPECT_EQ(Display()[0x41], pages[0].Display41);
}

TEST_F(CodePagesTest, VisibleFilesFollowDefaultWhateverTheOrder) {
  Dir.Write("LTW-AAA.CP", PageFile(0x41, 1));
  Dir.Write(".LTW-866.TB", PageFile(0x41, 0x42));
  Dir.Write("LTW-ZZZ.CP", PageFile(0x41, 2));
  ASSERT_TRUE(Init());
  std::vector<TPage> pages = Pages();
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].Name, "Default");
  EXPECT_EQ(pages[0].Display41, 0x42);
  std::vector<std::string> rest{pages[1].Name, pages[2].Name};
  std::sort(rest.begin(), rest.end());
  EXPECT_EQ(rest, (std::vector<std::string>{"AAA", "ZZZ"}));
}

TEST_F(CodePagesTest, MissingDirectoryKeepsTheBuiltInTables) {
  Loaded = LoadCodePages((Dir.Path / "nowhere").string());
  ASSERT_TRUE(Loaded.has_value());
  EXPECT_EQ(Pages().size(), 1u);
  EXPECT_TRUE(DefaultTablesActive());
}

TEST_F(CodePagesTest, OutOfMemoryForTheDefaultEntry) {
  HeapSetBudget(0);
  EXPECT_FALSE(Init());
  EXPECT_EQ(HeapBudgetLeft(), 0) << "nothing kept";
}

TEST_F(CodePagesTest, OutOfMemoryForAFileEntry) {
  Dir.Write("LTW-KOI8.CP", PageFile(0x41, 0x42));
  // Enough for the Default entry and the room kept beside it (twice an
  // entry), not for a second one.
  const int64_t budget = 3 * sizeof(TCodePage);
  HeapSetBudget(budget);
  EXPECT_FALSE(Init());
  EXPECT_EQ(HeapBudgetLeft(), budget) << "nothing kept";
}

TEST_F(CodePagesTest, OutOfMemoryDoesNotStopAHiddenReplacement) {
  Dir.Write(".LTW-866.TB", PageFile(0x41, 0x42));
  HeapSetBudget(3 * sizeof(TCodePage));
  EXPECT_TRUE(Init());
  HeapSetBudget(-1);
  EXPECT_EQ(Display()[0x41], 0x42);
}

}  // namespace
