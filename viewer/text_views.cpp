/*
 * Decides for each of two files whether its bytes read as UTF-8 or through a byte table, and from
 * then on answers what a pane shows under the current step. DecideTextViews must run first: it
 * fills the shared TTextViews, and StepTextView then changes only Step and Display. The per-line
 * functions get the form from PaneForm and the bytes from ShownBytes, so search text and glyphs
 * start at the same byte.
 */
#include "viewer/text_views.h"

#include <algorithm>
#include <system_error>
#include <thread>

#include "linestore/lines.h"

namespace {

constexpr int32_t kFixedSteps = 3;  // Auto, Default, UTF-8

int32_t PageCount(const TTextViews& views) {
  return views.Pages == nullptr ? 0 : static_cast<int32_t>(views.Pages->size());
}

int32_t StepCount(const TTextViews& views) {
  // The first page is shown by the Default step and adds none of its own: 0 or 1 pages give 3
  // steps, 3 pages give 5.
  return kFixedSteps + std::max<int32_t>(PageCount(views) - 1, 0);
}

// Takes the display table of the code page at that index.
void UseCodePage(TTextViews& views, int32_t index) {
  views.Display = &(*views.Pages)[static_cast<size_t>(index)].Display;
}

}  // namespace

TTextForm DecideFileForm(const TFileText& file, const uint8_t*& bom, uint8_t* ascii) {
  bom = nullptr;
  // Set before the early return, so an empty file counts as ASCII and can fold either way.
  if (ascii != nullptr) *ascii = 1;
  TRecordList& lines = file.Lines;
  if (lines.Count == 0) return TTextForm::Table;
  const TListPos keep = Here(lines);
  bool valid = true;
  bool multibyte = false;
  First(lines);
  const TLineText firstLine = CurrentLine(lines).Text;
  if (firstLine != nullptr && WholeLine(firstLine).starts_with(kUtf8Bom)) bom = firstLine.Chars;
  if (file.Loaded.has_value()) {
    valid = file.Loaded->Valid;
    multibyte = file.Loaded->Multibyte;
  } else {
    do {
      const TLineText text = CurrentLine(lines).Text;
      // In a do-while, continue still runs Next, so an entry without text is passed over.
      if (text == nullptr) continue;
      // One bad sequence settles it all.
      const TUtf8Scan scan = ScanUtf8(WholeLine(text));
      if (!scan.Valid) {
        valid = false;
        break;
      }
      multibyte = multibyte || scan.Multibyte;
    } while (Next(lines));
  }
  GoTo(lines, keep);
  if (ascii != nullptr) *ascii = valid && !multibyte ? 1 : 0;
  // The mark decides even when a later line holds invalid UTF-8.
  if (bom != nullptr) return TTextForm::Utf8;
  return valid && multibyte ? TTextForm::Utf8 : TTextForm::Table;
}

void DecideTextViews(TTextViews& views, const TFileText& file1, const TFileText& file2,
                     const TCodePages& pages) {
  // The reset must come before the thread starts, or it could wipe that thread's results.
  views = TTextViews{};
  // A scan of a large file takes a while: the second file is scanned on a
  // thread of its own meanwhile (it only reads its own list), or after the
  // first where no thread can be had. Files that loading looked at need no
  // scan.
  std::thread second;
  if (!file2.Loaded.has_value()) {
    try {
      // The two scans write different members of views, so they need no lock; join comes before
      // anything reads them.
      second = std::thread([&] { views.Auto2 = DecideFileForm(file2, views.Bom2, &views.Ascii2); });
    } catch (const std::system_error&) {
    }
  }
  views.Auto1 = DecideFileForm(file1, views.Bom1, &views.Ascii1);
  if (second.joinable()) {
    second.join();
  } else {
    views.Auto2 = DecideFileForm(file2, views.Bom2, &views.Ascii2);
  }
  views.Pages = &pages;
  if (PageCount(views) > 0) UseCodePage(views, 0);
}

TTextForm PaneForm(const TTextViews& views, int pane) {
  switch (views.Step) {
    case 0:
      return pane == 1 ? views.Auto1 : views.Auto2;
    case 2:
      return TTextForm::Utf8;
    // Default and the code-page steps share this form and differ only in Display.
    default:
      return TTextForm::Table;
  }
}

bool PaneFoldsUtf8(const TTextViews& views, int pane) {
  // ASCII bytes mean the same in both forms, so an ASCII file doesn't keep a UTF-8 partner from
  // Unicode folding.
  return PaneForm(views, pane) == TTextForm::Utf8 || (pane == 1 ? views.Ascii1 : views.Ascii2);
}

bool TakeTextForms(const TTextViews& views, TCompareOptions& options) {
  const uint8_t both = PaneFoldsUtf8(views, 1) && PaneFoldsUtf8(views, 2) ? 1 : 0;
  const bool changed = both != options.Utf8First || both != options.Utf8Second;
  options.Utf8First = both;
  options.Utf8Second = both;
  return changed;
}

void StepTextView(TTextViews& views) {
  views.Step = (views.Step + 1) % StepCount(views);
  if (PageCount(views) > 0) {
    // With 3 pages, step 3 takes page 1 and step 4 page 2; steps 0 to 2 take page 0.
    UseCodePage(views, views.Step >= kFixedSteps ? views.Step - kFixedSteps + 1 : 0);
  }
}

std::string TextViewName(const TTextViews& views) {
  switch (views.Step) {
    case 0:
      return "Auto";
    case 1:
      return "Default";
    case 2:
      return "UTF-8";
    default:
      break;
  }
  return (*views.Pages)[static_cast<size_t>(views.Step - kFixedSteps + 1)].Name;
}

std::string_view ShownBytes(const TTextViews& views, int pane, TLineText text) {
  std::string_view bytes = WholeLine(text);
  // The first line is known by its address, so a later line starting with the same three bytes
  // keeps them.
  if (PaneForm(views, pane) == TTextForm::Utf8 &&
      text.Chars == (pane == 1 ? views.Bom1 : views.Bom2)) {
    bytes.remove_prefix(kUtf8Bom.size());
  }
  return bytes;
}

std::string_view ShownLine(const TTextViews& views, int pane, TLineText text,
                           const TCompareOptions& options, std::string& out) {
  return ExpandTabs(ShownBytes(views, pane, text), PaneForm(views, pane), options, out);
}

void EntryGlyphs(const TTextViews& views, int pane, TLineText text, const TCompareOptions& options,
                 std::vector<TGlyph>& glyphs, const TGlyphLimit& limit) {
  LineGlyphs(ShownBytes(views, pane, text), PaneForm(views, pane), *views.Display, options, glyphs,
             limit);
}
