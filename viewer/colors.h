// The colour of every cell the viewer writes, by the role the cell plays.
#pragma once

#include <array>
#include <cstdint>

enum TColorRole : uint8_t {
  clHelp = 0,             // help page text that describes working commands
  clHelpUnavailable = 1,  // help lines of commands the viewer does not carry out
  clFrame = 2,            // header box, titles, separator, pane background, labels
  clRuler = 3,            // rulers
  clNumber = 4,           // line-number field of a row not marked lmDiffers
  clNumberDiffers = 5,    // line-number field of a row marked lmDiffers
  clDiffers = 6,          // text of a differing row (its equal characters when highlighting)
  clDiffersChar = 7,      // differing characters of a differing row
  clSame = 8,             // text of a matched row
  clFiller = 9,           // filler rows and the blank rows below the lists' end
  clPrompt = 10,          // the bottom row's prompt and its messages
  clFound = 11,           // the text a search found, in its pane
  clFold = 12,            // a fold row: a stretch of same rows shown as one
};

constexpr int kColorRoles = 13;

// One text attribute per role, in role order.
constexpr std::array<uint8_t, kColorRoles> ColorTable = {
    0x07,  // clHelp: light grey on black
    0x08,  // clHelpUnavailable: dark grey on black
    0x07,  // clFrame
    0x07,  // clRuler
    0x07,  // clNumber
    0x07,  // clNumberDiffers
    0x4F,  // clDiffers: bright white on red
    0x4E,  // clDiffersChar: yellow on red
    0x1F,  // clSame: bright white on blue
    0x07,  // clFiller
    0x0F,  // clPrompt: bright white on black
    0x70,  // clFound: black on light grey
    0x07,  // clFold: as the frame
};

// The attribute of a role.
inline uint8_t RoleColor(TColorRole role) { return ColorTable[role]; }
