// The viewer under long random key sequences on the memory console: every
// key of both key tables, keys it ignores, help pages, type-ahead, resizes
// down to 1 x 1, re-comparisons (some of them running out of memory), on
// random file pairs. After every key both lists keep one count and one
// current index, LinesAbove1 and LinesAbove2 are the real lines above the
// top row, nothing is written beyond the screen, and nothing crashes.
// The seeds are fixed, so a failure repeats.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "compare/codepages.h"
#include "compare/sync.h"
#include "console/memory_console.h"
#include "linestore/heap.h"
#include "linestore/lines.h"
#include "linestore/loader.h"
#include "linestore/longlines.h"
#include "temp_dir.h"
#include "viewer/loop.h"
#include "viewer/panes.h"

namespace {

constexpr TKeyCode kEsc = kKeyEsc;
constexpr TKeyCode kEnter = kKeyEnter;
constexpr TKeyCode kPadEnter = kKeyPadEnter;
constexpr TKeyCode kF1 = FunctionKeyCode(1);

// Every key the viewer acts on, in both of its tables, with the forms a
// keyboard gives them (lower and upper case, Alt, Shift with a digit), and
// keys it must ignore (the help pages' unavailable commands, keypad digits).
const std::vector<TKeyCode> kTableKeys = {
    // By scan code: D H M N R W P T, and the digits 1 to 9.
    KeyWithChar(kScanD, 'd'), KeyWithChar(kScanD, 'D'), KeyWithChar(kScanD, 0),
    KeyWithChar(kScanH, 'h'), KeyWithChar(kScanH, 'H'), KeyWithChar(kScanH, 0),
    KeyWithChar(kScanM, 'm'), KeyWithChar(kScanM, 'M'), KeyWithChar(kScanM, 0),
    KeyWithChar(kScanN, 'n'), KeyWithChar(kScanN, 'N'), KeyWithChar(kScanN, 0),
    KeyWithChar(kScanR, 'r'), KeyWithChar(kScanR, 'R'), KeyWithChar(kScanR, 0),
    KeyWithChar(kScanW, 'w'), KeyWithChar(kScanW, 'W'), KeyWithChar(kScanW, 0),
    KeyWithChar(kScanP, 'p'), KeyWithChar(kScanP, 'P'), KeyWithChar(kScanP, 0),
    KeyWithChar(kScanC, 'c'), KeyWithChar(kScanC, 'C'), DigitKey(1), DigitKey(2), DigitKey(3),
    DigitKey(4), DigitKey(5), DigitKey(6), DigitKey(7), DigitKey(8), DigitKey(9), 0x0221, 0x0340,
    0x0A28, 0x0500,
    // By key code: Home End Space, keypad + and -, the arrows, PgUp, PgDn, the
    // main keyboard's + = and -, F3 and Shift+F3.
    kKeyHome, kKeyEnd, kKeySpace, kKeyPadPlus, kKeyPadMinus, kKeyUp, kKeyPgUp, kKeyDown, kKeyPgDn,
    kKeyLeft, kKeyRight, kKeyMainPlus, kKeyMainEquals, kKeyMainMinus, kKeyF3, kKeyShiftF3,
    KeyWithChar(kScanT, 't'), KeyWithChar(kScanT, 'T'), KeyWithChar(kScanT, 0),
    KeyWithChar(kScanZ, 'z'), KeyWithChar(kScanZ, 'Z'),
    // Ignored: S X, F2, Alt+F2, Alt+F3, Alt+C, keypad 1, 0.
    KeyWithChar(kScanS, 's'), KeyWithChar(kScanX, 'x'), FunctionKeyCode(2),
    FunctionKeyCode(2, TFnModifier::Alt), FunctionKeyCode(3, TFnModifier::Alt), kKeyAltC, kKeyPad1,
    kKeyPad0, 0x0000};

// The prompts' keys (/ ? :), and what is typed into them: letters, a blank,
// digits, Backspace, a Cyrillic letter as the Russian layout gives it.
const std::vector<TKeyCode> kPromptKeys = {kKeySlash, kKeyQuestion, kKeyColon};
const std::vector<TKeyCode> kTypedKeys = {KeyWithChar(kScanL, 'l'),
                                          KeyWithChar(kScanI, 'i'),
                                          KeyWithChar(kScanN, 'n'),
                                          KeyWithChar(kScanE, 'e'),
                                          kKeySpace,
                                          DigitKey(1),
                                          DigitKey(0),
                                          DigitKey(5),
                                          KeyWithChar(kScanY, 'y'),
                                          kKeyBackspace,
                                          kKeyBackspace,
                                          KeyWithChar(kScanH, 0xE0)};

// Lines from a small set, so that the files match in places: blanks that
// compression removes, bytes that mask mode hides, lines cut at 255
// characters that differ only beyond the cut, tabs, control bytes, UTF-8
// (wide characters, combining marks, an override) and a UTF-8 line longer
// than 255 bytes.
std::string RandomLine(std::mt19937& rng) {
  static const std::vector<std::string> kLines = {
      "alpha",
      "beta",
      "gamma",
      "  alpha  ",
      "al  pha",
      "",
      "    ",
      "\x80\x81 cyr",
      "\x90\x91 cyr",
      "tab\there",
      "\x1b[2J\x07\x7f",
      std::string(254, 'x'),
      std::string(255, 'x'),
      std::string(256, 'x'),
      std::string(300, 'y') + "1",
      std::string(300, 'y') + "2",
      std::string(252, 'z') + "\t!",
      "K\xC3\xB6ln \xE4\xB8\xAD\xE6\x96\x87",
      "e\xCC\x81t\xC3\xA9 \xE2\x80\xAE"
      "x",
      "\xF0\x9F\x98\x80\xC2\x9B"
      "31m",
      std::string(150, 'a') + "\xD0\x96\xD0\x96" + std::string(150, 'b')};
  std::uniform_int_distribution<size_t> pick(0, kLines.size() + 3);
  const size_t i = pick(rng);
  if (i < kLines.size()) return kLines[i];
  return "line " + std::to_string(rng() % 7);
}

std::string RandomFile(std::mt19937& rng, size_t lines) {
  static const char* kEnds[] = {"\n", "\r\n", "\r", "\n\r"};
  std::string text;
  for (size_t i = 0; i < lines; ++i) text += RandomLine(rng) + kEnds[rng() % 4];
  return text;
}

// Real (non-filler) entries above index `above`, walking the nodes without
// moving the list; also checks that Current is the node at Index.
int32_t RealLinesAbove(const TRecordList& list, int32_t above) {
  int32_t real = 0;
  const TNode* node = list.Head;
  for (int32_t i = 0; i < above; ++i) {
    if (static_cast<const TLineEntry*>(NodeRecord(const_cast<TNode*>(node)))->Mark != lmFiller) {
      ++real;
    }
    node = node->Next;
  }
  EXPECT_EQ(node, list.Current) << "Current is not the node at Index";
  return real;
}

class Monkey {
 public:
  explicit Monkey(uint32_t seed) : rng_(seed), seed_(seed) {}

  void Run(int keys) {
    Steps(keys);
    // Also after a failure, so that the next seed starts clean.
    if (MemFullScreen()) EndView(*Viewer);
    EndRound();
  }

 private:
  void Steps(int keys) {
    NewRound();
    for (int step = 0; step < keys && !::testing::Test::HasFatalFailure(); ++step) {
      PushRandomEvents();
      while (MemKeysLeft() > 0 && !LoopEnds(*Viewer)) {
        DrawDue(*Viewer);
        ActOnKey(*Viewer, ReadKeyCode());
        Check(step);
        if (::testing::Test::HasFatalFailure()) return;
      }
      if (::testing::Test::HasFatalFailure()) return;
      if (LoopEnds(*Viewer)) {
        const TViewEnd result = EndView(*Viewer);
        const TKeyCode key = Viewer->Loop.Key;
        if (result != TViewEnd::NoMem) {
          EXPECT_EQ(result, key == kEnter || key == kPadEnter ? TViewEnd::Enter : TViewEnd::Esc)
              << Where(step);
        }
        EXPECT_FALSE(MemFullScreen()) << Where(step);
        EXPECT_TRUE(MemCursorVisible()) << Where(step);
        // After a comparison ran out of memory the lists are not used again.
        if (result == TViewEnd::NoMem) {
          EndRound();
          NewRound();
        } else {
          Open();
        }
      }
    }
  }

  std::string Where(int step) const {
    return "seed " + std::to_string(seed_) + ", step " + std::to_string(step);
  }

  void NewRound() {
    HeapSetBudget(-1);
    Options = TViewOptions{};
    const int32_t width = Chance(4) ? 1 + Below(12) : 20 + Below(120);
    const int32_t height = Chance(4) ? 1 + Below(6) : 5 + Below(50);
    MemReset(width, height);
    Options.Compare.MatchCount = static_cast<uint8_t>(1 + rng_() % 9);
    Options.Compare.CompressWhite = Chance(3);
    Options.Compare.Mask = Chance(3);
    Options.Horizontal = Chance(2);
    Options.LineNumbers = !Chance(4);
    Options.Rulers = Chance(3);
    Options.Highlight = !Chance(4);
    Options.Fold = Chance(3);
    Options.FoldContext = Below(5);

    const size_t size1 = rng_() % (Chance(5) ? 400 : 60);
    const size_t size2 = Chance(6) ? size1 : rng_() % (Chance(5) ? 400 : 60);
    std::string first = RandomFile(rng_, size1);
    std::string second = Chance(3) ? Mutate(first) : RandomFile(rng_, size2);
    std::string name1 = RandomName();
    File1Name = dir_.Write("1", first);
    File2Name = dir_.Write("2", second);
    Init(File1Lines, sizeof(TLineEntry));
    Init(File2Lines, sizeof(TLineEntry));
    ASSERT_EQ(LoadFile(File1Lines, File1Name), TResult::Ok);
    ASSERT_EQ(LoadFile(File2Lines, File2Name), TResult::Ok);
    // The names the frame shows: any bytes, long ones shortened.
    File1Name = name1;
    File2Name = RandomName();
    const TCompareResult compared = CompareFiles(File1Lines, File2Lines, Options.Compare);
    ASSERT_NE(compared, TCompareResult::NoMem);
    Viewer.emplace(TViewInput{.File1Lines = File1Lines,
                              .File2Lines = File2Lines,
                              .File1Name = File1Name,
                              .File2Name = File2Name,
                              .Banner = "banner",
                              .CodePages = CodePages,
                              .Identical = compared == TCompareResult::Identical},
                   Options);
    // Some rounds have so little memory left that a re-comparison fails.
    if (Chance(5)) HeapSetBudget(rng_() % 2048);
    Open();
  }

  void Open() {
    ASSERT_TRUE(StartView(*Viewer));
    Check(-1);
  }

  void EndRound() {
    HeapSetBudget(-1);
    FreeLines(File1Lines);
    FreeLines(File2Lines);
    EXPECT_EQ(WholeLinesKept(), 0u) << "seed " << seed_;
  }

  bool Chance(int oneIn) { return rng_() % static_cast<uint32_t>(oneIn) == 0; }
  // A number from 0 to n - 1.
  int32_t Below(uint32_t n) { return static_cast<int32_t>(rng_() % n); }

  std::string RandomName() {
    std::string name;
    const size_t length = rng_() % (Chance(3) ? 256 : 40);
    for (size_t i = 0; i < length; ++i) {
      name.push_back(Chance(4) ? '/' : static_cast<char>(rng_() % 256));
    }
    return name;
  }

  // The first file with a few lines changed, inserted and deleted.
  std::string Mutate(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') {
        lines.push_back(text.substr(start, i - start));
        start = i + 1;
      }
    }
    const int edits = 1 + static_cast<int>(rng_() % 6);
    for (int e = 0; e < edits; ++e) {
      const size_t at = lines.empty() ? 0 : rng_() % lines.size();
      switch (rng_() % 3) {
        case 0:
          lines.insert(lines.begin() + static_cast<ptrdiff_t>(at), RandomLine(rng_));
          break;
        case 1:
          if (!lines.empty()) lines.erase(lines.begin() + static_cast<ptrdiff_t>(at));
          break;
        default:
          if (!lines.empty()) lines[at] = RandomLine(rng_);
          break;
      }
    }
    std::string result;
    for (const std::string& line : lines) result += line + "\n";
    return result;
  }

  TKeyCode RandomKey() {
    if (Chance(20)) {
      // Any code but the one that stands for a resize.
      const auto code = static_cast<TKeyCode>(rng_() & 0xFFFF);
      return code == kKeyResize ? 0 : code;
    }
    return kTableKeys[rng_() % kTableKeys.size()];
  }

  void PushResize() {
    if (Chance(25)) {
      // Wider than any line and the ruler, taller than most files.
      MemPushResize(256 + Below(200), 100 + Below(150));
      return;
    }
    const int32_t width = Chance(3) ? 1 + Below(8) : 1 + Below(160);
    const int32_t height = Chance(3) ? 1 + Below(6) : 1 + Below(60);
    MemPushResize(width, height);
  }

  // One step's events: usually one key; sometimes a resize, the help pages
  // with keys (and resizes) for them, keys that come together, or a
  // key that ends the viewer.
  void PushRandomEvents() {
    const uint32_t what = static_cast<uint32_t>(rng_() % 100);
    if (what < 8) {
      PushResize();
    } else if (what < 11) {
      MemPushKey(kF1);
      for (int n = static_cast<int>(rng_() % 4); n > 0; --n) {
        if (Chance(3)) {
          PushResize();
        } else {
          MemPushKey(Chance(2) ? kF1 : RandomKey());
        }
      }
      MemPushKey(kEsc);
      if (Chance(2)) MemPushKey(kEsc);
    } else if (what < 13) {
      // Keys that come together: each acted on, drawn once at the end, as
      // the loop does.
      for (int n = 1 + static_cast<int>(rng_() % 5); n > 0; --n) MemPushKey(RandomKey());
      while (KeysWaiting(*Viewer) && !LoopEnds(*Viewer)) {
        const TWaitingKey key = NextKey(*Viewer);
        ActOnKey(*Viewer, key.Code, key.Text);
        Check(-2);
        if (::testing::Test::HasFatalFailure()) return;
      }
    } else if (what < 14) {
      const TKeyCode enders[] = {kEsc, kEnter, kPadEnter, KeyWithChar(kScanQ, 'q')};
      MemPushKey(enders[rng_() % 4]);
    } else if (what < 20) {
      // A search or a line number: typed, sometimes with a resize, then
      // ENTER or ESC (or left open for the keys that follow).
      MemPushKey(kPromptKeys[rng_() % kPromptKeys.size()]);
      for (int n = static_cast<int>(rng_() % 6); n > 0; --n) {
        if (Chance(10)) {
          PushResize();
        } else {
          MemPushKey(kTypedKeys[rng_() % kTypedKeys.size()]);
        }
      }
      if (!Chance(6)) MemPushKey(Chance(4) ? kEsc : kEnter);
    } else {
      MemPushKey(RandomKey());
    }
  }

  void Check(int step) {
    // A comparison that ran out of memory leaves the lists as they were
    // when it stopped; the viewer ends at once and never shows them again.
    if (Viewer->Loop.Result == TViewEnd::NoMem) {
      ASSERT_TRUE(LoopEnds(*Viewer)) << Where(step);
      return;
    }
    ASSERT_EQ(File1Lines.Count, File2Lines.Count) << Where(step);
    ASSERT_EQ(File1Lines.Index, File2Lines.Index) << Where(step);
    if (File1Lines.Count == 0) {
      ASSERT_EQ(File1Lines.Index, -1) << Where(step);
    } else {
      ASSERT_GE(File1Lines.Index, 0) << Where(step);
      ASSERT_LT(File1Lines.Index, File1Lines.Count) << Where(step);
    }
    const int32_t top = std::max<int32_t>(File1Lines.Index, 0);
    // While folding, the top row is the first row of its screen row.
    if (const TFold* fold = FoldHolding(Viewer->Folds, top)) {
      ASSERT_EQ(fold->First, top) << Where(step);
    }
    ASSERT_EQ(Viewer->State.LinesAbove1, RealLinesAbove(File1Lines, top)) << Where(step);
    ASSERT_EQ(Viewer->State.LinesAbove2, RealLinesAbove(File2Lines, top)) << Where(step);
    ASSERT_EQ(MemOutOfBoundsWrites(), 0u) << Where(step);
    ASSERT_GE(Viewer->State.FirstColumn, 1) << Where(step);
    // Right stops just past the longest line (301 characters here).
    ASSERT_LE(Viewer->State.FirstColumn, 305) << Where(step);
    ASSERT_EQ(Viewer->State.FirstColumn % 2, 1) << Where(step);
    const TFoundText& found = Viewer->Search.Found;
    if (found.Row >= 0) {
      ASSERT_LT(found.Row, File1Lines.Count) << Where(step);
      ASSERT_TRUE(found.Column1 > 0 || found.Column2 > 0) << Where(step);
    }
  }

  std::mt19937 rng_;
  uint32_t seed_;
  TTempDir dir_;
  TRecordList File1Lines;
  TRecordList File2Lines;
  std::string File1Name;
  std::string File2Name;
  TViewOptions Options;
  TCodePages CodePages = LoadCodePages("").value();  // the built-in tables
  std::optional<TViewer> Viewer;                     // on the round's lists, once they are compared
};

class MonkeyTest : public ::testing::TestWithParam<uint32_t> {};

TEST_P(MonkeyTest, RandomKeysKeepTheViewSound) { Monkey(GetParam()).Run(1500); }

INSTANTIATE_TEST_SUITE_P(Seeds, MonkeyTest, ::testing::Range(1u, 25u));

}  // namespace
