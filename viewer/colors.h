// The colour of every cell the viewer writes, by the role the cell plays:
// each role's name (as the colours file and the colour setup name it), its
// default attribute and its attribute when the screen shows no colours.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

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
  clFold = 12,            // fold rows
  clOffset = 13,          // offsets of HEX rows
  clChanged = 14,         // the mark of a file changed on disk
  clProgress = 15,        // load progress
  clPending = 16,         // folder list states not yet known
};

constexpr int kColorRoles = 17;

// Attributes without colour, read as a monochrome display reads them.
constexpr uint8_t kMonoNormal = 0x07;
constexpr uint8_t kMonoBright = 0x0F;
constexpr uint8_t kMonoReverse = 0x70;
constexpr uint8_t kMonoUnderline = 0x01;

struct TColorRoleInfo {
  std::string_view Name;    // in the colours file
  std::string_view Sample;  // what the colour setup shows in it
  uint8_t Default;          // bits 0-3 foreground, 4-7 background
  uint8_t Plain;            // without colours
};

// Every role, in role order.
constexpr std::array<TColorRoleInfo, kColorRoles> kColorRoleTable = {{
    {"help", "help text", 0x07, kMonoNormal},  // light grey on black
    {"help-unavailable", "help of commands not carried out", 0x08, kMonoNormal},  // dark grey
    {"frame", "header box, titles, pane background", 0x07, kMonoNormal},
    {"ruler", "rulers", 0x07, kMonoNormal},
    {"number", "line numbers of same rows", 0x07, kMonoNormal},
    {"number-differs", "line numbers of differing rows", 0x07, kMonoNormal},
    {"differs", "differing rows", 0x4F, kMonoNormal},                 // bright white on red
    {"differing-chars", "differing characters", 0x4E, kMonoReverse},  // yellow on red
    {"same", "same rows", 0x1F, kMonoNormal},                         // bright white on blue
    {"filler", "filler rows", 0x07, kMonoNormal},
    {"prompt", "the prompt and its messages", 0x0F, kMonoNormal},   // bright white on black
    {"found", "found text", 0x70, kMonoUnderline},                  // black on light grey
    {"fold", "fold rows", 0x07, kMonoNormal},                       // as the frame
    {"offset", "HEX offsets", 0x07, kMonoNormal},                   // as line numbers
    {"changed", "changed on disk", 0x0E, kMonoBright},              // yellow on the frame's black
    {"progress", "load progress", 0x07, kMonoNormal},               // as the frame
    {"pending", "folder states not yet known", 0x07, kMonoNormal},  // as fillers
}};

// The attribute of every role, in role order.
using TColorSet = std::array<uint8_t, kColorRoles>;

constexpr TColorSet DefaultColorSet() {
  TColorSet set{};
  for (int k = 0; k < kColorRoles; ++k) set[k] = kColorRoleTable[k].Default;
  return set;
}

// The viewer's colours: the attribute of each role, or none at all.
struct TViewColors {
  TColorSet Attr = DefaultColorSet();
  uint8_t Plain = 0;  // no colours: every role in its plain attribute, rows marked in a column
};

// The default attribute of a role.
constexpr uint8_t DefaultColor(TColorRole role) { return kColorRoleTable[role].Default; }

// The attribute the viewer draws a role in.
inline uint8_t RoleColor(const TViewColors& colors, TColorRole role) {
  return colors.Plain ? kColorRoleTable[role].Plain : colors.Attr[role];
}
