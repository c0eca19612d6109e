// How the bytes of a line become characters and the characters cells: the
// two text forms (a byte table, UTF-8), visible marks for the characters
// that would act on a terminal, widths, and the slice of cells a pane shows
// from its first column on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compare/options.h"
#include "console/console.h"
#include "linestore/utf8_scan.h"

// How a file's bytes are read as characters.
enum class TTextForm : uint8_t {
  Table = 0,  // each byte a character: through the display table, then its code page 866 glyph
  Utf8 = 1,   // UTF-8 sequences as their characters, any other byte as its code page 866 glyph
};

// The UTF-8 byte order mark.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The mark shown for a control or format character of a UTF-8 text (C1
// controls, the bidirectional controls, joiners, separators...).
constexpr char32_t kControlMark = 0xFFFD;

// One character as shown.
struct TGlyph {
  char32_t Char = ' ';
  std::array<char32_t, kCellMarks> Marks{};  // combining marks drawn on it
  uint8_t Width = 1;                         // cells: 1 or 2
  bool Control = false;                      // kControlMark standing for a control
  bool Tab = false;                          // a blank of a tab
  // Where its bytes start in the text shown: the text it was made from
  // (compressed), each tab standing for as many blanks as it shows as
  // (ExpandTabs). Each blank of a tab is a byte of its own there.
  uint32_t Byte = 0;
  // Where its bytes start in the text it was made from (compressed), a tab
  // one byte: what the in-line marks' spans count in.
  uint32_t Source = 0;
  // What two glyphs are compared by: Char, or with case ignored the glyph of
  // the byte the fold table makes of its byte (a character of more than one
  // byte compares as it is, as the comparison does).
  char32_t Key = ' ';
  // Two glyphs show the same character (and marks) under the comparison's
  // case rule; a tab's blank is not a blank of the text.
  bool SameAs(const TGlyph& other) const {
    return Key == other.Key && Marks == other.Marks && Tab == other.Tab;
  }
};

// How far LineGlyphs goes: glyphs are added while fewer than Columns cells
// and fewer than Glyphs glyphs are taken (the marks after the last still go
// onto it), so that a long line costs only what a pane shows of it.
struct TGlyphLimit {
  int64_t Columns = INT64_MAX;
  size_t Glyphs = SIZE_MAX;
};

// The characters of a line's bytes, compressed and masked as the options
// say. A tab is a blank for each cell up to the next tab stop (NextTabStop,
// counted in the cells of the glyphs before it); under compression it is
// white space like a blank. In the table form every other byte is one
// character of one cell. In the
// UTF-8 form a sequence is one character (masked: one placeholder cell),
// combining marks go onto the character before them, controls and format
// characters show as kControlMark, and a byte that is no valid UTF-8 shows
// as its code page 866 glyph. The table form goes through the display table
// given; masked bytes are 07h before it. With IgnoreCase each glyph's Key is
// that of its byte through the options' fold table.
void LineGlyphs(std::string_view bytes, TTextForm form, const TByteTable& display,
                const TCompareOptions& options, std::vector<TGlyph>& glyphs,
                const TGlyphLimit& limit = {});

// The text a line shows as, which the search looks through: its bytes with
// each tab replaced by the blanks LineGlyphs makes of it (their number
// depends on the cells before it in the form, and on masking). The bytes
// themselves when they hold no tab, or when compression is on (it makes a
// blank of every tab itself); else the text is put together in `out`.
std::string_view ExpandTabs(std::string_view bytes, TTextForm form, const TCompareOptions& options,
                            std::string& out);

// Cells the glyphs take.
int64_t GlyphColumns(const std::vector<TGlyph>& glyphs);

// Cells of a line, 1-based and inclusive.
struct TCellRange {
  int64_t First = 1;
  int64_t Last = 0;
};

// The cells that bytes [from, to) of the shown text (see TGlyph::Byte)
// take: from the first cell of
// the glyph that holds byte `from` to the last cell of the glyph that holds
// byte to - 1. In the table form a byte is a cell, and so is each blank of
// a tab; in UTF-8 a character's bytes share its cells, and combining marks
// take none.
TCellRange CellsOfBytes(const std::vector<TGlyph>& glyphs, uint32_t from, uint32_t to);

// True when the bytes are valid UTF-8 holding at least one multi-byte
// sequence.
bool IsMultibyteUtf8(std::string_view bytes);

// The form a single text (a file name) is shown in: UTF-8 when it is valid
// UTF-8 with a multi-byte sequence, else the table form.
TTextForm FormOfText(std::string_view bytes);

// Bytes [From, To) of the text glyphs were made from.
struct TByteSpan {
  uint32_t From = 0;
  uint32_t To = 0;
};

// How the cells of a row are coloured: every cell in Attr, or, with a
// partner, each character in Attr where it is the same as the partner's
// character at the same index (a blank past either end) and in DiffersAttr
// where not. With Changed (ascending spans of the text the glyphs are made
// from, see TGlyph::Source, that start and end where characters do), each
// character whose first byte lies in one of them is in
// DiffersAttr and every other cell in Attr, whatever the partner. With
// ControlsStandOut the marks of controls are in DiffersAttr.
// Characters with a marked byte (a search's find, [MarkFrom, MarkTo) of the
// shown text, see TGlyph::Byte) are in MarkAttr over everything else.
struct TRowColors {
  uint8_t Attr = 0x07;
  uint8_t DiffersAttr = 0x07;
  const std::vector<TGlyph>* Partner = nullptr;
  bool ControlsStandOut = false;
  uint32_t MarkFrom = 0;
  uint32_t MarkTo = 0;
  uint8_t MarkAttr = 0x07;
  const std::vector<TByteSpan>* Changed = nullptr;
};

// The width cells shown from column firstColumn (1-based) on: a character
// two cells wide that is cut by either edge leaves a blank there, and blanks
// fill the cells past the line's end.
void SliceCells(const std::vector<TGlyph>& glyphs, int32_t firstColumn, int32_t width,
                const TRowColors& colors, std::vector<TCell>& cells);

// The cells of a text (a file name) in one attribute, at most maxCells: in
// the UTF-8 form as a line is, in the table form each byte as its code page
// 866 glyph.
std::vector<TCell> TextCells(std::string_view bytes, TTextForm form, uint8_t attr,
                             int32_t maxCells);

// The cells' characters as UTF-8 (the second cells of wide characters give
// nothing).
std::string CellsUtf8(const std::vector<TCell>& cells);
