// Which text form each pane shows its file in: the form decided for each
// file when the viewer opens ("Auto"), or one the T key chose for both
// panes: Default (the built-in table), UTF-8, or one of the code-page files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compare/codepages.h"
#include "compare/options.h"
#include "linestore/lines.h"
#include "linestore/records.h"
#include "linestore/utf8_scan.h"
#include "viewer/text_cells.h"

struct TTextViews {
  TTextForm Auto1 = TTextForm::Table;  // the first file's own form
  TTextForm Auto2 = TTextForm::Table;  // the second file's
  uint8_t Ascii1 = 0;  // the first file holds only ASCII bytes (valid UTF-8 in any form)
  uint8_t Ascii2 = 0;
  const uint8_t* Bom1 = nullptr;  // the first line's text when it starts with a byte order mark
  const uint8_t* Bom2 = nullptr;
  int32_t Step = 0;  // 0 Auto, 1 Default, 2 UTF-8, 3 and on the code-page files after Default
  const TCodePages* Pages = nullptr;             // the driver's code pages; none: Default only
  const TByteTable* Display = &kDefaultDisplay;  // the display table the table form goes through
};

// A file's lines, and what loading found of its bytes when it looked.
struct TFileText {
  TRecordList& Lines;
  std::optional<TUtf8Scan> Loaded;
};

// A file's own form: UTF-8 when its lines are valid UTF-8 and hold at least
// one multi-byte sequence, or when its first line starts with a byte order
// mark (bom then holds where that line's characters are); the table form
// otherwise. Looks at every line unless loading already did. The list keeps
// its position. With `ascii`, also tells whether every byte is ASCII.
TTextForm DecideFileForm(const TFileText& file, const uint8_t*& bom, uint8_t* ascii = nullptr);

// Decides both files' forms, back at Auto with the first code page's
// display table; the views step through those code pages from then on.
void DecideTextViews(TTextViews& views, const TFileText& file1, const TFileText& file2,
                     const TCodePages& pages);

// The form pane 1 or 2 shows its file in now.
TTextForm PaneForm(const TTextViews& views, int pane);

// True when the pane's file folds as UTF-8: shown so, or all ASCII.
bool PaneFoldsUtf8(const TTextViews& views, int pane);

// Tells the comparison how case folds: by Unicode's simple case folding
// where both files fold as UTF-8 (PaneFoldsUtf8), else through the fold
// table, in both files alike, so that lines of the same bytes stay equal;
// true when that changed.
bool TakeTextForms(const TTextViews& views, TCompareOptions& options);

// Steps on to the next entry of the list (after the last, back to Auto) and
// takes its display table.
void StepTextView(TTextViews& views);

// The name of the current entry: "Auto", "Default", "UTF-8" or the
// code-page file's name.
std::string TextViewName(const TTextViews& views);

// The bytes of a stored line's whole text that pane 1 or 2 shows: the byte
// order mark of the file's first line is left out in the UTF-8 form.
std::string_view ShownBytes(const TTextViews& views, int pane, TLineText text);

// The text pane 1 or 2 shows for a stored line's whole text (its
// ShownBytes, each tab as its blanks: ExpandTabs), which the search looks
// through; put together in `out` when it holds a tab.
std::string_view ShownLine(const TTextViews& views, int pane, TLineText text,
                           const TCompareOptions& options, std::string& out);

// The glyphs a pane shows for a stored line's whole text (its ShownBytes).
void EntryGlyphs(const TTextViews& views, int pane, TLineText text, const TCompareOptions& options,
                 std::vector<TGlyph>& glyphs, const TGlyphLimit& limit = {});
