// The bottom row's prompt, the search through both files' rows and going to
// a line of the first file, as key sequences on the memory console.
#include "viewer/search.h"

#include <gtest/gtest.h>

#include "temp_dir.h"
#include "viewer/prompt.h"
#include "viewer_env.h"

namespace {

// 120 rows, the same in both files but for rows 30 and 50:
//   10, 60  "find me" in both files
//   30      "a word here" against "a Word here" (differs but for case)
//   50      "row 51 second-only" in the second file only
//   70      a 300-character line with "deep" from column 281, in both (as
//           the test lists hold it: cut at 255 characters)
//   80      "zzwide" from column 100, in both
//   90      "a   b" in both, which compresses to "a b"
//   100     "Grüße aus Köln" in UTF-8, in both
//   110     "near the end", past the end limit (row 98 on a 25-row screen)
//   115     "дом" in UTF-8, in both
std::vector<std::string> SearchLines(bool second) {
  std::vector<std::string> lines = NumberedLines("row ", 120);
  lines[10] = "please find me here";
  lines[60] = "find me again";
  lines[30] = second ? "a Word here" : "a word here";
  if (second) lines[50] = "row 51 second-only";
  lines[70] = std::string(280, '.') + "deep" + std::string(16, '.');
  lines[80] = std::string(99, ' ') + "zzwide";
  lines[90] = "a   b";
  lines[100] =
      "Gr\xc3\xbc\xc3\x9f"
      "e aus K\xc3\xb6ln";  // UTF-8 beyond code page 866
  lines[110] = "near the end";
  lines[115] = "\xd0\xb4\xd0\xbe\xd0\xbc";
  return lines;
}

struct TSearchCase {
  const char* Name;
  std::vector<std::vector<TTypedKey>> Keys;  // pressed in order
  int32_t Top;                               // File1Lines' index afterwards
  int32_t FoundRow;                          // Search.Found
  int32_t Column1;
  int32_t Column2;
  int32_t FirstColumn;
  uint32_t Beeps;
};

const std::vector<TTypedKey> kEnter = {keys::Enter};

class SearchTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    Load(SearchLines(false), SearchLines(true));
    Open();
  }

  void Run(const TSearchCase& c) {
    for (const auto& keys : c.Keys) Press(keys);
    EXPECT_EQ(TopRow(), c.Top);
    EXPECT_EQ(File2Lines.Index, c.Top);
    EXPECT_EQ(Viewer.Search.Found.Row, c.FoundRow);
    if (c.FoundRow >= 0) {
      EXPECT_EQ(Viewer.Search.Found.Column1, c.Column1);
      EXPECT_EQ(Viewer.Search.Found.Column2, c.Column2);
    }
    EXPECT_EQ(ViewState.FirstColumn, c.FirstColumn);
    EXPECT_EQ(MemBeepCount(), c.Beeps);
    EXPECT_EQ(Viewer.Search.Prompt, TPromptKind::None);
    EXPECT_FALSE(LoopEnds());
    // The real lines above the top row are counted as the scrolling keys count them.
    EXPECT_EQ(ViewState.LinesAbove1, c.Top);
  }
};

TEST_F(SearchTest, SearchKeySequences) {
  ASSERT_EQ(TopRow(), 30) << "opens on the first difference";
  const std::vector<TTypedKey> home = {keys::Home};
  const TSearchCase cases[] = {
      {"a new search starts at the top row itself", {Typed("/word"), kEnter}, 30, 30, 3, 0, 1, 0},
      {"? starts at the top row itself too",
       {Typed(":61"), kEnter, Typed("?find me"), kEnter},
       60,
       60,
       1,
       1,
       1,
       0},
      {"a new text starts at the top row, not past the last find",
       {home, Typed("/find me"), kEnter, Typed("/find"), kEnter},
       10,
       10,
       8,
       8,
       1,
       0},
      {"F3 after the view moved away from the find starts at the top row",
       {home, Typed("/find me"), kEnter, Typed(":61"), kEnter, {keys::F3}},
       60,
       60,
       1,
       1,
       1,
       0},
      {"Shift+F3 after the view moved away starts at the top row",
       {home, Typed("/find me"), kEnter, Typed(":61"), kEnter, {keys::ShiftF3}},
       60,
       60,
       1,
       1,
       1,
       0},
      {"an empty prompt after the view moved away starts at the top row",
       {home, Typed("/find me"), kEnter, Typed(":61"), kEnter, {keys::Slash, keys::Enter}},
       60,
       60,
       1,
       1,
       1,
       0},
      {"forward finds the top row's text from the start",
       {home, Typed("/word"), kEnter},
       30,
       30,
       3,
       0,
       1,
       0},
      {"C folds case: the match in both panes",
       {home, {keys::C}, Typed("/WORD"), kEnter},
       30,
       30,
       3,
       3,
       1,
       0},
      {"backward from the row above the top", {Typed("?find me"), kEnter}, 10, 10, 8, 8, 1, 0},
      {"a match in the second file only", {Typed("/second-only"), kEnter}, 50, 50, 0, 8, 1, 0},
      {"a match outside the columns shown scrolls sideways",
       {Typed("/zzwide"), kEnter},
       80,
       80,
       100,
       100,
       99,
       0},
      {"a match inside the columns shown keeps them",
       {{keys::Right}, Typed("/find me"), kEnter},
       60,
       60,
       1,
       1,
       1,
       0},
      {"the line as shown: compressed with W",
       {{keys::W}, Typed("/a b"), kEnter},
       90,
       90,
       1,
       1,
       1,
       0},
      {"without W the blanks stay", {Typed("/a b"), kEnter}, 30, -1, 0, 0, 1, 1},
      {"a find past the end limit: the view stops there",
       {Typed("/near the end"), kEnter},
       98,
       110,
       1,
       1,
       1,
       0},
      {"F3 after a find below the top goes on past it",
       {Typed("/near the end"), kEnter, {keys::F3}},
       98,
       110,
       1,
       1,
       1,
       1},
      {"F3 and Shift+F3 repeat", {home, Typed("/find me"), kEnter, {keys::F3}}, 60, 60, 1, 1, 1, 0},
      {"Shift+F3 repeats backwards",
       {home, Typed("/find me"), kEnter, {keys::F3, keys::ShiftF3}},
       10,
       10,
       8,
       8,
       1,
       0},
      {"an empty prompt repeats in its direction",
       {home, Typed("/find me"), kEnter, {keys::Slash, keys::Enter}},
       60,
       60,
       1,
       1,
       1,
       0},
      {"an empty ? prompt repeats backwards",
       {{keys::End}, Typed("?find me"), kEnter, {keys::Question, keys::Enter}},
       10,
       10,
       8,
       8,
       1,
       0},
      {"Backspace edits the text",
       {home, Typed("/finx"), {keys::Backspace}, Typed("d me"), kEnter},
       10,
       10,
       8,
       8,
       1,
       0},
      {"ESC closes the prompt only", {Typed("/find me"), {keys::Esc}}, 30, -1, 0, 0, 1, 0},
      {"F3 with no search yet opens the prompt",
       {{keys::F3}, Typed("find me"), kEnter},
       60,
       60,
       1,
       1,
       1,
       0},
      {"keypad / opens the prompt too",
       {{keys::PadSlash}, Typed("find me"), kEnter},
       60,
       60,
       1,
       1,
       1,
       0},
      {"UTF-8 input is searched as typed",
       {Typed("/\xd0\xb4\xd0\xbe"), kEnter},
       98,
       115,
       1,
       1,
       1,
       0},
      {"nothing found backwards", {home, Typed("?find me"), kEnter}, 0, -1, 0, 0, 1, 1},
  };
  for (const TSearchCase& c : cases) {
    SCOPED_TRACE(c.Name);
    MemReset(80, 25);
    Options = TViewOptions{};
    Load(SearchLines(false), SearchLines(true));
    Open();
    Run(c);
  }
}

// ESC stops a search that runs long: the view stays where it was, nothing is
// found or told, and keys typed meanwhile are acted on afterwards. Here the
// work tells at once that it runs, so that the keys waiting are read at the
// search's first question (after 256 rows).
TEST_F(SearchTest, EscStopsALongSearch) {
  std::vector<std::string> lines = NumberedLines("row ", 3000);
  lines[2500] = "needle";
  const struct {
    const char* Name;
    std::string Typed;
  } cases[] = {{"down", "/needle"}, {"up", "?nowhere"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    FreeTestLines(File1Lines);
    FreeTestLines(File2Lines);
    MemReset(80, 25);
    Load(lines, lines);
    Open();
    if (c.Typed[0] == '?') Press(keys::End);
    const int32_t top = TopRow();
    Press(Typed(c.Typed));
    ViewerLoop.WorkNoticeMs = 0;
    MemPushKey(keys::Down);
    MemPushKey(keys::Esc);
    ActOnKey(keys::Enter);
    EXPECT_EQ(MemRowText(25).substr(0, 24), " Searching... ESC stops ");
    DrawDue();
    EXPECT_EQ(MemRowText(25).substr(0, 24).find("Searching"), std::string::npos)
        << "the bottom row drawn again";
    EXPECT_EQ(TopRow(), top);
    EXPECT_EQ(Viewer.Search.Found.Row, -1);
    EXPECT_EQ(MemBeepCount(), 0u);
    EXPECT_TRUE(Viewer.Search.Message.empty());
    EXPECT_FALSE(LoopEnds());
    ASSERT_EQ(ViewerLoop.Waiting.size(), 1u);
    EXPECT_EQ(ViewerLoop.Waiting.front().Code, keys::Down);
  }
}

// Each pane is searched as it shows its text: what is typed (UTF-8) becomes
// the bytes of the pane's form, a table's bytes in a code-page or Default
// pane, UTF-8 in a UTF-8 pane; the find is marked on each pane's cells.
TEST_F(SearchTest, TypedTextInEachPanesForm) {
  TTempDir dir;
  std::string page(512, '\0');
  // A code-page file that shows a as b and b as a.
  for (int b = 0; b < 256; ++b) page[b] = static_cast<char>(b == 'a' ? 'b' : b == 'b' ? 'a' : b);
  page[256 + 'A'] = 'a';  // its fold table (unused here)
  dir.Write("LTW-SWAP.CP", page);
  CodePages = LoadCodePages(dir.Path.string()).value();
  const std::string cp866 = "\xED\xE2\xAE \xE1\xE2\xE0\xAE\xAA\xA0";  // "это строка"
  const std::string utf8 =
      "\xD1\x8D\xD1\x82\xD0\xBE \xD1\x81\xD1\x82\xD1\x80\xD0\xBE\xD0\xBA\xD0\xB0";
  const struct {
    const char* Name;
    std::string Line1, Line2;
    int Steps;  // T pressed so often
    std::string Typed;
    int32_t Column1, Column2, Length1, Length2;
    int Marked1, Marked2;  // screen column of the first marked cell in each pane (0: none)
  } cases[] = {
      {"CP866 beside its UTF-8 copy", cp866, utf8, 0,
       "/\xD1\x81\xD1\x82\xD1\x80\xD0\xBE\xD0\xBA\xD0\xB0", 5, 8, 6, 12, 10, 51},
      {"both in Default", cp866, cp866 + "!", 1, "/\xD1\x81\xD1\x82\xD1\x80", 5, 5, 3, 3, 10, 51},
      {"a code-page file's table", "abc", "abd", 3, "/bac", 1, 0, 3, 3, 6, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    FreeTestLines(File1Lines);
    FreeTestLines(File2Lines);
    MemReset(80, 25);
    std::vector<std::string> first = NumberedLines("row ", 60);
    std::vector<std::string> second = first;
    first[10] = c.Line1;
    second[10] = c.Line2;
    Load(first, second);
    Open();
    for (int i = 0; i < c.Steps; ++i) Press(keys::T);
    Press(keys::Home);
    Press(Typed(c.Typed));
    Press(keys::Enter);
    const TFoundText& found = Viewer.Search.Found;
    ASSERT_EQ(found.Row, 10);
    EXPECT_EQ(found.Column1, c.Column1);
    EXPECT_EQ(found.Column2, c.Column2);
    EXPECT_EQ(found.Length1, c.Length1);
    EXPECT_EQ(found.Length2, c.Length2);
    const std::string attrs = MemRowAttrs(4);
    for (const int marked : {c.Marked1, c.Marked2}) {
      if (marked > 0) {
        EXPECT_EQ(attrs[static_cast<size_t>(marked - 1)], '\x70') << marked;
      }
    }
    EXPECT_NE(attrs[static_cast<size_t>(c.Marked1 - 2)], '\x70') << "the find's first cell";
  }
}

// A file of one line: its only row is the top row, which a search looks at
// first, in either direction.
TEST_F(SearchTest, OneLineFile) {
  for (const char* typed : {"/line", "?line"}) {
    SCOPED_TRACE(typed);
    FreeTestLines(File1Lines);
    FreeTestLines(File2Lines);
    MemReset(80, 25);
    Load({"the only line"}, {"the only line"});
    Open();
    Press(Typed(typed));
    Press(keys::Enter);
    EXPECT_EQ(Viewer.Search.Found.Row, 0);
    EXPECT_EQ(Viewer.Search.Found.Column1, 10);
    EXPECT_EQ(Viewer.Search.Found.Column2, 10);
    EXPECT_EQ(MemBeepCount(), 0u);
    Press(keys::F3);
    EXPECT_EQ(MemBeepCount(), 1u) << "no second find";
  }
}

// Lines longer than 255 characters are searched whole: a match past column
// 255 is found (the files go through the loader, which keeps the whole
// lines), and the view scrolls as far as it goes.
TEST_F(SearchTest, MatchPastColumn255) {
  TTempDir dir;
  std::string text;
  for (int i = 1; i <= 40; ++i) text += "line " + std::to_string(i) + "\n";
  const std::string first = text + std::string(280, '.') + "deep" + std::string(16, '.') + "\n";
  const std::string second = text + "changed\n" + std::string(280, '.') + "deep\n";
  FreeTestLines(File1Lines);
  FreeTestLines(File2Lines);
  Init(File1Lines, sizeof(TLineEntry));
  Init(File2Lines, sizeof(TLineEntry));
  ASSERT_EQ(LoadFile(File1Lines, dir.Write("a", first)), TResult::Ok);
  ASSERT_EQ(LoadFile(File2Lines, dir.Write("b", second)), TResult::Ok);
  ASSERT_NE(CompareFiles(File1Lines, File2Lines, Options.Compare), TCompareResult::NoMem);
  Reset(80, 10);
  Open();
  Press(keys::Home);
  Press(Typed("/deep"));
  Press(keys::Enter);
  // Row 40: the long line against "changed"; row 41: a filler against the
  // second file's long line. Both lie past the end limit (row 35).
  const TFoundText& found = Viewer.Search.Found;
  EXPECT_EQ(TopRow(), 35);
  EXPECT_EQ(found.Row, 40);
  EXPECT_EQ(found.Column1, 281);
  EXPECT_EQ(found.Column2, 0);
  EXPECT_EQ(ViewState.FirstColumn, 281) << "whole lines: the view goes to the match itself";
  EXPECT_EQ(MemBeepCount(), 0u);
  Press(keys::F3);
  EXPECT_EQ(found.Row, 41);
  EXPECT_EQ(found.Column1, 0);
  EXPECT_EQ(found.Column2, 281);
  Press(keys::F3);
  EXPECT_EQ(MemBeepCount(), 1u) << "no third";
}

// A match past the pane's right edge after characters of more or fewer
// bytes than cells: the view moves sideways by the cells of the pane's text
// form (in Default one byte is one cell), and the match shows, marked, from
// the expected screen column on.
TEST_F(SearchTest, SidewaysJumpCountsCells) {
  std::string cyrillic;
  for (int i = 0; i < 60; ++i) cyrillic += "\xd0\xb6";  // 120 bytes, 60 cells
  std::string cjk;
  for (int i = 0; i < 30; ++i) cjk += "\xe4\xb8\xad";  // 90 bytes, 60 cells
  std::string marks;
  for (int i = 0; i < 40; ++i) marks += "e\xcc\x81";  // 120 bytes, 40 cells
  const struct {
    const char* Name;
    std::string Line;
    bool Default;         // T pressed once: the Default form
    int32_t FirstColumn;  // afterwards
    int ScreenColumn;     // where "target" starts on row 4
  } cases[] = {
      {"Cyrillic in UTF-8", cyrillic + " target", false, 61, 7},
      {"CJK in UTF-8", cjk + "target", false, 61, 6},
      {"combining marks in UTF-8", marks + "target", false, 41, 6},
      {"Cyrillic in Default: bytes", cyrillic + " target", true, 121, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    MemReset(80, 25);
    Options = TViewOptions{};
    std::vector<std::string> lines = NumberedLines("row ", 60);
    lines[20] = c.Line;
    Load(lines, lines);
    Open();
    if (c.Default) Press(keys::T);
    Press(Typed("/target"));
    Press(keys::Enter);
    ASSERT_EQ(TopRow(), 20);
    EXPECT_EQ(ViewState.FirstColumn, c.FirstColumn);
    std::string shown;
    std::string attrs;
    for (int col = c.ScreenColumn; col < c.ScreenColumn + 6; ++col) {
      shown += static_cast<char>(MemCell(col, 4).Char);
      attrs += static_cast<char>(MemCellAttr(col, 4));
    }
    EXPECT_EQ(shown, "target");
    EXPECT_EQ(attrs, std::string(6, '\x70')) << "marked as found";
  }
}

// The search sees a tab as the blanks it shows as (their number counted in
// the cells of the pane's text form, masked or not), so typed blanks find
// them; the find is marked on those cells, and a find past the right edge
// brings the view to its cells.
TEST_F(SearchTest, TabsAreSearchedAsTheirBlanks) {
  const std::string wide = "\xe4\xb8\xad";  // 中: two cells in UTF-8, three bytes in Default
  const struct {
    const char* Name;
    std::string Line;
    bool Default;  // T pressed once: the Default form
    uint8_t Mask, Compress;
    std::string Typed;
    int32_t Column1;      // Search.Found.Column1: in the text as shown
    int32_t FirstColumn;  // afterwards
    int ScreenColumn;     // where the marked find starts on row 4
    int Marked;           // its cells
  } cases[] = {
      {"blanks find a tab's blanks", "x\ty", false, 0, 0, "   y", 6, 1, 11, 4},
      {"a tab and a blank after it", "a\t b", false, 0, 0, "a        b", 1, 1, 6, 10},
      {"past the right edge: the jump counts the tabs' cells", std::string(10, '\t') + " target",
       false, 0, 0, "target", 82, 81, 7, 6},
      {"UTF-8: a wide character before the tab", wide + "\tx", false, 0, 0, "     x", 5, 1, 9, 6},
      {"Default: the same bytes, three cells before the tab", wide + "\tx", true, 0, 0, "     x", 4,
       1, 9, 6},
      {"M: a tab is blanks after a masked byte", "\x81\ty", false, 1, 0, "   y", 6, 1, 11, 4},
      {"W: a tab squeezes with the blanks beside it", "a \t b", false, 0, 1, "a b", 1, 1, 6, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    MemReset(80, 25);
    Options = TViewOptions{};
    Options.Compare.Mask = c.Mask;
    Options.Compare.CompressWhite = c.Compress;
    std::vector<std::string> lines = NumberedLines("row ", 60);
    lines[20] = c.Line;
    Load(lines, lines);
    Open();
    if (c.Default) Press(keys::T);
    Press(Typed("/" + c.Typed));
    Press(keys::Enter);
    ASSERT_EQ(TopRow(), 20);
    EXPECT_EQ(Viewer.Search.Found.Column1, c.Column1);
    EXPECT_EQ(ViewState.FirstColumn, c.FirstColumn);
    std::string attrs;
    for (int col = c.ScreenColumn - 1; col <= c.ScreenColumn + c.Marked; ++col) {
      attrs += MemCellAttr(col, 4) == 0x70 ? 'F' : '.';
    }
    EXPECT_EQ(attrs, "." + std::string(static_cast<size_t>(c.Marked), 'F') + ".");
  }
}

// The typed text passes through the lines' form before it is searched: under
// W its runs of blanks and tabs are squeezed to one blank, under W* every
// blank goes, as they do in the lines. Column1 is 0 where no row holds it
// (the view then stays on the first difference, row 30).
TEST_F(SearchTest, TypedBlanksTakeTheLinesForm) {
  const struct {
    const char* Name;
    std::string Line;
    uint8_t All;
    std::string Typed;
    int32_t Column1;
  } cases[] = {
      {"W: a run typed finds a run in the line", "x  a   b", 0, "a  b", 3},
      {"W: a blank typed at the end finds an inner run", "x   y", 0, "x  ", 1},
      {"W: a run typed at the start finds one in the line", "say  hi", 0, "  hi", 4},
      {"W: a typed blank is no letter", "ab", 0, "a b", 0},
      {"W: a typed blank finds a tab", "x\ty", 0, " y", 2},
      {"W: a run typed at the start finds an inner run", "ab   cd", 0, "   c", 3},
      {"W*: blanks typed", "x  a = b", 1, "a = b", 2},
      {"W*: blanks typed where the line has none", "if(a==b)", 1, "a == b", 4},
      {"W*: blanks and tabs typed at the ends", "p q r", 1, " \tq r ", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    MemReset(80, 25);
    Options = TViewOptions{};
    Options.Compare.CompressWhite = 1;
    Options.Compare.IgnoreAllWhite = c.All;
    std::vector<std::string> first = NumberedLines("row ", 60);
    std::vector<std::string> second = first;
    first[20] = c.Line;
    second[20] = c.Line;
    second[30] = "only here";
    Load(first, second);
    Open();
    ASSERT_EQ(TopRow(), 30);
    Press(keys::Home);
    Press(Typed("/" + c.Typed));
    Press(keys::Enter);
    EXPECT_EQ(TopRow(), c.Column1 > 0 ? 20 : 0);
    EXPECT_EQ(Viewer.Search.Found.Column1, c.Column1);
  }
}

// The first line of a file that starts with a byte order mark: the UTF-8
// form does not show the mark, and the find is marked where it shows (the
// row differs: the mark is a difference of its bytes).
TEST_F(SearchTest, FindAfterAByteOrderMark) {
  Reset(80, 8);
  std::vector<std::string> lines = NumberedLines("row ", 20);
  lines[0] = "abc target";
  std::vector<std::string> first = lines;
  first[0] = std::string(kUtf8Bom) + lines[0];
  Load(first, lines);
  Open();
  Press(keys::End);
  Press(Typed("?target"));
  Press(keys::Enter);
  ASSERT_EQ(TopRow(), 0);
  EXPECT_EQ(Viewer.Search.Found.Column1, 5) << "in the line as shown";
  EXPECT_EQ(Viewer.Search.Found.Column2, 5);
  const std::string attrs = MemRowAttrs(4);
  EXPECT_EQ(attrs.substr(5, 10), std::string(4, '\x4F') + std::string(6, '\x70')) << "pane 1";
  EXPECT_EQ(attrs.substr(46, 10), std::string(4, '\x4F') + std::string(6, '\x70')) << "pane 2";
}

// Where a text lies in a line as it is searched, under each option: the
// line compressed, masked and folded, the needle folded.
TEST(FindInBytesTest, LineAsSearched) {
  const struct {
    const char* Line;
    const char* Text;
    bool Compress, Mask, Fold;
    int32_t Column;
  } cases[] = {
      {"Hello World", "World", false, false, false, 7},
      {"Hello World", "world", false, false, false, 0},
      {"Hello World", "world", false, false, true, 7},
      {"Hello World", "WORLD", false, false, true, 7},
      {"a   b", "a b", false, false, false, 0},
      {"a   b", "a b", true, false, false, 1},
      {"  a   b", "a b", true, false, false, 1},
      {"x\x80y", "x\x07y", false, false, false, 0},
      {"x\x80y", "x\x07y", false, true, false, 1},
      {"  A  B", "a b", true, false, true, 1},
      {"X\x90Y", "x\x07y", false, true, true, 1},
      {"no letter to start it", "Q", false, false, true, 0},
      {"abc", "", false, false, false, 0},
      {"abcabc", "ca", false, false, false, 3},
      {"x a  b", "a\t b", true, false, false, 3},
      {"x\ty", " y", true, false, false, 2},
      {"x\ty", " y", false, false, false, 0},
  };
  for (const auto& c : cases) {
    TCompareOptions options;
    options.CompressWhite = c.Compress;
    options.Mask = c.Mask;
    options.IgnoreCase = c.Fold;
    TFormBuffer work;
    EXPECT_EQ(FindInBytes(c.Line, MakeNeedle(c.Text, options), work), c.Column)
        << c.Line << " / " << c.Text;
  }
}

// With every blank ignored the line and the needle are searched without
// blanks; in a pane that folds as UTF-8 case folds by Unicode's simple
// folding, also where a character folds to one of another length.
TEST(FindInBytesTest, EveryBlankIgnoredAndUnicodeFolding) {
  const struct {
    const char* Line;
    const char* Text;
    bool All, Utf8;
    int32_t Column;
  } cases[] = {
      {"a = b", "a=b", true, false, 1},
      {"x  a = b", "a = b", true, false, 2},
      {"a = b", "a=b", false, false, 0},
      {"Caf\xc3\xa9 au lait", "CAF\xc3\x89", false, true, 1},
      {"Bonjour CAF\xc3\x89", "caf\xc3\xa9", false, true, 9},
      {"Bonjour CAF\xc3\x89", "caf\xc3\xa9", false, false, 0},
      {"5\xe2\x84\xaa", "k", false, true, 2},
      {"5K", "\xe2\x84\xaa", false, true, 2},
  };
  for (const auto& c : cases) {
    TCompareOptions options;
    options.CompressWhite = c.All;
    options.IgnoreAllWhite = c.All;
    options.IgnoreCase = 1;
    options.Utf8First = c.Utf8;
    TFormBuffer work;
    EXPECT_EQ(FindInBytes(c.Line, MakeNeedle(c.Text, options, TSide::First), work), c.Column)
        << c.Line << " / " << c.Text;
  }
}

// Keys typed into the prompt are text: letters do not toggle options, q does
// not leave, ENTER and ESC do not end the viewer.
TEST_F(SearchTest, PromptKeysAreText) {
  Press(Typed("/wqmd12"));
  EXPECT_EQ(Viewer.Search.Typed, "wqmd12");
  EXPECT_EQ(Options.Compare.CompressWhite, 0);
  EXPECT_EQ(Options.Compare.Mask, 0);
  EXPECT_EQ(Options.Highlight, 1);
  EXPECT_EQ(Options.Compare.MatchCount, 4);
  EXPECT_FALSE(LoopEnds());
  Press({keys::Down, keys::F1, keys::Home, keys::F3, keys::Space});
  EXPECT_EQ(Viewer.Search.Typed, "wqmd12 ") << "keys without a character type nothing";
  EXPECT_EQ(TopRow(), 30);
  Press(keys::Esc);
  EXPECT_FALSE(LoopEnds()) << "ESC closed the prompt only";
  Press(keys::Esc);
  EXPECT_TRUE(LoopEnds());
}

// The prompt on the bottom row: the sign, the text, an input mark, in
// clPrompt across the row; closing it draws the pane row there again.
TEST_F(SearchTest, PromptRow) {
  const std::string paneRow = MemRowText(25);
  Press(Typed("/ab"));
  EXPECT_EQ(MemRowText(25), "/ab_" + std::string(76, ' '));
  for (int col = 1; col <= 80; ++col) ASSERT_EQ(MemCellAttr(col, 25), 0x0F) << col;
  Press(keys::Backspace);
  EXPECT_EQ(MemRowText(25).substr(0, 4), "/a_ ");
  Press(keys::Esc);
  EXPECT_EQ(MemRowText(25), paneRow);
  Press(Typed(":12"));
  EXPECT_EQ(MemRowText(25).substr(0, 5), ":12_ ");
  Press(Typed("?\xd0\xb4"));
  EXPECT_EQ(MemRowText(25).substr(0, 5), ":12_ ") << "a line number takes digits only";
  Press(keys::Esc);
  Press(Typed("?\xd0\xb4"));
  EXPECT_EQ(MemRowText(25).substr(0, 3), "?\xa4_") << "shown as its code page 866 byte";
  EXPECT_EQ(Viewer.Search.Typed, "\xd0\xb4") << "kept as typed";
}

// The prompt's text as shown: each character as its code page 866 byte,
// '?' for one without, and '?' for each byte of what is no valid UTF-8
// (never the character an overlong form or a surrogate would spell).
TEST(ShownTextTest, CharactersAndInvalidBytes) {
  const struct {
    const char* What;
    std::string Text;
    std::string Shown;
  } cases[] = {
      {"ASCII", "find me", "find me"},
      {"Cyrillic as its code page 866 bytes", "\xd0\xb4\xd0\xbe\xd0\xbc", "\xa4\xae\xac"},
      {"a letter code page 866 has not", "K\xc3\xb6l", "K?l"},
      {"box drawing", "\xe2\x95\x90", "\xcd"},
      {"invalid lead",
       "a\xff"
       "b",
       "a?b"},
      {"stray continuation byte",
       "a\x80"
       "b",
       "a?b"},
      {"overlong slash", "\xe0\x80\xaf", "???"},
      {"surrogate", "\xed\xa0\x80", "???"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "????"},
      {"cut short", "a\xd0", "a?"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownText(c.Text), c.Shown) << c.What;
}

// A long text shows its end, after the prompt's sign.
TEST_F(SearchTest, LongPromptShowsItsEnd) {
  Press(keys::Slash);
  const std::string text =
      "0123456789abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ+-*=";
  Press(Typed(text + "!?"));
  EXPECT_EQ(MemRowText(25), "/" + (text + "!?").substr(text.size() + 2 - 78) + "_");
}

// A search that finds nothing: the top row stays, the bottom row says so,
// the console beeps; the next key takes the message away.
TEST_F(SearchTest, NotFoundMessage) {
  Press(Typed("/nowhere"));
  Press(keys::Enter);
  EXPECT_EQ(TopRow(), 30);
  EXPECT_EQ(MemRowText(25), "Not found: nowhere" + std::string(62, ' '));
  EXPECT_EQ(MemCellAttr(1, 25), 0x0F);
  EXPECT_EQ(MemBeepCount(), 1u);
  const std::string paneRow = MemRowText(24);
  Press(keys::Right);
  EXPECT_NE(MemRowText(25).substr(0, 10), "Not found:");
  Press(keys::Left);
  EXPECT_EQ(MemRowText(24), paneRow);
}

// The find is highlighted in clFound in each pane that holds it, and only
// there; the rest of the row keeps its colour.
TEST_F(SearchTest, FindIsHighlighted) {
  Press(keys::Home);
  Press(Typed("/find me"));
  Press(keys::Enter);
  ASSERT_EQ(TopRow(), 10);
  // "please find me here": the find from position 8, after the 5-column number field.
  const std::string attrs = MemRowAttrs(4);
  EXPECT_EQ(attrs.substr(5, 7), std::string(7, '\x1F'));
  EXPECT_EQ(attrs.substr(12, 7), std::string(7, '\x70'));
  EXPECT_EQ(attrs.substr(19, 5), std::string(5, '\x1F'));
  EXPECT_EQ(attrs.substr(46 + 7, 7), std::string(7, '\x70')) << "the second pane";
  for (int row = 5; row <= 25; ++row) {
    EXPECT_EQ(MemRowAttrs(row).find('\x70'), std::string::npos) << row;
  }
  // Scrolled away and back, the find is still marked; a comparison again clears it.
  Press({keys::Down, keys::Up});
  EXPECT_EQ(MemRowAttrs(4).substr(12, 7), std::string(7, '\x70'));
  Press(keys::Digit(3));
  EXPECT_EQ(MemRowAttrs(4).find('\x70'), std::string::npos);
}

// A resize while the prompt is open: the prompt stays, with its text, on
// the new bottom row.
TEST_F(SearchTest, ResizeWhilePromptOpen) {
  Press(Typed("/fin"));
  MemPushResize(60, 15);
  Press(ReadKeyCode());
  EXPECT_EQ(Viewer.Search.Prompt, TPromptKind::Forward);
  EXPECT_EQ(MemRowText(15), "/fin_" + std::string(55, ' '));
  Press(Typed("d me"));
  Press(keys::Enter);
  EXPECT_EQ(TopRow(), 60);
}

// A prompt on a screen of one row: it takes the only row, and nothing is
// written outside the screen.
TEST_F(SearchTest, PromptOnOneRow) {
  Reset(20, 1);
  Open();
  Press(Typed("/find"));
  EXPECT_EQ(MemRowText(1), "/find_" + std::string(14, ' '));
  Press(Typed(" me"));
  Press(keys::Enter);
  EXPECT_EQ(TopRow(), 60);
  Press(Typed("/nowhere"));
  Press(keys::Enter);
  EXPECT_EQ(MemRowText(1), "Not found: nowhere  ");
}

// The prompt takes the keys typed ahead: ViewFiles drops them only while
// no prompt is open.
TEST_F(SearchTest, PromptTakesTypeAhead) {
  EndView();
  // "/" typed alone; as it is read, the rest is typed ahead, as a terminal
  // sends it: the UTF-8 text reaches the prompt through the console's
  // KeyText, and the Space after ENTER is dropped.
  MemTypeWhileWaiting(true);
  MemPushKeyThen(keys::Slash, [] {
    MemTypeWhileWaiting(false);
    MemPushText(
        "\xc3\x9f"
        "e aus\r ");
  });
  EXPECT_EQ(ViewFiles(), TViewEnd::Esc);
  EXPECT_EQ(MemKeysLeft(), 0u);
  EXPECT_EQ(TopRow(), 98) << "found on row 100, past the end limit";
}

// A character beyond code page 866 shows as '?' in the prompt and is kept as
// typed; Backspace takes it back whole.
TEST_F(SearchTest, PromptKeepsUtf8BeyondCodePage866) {
  Press(Typed("/K\xc3\xb6l"));
  EXPECT_EQ(Viewer.Search.Typed, "K\xc3\xb6l");
  EXPECT_EQ(MemRowText(25).substr(0, 6), "/K?l_ ");
  Press({keys::Backspace, keys::Backspace});
  EXPECT_EQ(Viewer.Search.Typed, "K");
  Press(Typed("\xe2\x82\xac"));  // the euro sign
  EXPECT_EQ(Viewer.Search.Typed, "K\xe2\x82\xac");
  Press(keys::Backspace);
  EXPECT_EQ(Viewer.Search.Typed, "K");
  Press(Typed("\xc3\xb6ln"));
  Press(keys::Enter);
  EXPECT_EQ(Viewer.Search.Found.Row, 100);
  EXPECT_EQ(Viewer.Search.Found.Column1, 13) << "after 12 bytes: G r \u00fc \u00df e ...";
  EXPECT_EQ(Viewer.Search.Found.Length1, 5) << "bytes of the text as typed";
}

// Go to a line: the cases on the search files, and on a pair with filler
// rows on both sides.
struct TLineCase {
  const char* Keys;
  int32_t Top;
  int32_t Above1;
};

TEST_F(SearchTest, GoToLine) {
  const TLineCase cases[] = {
      {":0", 0, 0},        {":1", 0, 0},        {":45", 44, 44},
      {":000045", 44, 44}, {":4x5", 44, 44},    {":98", 97, 97},
      {":120", 98, 98},    {":999", 98, 98},    {":99999999999", 98, 98},
      {":", 30, 30},       {":12\x1b", 30, 30},
  };
  for (const TLineCase& c : cases) {
    SCOPED_TRACE(c.Keys);
    MemReset(80, 25);
    Open();
    std::string keys = c.Keys;
    const bool cancelled = !keys.empty() && keys.back() == '\x1b';
    if (cancelled) keys.pop_back();
    Press(Typed(keys));
    Press(cancelled ? keys::Esc : keys::Enter);
    EXPECT_EQ(TopRow(), c.Top);
    EXPECT_EQ(ViewState.LinesAbove1, c.Above1);
  }
}

// 100 lines against a copy with three lines inserted before line 20 and line
// 30 missing: rows 19-21 are fillers in the first file, line 20 is on row
// 22, and line 30 (row 32) faces a filler in the second.
TEST_F(SearchTest, GoToLineAroundFillers) {
  std::vector<std::string> first = NumberedLines("line ", 100);
  std::vector<std::string> second = first;
  second.erase(second.begin() + 29);
  second.insert(second.begin() + 19, {"new a", "new b", "new c"});
  Load(first, second);
  Open();
  const TLineCase cases[] = {
      {":19", 18, 18},  // the line before the stretch
      {":20", 19, 19},  // the filler stretch belongs to line 20: the label reads 20
      {":21", 23, 20}, {":30", 32, 29},  // a line facing a filler
      {":31", 33, 30},
  };
  for (const TLineCase& c : cases) {
    SCOPED_TRACE(c.Keys);
    Press(Typed(c.Keys));
    Press(keys::Enter);
    EXPECT_EQ(TopRow(), c.Top);
    EXPECT_EQ(ViewState.LinesAbove1, c.Above1);
    EXPECT_EQ(CurrentLine(File1Lines).Mark == lmFiller, c.Top >= 19 && c.Top <= 21);
  }
  // With line numbers off the first pane's label shows the line gone to.
  Press(keys::N);
  Press(Typed(":20"));
  Press(keys::Enter);
  EXPECT_EQ(MemRowText(3).substr(29, 10), "\xb4      20\xc3");
}

// A file that ends in fillers: a number past its end goes to its last line.
TEST_F(SearchTest, GoToLinePastTheEndOfAShorterFile) {
  Reset(80, 8);  // 5 rows a pane
  Load(NumberedLines("line ", 20), [] {
    std::vector<std::string> lines = NumberedLines("line ", 20);
    for (int i = 0; i < 12; ++i) lines.push_back("more " + std::to_string(i));
    return lines;
  }());
  Open();
  Press(Typed(":500"));
  Press(keys::Enter);
  EXPECT_EQ(TopRow(), 19);
  EXPECT_EQ(ViewState.LinesAbove1, 19);
}

}  // namespace

// The bottom row once a prompt or its message has gone: every cell as the
// screen draws it without one (the cells between the panes included, which
// no pane draws).
TEST_F(SearchTest, TheBottomRowAfterThePromptIsAsBefore) {
  auto bottom = [] {
    std::vector<uint8_t> cells;
    for (int col = 1; col <= ConsoleWidth; ++col) {
      cells.push_back(MemCellChar(col, ConsoleHeight));
      cells.push_back(MemCellAttr(col, ConsoleHeight));
    }
    return cells;
  };
  Press(keys::Home);
  const std::vector<uint8_t> before = bottom();
  for (const std::vector<TTypedKey>& keys : {Typed("/no such text"), Typed(":3"), Typed("/x")}) {
    Press(keys);
    Press(keys::Enter);  // a message for the first, none for the others
    Press(keys::Home);
    EXPECT_EQ(bottom(), before) << keys.size() << " keys typed";
  }
  Press(Typed("/abc"));
  Press(keys::Esc);
  Press(keys::Home);
  EXPECT_EQ(bottom(), before) << "ESC";
}
