// Text as it is written: the two text forms, the per-file decision, controls
// shown as visible marks, wide characters and combining marks in the cells,
// character-wise highlighting, the T key, and golden screens of UTF-8 text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/cp866.h"
#include "console/unicode_width.h"
#include "console/utf8.h"
#include "screen_text.h"
#include "temp_dir.h"
#include "viewer/text_cells.h"
#include "viewer/text_views.h"
#include "viewer_env.h"

namespace {

// The glyphs' characters (and marks) as UTF-8, wide ones followed by "|".
std::string Shown(std::string_view bytes, TTextForm form, TCompareOptions options = {}) {
  std::vector<TGlyph> glyphs;
  LineGlyphs(bytes, form, kDefaultDisplay, options, glyphs);
  std::string out;
  for (const TGlyph& g : glyphs) {
    out += Utf8Encode(g.Char);
    for (const char32_t m : g.Marks) {
      if (m != 0) out += Utf8Encode(m);
    }
    if (g.Width == 2) out += "|";
  }
  return out;
}

class TextTest : public ViewerTest {};

TEST_F(TextTest, GlyphsOfBothForms) {
  TCompareOptions mask;
  mask.Mask = 1;
  struct TCase {
    const char* Name;
    std::string Bytes;
    TTextForm Form;
    TCompareOptions Options;
    std::string Expected;
  };
  const TTextForm t = TTextForm::Table;
  const TTextForm u = TTextForm::Utf8;
  const std::vector<TCase> cases = {
      {"table: UTF-8 bytes as CP866 glyphs", "K\xC3\xB6ln", t, {}, "K├╢ln"},
      {"table: CP866 Cyrillic", "\x8F\xE0\xA8\xA2\xA5\xE2", t, {}, "Привет"},
      {"UTF-8: accents",
       "Gr\xC3\xBC\xC3\x9F"
       "e",
       u,
       {},
       "Grüße"},
      {"UTF-8: Cyrillic", "\xD0\x9F\xD1\x80\xD0\xB8", u, {}, "При"},
      {"UTF-8: CJK takes two cells",
       "a\xE4\xB8\xAD"
       "b",
       u,
       {},
       "a中|b"},
      {"UTF-8: emoji takes two cells", "\xF0\x9F\x98\x80", u, {}, "😀|"},
      {"UTF-8: combining mark on its character", "e\xCC\x81t", u, {}, "e\xCC\x81t"},
      {"UTF-8: mark at the start goes on a blank", "\xCC\x81x", u, {}, " \xCC\x81x"},
      {"UTF-8: third mark dropped", "a\xCC\x81\xCC\x82\xCC\x83", u, {}, "a\xCC\x81\xCC\x82"},
      {"UTF-8: C0 bytes as CP866 glyphs, DEL as its glyph", "\x1B[\x07\x7F", u, {}, "←[•⌂"},
      {"UTF-8: C1 control as UTF-8 is a mark",
       "a\xC2\x9B"
       "b",
       u,
       {},
       "a\xEF\xBF\xBD"
       "b"},
      {"UTF-8: U+0085 NEL is a mark", "\xC2\x85", u, {}, "\xEF\xBF\xBD"},
      {"UTF-8: RLO is a mark",
       "a\xE2\x80\xAE"
       "b",
       u,
       {},
       "a\xEF\xBF\xBD"
       "b"},
      {"UTF-8: LRM, RLM, ALM, isolates are marks",
       "\xE2\x80\x8E\xE2\x80\x8F\xD8\x9C\xE2\x81\xA6\xE2\x81\xA9",
       u,
       {},
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"UTF-8: zero width joiner and line separator are marks",
       "\xE2\x80\x8D\xE2\x80\xA8",
       u,
       {},
       "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"UTF-8: invalid bytes as CP866 glyphs", "a\xFF\xC3(\x80", u, {}, "a\xC2\xA0├(А"},
      {"UTF-8: overlong form is invalid", "\xC0\xAF", u, {}, "└п"},
      {"UTF-8 masked: one placeholder per character", "K\xC3\xB6ln \xE4\xB8\xAD", u, mask,
       "K•ln •"},
      {"UTF-8 masked: invalid bytes one each", "\xFF\xFE", u, mask, "••"},
      {"table masked: one per byte", "K\xC3\xB6ln", t, mask, "K••ln"},
      // A tab reaches the next stop, every 8 cells from the line's first.
      {"table: a tab after one cell takes 7", "a\tb", t, {}, "a       b"},
      {"table: a tab after three cells takes 5", "abc\td", t, {}, "abc     d"},
      {"table: a tab at a stop takes 8", "12345678\tx", t, {}, "12345678        x"},
      {"table: a tab after seven cells takes 1", "1234567\tx", t, {}, "1234567 x"},
      {"table: tabs one after the other", "\t\tx", t, {}, std::string(16, ' ') + "x"},
      {"table masked: a tab stays blanks", "a\t\x01", t, mask, "a       •"},
      {"UTF-8: a wide character counts two cells before a tab",
       "\xE4\xB8\xAD\tx",
       u,
       {},
       "中|      x"},
      {"UTF-8: a two-byte character counts one cell", "\xC3\xB6\tx", u, {}, "ö       x"},
      {"UTF-8: a combining mark counts none", "e\xCC\x81\tx", u, {}, "e\xCC\x81       x"},
      {"UTF-8: a mark after a tab goes on its last blank",
       "\t\xCC\x81x",
       u,
       {},
       "        \xCC\x81x"},
      {"UTF-8 masked: a wide character one cell before a tab", "\xE4\xB8\xAD\tx", u, mask,
       "•       x"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Shown(c.Bytes, c.Form, c.Options), c.Expected) << c.Name;
}

TEST_F(TextTest, EachFileGetsItsOwnForm) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Lines;
    TTextForm Expected;
    bool Bom;
  };
  const std::vector<TCase> cases = {
      {"ASCII only", {"plain", "text"}, TTextForm::Table, false},
      {"valid UTF-8 with a multi-byte sequence", {"plain", "K\xC3\xB6ln"}, TTextForm::Utf8, false},
      {"one invalid byte anywhere", {"K\xC3\xB6ln", "caf\xE9"}, TTextForm::Table, false},
      {"code page 866 Cyrillic", {"\x8F\xE0\xA8\xA2\xA5\xE2"}, TTextForm::Table, false},
      {"a byte order mark", {"\xEF\xBB\xBFplain"}, TTextForm::Utf8, true},
      {"a byte order mark, invalid bytes later", {"\xEF\xBB\xBF", "\xFF"}, TTextForm::Utf8, true},
      {"the only multi-byte sequence past 255 bytes",
       {std::string(300, 'a') + "\xC3\xB6"},
       TTextForm::Utf8,
       false},
      {"a sequence cut at the line's end", {"abc\xC3"}, TTextForm::Table, false},
      {"empty", {}, TTextForm::Table, false},
  };
  TTempDir dir;
  Init(File2Lines, sizeof(TLineEntry));
  for (const TCase& c : cases) {
    // The lines as the viewer looks at them itself, and as a file whose
    // bytes the loader looked at while it split them.
    ASSERT_TRUE(FillTestLines(File1Lines, c.Lines));
    const uint8_t* bom = nullptr;
    EXPECT_EQ(DecideFileForm({File1Lines, std::nullopt}, bom), c.Expected) << c.Name;
    EXPECT_EQ(bom != nullptr, c.Bom) << c.Name;
    std::string bytes;
    for (const std::string& line : c.Lines) bytes += line + "\r\n";
    TUtf8Scan loaded{};
    ASSERT_EQ(LoadFile(File2Lines, dir.Write("lines.txt", bytes), nullptr, &loaded), TResult::Ok)
        << c.Name;
    bom = nullptr;
    EXPECT_EQ(DecideFileForm({File2Lines, loaded}, bom), c.Expected) << c.Name << ", loaded";
    EXPECT_EQ(bom != nullptr, c.Bom) << c.Name << ", loaded";
  }
}

TEST_F(TextTest, SliceKeepsWideCharactersWholeAtBothEdges) {
  std::vector<TGlyph> glyphs;
  LineGlyphs(
      "a\xE4\xB8\xAD\xE6\x96\x87"
      "b",
      TTextForm::Utf8, kDefaultDisplay, {}, glyphs);  // a 中 文 b
  std::vector<TCell> cells;
  auto text = [&](int32_t first, int32_t width) {
    SliceCells(glyphs, first, width, TRowColors{}, cells);
    EXPECT_EQ(static_cast<int32_t>(cells.size()), width);
    return CellsUtf8(cells);
  };
  EXPECT_EQ(text(1, 7), "a中文b ");
  EXPECT_EQ(text(1, 4), "a中 ") << "文 does not fit at the right edge: a blank";
  EXPECT_EQ(text(3, 4), " 文b") << "中 cut at the left edge: a blank";
  EXPECT_EQ(text(4, 2), "文");
  EXPECT_EQ(text(9, 3), "   ");
}

TEST_F(TextTest, HighlightingComparesCharacters) {
  std::vector<TGlyph> mine;
  std::vector<TGlyph> theirs;
  LineGlyphs(
      "Gr\xC3\xBC\xC3\x9F"
      "e",
      TTextForm::Utf8, kDefaultDisplay, {}, mine);                            // Grüße
  LineGlyphs("Gr\xC3\xBCsse", TTextForm::Utf8, kDefaultDisplay, {}, theirs);  // Grüsse
  std::vector<TCell> cells;
  SliceCells(mine, 1, 7, TRowColors{0x4F, 0x4E, &theirs, false}, cells);
  std::string attrs;
  for (const TCell& c : cells) attrs.push_back(c.Attr == 0x4E ? 'Y' : 'R');
  // G r ü same; ß/s and e/s differ; the blank past the end against "e".
  EXPECT_EQ(attrs, "RRRYYYR");
  // Byte-wise the lines would differ from the third byte on; the same text
  // in the two forms (CP866 bytes against UTF-8) has no differing character.
  std::vector<TGlyph> cp866;
  LineGlyphs("\x8F\xE0\xA8", TTextForm::Table, kDefaultDisplay, {}, cp866);
  LineGlyphs("\xD0\x9F\xD1\x80\xD0\xB8", TTextForm::Utf8, kDefaultDisplay, {}, theirs);
  SliceCells(cp866, 1, 3, TRowColors{0x4F, 0x4E, &theirs, false}, cells);
  for (const TCell& c : cells) EXPECT_EQ(c.Attr, 0x4F);
}

// A tab's blanks show as blanks and line up with the cells, but are no
// blanks of the text: against blanks they are differing characters, against
// a tab over the same cells they are not.
TEST_F(TextTest, HighlightingOfTabs) {
  const struct {
    const char* Name;
    std::string Mine, Theirs;
    std::string Cells, Attrs;  // of the first 12 cells of mine
  } cases[] = {
      {"a tab against seven blanks", "a\tb", "a       b", "a       b   ", "RYYYYYYYRRRR"},
      {"a tab against a tab", "a\tb", "a\tc", "a       b   ", "RRRRRRRRYRRR"},
      {"tabs at other columns", "abc\td", "a\td", "abc     d   ", "RYYRRRRRRRRR"},
      {"a tab against a letter", "\tb", "x\tb", "        b   ", "YRRRRRRRRRRR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<TGlyph> mine;
    std::vector<TGlyph> theirs;
    LineGlyphs(c.Mine, TTextForm::Table, kDefaultDisplay, {}, mine);
    LineGlyphs(c.Theirs, TTextForm::Table, kDefaultDisplay, {}, theirs);
    std::vector<TCell> cells;
    SliceCells(mine, 1, 12, TRowColors{0x4F, 0x4E, &theirs, false}, cells);
    std::string attrs;
    for (const TCell& cell : cells) attrs.push_back(cell.Attr == 0x4E ? 'Y' : 'R');
    EXPECT_EQ(CellsUtf8(cells), c.Cells);
    EXPECT_EQ(attrs, c.Attrs);
  }
}

// The text the search looks through: each tab as the blanks it shows as,
// counted in the cells of the form; the bytes themselves without a tab or
// under compression (which makes a blank of a tab itself).
TEST_F(TextTest, TabsExpandAsTheyShow) {
  TCompareOptions compress;
  compress.CompressWhite = 1;
  TCompareOptions mask;
  mask.Mask = 1;
  const TTextForm t = TTextForm::Table;
  const TTextForm u = TTextForm::Utf8;
  const struct {
    const char* Name;
    std::string Bytes;
    TTextForm Form;
    TCompareOptions Options;
    std::string Expanded;
  } cases[] = {
      {"no tab", "a  b", t, {}, "a  b"},
      {"a tab after one cell", "a\tb", t, {}, "a       b"},
      {"two tabs", "abc\td\te", t, {}, "abc     d       e"},
      {"table form: a UTF-8 character is two cells", "\xC3\xB6\tx", t, {}, "\xC3\xB6      x"},
      {"UTF-8: one cell", "\xC3\xB6\tx", u, {}, "\xC3\xB6       x"},
      {"UTF-8: a wide character", "\xE4\xB8\xAD\tx", u, {}, "\xE4\xB8\xAD      x"},
      {"UTF-8 masked: a wide character is one cell", "\xE4\xB8\xAD\tx", u, mask,
       "\xE4\xB8\xAD       x"},
      {"compressed: the bytes as they are", "a\tb", t, compress, "a\tb"},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(ExpandTabs(c.Bytes, c.Form, c.Options, out), c.Expanded) << c.Name;
  }
  // Without a tab nothing is copied.
  const std::string plain = "no tab here";
  std::string out;
  EXPECT_EQ(ExpandTabs(plain, t, {}, out).data(), plain.data());
}

// A name is no line: a tab in it shows as its code page 866 glyph, as every
// other control does, in either form.
TEST_F(TextTest, TabInANameIsItsGlyph) {
  for (const TTextForm form : {TTextForm::Table, TTextForm::Utf8}) {
    const std::vector<TCell> cells = TextCells("a\tb", form, 0x07, 10);
    EXPECT_EQ(CellsUtf8(cells),
              "a\xE2\x97\x8B"
              "b");
  }
}

// The table form goes through the display table it is given: compression
// first, then masked bytes become 07h, then the table; 7Fh is no masked byte.
TEST_F(TextTest, TableFormGoesThroughTheDisplayTable) {
  TByteTable display = kDefaultDisplay;
  display[static_cast<uint8_t>('A')] = 'B';
  display[0x07] = '#';
  display[0x90] = 'p';
  std::string all;
  for (int b = 0; b < 256; b++) all += static_cast<char>(b);
  const struct {
    const char* Name;
    std::string Bytes;
    const TByteTable& Display;
    bool Compress, Mask;
    std::string Expected;  // the bytes whose code page 866 glyphs are shown
  } cases[] = {
      // The tab at column 9 takes the cells up to column 16.
      {"built-in table: every byte as itself but the tab", all, kDefaultDisplay, false, false,
       all.substr(0, 9) + std::string(7, ' ') + all.substr(10)},
      {"built-in table: blanks kept", "  a  b ", kDefaultDisplay, false, false, "  a  b "},
      {"a changed entry", "AbA", display, false, false, "BbB"},
      {"bytes outside 20h..7Fh through the table", "\x90\x07", display, false, false, "p#"},
      {"masked to 07h before the table", "A\x90\x01\x7f", display, false, true, "B##\x7f"},
      {"compressed, masked, then the table", "  A  \x90  ", display, true, true, "B #"},
      {"compressed: tabs are white space", "\tA \t\x90\t", display, true, true, "B #"},
  };
  for (const auto& c : cases) {
    TCompareOptions options;
    options.CompressWhite = c.Compress;
    options.Mask = c.Mask;
    std::vector<TGlyph> glyphs;
    LineGlyphs(c.Bytes, TTextForm::Table, c.Display, options, glyphs);
    std::u32string shown;
    for (const TGlyph& g : glyphs) shown += g.Char;
    std::u32string expected;
    for (const char b : c.Expected) expected += kCp866ToUnicode[static_cast<uint8_t>(b)];
    EXPECT_TRUE(shown == expected) << c.Name;
  }
}

// A cut line shows in full: its whole text, not the 255 characters stored
// in its entry.
TEST_F(TextTest, CutLineShowsItsWholeText) {
  const std::string line = std::string(250, 'a') + std::string(50, 'b');
  Load({line}, {"other"});
  First(File1Lines);
  std::vector<TGlyph> glyphs;
  EntryGlyphs(Viewer.Text, 1, CurrentLine(File1Lines).Text, Options.Compare, glyphs);
  ASSERT_EQ(glyphs.size(), line.size());
  EXPECT_EQ(glyphs.back().Char, U'b');
}

TEST_F(TextTest, GlyphsStopAtTheLimitWithTheirMarks) {
  std::vector<TGlyph> glyphs;
  LineGlyphs(
      "abcde\xCC\x81"
      "fg",
      TTextForm::Utf8, kDefaultDisplay, {}, glyphs, TGlyphLimit{5});
  ASSERT_EQ(glyphs.size(), 5u);
  EXPECT_EQ(glyphs[4].Marks[0], 0x0301u) << "the mark after the last glyph goes onto it";
  LineGlyphs(
      "a\xE4\xB8\xAD"
      "bcd",
      TTextForm::Utf8, kDefaultDisplay, {}, glyphs, TGlyphLimit{2});
  EXPECT_EQ(glyphs.size(), 2u) << "a and the wide character that reaches cell 3";
  LineGlyphs("abcdef", TTextForm::Table, kDefaultDisplay, {}, glyphs, TGlyphLimit{INT64_MAX, 3});
  EXPECT_EQ(glyphs.size(), 3u);
}

// A line of 1 MiB is shown from where the pane looks at it; Right goes on.
TEST_F(TextTest, MegabyteLine) {
  Reset(60, 8);
  std::string huge;
  for (int i = 0; i < (1 << 19); ++i) huge += i % 5 == 4 ? std::string("|") : "\xD0\xB6";
  Load({"same", huge, "same"}, {"same", huge + "!", "same"});
  Open();
  Press(keys::Home);
  for (int i = 0; i < 10; ++i) Press(keys::Right);
  EXPECT_EQ(ViewState.FirstColumn, 21);
  EXPECT_TRUE(MemRowUtf8(5).starts_with("   2 жжжж|жжжж|")) << MemRowUtf8(5);
}

// Marked bytes colour the cells of every character they touch: a find by
// byte positions shows on whole characters, also one that starts inside a
// character (masked bytes of a needle can match there).
TEST_F(TextTest, MarkedBytesColourTheirCharacters) {
  std::vector<TGlyph> glyphs;
  LineGlyphs("K\xC3\xB6ln \xE4\xB8\xAD!", TTextForm::Utf8, kDefaultDisplay, {},
             glyphs);  // Köln 中!
  ASSERT_EQ(glyphs.size(), 7u);
  EXPECT_EQ(glyphs[5].Byte, 6u) << "中 starts at byte 6";
  const struct {
    uint32_t From, To;
    const char* Marked;
  } cases[] = {
      {1, 4, ".FF......"},   // ö and l
      {2, 4, ".FF......"},   // from the middle of ö
      {7, 10, ".....FFF."},  // from the middle of 中, and !
      {9, 10, ".......F."},  // ! alone
  };
  for (const auto& c : cases) {
    std::vector<TCell> cells;
    TRowColors colors{0x1F, 0x1F};
    colors.MarkFrom = c.From;
    colors.MarkTo = c.To;
    colors.MarkAttr = 0x2F;
    SliceCells(glyphs, 1, 9, colors, cells);
    std::string attrs;
    for (const TCell& cell : cells) attrs.push_back(cell.Attr == 0x2F ? 'F' : '.');
    EXPECT_EQ(attrs, c.Marked) << c.From << ".." << c.To;
  }
}

// The cells a byte range takes: in the table form a byte is a cell; in UTF-8
// a character's bytes share its cells (two for a wide one), a combining mark
// takes none, and a range that starts inside a character starts at its
// first cell. With tabs the bytes are those of the shown text, each blank of
// a tab one of them: "\xC3\xB6\tx" shows as \xC3\xB6 and 7 blanks in UTF-8
// (6 in the table form), then x.
TEST_F(TextTest, CellsOfBytes) {
  const std::string line = "K\xC3\xB6ln \xE4\xB8\xAD!e\xCC\x81x";  // Köln 中!éx
  const std::string tabbed = "\xC3\xB6\tx";
  const struct {
    const char* Name;
    const std::string& Line;
    TTextForm Form;
    uint32_t From, To;
    int64_t First, Last;
  } cases[] = {
      {"ASCII before anything wide", line, TTextForm::Utf8, 0, 1, 1, 1},
      {"a two-byte character is one cell", line, TTextForm::Utf8, 1, 3, 2, 2},
      {"after it, one cell less than bytes", line, TTextForm::Utf8, 3, 4, 3, 3},
      {"a wide character takes two cells", line, TTextForm::Utf8, 6, 9, 6, 7},
      {"after it", line, TTextForm::Utf8, 9, 10, 8, 8},
      {"a combining mark takes no cell of its own", line, TTextForm::Utf8, 10, 13, 9, 9},
      {"after the mark", line, TTextForm::Utf8, 13, 14, 10, 10},
      {"from inside a character: its first cell", line, TTextForm::Utf8, 7, 10, 6, 8},
      {"table form: bytes are cells", line, TTextForm::Table, 6, 9, 7, 9},
      {"UTF-8: the first blank of the tab", tabbed, TTextForm::Utf8, 2, 3, 2, 2},
      {"UTF-8: blanks inside the tab", tabbed, TTextForm::Utf8, 4, 6, 4, 5},
      {"UTF-8: the character after the tab", tabbed, TTextForm::Utf8, 9, 10, 9, 9},
      {"table: the tab's last blank and x", tabbed, TTextForm::Table, 7, 9, 8, 9},
  };
  std::vector<TGlyph> glyphs;
  for (const auto& c : cases) {
    LineGlyphs(c.Line, c.Form, kDefaultDisplay, {}, glyphs);
    const TCellRange cells = CellsOfBytes(glyphs, c.From, c.To);
    EXPECT_EQ(cells.First, c.First) << c.Name;
    EXPECT_EQ(cells.Last, c.Last) << c.Name;
  }
}

// --- Golden screens -----------------------------------------------------------

TEST_F(TextTest, GoldenWideCharactersAtThePaneEdgeAndCombiningMarks) {
  Reset(60, 10);
  std::string cjk;  // twelve ideographs: 24 cells, the text area's width
  for (int i = 0; i < 12; ++i) cjk += i % 2 == 0 ? "\xE4\xB8\xAD" : "\xE6\x96\x87";
  Load({"same", cjk, "x" + cjk, "e\xCC\x81t\xC3\xA9 cafe\xCC\x81", "same"},
       {"same", cjk, "y" + cjk, "ete cafe", "same"});
  Open();
  Press(keys::Home);
  EXPECT_EQ(CompareWithFixture("utf8_wide_edge",
                               "UTF-8: 24 cells of CJK fill the text area; one cell more leaves a "
                               "blank at the edge; combining marks"),
            "");
  // The last ideograph of row 6 would need cells 29 and 30 of the first
  // pane: cell 29 is a blank and the separator column is untouched.
  EXPECT_EQ(MemCell(29, 6).Char, U' ');
  EXPECT_EQ(MemCell(30, 6).Char, U' ');
  EXPECT_EQ(MemCell(29, 5).Char, kWideTail) << "row 5: the twelfth ideograph fills cells 28 and 29";
}

// A code page 866 file beside its UTF-8 copy: Cyrillic on both sides; the
// rows differ byte for byte but no character is highlighted.
TEST_F(TextTest, GoldenCp866PaneBesideUtf8Pane) {
  Reset(60, 10);
  Load({"\x8F\xE0\xA8\xA2\xA5\xE2, \xAC\xA8\xE0!", "ASCII line"},
       {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80!",
        "ASCII line"});
  Open();
  EXPECT_EQ(CompareWithFixture("utf8_beside_cp866", "a CP866 file beside its UTF-8 copy"), "");
}

// A Cyrillic line of 300 characters (600 bytes): shown whole, scrolled
// right past cell 255, with the ruler going on.
TEST_F(TextTest, GoldenLongLineScrolledRight) {
  Reset(60, 10);
  std::string cyrillic;
  for (int i = 0; i < 300; ++i) cyrillic += i % 10 == 9 ? std::string("|") : "\xD0\xB6";
  cyrillic += "END";
  Load({"same", cyrillic, "same"}, {"same", cyrillic + "!", "same"});
  Open();
  Press(keys::R);
  for (int i = 0; i < 140; ++i) Press(keys::Right);
  EXPECT_EQ(ViewState.FirstColumn, 281);
  EXPECT_EQ(CompareWithFixture("utf8_long_line_right",
                               "a 300-character Cyrillic line at FirstColumn 281, rulers"),
            "");
  for (int i = 0; i < 20; ++i) Press(keys::Right);
  EXPECT_EQ(ViewState.FirstColumn, 305) << "the longest line, 304 cells, and a little";
}

// T steps through Auto, Default, UTF-8 and back: the frame names each, the
// panes follow.
TEST_F(TextTest, GoldenEachTStep) {
  Reset(60, 8);
  Load({"K\xC3\xB6ln \x8F\xE0\xA8", "same"}, {"K\xC3\xB6ln \xD0\x9F\xD1\x80\xD0\xB8", "same"});
  Open();
  EXPECT_EQ(CompareWithFixture("utf8_t_auto", "T: Auto (first file CP866, second UTF-8)"), "");
  Press(keys::T);
  EXPECT_EQ(CompareWithFixture("utf8_t_default", "T: Default"), "");
  Press(keys::T);
  EXPECT_EQ(CompareWithFixture("utf8_t_utf8", "T: UTF-8"), "");
  Press(keys::T);
  EXPECT_EQ(CompareWithFixture("utf8_t_auto", "T: Auto (first file CP866, second UTF-8)"), "");
}

// Controls from a file and in a file name reach no terminal as themselves.
TEST_F(TextTest, GoldenControlsInTextAndNames) {
  Reset(60, 8);
  File1Name =
      "/tmp/rlo-\xE2\x80\xAE"
      "txt.exe";
  File2Name =
      "/tmp/\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB-\xC2\x9B"
      "31m.txt";
  Load({"abc \xE2\x80\xAE"
        "evil \xC2\x9B"
        "31m",
        "x\x1B[2Jy", "same"},
       {"abc \xE2\x80\xAD"
        "evil \xC2\x9B"
        "31m",
        "x\x1B[2Jy", "same"});
  Open();
  EXPECT_EQ(
      CompareWithFixture("utf8_controls",
                         "RLO, C1 CSI and ESC in lines and names; marks in the differing colour"),
      "");
  for (int row = 1; row <= 8; ++row) {
    for (int col = 1; col <= 60; ++col) {
      const char32_t c = MemCell(col, row).Char;
      EXPECT_FALSE(c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E))
          << "row " << row << " col " << col;
    }
  }
}

// One file above the other: the second file's UTF-8 name on the separator,
// the panes as wide as the screen.
TEST_F(TextTest, GoldenHorizontalSplitWithAUtf8Name) {
  Reset(40, 10);
  File2Name = "/tmp/\xE6\x96\x87\xE5\xAD\x97-\xD0\x96.txt";
  Load({"K\xC3\xB6ln \xE4\xB8\xAD", "same"}, {"Koln \xE4\xB8\xAD!", "same"});
  Open();
  Press(keys::H);
  EXPECT_EQ(CompareWithFixture("utf8_horizontal",
                               "one above the other, a UTF-8 name with CJK on the separator"),
            "");
}

// A UTF-8 name is shortened by its cells, not its bytes, and never cut in
// the middle of a character.
TEST_F(TextTest, Utf8NameShortenedByCells) {
  Reset(60, 8);
  std::string cyrillic;
  for (int i = 0; i < 30; ++i) cyrillic += "\xD0\xB6";  // 30 cells, 60 bytes
  const std::string first = "/tmp/" + cyrillic + ".txt";
  const std::string second = "/tmp/" + cyrillic.substr(0, 30) + ".txt";  // 24 cells
  File1Name = first;
  File2Name = second;
  Load({"a"}, {"b"});
  Open();
  // 27 cells for each title: 24 letters and the dots; the shorter name whole.
  std::string want = "\xE2\x94\x82 ";
  for (int i = 0; i < 24; ++i) want += "\xD0\xB6";
  want += "...  /tmp/";
  for (int i = 0; i < 15; ++i) want += "\xD0\xB6";
  want += ".txt";
  EXPECT_TRUE(MemRowUtf8(2).starts_with(want)) << MemRowUtf8(2);
}

TEST_F(TextTest, MaskedMultibyteCharacterIsOneCell) {
  Reset(60, 8);
  Options.Compare.Mask = 1;
  Load({"K\xC3\xB6ln \xE4\xB8\xAD!", "same"}, {"Koln", "same"});
  Open();
  Press(keys::Home);
  EXPECT_TRUE(MemRowUtf8(4).starts_with("   1 K•ln •!   ")) << MemRowUtf8(4);
}

TEST_F(TextTest, ByteOrderMarkIsNotShown) {
  Reset(60, 8);
  Load({"\xEF\xBB\xBF\xD0\x96", "same"}, {"\xD0\x96", "same"});
  Open();
  Press(keys::Home);
  EXPECT_TRUE(MemRowUtf8(4).starts_with("   1 Ж ")) << MemRowUtf8(4);
  Press(keys::T);  // Default: the mark's bytes as their glyphs
  EXPECT_TRUE(MemRowUtf8(4).starts_with("   1 я╗┐╨Ц ")) << MemRowUtf8(4);
}

TEST_F(TextTest, TStepsThroughTheCodePageFiles) {
  TTempDir dir;
  std::string page(512, '\0');
  for (int b = 0; b < 256; ++b) page[b] = static_cast<char>(b == 'a' ? 'b' : b);
  dir.Write("LTW-ROT.CP", page);
  std::optional<TCodePages> pages = LoadCodePages(dir.Path.string());
  ASSERT_TRUE(pages.has_value());
  CodePages = *pages;
  Reset(60, 8);
  Load({"abc", "same"}, {"abd", "same"});
  Open();
  std::vector<std::string> names;
  for (int i = 0; i < 5; ++i) {
    const std::string top = MemRowText(1);
    names.push_back(top.substr(7, top.find(' ', 7) - 7));  // after " 4 "
    if (i == 3) {
      EXPECT_EQ(MemRowUtf8(4).substr(0, 8), "   1 bbc") << "the file's table";
    }
    Press(keys::T);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Auto", "Default", "UTF-8", "ROT", "Auto"}));
  EXPECT_EQ(MemRowUtf8(4).substr(0, 8), "   1 abc") << "back to the Default table";
}

}  // namespace
