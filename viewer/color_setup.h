// The colour setup (Alt+C): every colour role with its sample, a pair of
// sample rows, and keys that step a role's colours; ENTER saves them into
// the colours file and keeps them, ESC leaves them as they were.
#pragma once

#include <cstdint>
#include <string>

#include "console/keycodes.h"
#include "viewer/colors.h"
#include "viewer/session.h"

// The setup's own state: the colours as they are being set and the role
// picked.
struct TColorSetup {
  TColorSet Before = DefaultColorSet();  // as they were when the setup opened
  TColorSet Colors = DefaultColorSet();  // as set so far
  int32_t Picked = 0;                    // the role picked, in role order
  std::string Message;                   // shown on the bottom row until the next key
};

// What a key did on the setup screen.
enum class TSetupStep : uint8_t {
  Stay = 0,    // the setup goes on
  Save = 1,    // ENTER: save and keep the colours
  Cancel = 2,  // ESC: the colours as they were
};

// Acts on one key: Up and Down pick a role; Left and Right step its
// foreground, PgUp and PgDn its background, through the 16 colours; R resets
// the role picked to its default, A every role.
TSetupStep ColorSetupKey(TColorSetup& setup, TKeyCode key);

// Draws the setup screen of the viewer's size.
void DrawColorSetup(const TViewer& viewer, const TColorSetup& setup);

// Runs the setup until ENTER saved the colours (the viewer then has them)
// or ESC left them; a save that fails tells why on the bottom row and the
// setup goes on. Without colours, the viewer's bottom row says so instead.
void ShowColorSetup(TViewer& viewer);
