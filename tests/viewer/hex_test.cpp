// The byte view on the memory console: the row layout for each width and
// split, the differing bytes marked, inserted and deleted runs standing
// beside blank cells, X between bytes and lines at the same place, ":" to
// an offset and "/" through the bytes, and golden first screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "screen_text.h"
#include "viewer/hex_moves.h"
#include "viewer/hex_view.h"
#include "viewer_env.h"

namespace {

std::string RandomBytes(size_t count, uint32_t seed) {
  std::mt19937 random(seed);
  std::string bytes(count, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

TBytes BytesOf(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

class HexTest : public ViewerTest {
 protected:
  // The viewer on two files' bytes, opening in the byte view; the lines are
  // loaded from the same bytes when X first asks for them.
  void OpenBytes(std::string first, std::string second) {
    Bytes1 = std::move(first);
    Bytes2 = std::move(second);
    Init(File1Lines, sizeof(TLineEntry));
    Init(File2Lines, sizeof(TLineEntry));
    Viewer.LoadBytes = [this](TBytes& one, TBytes& two) {
      one = BytesOf(Bytes1);
      two = BytesOf(Bytes2);
      return true;
    };
    Viewer.LoadLines = [this] {
      ++LinesLoaded;
      const auto* one = reinterpret_cast<const uint8_t*>(Bytes1.data());
      const auto* two = reinterpret_cast<const uint8_t*>(Bytes2.data());
      return LoadBytes(File1Lines, one, Bytes1.size(), TLineRule::Ends) == TResult::Ok &&
             LoadBytes(File2Lines, two, Bytes2.size(), TLineRule::Ends) == TResult::Ok &&
             CompareFiles(File1Lines, File2Lines, Options.Compare) != TCompareResult::NoMem;
    };
    Options.Hex = 1;
    Open();
  }

  // The top row's first byte in each file.
  THexRow TopRowBytes() {
    return RowAt(Viewer.Hex.Align, Viewer.Hex.Top, HexLayoutOf(Viewer).PerRow);
  }

  // Types the text into the open prompt and submits it.
  void TypeAndSubmit(TKeyCode opener, std::string_view text) {
    Press(opener);
    Press(Typed(text));
    Press(keys::Enter);
  }

  std::string Bytes1;
  std::string Bytes2;
  int LinesLoaded = 0;
};

struct TLayoutCase {
  const char* Name;
  int Cols;
  uint8_t Horizontal;
  uint8_t Offsets;
  int64_t Size;
  int32_t PerRow;
  int32_t Digits;
};

// The most of 16, 8 or 4 bytes that fits a pane, the same on both sides;
// the offsets' digits from the larger file.
TEST_F(HexTest, RowLayouts) {
  const TLayoutCase cases[] = {
      {"80 side by side", 80, 0, 1, 17, 4, 8},
      {"100 side by side", 100, 0, 1, 17, 8, 8},
      {"160 side by side", 160, 0, 1, 17, 16, 8},
      {"80 one above the other", 80, 1, 1, 17, 16, 8},
      {"73 one above the other: 8", 73, 1, 1, 17, 8, 8},
      {"narrower than 4 bytes take: still 4", 30, 0, 1, 17, 4, 8},
      {"80 without offsets", 80, 0, 0, 17, 8, 0},
      {"4 GiB: the last offset is FFFFFFFF", 160, 0, 1, int64_t{1} << 32, 16, 8},
      {"past 4 GiB: a ninth digit", 160, 0, 1, (int64_t{1} << 32) + 1, 16, 9},
      {"the ninth digit takes a row's room", 82, 0, 1, (int64_t{1} << 32) + 1, 4, 9},
  };
  for (const TLayoutCase& c : cases) {
    Reset(c.Cols, 25);
    Options.Horizontal = c.Horizontal;
    TakeScreenSize();
    const THexLayout layout = HexLayoutFor(PaneWidth(), c.Size, 1, c.Offsets != 0);
    EXPECT_EQ(layout.PerRow, c.PerRow) << c.Name;
    EXPECT_EQ(layout.Digits, c.Digits) << c.Name;
    EXPECT_LE(HexRowWidth(layout.Digits, layout.PerRow), std::max(PaneWidth(), 26)) << c.Name;
  }
}

// Files of 0, 1, 15, 16 and 17 bytes: their rows, the last one's bytes.
TEST_F(HexTest, RowsOfSmallFiles) {
  const struct {
    size_t Size;
    int Rows;
    int32_t LastCount;
  } cases[] = {{0, 0, 0}, {1, 1, 1}, {15, 1, 15}, {16, 1, 16}, {17, 2, 1}};
  for (const auto& c : cases) {
    const std::string bytes = RandomBytes(c.Size, 9);
    TByteAlign align;
    StartByteAlign(align, BytesOf(bytes), BytesOf(bytes));
    THexPlace place;
    int rows = 0;
    int32_t last = 0;
    for (bool more = HasRow(align, place); more; more = NextRow(align, place, 16)) {
      ++rows;
      const THexRow row = RowAt(align, place, 16);
      EXPECT_EQ(row.Side1.Offset, 16 * (rows - 1)) << c.Size;
      EXPECT_FALSE(RowDiffers(align, row)) << c.Size;
      last = row.Side1.Count;
    }
    EXPECT_EQ(rows, c.Rows) << c.Size << " bytes";
    EXPECT_EQ(last, c.LastCount) << c.Size << " bytes";
  }
}

// A row's cells: the offset (nine digits past 4 GiB), the bytes in hex, the
// characters through the table (controls as glyphs), blanks for bytes the
// row does not have.
TEST_F(HexTest, RowCellsPastFourGiB) {
  const uint8_t bytes[] = {0x41, 0x00, 0x1B, 0xFE};
  THexCellsIn in;
  in.Offset = 0x123456780;
  in.Bytes = bytes;
  in.Count = 3;
  in.Partner = bytes;
  in.PartnerCount = 3;
  in.Table = &kDefaultDisplay;
  const THexLayout layout{9, 4};
  const std::vector<TCell> cells = HexRowCells(layout, 30, in);
  EXPECT_EQ(CellsUtf8(cells), "123456780 41 00 1B     A ←    ");
  EXPECT_EQ(cells[0].Attr, RoleColor(TViewColors{}, clOffset));
  EXPECT_EQ(cells[10].Attr, RoleColor(TViewColors{}, clSame));
}

// The differing bytes of a differing row are marked in the hex and the
// character columns of both panes; D turns the marks off.
TEST_F(HexTest, DifferingBytesMarked) {
  Reset(80, 25);
  Options.Horizontal = 1;
  std::string second = std::string(32, 'a');
  second[3] = 'b';
  OpenBytes(std::string(32, 'a'), second);
  const int row2 = SecondPaneRow(ViewState, Options, 1).Row;
  for (const int row : {4, row2}) {
    EXPECT_EQ(MemCellAttr(10 + 3 * 3, row), 0x4E) << "byte 3's hex, row " << row;
    EXPECT_EQ(MemCellAttr(11 + 3 * 3, row), 0x4E);
    EXPECT_EQ(MemCellAttr(59 + 3, row), 0x4E) << "byte 3's character";
    EXPECT_EQ(MemCellAttr(10 + 3 * 2, row), 0x4F) << "byte 2 is the same";
    EXPECT_EQ(MemCellAttr(59 + 2, row), 0x4F);
    EXPECT_EQ(MemCellAttr(10, row + 1), 0x1F) << "the second row is the same";
  }
  EXPECT_EQ(MemRowText(row2).substr(0, 24), "00000000 61 61 61 62 61 ");
  Press(keys::D);
  EXPECT_EQ(MemCellAttr(10 + 3 * 3, 4), 0x4F);
  EXPECT_EQ(MemCellAttr(59 + 3, row2), 0x4F);
}

// An inserted run stands beside blank cells, each file's offsets on its
// own side, and the rows after it are in step again; a deleted run the
// other way round.
TEST_F(HexTest, InsertedAndDeletedRuns) {
  Reset(80, 25);
  Options.Horizontal = 1;
  const std::string base = RandomBytes(64, 11);
  OpenBytes(base, base.substr(0, 16) + std::string(16, 'I') + base.substr(16));
  const int row2 = SecondPaneRow(ViewState, Options, 1).Row;
  // The view opens on the first differing row: the inserted one.
  EXPECT_EQ(MemRowText(4), std::string(80, ' '));
  EXPECT_EQ(MemCellAttr(1, 4), RoleColor(TViewColors{}, clFiller));
  EXPECT_EQ(MemRowText(row2).substr(0, 57),
            "00000010 49 49 49 49 49 49 49 49 49 49 49 49 49 49 49 49 ");
  EXPECT_EQ(MemRowText(row2).substr(58, 16), std::string(16, 'I'));
  EXPECT_EQ(MemCellAttr(10, row2), 0x4E) << "a byte of one file only is marked";
  EXPECT_EQ(MemRowText(5).substr(0, 9), "00000010 ");
  EXPECT_EQ(MemRowText(row2 + 1).substr(0, 9), "00000020 ");
  EXPECT_EQ(MemCellAttr(10, 5), 0x1F) << "in step again";

  OpenBytes(base.substr(0, 16) + std::string(16, 'D') + base.substr(16), base);
  EXPECT_EQ(MemRowText(4).substr(0, 9), "00000010 ");
  EXPECT_EQ(MemRowText(row2), std::string(80, ' '));
  EXPECT_EQ(MemRowText(5).substr(0, 9), "00000020 ");
  EXPECT_EQ(MemRowText(row2 + 1).substr(0, 9), "00000010 ");
}

// Without colours each row of bytes is marked in a column before its
// offset, as rows of lines are: '>' where only the second file has bytes,
// '<' only the first, '|' differing, blank the same.
TEST_F(HexTest, RowsMarkedWithoutColours) {
  Reset(80, 25);
  Options.Horizontal = 1;
  Options.Colors.Plain = 1;
  const std::string base = RandomBytes(64, 11);
  std::string changed = base;
  changed[40] = static_cast<char>(changed[40] ^ 0x55);
  OpenBytes(base, changed.substr(0, 16) + std::string(16, 'I') + changed.substr(16));
  const int row2 = SecondPaneRow(ViewState, Options, 1).Row;
  EXPECT_EQ(MemRowText(4), ">" + std::string(79, ' '));
  EXPECT_EQ(MemRowText(row2).substr(0, 13), ">00000010 49 ");
  EXPECT_EQ(MemRowText(5).substr(0, 10), " 00000010 ");
  EXPECT_EQ(MemRowText(6).substr(0, 10), "|00000020 ");
  EXPECT_EQ(MemRowText(row2 + 2).substr(0, 10), "|00000030 ");
  OpenBytes(base + "tail", base);
  EXPECT_EQ(MemRowText(4).substr(0, 10), "<00000040 ");
  EXPECT_EQ(MemRowText(row2), "<" + std::string(79, ' '));
}

// A run of 1,000 bytes inserted: Space goes past it to the next differing
// row, and End stops with the last row at the bottom.
TEST_F(HexTest, LongInsertionAndMoves) {
  Reset(80, 25);
  Options.Horizontal = 1;
  const std::string base = RandomBytes(4000, 12);
  std::string second = base.substr(0, 160) + RandomBytes(1000, 13) + base.substr(160);
  second[1160 + 2000] = static_cast<char>(second[1160 + 2000] ^ 1);
  OpenBytes(base, second);
  EXPECT_EQ(TopRowBytes().Side2.Offset, 160);
  EXPECT_EQ(TopRowBytes().Side1.Count, 0);
  Press(keys::Space);
  EXPECT_EQ(TopRowBytes().Side1.Offset, 2160) << "the changed byte's row";
  EXPECT_EQ(TopRowBytes().Side2.Offset, 3160);
  Press(keys::MainMinus);
  EXPECT_EQ(TopRowBytes().Side2.Offset, 160) << "back to the insertion's first row";
  Press(keys::End);
  const THexRow last = TopRowBytes();
  Press(keys::Down);
  EXPECT_EQ(TopRowBytes().Side1.Offset, last.Side1.Offset) << "Down at the end does nothing";
  // The second file's rows from 1160 on are in step again: its last row
  // starts at 4984.
  EXPECT_EQ(last.Side2.Offset + 16 * (ViewState.PaneRows - 1), 4984) << "last row on the bottom";
  Press(keys::Home);
  EXPECT_EQ(TopRowBytes().Side1.Offset, 0);
  Press(keys::PgDn);
  EXPECT_EQ(TopRowBytes().Side1.Offset, 160) << "a page of rows, the inserted ones counted";
}

// X from the byte view goes to the line that holds the top row's first
// byte, and back to the row that holds that line's first byte; the lines
// are loaded once, when first shown. Keys of the comparison's options
// change nothing among the bytes.
TEST_F(HexTest, XKeepsThePlace) {
  std::string first;
  for (int i = 1; i <= 200; ++i) first += "line " + std::to_string(i) + "\n";
  std::string second = first;
  second.replace(second.find("line 150\n"), 9, "line 150 changed\n");
  OpenBytes(first, second);
  EXPECT_EQ(LinesLoaded, 0);
  // The line that holds an offset: the line ends before it.
  auto lineOf = [&](int64_t offset) {
    return static_cast<int32_t>(std::count(first.begin(), first.begin() + offset, '\n'));
  };
  const auto offset = static_cast<int64_t>(first.find("line 50\n")) + 2;
  TypeAndSubmit(keys::Colon, std::to_string(offset));
  const int64_t rowStart = offset / 4 * 4;  // 4 bytes a row at 80 columns
  EXPECT_EQ(TopRowBytes().Side1.Offset, rowStart);
  for (const TKeyCode key : {keys::W, keys::M, keys::C, keys::O, keys::S, keys::P, keys::Digit(2),
                             keys::Left, keys::Right}) {
    Press(key);
  }
  EXPECT_EQ(Options.Compare.CompressWhite, 0) << "W waits for the lines";
  EXPECT_EQ(Options.Compare.Mask, 0);
  EXPECT_EQ(Options.Compare.IgnoreCase, 0);
  EXPECT_EQ(Options.Compare.MatchCount, 4) << "so do the digits";
  EXPECT_EQ(ViewerLoop.Polarity, 0);
  EXPECT_EQ(TopRowBytes().Side1.Offset, rowStart) << "Left and Right do nothing";
  Press(keys::X);
  EXPECT_EQ(LinesLoaded, 1);
  EXPECT_EQ(Viewer.Hex.On, 0);
  EXPECT_EQ(ViewState.LinesAbove1, lineOf(rowStart));
  EXPECT_EQ(MemRowText(4).substr(0, 13), "  50 line 50 ");
  Press(keys::Down);
  Press(keys::X);
  EXPECT_EQ(Viewer.Hex.On, 1);
  const auto line51 = static_cast<int64_t>(first.find("line 51\n"));
  const THexRow top = TopRowBytes();
  EXPECT_LE(top.Side1.Offset, line51);
  EXPECT_GT(top.Side1.Offset + top.Side1.Count, line51);
  EXPECT_NE(StateText(Viewer).find('X'), std::string::npos);
  Press(keys::X);
  EXPECT_EQ(LinesLoaded, 1) << "loaded once";
  EXPECT_EQ(ViewState.LinesAbove1, lineOf(top.Side1.Offset));
}

// X on a line only the second file has (a filler in the first) takes the
// second file's offset.
TEST_F(HexTest, XFromAFillerTakesTheSecondFile) {
  std::string first;
  for (int i = 1; i <= 40; ++i) first += "line " + std::to_string(i) + "\n";
  std::string second = first;
  second.insert(second.find("line 20\n"), "new line\n");
  OpenBytes(first, second);
  Press(keys::X);
  ASSERT_EQ(Viewer.Hex.On, 0);
  ASSERT_TRUE(IsFiller(CurrentLine(File1Lines)));
  Press(keys::X);
  const THexRow top = TopRowBytes();
  const int64_t inserted = static_cast<int64_t>(second.find("new line"));
  EXPECT_LE(top.Side2.Offset, inserted);
  EXPECT_GT(top.Side2.Offset + top.Side2.Count, inserted);
}

// ":" takes an offset in hex after 0x or in decimal; "/" finds bytes
// across row boundaries: typed text, 0x and hex pairs, \0x for the text.
TEST_F(HexTest, OffsetsAndSearch) {
  Reset(80, 25);
  Options.Horizontal = 1;
  std::string first = std::string(400, '.');
  first.replace(14, 4,
                "\x7f"
                "ELF");
  first.replace(200, 5, "HELLO");
  first.replace(300, 4, "0x41");
  std::string second = first;
  second[399] = '!';
  OpenBytes(first, second);
  TypeAndSubmit(keys::Colon, "0x40");
  EXPECT_EQ(TopRowBytes().Side1.Offset, 0x40);
  TypeAndSubmit(keys::Colon, "100");
  EXPECT_EQ(TopRowBytes().Side1.Offset, 96);
  TypeAndSubmit(keys::Colon, "0xZZ");
  EXPECT_EQ(TopRowBytes().Side1.Offset, 96) << "not an offset: the view stays";
  Press(keys::Home);
  TypeAndSubmit(keys::Slash, "0x7f454c46");
  EXPECT_EQ(TopRowBytes().Side1.Offset, 0);
  EXPECT_EQ(Viewer.Hex.Found.Offset1, 14);
  EXPECT_EQ(MemCellAttr(10 + 3 * 15, 5 - 1), RoleColor(TViewColors{}, clFound))
      << "0x45, 'E' in the first row";
  EXPECT_EQ(MemCellAttr(10, 5), RoleColor(TViewColors{}, clFound)) << "0x4C, 'L' on the next row";
  TypeAndSubmit(keys::Slash, "HELLO");
  EXPECT_EQ(TopRowBytes().Side1.Offset, 192);
  TypeAndSubmit(keys::Slash, "\\0x41");
  EXPECT_EQ(Viewer.Hex.Found.Offset1, 300);
  TypeAndSubmit(keys::Question, "HELLO");
  EXPECT_EQ(Viewer.Hex.Found.Offset2, 200);
  TypeAndSubmit(keys::Slash, "nowhere");
  EXPECT_FALSE(Viewer.Search.Message.empty());
}

// The first screen of a small binary pair, side by side and one above the
// other.
TEST_F(HexTest, GoldenFirstScreens) {
  std::string first;
  for (int i = 0; i < 96; ++i) first.push_back(static_cast<char>(i * 7));
  first.replace(32, 5,
                "\x7f"
                "ELF\x02");
  std::string second = first.substr(0, 40) + "inserted" + first.substr(40);
  second[70] = 'Z';
  for (const int horizontal : {0, 1}) {
    Reset(80, 25);
    Options.Horizontal = static_cast<uint8_t>(horizontal);
    OpenBytes(first, second);
    const std::string name = horizontal ? "hex_horizontal" : "hex_vertical";
    EXPECT_EQ(CompareWithFixture(name, name), "");
  }
}

}  // namespace

// X where the bytes cannot be had (standard input or a pipe read as lines,
// a file gone since): the lines stay, and the bottom row says why until
// the next key.
TEST_F(HexTest, XWithoutBytesSaysWhy) {
  Load({"one", "two"}, {"one", "2"});
  Viewer.LoadBytes = [](TBytes&, TBytes&) { return false; };
  Open();
  Press(keys::X);
  EXPECT_EQ(Viewer.Hex.On, 0);
  EXPECT_NE(MemRowText(ConsoleHeight).find("use -x for standard input or a pipe"),
            std::string::npos);
  Press(keys::Down);
  EXPECT_EQ(MemRowText(ConsoleHeight).find("use -x"), std::string::npos);
}
