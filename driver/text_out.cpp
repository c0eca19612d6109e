/*
 * Routes output down one of two paths, picked once in StartTextOut and kept in Console. Off the
 * console, text gathers in Pending and is handed on in large pieces. On the console it is written
 * at once, and Column is advanced by what was written so that PutTab can find the next stop.
 * StartTextOut has to come first and FinishTextOut last, since a remainder shorter than a piece is
 * written only there.
 */
#include "driver/text_out.h"

#include <algorithm>

namespace {

// Pending bytes are handed on in pieces of this size.
constexpr size_t kOutPiece = 256 * 1024;

// Runs after an append, so Pending can exceed kOutPiece and then goes out whole in one write.
void HandOnIfFull(TTextOut& out) {
  if (out.Pending.size() >= kOutPiece) {
    WriteText(out.Pending);
    out.Pending.clear();
  }
}

// The SGR parameters of an attribute (bits 0-3 foreground, 4-6 background).
std::string SgrOf(uint8_t attr) {
  if (attr == kPlainCellAttr) return "\x1b[0m";  // the terminal's own colours
  // The attribute's colour order (blue first) in the terminal's (red first).
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  // For example, attribute 0x1C has foreground 4, the bright bit and background 1, which gives
  // "\x1b[0;91;44m".
  const int fore = kAnsi[attr & 7];
  const int back = kAnsi[(attr >> 4) & 7];
  std::string sgr = "\x1b[0;";
  sgr += std::to_string((attr & 8) != 0 ? 90 + fore : 30 + fore);
  sgr += ';';
  sgr += std::to_string(40 + back);
  sgr += 'm';
  return sgr;
}

// On the console: blanks from the column up to the next tab stop.
void PutTab(TTextOut& out) {
  // From 1 to 8 blanks: column 5 gets 3, while column 8, already on a stop, gets a full 8.
  const int64_t blanks = 8 - out.Column % 8;
  WriteText(std::string(static_cast<size_t>(blanks), ' '));
  out.Column += blanks;
}

}  // namespace

TTextOut StartTextOut() {
  TTextOut out;
  out.Console = OutputIsConsole();
  out.ShownAttr = PlainAttr;
  return out;
}

void PutText(TTextOut& out, std::string_view text) {
  if (out.Console) {
    for (size_t tab = text.find('\t'); tab != text.npos; tab = text.find('\t')) {
      WriteText(text.substr(0, tab));
      out.Column += static_cast<int64_t>(tab);
      PutTab(out);
      text.remove_prefix(tab + 1);
    }
    WriteText(text);
    out.Column += static_cast<int64_t>(text.size());
    return;
  }
  out.Pending.append(text);
  HandOnIfFull(out);
}

void PutName(TTextOut& out, std::string_view name) {
  if (!out.Console) {
    PutText(out, name);
    return;
  }
  std::vector<TCell> cells = TextCells(name, FormOfText(name), PlainAttr, INT32_MAX);
  WriteGlyphs(CellsUtf8(cells));
  out.Column += static_cast<int64_t>(cells.size());
}

void PutFileBytes(TTextOut& out, std::string_view bytes, TTextForm form,
                  const TByteTable& display) {
  if (!out.Console) {
    PutText(out, bytes);
    return;
  }
  std::vector<TGlyph> glyphs;
  std::vector<TCell> cells;
  const TCompareOptions plain;
  while (!bytes.empty()) {
    // Without a tab, find gives npos, which min turns into the size: the rest is then one piece
    // and the loop ends after it.
    const size_t tab = std::min(bytes.find('\t'), bytes.size());
    if (tab > 0) {
      LineGlyphs(bytes.substr(0, tab), form, display, plain, glyphs);
      const int64_t columns = GlyphColumns(glyphs);
      TRowColors colors;
      colors.Attr = PlainAttr;
      SliceCells(glyphs, 1, static_cast<int32_t>(std::min<int64_t>(columns, INT32_MAX)), colors,
                 cells);
      WriteGlyphs(CellsUtf8(cells));
      out.Column += columns;
    }
    if (tab == bytes.size()) break;
    PutTab(out);
    bytes.remove_prefix(tab + 1);
  }
}

void PutCells(TTextOut& out, const std::vector<TCell>& cells, bool color) {
  size_t from = 0;
  while (from < cells.size()) {
    size_t to = from + 1;
    while (to < cells.size() && cells[to].Attr == cells[from].Attr) ++to;
    const std::vector<TCell> run(cells.begin() + static_cast<std::ptrdiff_t>(from),
                                 cells.begin() + static_cast<std::ptrdiff_t>(to));
    const uint8_t attr = cells[from].Attr;
    if (out.Console) {
      // PlainAttr is shared state, set here just for this run's write and put back right after it,
      // so that later text keeps the console's own attribute.
      if (color) PlainAttr = attr == kPlainCellAttr ? out.ShownAttr : attr;
      WriteGlyphs(CellsUtf8(run));
      PlainAttr = out.ShownAttr;
      out.Column += static_cast<int64_t>(run.size());
    } else {
      if (color && attr != kPlainCellAttr) out.Pending.append(SgrOf(attr));
      out.Pending.append(CellsUtf8(run));
      // Resetting after each coloured run keeps its colours off the line end and whatever follows.
      if (color && attr != kPlainCellAttr) out.Pending.append(SgrOf(kPlainCellAttr));
    }
    from = to;
  }
  if (!out.Console) HandOnIfFull(out);
}

void EndTextLine(TTextOut& out) {
  // Tab stops count from the line's start, so the next line must begin at column 0.
  out.Column = 0;
  if (out.Console) {
    WriteLineEnd();
    return;
  }
  out.Pending.push_back('\n');
  HandOnIfFull(out);
}

void FinishTextOut(TTextOut& out) {
  if (!out.Pending.empty()) WriteText(out.Pending);
  out.Pending.clear();
  FlushOutput();
}
