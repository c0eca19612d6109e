// The colour setup on the memory console: its keys, its screen, saving into
// the colours file, ESC, the resets and a save that fails.
#include "viewer/color_setup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "temp_dir.h"
#include "viewer/color_file.h"
#include "viewer_env.h"

namespace {

struct TSetupKeysCase {
  const char* Name;
  std::vector<TKeyCode> Keys;
  int32_t Picked;
  TColorRole Role;  // a role, and its attribute after the keys
  uint8_t Attr;
};

// Each role starts at its default; help is 0x07, frame 0x07, same 0x1F.
TEST(ColorSetupKeys, KeysStepTheRoleAndItsColours) {
  const TKeyCode r = KeyWithChar(kScanR, 'r');
  const TKeyCode shiftA = KeyWithChar(kScanA, 'A');
  const TSetupKeysCase cases[] = {
      {"Down picks the next role", {kKeyDown, kKeyDown}, 2, clFrame, 0x07},
      {"Up from the first role wraps to the last", {kKeyUp}, kColorRoles - 1, clHelp, 0x07},
      {"Down from the last role wraps to the first", std::vector<TKeyCode>(kColorRoles, kKeyDown),
       0, clHelp, 0x07},
      {"Right steps the foreground up", {kKeyRight}, 0, clHelp, 0x08},
      {"Left steps it down", {kKeyLeft}, 0, clHelp, 0x06},
      {"the foreground wraps from white to black",
       {kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyRight},
       clSame,
       clSame,
       0x10},
      {"PgUp steps the background up", {kKeyPgUp}, 0, clHelp, 0x17},
      {"PgDn steps it down, from black to white", {kKeyPgDn}, 0, clHelp, 0xF7},
      {"R resets the role picked", {kKeyRight, kKeyPgUp, r}, 0, clHelp, 0x07},
      {"R leaves the other roles", {kKeyRight, kKeyDown, r}, 1, clHelp, 0x08},
      {"A resets every role", {kKeyRight, kKeyDown, kKeyPgUp, shiftA}, 1, clHelp, 0x07},
      {"other keys change nothing", {kKeyF1, KeyWithChar(kScanX, 'x'), kKeyHome}, 0, clHelp, 0x07},
  };
  for (const TSetupKeysCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TColorSetup setup;
    for (const TKeyCode key : c.Keys) EXPECT_EQ(ColorSetupKey(setup, key), TSetupStep::Stay);
    EXPECT_EQ(setup.Picked, c.Picked);
    EXPECT_EQ(setup.Colors[c.Role], c.Attr);
    EXPECT_EQ(setup.Before, DefaultColorSet()) << "what it started from stays";
  }
  TColorSetup setup;
  EXPECT_EQ(ColorSetupKey(setup, kKeyEnter), TSetupStep::Save);
  EXPECT_EQ(ColorSetupKey(setup, kKeyPadEnter), TSetupStep::Save);
  EXPECT_EQ(ColorSetupKey(setup, kKeyEsc), TSetupStep::Cancel);
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class ColorSetupTest : public ViewerTest {
 protected:
  void OpenPair() {
    Load({"same 1", "alpha one", "same 2"}, {"same 1", "alpha 1", "same 2"});
    Open();
    Press(keys::Home);
  }

  // Alt+C with the keys the setup reads queued.
  void Setup(std::initializer_list<TKeyCode> codes) {
    for (const TKeyCode code : codes) MemPushKey(code);
    Press(keys::AltC);
  }

  // The row of a role on the setup screen (all roles fit on 25 rows).
  static int RoleRow(TColorRole role) { return 4 + static_cast<int>(role); }

  TTempDir Dir;
  std::string File = (Dir.Path / "linetwin" / "colors").string();
};

// Every role with its name, its sample in its colours and their names; the
// sample rows at the bottom in the colours being set.
TEST_F(ColorSetupTest, ScreenShowsEveryRoleAndTheSampleRows) {
  OpenPair();
  TColorSetup setup;
  setup.Picked = clSame;
  setup.Colors[clDiffersChar] = 0x2E;
  DrawColorSetup(Viewer, setup);
  EXPECT_EQ(MemRowText(1).substr(0, 12), "Colour setup");
  for (int k = 0; k < kColorRoles; ++k) {
    const TColorRoleInfo& role = kColorRoleTable[static_cast<size_t>(k)];
    const int row = RoleRow(static_cast<TColorRole>(k));
    SCOPED_TRACE(std::string(role.Name));
    EXPECT_EQ(MemRowText(row).substr(2, role.Name.size()), role.Name);
    EXPECT_EQ(MemRowText(row).substr(22, role.Sample.size()), role.Sample);
    EXPECT_EQ(MemCellAttr(23, row), setup.Colors[static_cast<size_t>(k)]);
    const std::string pair = ColorPairText(setup.Colors[static_cast<size_t>(k)]);
    EXPECT_EQ(MemRowText(row).substr(61, pair.size()), pair);
    EXPECT_EQ(MemCellChar(1, row), k == clSame ? 0x10 : ' ') << "the picked role is marked";
  }
  // Row 23: a same row; row 24: a differing row, its last three characters
  // differing, in both halves.
  EXPECT_EQ(MemCellAttr(2, 23), DefaultColor(clNumber));
  EXPECT_EQ(MemCellAttr(6, 23), DefaultColor(clSame));
  EXPECT_EQ(MemCellAttr(42 + 6, 23), DefaultColor(clSame));
  EXPECT_EQ(MemRowText(24).substr(5, 19), "a line that differs");
  EXPECT_EQ(MemCellAttr(6, 24), DefaultColor(clDiffers));
  EXPECT_EQ(MemCellAttr(22, 24), 0x2E) << "the differing characters as set";
  EXPECT_EQ(MemCellAttr(42 + 21, 24), 0x2E);
}

// On a short screen the list scrolls so that the picked role shows.
TEST_F(ColorSetupTest, PickedRoleShowsOnAShortScreen) {
  Reset(80, 12);
  OpenPair();
  TColorSetup setup;
  setup.Picked = kColorRoles - 1;
  DrawColorSetup(Viewer, setup);
  const std::string_view last = kColorRoleTable[kColorRoles - 1].Name;
  EXPECT_EQ(MemRowText(8).substr(2, last.size()), last) << "the last list row";
  EXPECT_EQ(MemCellChar(1, 8), 0x10);
}

// ENTER saves: the file holds the changed role, the viewer draws with it.
TEST_F(ColorSetupTest, EnterSavesAndTheViewerTakesTheColours) {
  OpenPair();
  Viewer.ColorsFile = File;
  ASSERT_EQ(MemCellAttr(50, 4), 0x1F) << "a same row";
  std::vector<TKeyCode> downs(clSame, kKeyDown);
  for (const TKeyCode key : downs) MemPushKey(key);
  Setup({kKeyPgUp, kKeyLeft, kKeyEnter});
  EXPECT_EQ(MemKeysLeft(), 0u);
  EXPECT_EQ(FileText(File), "same = yellow on green\n") << "0x1F: background up, foreground down";
  EXPECT_EQ(Options.Colors.Attr[clSame], 0x2E);
  EXPECT_EQ(MemCellAttr(50, 4), 0x2E) << "the same row in its new colours";
  EXPECT_EQ(MemCellAttr(50, 5), 0x4F) << "a differing row as it was";
  EXPECT_FALSE(LoopEnds()) << "back in the viewer";
}

// ESC leaves the colours and the file as they were; the viewer is drawn
// again whole.
TEST_F(ColorSetupTest, EscLeavesTheColours) {
  OpenPair();
  Viewer.ColorsFile = File;
  const std::string before = MemRowText(4) + MemRowAttrs(4);
  Setup({kKeyRight, kKeyPgUp, kKeyDown, kKeyRight, kKeyEsc});
  EXPECT_EQ(Options.Colors.Attr, DefaultColorSet());
  EXPECT_FALSE(std::filesystem::exists(File)) << "nothing written";
  EXPECT_EQ(MemRowText(4) + MemRowAttrs(4), before) << "the viewer's screen back";
  EXPECT_FALSE(LoopEnds()) << "ESC leaves the setup, not the viewer";
}

// R and A on the screen: the file gets the defaults back for the roles it
// had others for.
TEST_F(ColorSetupTest, ResetsSaveTheDefaults) {
  std::filesystem::create_directories(Dir.Path / "linetwin");
  std::ofstream(File, std::ios::binary) << "# mine\nhelp = red on black\nframe = red on black\n";
  Options.Colors.Attr = ReadColorText(FileText(File)).Colors;
  OpenPair();
  Viewer.ColorsFile = File;
  Setup({KeyWithChar(kScanR, 'r'), kKeyEnter});
  EXPECT_EQ(FileText(File), "# mine\nhelp = light-grey on black\nframe = red on black\n");
  EXPECT_EQ(Options.Colors.Attr[clFrame], 0x04);
  Setup({KeyWithChar(kScanA, 'a'), kKeyEnter});
  EXPECT_EQ(FileText(File), "# mine\nhelp = light-grey on black\nframe = light-grey on black\n");
  EXPECT_EQ(Options.Colors.Attr, DefaultColorSet());
}

// Without colours Alt+C opens nothing: the bottom row says why.
TEST_F(ColorSetupTest, WithoutColoursTheBottomRowSaysSo) {
  Options.Colors.Plain = 1;
  OpenPair();
  MemPushKey(kKeyEnter);  // would save, were the setup open
  Press(keys::AltC);
  EXPECT_EQ(MemKeysLeft(), 1u) << "no key read";
  EXPECT_EQ(MemRowText(25).substr(0, 12), "No colours: ");
}

// A save into a folder that cannot be written: the setup's bottom row says
// why and the setup stays; ESC then leaves the viewer's colours as they
// were. Root writes into every folder: the run is a child that is nobody.
TEST_F(ColorSetupTest, SaveIntoAReadOnlyFolderSaysWhy) {
  const std::string folder = Dir.MakeDir("locked");
  ::chmod(Dir.Path.c_str(), 0755);
  ::chmod(folder.c_str(), 0555);
  File = folder + "/colors";
  OpenPair();
  Viewer.ColorsFile = File;
  EXPECT_EXIT(
      {
        if (::geteuid() == 0 && ::setuid(65534) != 0) std::exit(3);
        std::string bottom;
        MemPushKeys({kKeyRight, kKeyEnter});
        MemPushKeyThen(kKeyEsc, [&] { bottom = MemRowText(25); });
        Press(keys::AltC);
        std::fprintf(stderr, "[%s]\n", bottom.c_str());
        const bool kept = Options.Colors.Attr == DefaultColorSet() && MemCellAttr(50, 4) == 0x1F;
        std::exit(kept && !std::filesystem::exists(File) ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "\\[Cannot save .*/locked/colors: Permission denied *\\]");
  ::chmod(folder.c_str(), 0755);
}

}  // namespace
