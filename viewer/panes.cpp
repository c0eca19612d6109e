#include "viewer/panes.h"

#include <algorithm>
#include <string_view>

#include "compare/equality.h"
#include "console/console.h"
#include "driver/globals.h"
#include "driver/options.h"
#include "viewer/clip.h"
#include "viewer/colors.h"
#include "viewer/frame.h"

TViewState ViewState;

namespace {

constexpr uint8_t kRulerTick = 0xC2;   // ┬
constexpr uint8_t kRulerFive = 0xB3;   // │
constexpr uint8_t kLabelLeft = 0xB4;   // ┤
constexpr uint8_t kLabelRight = 0xC3;  // ├
constexpr uint8_t kThinLine = 0xC4;    // ─
constexpr int32_t kMaxNumberedLines = 99999;
constexpr int kNumberWidth = 5;
constexpr int kLabelWidth = 9;  // cells a label's erasing covers

// Where a pane's top-line label starts.
struct TPlace {
  int Row;
  int Col;
};

TPlace FirstLabelPlace() {
  if (Options.Horizontal) return {3, ViewState.ScreenCols - 9};
  return {3, HalfCols - 10};
}

TPlace SecondLabelPlace() {
  if (Options.Horizontal) return {ViewState.SplitRow, ViewState.ScreenCols - 9};
  return {3, ViewState.ScreenCols - 9};
}

// Where the second pane's row i (1-based) starts.
TPlace SecondPaneRow(int32_t i) {
  if (Options.Horizontal) return {ViewState.SplitRow + i, 1};
  return {3 + i, HalfCols + 2};
}

// A filler row: a hyphen right-aligned in 4 columns when line numbers are
// on, blanks otherwise, across the pane.
void DrawFillerRow(int row, int col, int32_t width) {
  if (width <= 0) return;
  std::string text(static_cast<size_t>(std::max<int32_t>(width, 4)), ' ');
  if (Options.LineNumbers) text[3] = '-';
  text.resize(static_cast<size_t>(width));  // a pane narrower than 4 shows what fits
  ClipPutString(text, row, col, RoleColor(clFiller));
}

bool IsFiller(const TLineEntry& entry) { return entry.Mark == lmFiller || entry.Text == nullptr; }

}  // namespace

int32_t SplitRowFor(int32_t screenRows) { return ((screenRows - 4) / 2) + 4; }

int32_t PaneRowsFor(int32_t screenRows) {
  return Options.Horizontal ? (screenRows - 4) / 2 : screenRows - 3;
}

void TakeScreenSize() {
  ViewState.ScreenCols = ConsoleWidth;
  ViewState.ScreenRows = ConsoleHeight;
  HalfCols = ViewState.ScreenCols / 2;
  ViewState.SplitRow = SplitRowFor(ViewState.ScreenRows);
  ViewState.PaneRows = PaneRowsFor(ViewState.ScreenRows);
}

int32_t PaneWidth() { return Options.Horizontal ? ViewState.ScreenCols : HalfCols - 1; }

void BuildRuler() {
  auto& ruler = ViewState.Ruler;
  ruler.fill(kRulerTick);
  for (int pos = 5; pos <= 245; pos += 10) ruler[pos - 1] = kRulerFive;
  for (int k = 10; k <= 250; k += 10) {
    const std::string digits = std::to_string(k);
    const int start = k - static_cast<int>(digits.size()) + 1;
    for (size_t d = 0; d < digits.size(); ++d)
      ruler[start - 1 + d] = static_cast<uint8_t>(digits[d]);
  }
}

void DrawRulers() {
  const int offset = Options.LineNumbers ? 6 : 1;
  const int32_t limit = Options.Horizontal ? ViewState.ScreenCols - offset + 1 : HalfCols - offset;
  const int32_t from = std::clamp<int32_t>(ViewState.FirstColumn, 1, kRulerLength + 1);
  const int32_t length = std::clamp<int32_t>(limit, 0, kRulerLength - from + 1);
  const std::string_view slice(reinterpret_cast<const char*>(ViewState.Ruler.data()) + from - 1,
                               static_cast<size_t>(length));

  DrawFrame(true);
  const uint8_t attr = RoleColor(clRuler);
  if (Options.Horizontal) {
    ClipPutString(slice, 3, offset, attr);
    if (ViewState.ScreenRows % 2 != 0) ClipPutString(slice, ViewState.ScreenRows, offset, attr);
  } else {
    ClipPutString(slice, 3, offset, attr);
    ClipPutString(slice, 3, HalfCols + offset + 1, attr);
  }
}

void DrawPanes(int32_t a1, int32_t a2) {
  SavePosition(File1Lines);
  SavePosition(File2Lines);

  const TPlace first = FirstLabelPlace();
  const TPlace second = SecondLabelPlace();
  const uint8_t frame = RoleColor(clFrame);
  if (!Options.LineNumbers || a1 > kMaxNumberedLines || a2 > kMaxNumberedLines) {
    ClipPutString(TopLineLabel(a1 + 1), first.Row, first.Col, frame);
    ClipPutString(TopLineLabel(a2 + 1), second.Row, second.Col, frame);
  } else if (!Options.Rulers) {
    ClipPutRepeated(kLabelWidth, kThinLine, first.Row, first.Col, frame);
    ClipPutRepeated(kLabelWidth, kThinLine, second.Row, second.Col, frame);
  }

  const int32_t width = PaneWidth();
  const int32_t rows = ViewState.PaneRows;
  int32_t i = 1;
  int32_t number1 = a1;
  int32_t number2 = a2;
  if (File1Lines.Count > 0 && File2Lines.Count > 0) {
    while (i <= rows) {
      const TLineEntry& line1 = CurrentLine(File1Lines);
      const TLineEntry& line2 = CurrentLine(File2Lines);
      if (IsFiller(line1)) {
        DrawFillerRow(3 + i, 1, width);
      } else {
        ++number1;
        DrawPaneRow(line1, line2, 3 + i, 1, width, number1);
      }
      const TPlace place = SecondPaneRow(i);
      if (IsFiller(line2)) {
        DrawFillerRow(place.Row, place.Col, width);
      } else {
        ++number2;
        DrawPaneRow(line2, line1, place.Row, place.Col, width, number2);
      }
      ++i;
      const bool more1 = Next(File1Lines);
      const bool more2 = Next(File2Lines);
      if (!more1 || !more2) break;
    }
  }
  const uint8_t filler = RoleColor(clFiller);
  for (; i <= rows; ++i) {
    ClipPutRepeated(ViewState.ScreenCols, ' ', 3 + i, 1, filler);
    if (Options.Horizontal)
      ClipPutRepeated(ViewState.ScreenCols, ' ', ViewState.SplitRow + i, 1, filler);
  }

  RestorePosition(File1Lines);
  RestorePosition(File2Lines);
}

void DrawPaneRow(const TLineEntry& entry, const TLineEntry& partner, int row, int col,
                 int32_t width, int32_t number) {
  if (width <= 0) return;
  std::string label;
  if (Options.LineNumbers) label = NumberLabel(number);
  // A pane narrower than the number field shows what of the field fits.
  if (static_cast<int32_t>(label.size()) > width) label.resize(static_cast<size_t>(width));
  const int32_t textWidth = width - static_cast<int32_t>(label.size());

  const std::string text = PaneText(entry.Text, textWidth);
  std::string attrs(
      label.size(),
      static_cast<char>(RoleColor(entry.Mark == lmDiffers ? clNumberDiffers : clNumber)));
  if (entry.Mark == lmDiffers) {
    if (!Options.Highlight) {
      attrs.append(text.size(), static_cast<char>(RoleColor(clDiffers)));
    } else if (IsFiller(partner)) {
      attrs.append(text.size(), static_cast<char>(RoleColor(clDiffersChar)));
    } else {
      const std::string other = PaneText(partner.Text, textWidth);
      const auto same = static_cast<char>(RoleColor(clDiffers));
      const auto differs = static_cast<char>(RoleColor(clDiffersChar));
      for (size_t k = 0; k < text.size(); ++k)
        attrs.push_back(text[k] == other[k] ? same : differs);
    }
  } else {
    attrs.append(text.size(), static_cast<char>(RoleColor(clSame)));
  }
  ClipPutStringAttrs(label + text, row, col, attrs);
}

std::string PaneText(const uint8_t* text, int32_t width) {
  if (width <= 0) return {};
  std::string shown;
  if (text != nullptr) {
    const std::string form = DisplayForm(text);
    const size_t from = static_cast<size_t>(std::max<int32_t>(ViewState.FirstColumn, 1) - 1);
    if (from < form.size()) shown = form.substr(from, static_cast<size_t>(width));
  }
  shown.resize(static_cast<size_t>(width), ' ');
  return shown;
}

std::string NumberLabel(int32_t number) {
  std::string digits = std::to_string(number);
  if (digits.size() >= kNumberWidth) return digits.substr(0, kNumberWidth);
  return std::string(4 - digits.size(), ' ') + digits + ' ';
}

std::string TopLineLabel(int32_t number) {
  const std::string digits = std::to_string(number);
  std::string label(1, static_cast<char>(kLabelLeft));
  if (digits.size() < 8) label.append(8 - digits.size(), ' ');
  label += digits;
  label.push_back(static_cast<char>(kLabelRight));
  return label;
}
