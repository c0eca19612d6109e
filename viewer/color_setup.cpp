/*
 * Runs a full-screen editor for the role colours on a copy of the viewer's attributes.
 * ShowColorSetup loops: DrawColorSetup paints the state, a key is read, and ColorSetupKey changes
 * the state or asks to save or cancel. The viewer's own colours are replaced only after
 * SaveColorFile succeeds, so cancelling needs no undo. An attribute holds the foreground in its
 * low four bits and the background in its high four, and the step helpers change one half without
 * touching the other.
 */
#include "viewer/color_setup.h"

#include <algorithm>
#include <string_view>

#include "console/console.h"
#include "viewer/clip.h"
#include "viewer/color_file.h"
#include "viewer/layout.h"

namespace {

constexpr std::string_view kTitle = "Colour setup";
constexpr std::string_view kKeysLine =
    "Up/Down role  Left/Right foreground  PgUp/PgDn background  R reset  A reset all";
constexpr std::string_view kEndLine = "ENTER save  ESC cancel";
constexpr std::string_view kNoColors =
    "No colours: NO_COLOR, --no-color or a terminal without them";
constexpr int32_t kFirstRoleRow = 4;
constexpr int32_t kNameColumn = 3;
constexpr int32_t kSampleColumn = 22;
constexpr int32_t kSampleWidth = 38;
// The sample fills columns 22 to 59, so the pair text starts at 62 after two blank columns.
constexpr int32_t kPairColumn = kSampleColumn + kSampleWidth + 2;
constexpr uint8_t kPicked = 0x10;  // '►'

// Adding 16 first keeps the sum from going negative: 0 stepped by -1 becomes 15, and 15 stepped by
// 1 wraps to 0.
uint8_t Step(uint8_t color, int by) { return static_cast<uint8_t>((color + 16 + by) % 16); }

void StepForeground(uint8_t& attr, int by) {
  attr = static_cast<uint8_t>((attr & 0xF0) | Step(attr & 0x0F, by));
}

// 0x4F stepped by 1 becomes 0x5F: the high half goes from 4 to 5 and the low half is kept.
void StepBackground(uint8_t& attr, int by) {
  attr = static_cast<uint8_t>((attr & 0x0F) | (Step(attr >> 4, by) << 4));
}

// Cuts longer text as well as filling up shorter text, and takes a negative width as 0.
std::string Padded(std::string_view text, int32_t width) {
  std::string padded(text.substr(0, static_cast<size_t>(std::max(width, 0))));
  padded.resize(static_cast<size_t>(std::max(width, 0)), ' ');
  return padded;
}

// The first role shown in a list of `room` rows, so that the picked one is.
int32_t FirstShown(int32_t picked, int32_t room) {
  if (room <= 0 || picked < room) return 0;
  // Puts the picked role on the last row of the list: picked 9 with room 5 gives 5, so roles 5 to
  // 9 show.
  return std::min(picked - room + 1, kColorRoles - room);
}

// The sample pair of rows: a same row and a differing row in both panes, in
// the colours set.
void DrawSampleRows(const TColorSetup& setup, int32_t row, int32_t cols) {
  const TColorSet& c = setup.Colors;
  const int32_t half = cols / 2;
  struct TPart {
    std::string_view Text;
    TColorRole Role;
  };
  // Writes the parts side by side from column at, cut to a pane of half - 1 columns, and fills
  // what is left in the second part's colours, so parts needs at least two entries. With 80
  // columns the panes are 1 to 39 and 42 to 80.
  auto put = [&](int32_t at, std::initializer_list<TPart> parts) {
    int32_t col = at;
    for (const TPart& part : parts) {
      ClipPutStringWithin(part.Text, row, col, c[part.Role], at, at + half - 2);
      col += static_cast<int32_t>(part.Text.size());
    }
    if (col < at + half - 1) {
      ClipPutStringWithin(std::string(static_cast<size_t>(at + half - 1 - col), ' '), row, col,
                          c[parts.begin()[1].Role], at, at + half - 2);
    }
  };
  put(1, {{"   1 ", clNumber}, {"a line both files hold", clSame}});
  put(half + 2, {{"   1 ", clNumber}, {"a line both files hold", clSame}});
  ++row;
  put(1, {{"   2 ", clNumberDiffers}, {"a line that diff", clDiffers}, {"ers", clDiffersChar}});
  put(half + 2,
      {{"   2 ", clNumberDiffers}, {"a line that diff", clDiffers}, {"ERS", clDiffersChar}});
}

}  // namespace

TSetupStep ColorSetupKey(TColorSetup& setup, TKeyCode key) {
  setup.Message.clear();
  // Bound to the role picked on entry, which must be within 0 to kColorRoles - 1. Up and Down move
  // Picked but do not use attr afterwards.
  uint8_t& attr = setup.Colors[static_cast<size_t>(setup.Picked)];
  switch (key) {
    case kKeyEsc:
      return TSetupStep::Cancel;
    case kKeyEnter:
    case kKeyPadEnter:
      return TSetupStep::Save;
    case kKeyUp:
      // Adding kColorRoles first makes Up on role 0 wrap to 12 instead of giving -1.
      setup.Picked = (setup.Picked + kColorRoles - 1) % kColorRoles;
      return TSetupStep::Stay;
    case kKeyDown:
      setup.Picked = (setup.Picked + 1) % kColorRoles;
      return TSetupStep::Stay;
    case kKeyRight:
      StepForeground(attr, 1);
      return TSetupStep::Stay;
    case kKeyLeft:
      StepForeground(attr, -1);
      return TSetupStep::Stay;
    case kKeyPgUp:
      StepBackground(attr, 1);
      return TSetupStep::Stay;
    case kKeyPgDn:
      StepBackground(attr, -1);
      return TSetupStep::Stay;
    default:
      break;
  }
  // Letters by their key, whatever the case or layout.
  if (ScanCode(key) == kScanR) {
    attr = kColorRoleTable[static_cast<size_t>(setup.Picked)].Default;
  } else if (ScanCode(key) == kScanA) {
    setup.Colors = DefaultColorSet();
  }
  return TSetupStep::Stay;
}

void DrawColorSetup(const TViewer& viewer, const TColorSetup& setup) {
  const int32_t cols = viewer.State.ScreenCols;
  const int32_t rows = viewer.State.ScreenRows;
  // The setup's own lines in the help's colours as set, so that they show
  // how the help will look.
  const uint8_t help = setup.Colors[clHelp];
  ClearTextWindow();
  ClipPutString(Padded(kTitle, cols), 1, 1, setup.Colors[clFrame]);
  ClipPutString(kKeysLine, 2, 1, help);
  ClipPutString(kEndLine, 3, 1, help);
  // The roles from row 4 to four rows above the bottom: the sample pair,
  // a blank row before it, and the bottom row.
  const int32_t room = std::max(rows - kFirstRoleRow - 3, 1);
  // With 15 rows, room is 8: roles in rows 4 to 11, row 12 blank, the sample pair in 13 and 14,
  // messages in 15.
  const int32_t first = FirstShown(setup.Picked, room);
  for (int32_t k = first; k < kColorRoles && k - first < room; ++k) {
    const int32_t row = kFirstRoleRow + (k - first);
    const TColorRoleInfo& role = kColorRoleTable[static_cast<size_t>(k)];
    const uint8_t attr = setup.Colors[static_cast<size_t>(k)];
    if (k == setup.Picked) ClipPutString(std::string(1, static_cast<char>(kPicked)), row, 1, help);
    ClipPutString(role.Name, row, kNameColumn, help);
    std::string sample(1, ' ');
    sample += Padded(role.Sample, kSampleWidth - 1);
    ClipPutString(sample, row, kSampleColumn, attr);
    ClipPutString(ColorPairText(attr), row, kPairColumn, help);
  }
  if (rows >= 3) DrawSampleRows(setup, rows - 2, cols);
  if (!setup.Message.empty()) ClipPutString(setup.Message, rows, 1, setup.Colors[clPrompt]);
}

void ShowColorSetup(TViewer& viewer) {
  TViewColors& colors = viewer.Options.Colors;
  if (colors.Plain) {
    viewer.Search.Message = kNoColors;
    return;
  }
  TColorSetup setup;
  setup.Before = colors.Attr;
  setup.Colors = colors.Attr;
  for (;;) {
    DrawColorSetup(viewer, setup);
    const TKeyCode key = ReadKeyCode();
    // Handled before ColorSetupKey, so a resize redraws at the new size without clearing a
    // message.
    if (key == kKeyResize) {
      TakeScreenSize(viewer.State, viewer.Options, ConsoleWidth, ConsoleHeight);
      continue;
    }
    const TSetupStep step = ColorSetupKey(setup, key);
    if (step == TSetupStep::Cancel) break;
    if (step == TSetupStep::Save) {
      // Before stays as it was at opening through failed tries, so a later ENTER still saves all
      // the changes made since then.
      const std::string failed =
          SaveColorFile(std::string(viewer.ColorsFile), setup.Before, setup.Colors);
      if (failed.empty()) {
        // colors refers into viewer.Options, so this assignment is what gives the viewer the new
        // colours.
        colors.Attr = setup.Colors;
        break;
      }
      setup.Message = failed;
    }
  }
  ClearTextWindow();
}
