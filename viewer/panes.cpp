#include "viewer/panes.h"

#include <algorithm>
#include <string_view>

#include "compare/equality.h"
#include "console/console.h"
#include "viewer/clip.h"
#include "viewer/colors.h"
#include "viewer/layout.h"

namespace {

constexpr uint8_t kLabelLeft = 0xB4;   // ┤
constexpr uint8_t kLabelRight = 0xC3;  // ├
constexpr uint8_t kThinLine = 0xC4;    // ─
constexpr int32_t kMaxNumberedLines = 99999;
constexpr int kLabelWidth = 9;  // cells a label's erasing covers

// A filler row: a hyphen under the numbers' last digit when line numbers are
// on, blanks otherwise, across the pane.
void DrawFillerRow(const TViewer& viewer, int row, int col, int32_t width) {
  if (width <= 0) return;
  const int32_t hyphen = viewer.State.NumberWidth - 1;  // 1-based column
  std::string text(static_cast<size_t>(std::max<int32_t>(width, hyphen)), ' ');
  if (viewer.Options.LineNumbers) text[static_cast<size_t>(hyphen - 1)] = '-';
  text.resize(static_cast<size_t>(width));  // a pane narrower than 4 shows what fits
  ClipPutString(text, row, col, RoleColor(clFiller));
}

bool IsFiller(const TLineEntry& entry) { return entry.Mark == lmFiller || entry.Text == nullptr; }

}  // namespace

void DrawPanes(TViewer& viewer, int32_t a1, int32_t a2) {
  TRecordList& File1Lines = viewer.File1Lines;
  TRecordList& File2Lines = viewer.File2Lines;
  const TViewOptions& options = viewer.Options;
  const TViewState& view = viewer.State;
  SavePosition(File1Lines);
  SavePosition(File2Lines);

  const TPlace first = FirstLabelPlace(view, options);
  const TPlace second = SecondLabelPlace(view, options);
  const uint8_t frame = RoleColor(clFrame);
  if (!options.LineNumbers || a1 > kMaxNumberedLines || a2 > kMaxNumberedLines) {
    ClipPutString(TopLineLabel(a1 + 1), first.Row, first.Col, frame);
    ClipPutString(TopLineLabel(a2 + 1), second.Row, second.Col, frame);
  } else if (!options.Rulers) {
    ClipPutRepeated(kLabelWidth, kThinLine, first.Row, first.Col, frame);
    ClipPutRepeated(kLabelWidth, kThinLine, second.Row, second.Col, frame);
  }

  const int32_t width = PaneWidth(view, options);
  const int32_t rows = view.PaneRows;
  int32_t i = 1;
  int32_t number1 = a1;
  int32_t number2 = a2;
  const TFoundText& found = viewer.Search.Found;
  if (File1Lines.Count > 0 && File2Lines.Count > 0) {
    while (i <= rows) {
      const TLineEntry& line1 = CurrentLine(File1Lines);
      const TLineEntry& line2 = CurrentLine(File2Lines);
      const bool foundRow = found.Row == File1Lines.Index;
      if (IsFiller(line1)) {
        DrawFillerRow(viewer, 3 + i, 1, width);
      } else {
        ++number1;
        DrawPaneRow(viewer, line1, line2, 3 + i, 1, width, number1, foundRow ? found.Column1 : 0);
      }
      const TPlace place = SecondPaneRow(view, options, i);
      if (IsFiller(line2)) {
        DrawFillerRow(viewer, place.Row, place.Col, width);
      } else {
        ++number2;
        DrawPaneRow(viewer, line2, line1, place.Row, place.Col, width, number2,
                    foundRow ? found.Column2 : 0);
      }
      ++i;
      const bool more1 = Next(File1Lines);
      const bool more2 = Next(File2Lines);
      if (!more1 || !more2) break;
    }
  }
  const uint8_t filler = RoleColor(clFiller);
  for (; i <= rows; ++i) {
    ClipPutRepeated(view.ScreenCols, ' ', 3 + i, 1, filler);
    if (options.Horizontal) ClipPutRepeated(view.ScreenCols, ' ', view.SplitRow + i, 1, filler);
  }

  RestorePosition(File1Lines);
  RestorePosition(File2Lines);
}

void DrawPaneRow(const TViewer& viewer, const TLineEntry& entry, const TLineEntry& partner, int row,
                 int col, int32_t width, int32_t number, int32_t found) {
  if (width <= 0) return;
  std::string label;
  if (viewer.Options.LineNumbers) label = NumberLabel(number, viewer.State.NumberWidth);
  // A pane narrower than the number field shows what of the field fits.
  if (static_cast<int32_t>(label.size()) > width) label.resize(static_cast<size_t>(width));
  const int32_t textWidth = width - static_cast<int32_t>(label.size());

  const std::string text = PaneText(viewer, entry.Text, textWidth);
  std::string attrs(
      label.size(),
      static_cast<char>(RoleColor(entry.Mark == lmDiffers ? clNumberDiffers : clNumber)));
  if (entry.Mark == lmDiffers) {
    if (!viewer.Options.Highlight) {
      attrs.append(text.size(), static_cast<char>(RoleColor(clDiffers)));
    } else if (IsFiller(partner)) {
      attrs.append(text.size(), static_cast<char>(RoleColor(clDiffersChar)));
    } else {
      const std::string other = PaneText(viewer, partner.Text, textWidth);
      const auto same = static_cast<char>(RoleColor(clDiffers));
      const auto differs = static_cast<char>(RoleColor(clDiffersChar));
      for (size_t k = 0; k < text.size(); ++k)
        attrs.push_back(text[k] == other[k] ? same : differs);
    }
  } else {
    attrs.append(text.size(), static_cast<char>(RoleColor(clSame)));
  }
  if (found > 0) {
    // The find's characters, where they lie in the columns shown.
    const int64_t from = static_cast<int64_t>(found) - viewer.State.FirstColumn;
    const int64_t to = from + viewer.Search.Found.Length;
    for (int64_t k = std::max<int64_t>(from, 0);
         k < std::min<int64_t>(to, static_cast<int64_t>(text.size())); ++k) {
      attrs[label.size() + static_cast<size_t>(k)] = static_cast<char>(RoleColor(clFound));
    }
  }
  ClipPutStringAttrs(label + text, row, col, attrs);
}

std::string PaneText(const TViewer& viewer, const uint8_t* text, int32_t width) {
  if (width <= 0) return {};
  std::string shown;
  if (text != nullptr) {
    const std::string form = DisplayForm(text, viewer.Options.Compare);
    const size_t from = static_cast<size_t>(std::max<int32_t>(viewer.State.FirstColumn, 1) - 1);
    if (from < form.size()) shown = form.substr(from, static_cast<size_t>(width));
  }
  shown.resize(static_cast<size_t>(width), ' ');
  return shown;
}

std::string NumberLabel(int32_t number, int32_t width) {
  const std::string digits = std::to_string(number);
  const auto room = static_cast<size_t>(std::max<int32_t>(width, 1) - 1);
  if (digits.size() > room) return digits;
  return std::string(room - digits.size(), ' ') + digits + ' ';
}

std::string TopLineLabel(int32_t number) {
  const std::string digits = std::to_string(number);
  std::string label(1, static_cast<char>(kLabelLeft));
  if (digits.size() < 8) label.append(8 - digits.size(), ' ');
  label += digits;
  label.push_back(static_cast<char>(kLabelRight));
  return label;
}
