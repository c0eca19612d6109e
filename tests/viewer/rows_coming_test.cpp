// The viewer on rows that come as the comparison behind it goes on: every
// screen of a scripted session is the screen of the same session on the
// lists compared whole; keys that need rows not compared yet wait for them,
// ESC stops the wait (not the viewer), and a comparison that runs out of
// memory behind the viewer ends it.
#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "coming_scripts.h"
#include "compare/codepages.h"
#include "compare/rowfeed.h"
#include "compare/sync.h"
#include "console/memory_console.h"
#include "linestore/heap.h"
#include "linestore/loader.h"
#include "linestore/test_lines.h"
#include "screen_text.h"
#include "viewer/colors.h"
#include "viewer/layout.h"
#include "viewer/loop.h"
#include "viewer/rows.h"
#include "viewer/session.h"
#include "viewer_env.h"

namespace {

// Numbered lines, a line of the second file changed, inserted or deleted
// about every `every` lines: long stretches of same rows between.
// The line at index `first` is changed, none before it.
TPair SparsePair(uint32_t seed, int32_t lines, uint32_t every, size_t first) {
  std::mt19937 random(seed);
  TPair pair;
  for (int32_t n = 1; n <= lines; n++) pair.First.push_back("line " + std::to_string(n));
  for (size_t n = 0; n < pair.First.size(); n++) {
    const std::string& line = pair.First[n];
    const auto pick = n < first ? 0 : n == first ? 3 : static_cast<uint32_t>(random() % every);
    if (pick == 1) pair.Second.push_back("inserted " + std::to_string(n));
    if (pick == 2) continue;
    pair.Second.push_back(pick == 3 ? line + " changed" : line);
  }
  return pair;
}

// One session of the viewer on the pair: the lists compared whole first
// (ways nullptr) or on the comparison's thread as the rows come.
class TSession {
 public:
  TSession(const TPair& pair, const TFeedWays* ways, int32_t width = 80, int32_t height = 25,
           const TViewOptions& options = TViewOptions{}) {
    MemReset(width, height);
    EXPECT_TRUE(FillTestLines(List1, pair.First));
    EXPECT_TRUE(FillTestLines(List2, pair.Second));
    if (ways != nullptr) {
      EXPECT_TRUE(Feed.Start(List1, List2, options.Compare, *ways));
      Feed.WaitFirstScreen(ConsoleHeight);
    } else {
      EXPECT_EQ(CompareFiles(List1, List2, options.Compare), TCompareResult::Differ);
    }
    Viewer = std::make_unique<TViewer>(TViewInput{.File1Lines = List1,
                                                  .File2Lines = List2,
                                                  .File1Name = "old/alpha.txt",
                                                  .File2Name = "new/alpha.txt",
                                                  .Banner = kTestBanner,
                                                  .CodePages = Pages,
                                                  .FilesChanged = nullptr,
                                                  .Feed = ways != nullptr ? &Feed : nullptr},
                                       options);
    EXPECT_TRUE(StartView(*Viewer));
    DrawDue(*Viewer);
  }
  ~TSession() {
    EndView(*Viewer);
    Feed.Stop();
    FreeLines(List1);
    FreeLines(List2);
  }

  // Acts on the key and draws what it made due, as a pass of the loop.
  void Press(const TTypedKey& key) {
    ActOnKey(*Viewer, key.Code, key.Text);
    if (!LoopEnds(*Viewer)) DrawDue(*Viewer);
  }

  // The screen and where the view stands.
  std::string Seen() const {
    // Rows still coming show as the whole lists' do, the top edge's mark
    // of the load going on aside.
    return WithoutLoadMark(ScreenText()) + "\ntop " + std::to_string(List1.Index) + " above " +
           std::to_string(Viewer->State.LinesAbove1) + "/" +
           std::to_string(Viewer->State.LinesAbove2);
  }

  TRecordList List1;
  TRecordList List2;
  TCodePages Pages = LoadCodePages("").value();
  TRowFeed Feed;
  std::unique_ptr<TViewer> Viewer;
};

std::vector<TScript> Scripts() {
  using namespace keys;
  return {
      {"down the rows", Keys({Down, Down, PgDn, PgDn, PgDn, Up, PgUp, PgDn, Down, End, Home})},
      {"differences one after the other",
       Keys({Space, Space, Space, MainPlus, PadPlus, MainMinus, Space, Space, Space, Space})},
      {"End first", Keys({End, PgUp, PadMinus, Home, Space})},
      {"a search past the rows there are",
       Then(Typed("/line 5"), Keys({Enter, F3, F3, ShiftF3, Space}))},
      {"a line number past the rows there are", Then(Typed(":480"), Keys({Enter, Up, Space}))},
      {"a line number then search backwards",
       Then(Then(Typed(":300"), Keys({Enter})), Then(Typed("?inserted"), Keys({Enter, PgDn})))},
      {"a toggle that compares again", Keys({PgDn, C, PgDn, W, Space, Digit(2), End})},
      {"every toggle that compares again",
       Keys({PgDn, P,        Space, S,        PgDn, M, Down, O, PgDn, B,    Space,
             B,    Digit(1), PgDn,  Digit(3), P,    C, T,    T, C,    Space})},
      {"toggles that only draw", Keys({PgDn, N, H, PgDn, Down, T, R, PgDn, Right, Left})},
      {"a taller screen", Keys({PgDn, H, H, PgDn, Space})},
      {"folds as the rows come", Keys({KeyWithChar(kScanZ, 'z'), PgDn, Space, PgDn, Space, End,
                                       Home, KeyWithChar(kScanZ, 'z'), PgDn})},
      {"blank lines set aside", Keys({PgDn, B, Space, PgDn, B, End})},
  };
}

TEST(RowsComingTest, EveryScreenAsOnTheListsComparedWhole) {
  HeapSetBudget(-1);
  const TPair pair = ScatteredPair(7, 600);
  const TFeedWays kWays[] = {{1, 1, -1}, {3, 1, -1}, {50, 1, -1}, {4096, 0, -1}};
  for (const TScript& script : Scripts()) {
    std::vector<std::string> whole;
    {
      TSession session(pair, nullptr);
      whole.push_back(session.Seen());
      for (const TTypedKey& key : script.Keys) {
        session.Press(key);
        whole.push_back(session.Seen());
      }
    }
    for (const TFeedWays& ways : kWays) {
      SCOPED_TRACE(std::string(script.Name) + ", rows every " + std::to_string(ways.Step) +
                   (ways.OnDemand ? " lines on demand" : " lines"));
      TSession session(pair, &ways);
      ASSERT_EQ(session.Seen(), whole[0]) << "first screen";
      for (size_t k = 0; k < script.Keys.size(); k++) {
        session.Press(script.Keys[k]);
        ASSERT_EQ(session.Seen(), whole[k + 1]) << "after key " << k + 1;
      }
    }
  }
}

// Random keys on random pairs, the rows coming a few at a time on demand:
// the same screens as on the lists compared whole.
TEST(RowsComingTest, RandomKeysGiveTheScreensOfTheWholeLists) {
  using namespace keys;
  HeapSetBudget(-1);
  const TKeyCode kKeys[] = {Down, Down, PgDn,      PgDn,  PgDn, Up, PgUp, Space, Space,   Space,
                            End,  Home, MainMinus, Right, Left, H,  N,    O,     Digit(3)};
  for (uint32_t seed = 1; seed <= 12; seed++) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const TPair pair = ScatteredPair(seed, 200 + static_cast<int32_t>(seed) * 60);
    std::mt19937 random(seed);
    std::vector<TTypedKey> script;
    for (int k = 0; k < 30; k++) script.emplace_back(kKeys[random() % std::size(kKeys)]);
    std::vector<std::string> whole;
    {
      TSession session(pair, nullptr, 60, 14 + static_cast<int32_t>(seed % 4) * 5);
      whole.push_back(session.Seen());
      for (const TTypedKey& key : script) {
        session.Press(key);
        whole.push_back(session.Seen());
      }
    }
    const TFeedWays ways{static_cast<int32_t>(1 + seed % 5), 1, -1};
    TSession session(pair, &ways, 60, 14 + static_cast<int32_t>(seed % 4) * 5);
    ASSERT_EQ(session.Seen(), whole[0]) << "first screen";
    for (size_t k = 0; k < script.size(); k++) {
      session.Press(script[k]);
      ASSERT_EQ(session.Seen(), whole[k + 1]) << "after key " << k + 1;
    }
  }
}

// Rows held back from row 60 on: a key that needs more waits, and ESC
// typed during the wait stops it; the viewer goes on where it was, the key
// not acted on (a toggle undone), and keys typed before ESC come after.
TEST(RowsComingTest, EscStopsAWaitNotTheViewer) {
  using namespace keys;
  HeapSetBudget(-1);
  // Differences at lines 4 and 400 only.
  TPair pair;
  for (int n = 1; n <= 600; n++) pair.First.push_back("line " + std::to_string(n));
  pair.Second = pair.First;
  pair.Second[3] = "changed";
  pair.Second[399] = "changed";
  struct TWaitCase {
    const char* Name;
    std::vector<TTypedKey> Before;  // acted on before the wait
    TTypedKey Waits;
  };
  const TWaitCase cases[] = {
      {"End", {}, TTypedKey(End)},
      {"PgDn past the rows there are", Keys({PgDn}), TTypedKey(PgDn)},
      {"a search", Typed("/line 590"), TTypedKey(Enter)},
      {"a line number", Typed(":550"), TTypedKey(Enter)},
      {"Space with no difference among the rows there are", Keys({PgDn}), TTypedKey(Space)},
  };
  for (const TWaitCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TFeedWays held{4, 0, 60};
    TSession session(pair, &held);
    for (const TTypedKey& key : c.Before) session.Press(key);
    const std::string before = session.Seen();
    const TViewOptions options = session.Viewer->Options;
    MemPushKeys({Down, Esc});
    session.Press(c.Waits);
    EXPECT_FALSE(LoopEnds(*session.Viewer));
    EXPECT_TRUE(session.Feed.Running());
    EXPECT_EQ(session.Seen(), before);
    EXPECT_EQ(session.Viewer->Options.Compare.IgnoreCase, options.Compare.IgnoreCase);
    // Down was typed during the wait: it comes next.
    ASSERT_EQ(session.Viewer->Loop.Waiting.size(), 1u);
    const TWaitingKey next = NextKey(*session.Viewer);
    EXPECT_EQ(next.Code, Down);
  }
}

// A toggle that compares again compares the rows there are at once: with
// the rows held back from row 60 on, C shows its screen (that of the lists
// compared whole) without waiting, its comparison going on behind.
TEST(RowsComingTest, AToggleComparesTheRowsThereAreAtOnce) {
  using namespace keys;
  HeapSetBudget(-1);
  const TPair pair = ScatteredPair(9, 600);
  for (const TKeyCode key : {C, W, P, Digit(2)}) {
    SCOPED_TRACE(key);
    std::string whole;
    {
      TSession session(pair, nullptr);
      session.Press(TTypedKey(PgDn));
      session.Press(TTypedKey(key));
      whole = session.Seen();
    }
    const TFeedWays held{4, 0, 60};
    TSession session(pair, &held);
    session.Press(TTypedKey(PgDn));
    session.Press(TTypedKey(key));
    EXPECT_TRUE(session.Feed.Running());
    EXPECT_LT(session.List1.Count, 200);  // of over 600
    EXPECT_EQ(session.Seen(), whole);
  }
}

// Under a memory budget a toggle compares here, as before the rows came on
// a thread: the rest of the first comparison is waited for, and ESC during
// that wait undoes the key.
TEST(RowsComingTest, UnderABudgetAToggleWaitsForTheWholeComparison) {
  using namespace keys;
  TPair pair;
  for (int n = 1; n <= 600; n++) pair.First.push_back("line " + std::to_string(n));
  pair.Second = pair.First;
  pair.Second[3] = "changed";
  pair.Second[399] = "changed";
  const TFeedWays held{4, 0, 60};
  HeapSetBudget(-1);
  TSession session(pair, &held);
  HeapSetBudget(int64_t{1} << 30);
  const std::string before = session.Seen();
  MemPushKeys({Down, Esc});
  session.Press(TTypedKey(C));
  HeapSetBudget(-1);
  EXPECT_FALSE(LoopEnds(*session.Viewer));
  EXPECT_TRUE(session.Feed.Running());
  EXPECT_EQ(session.Seen(), before);
  EXPECT_EQ(session.Viewer->Options.Compare.IgnoreCase, 0);
  ASSERT_EQ(session.Viewer->Loop.Waiting.size(), 1u);
  EXPECT_EQ(NextKey(*session.Viewer).Code, Down);
}

// A toggle whose place needs rows its comparison has not given yet waits
// for them; ESC stops that wait: the toggle stands, its comparison goes on,
// the rows there are show from the top, and the keys typed before ESC come
// after.
TEST(RowsComingTest, EscStopsTheWaitOfAToggle) {
  using namespace keys;
  HeapSetBudget(-1);
  const TPair pair = ScatteredPair(9, 600);
  TSession session(pair, nullptr);
  // The comparisons again come from a feed that holds its rows from row 60.
  TRecordList spare1;
  TRecordList spare2;
  ASSERT_TRUE(FillTestLines(spare1, {"a"}));
  ASSERT_TRUE(FillTestLines(spare2, {"b"}));
  TRowFeed feed;
  ASSERT_TRUE(feed.Start(spare1, spare2, TCompareOptions{}, TFeedWays{4, 0, 60}));
  feed.Stop();
  FreeLines(spare1);
  FreeLines(spare2);
  session.Viewer->Feed = &feed;
  for (int k = 0; k < 12; k++) session.Press(TTypedKey(PgDn));
  ASSERT_GT(session.List1.Index, 100);
  MemPushKeys({Down, Esc});
  session.Press(TTypedKey(C));
  EXPECT_FALSE(LoopEnds(*session.Viewer));
  EXPECT_TRUE(feed.Running());
  EXPECT_EQ(session.Viewer->Options.Compare.IgnoreCase, 1);
  EXPECT_EQ(session.List1.Index, 0);
  EXPECT_LT(session.List1.Count, 200);
  ASSERT_EQ(session.Viewer->Loop.Waiting.size(), 1u);
  EXPECT_EQ(NextKey(*session.Viewer).Code, Down);
  EXPECT_NE(ScreenText().find("   1 line 1 "), std::string::npos);
  feed.Stop();
  session.Viewer->Feed = nullptr;
}

// F2, F4 and F5 load the files again into the lists the comparison still
// fills: the rest of its rows is waited for first (ESC stops the wait and
// the key), and the program's file action runs on lists compared whole.
TEST(RowsComingTest, FileKeysWaitForTheWholeComparison) {
  using namespace keys;
  HeapSetBudget(-1);
  const TPair pair = ScatteredPair(5, 600);
  for (const TKeyCode key : {F2, F4, F5}) {
    SCOPED_TRACE(key);
    {
      const TFeedWays held{4, 0, 60};
      TSession session(pair, &held);
      int calls = 0;
      session.Viewer->FileAction = [&](const TFileActionRequest&) {
        calls++;
        return TFileActionDone{};
      };
      const std::string before = session.Seen();
      MemPushKeys({Esc});
      session.Press(TTypedKey(key));
      EXPECT_FALSE(LoopEnds(*session.Viewer));
      EXPECT_EQ(calls, 0);
      EXPECT_TRUE(session.Feed.Running());
      EXPECT_EQ(session.Seen(), before);
    }
    const TFeedWays ways{3, 1, -1};
    TSession session(pair, &ways);
    bool running = true;
    int32_t rows = 0;
    session.Viewer->FileAction = [&](const TFileActionRequest&) {
      running = session.Feed.Running();
      rows = session.List1.Count;
      return TFileActionDone{};
    };
    session.Press(TTypedKey(key));
    EXPECT_FALSE(running);
    EXPECT_EQ(session.List1.Count, rows);
    EXPECT_GT(rows, 600);
  }
}

// Memory runs out in the comparison behind the viewer, after the first
// screen: the viewer ends as it ends when a comparison again runs out.
TEST(RowsComingTest, MemoryRunningOutBehindTheViewerEndsIt) {
  HeapSetBudget(-1);
  TPair pair = ScatteredPair(7, 300);
  // A block of new lines late in the second file: the first file needs a
  // filler for each.
  for (int n = 0; n < 20000; n++) pair.Second.push_back("block " + std::to_string(n));
  pair.Second.insert(pair.Second.end(), pair.First.begin(), pair.First.begin() + 10);
  const TFeedWays ways{8, 1, -1};
  TSession session(pair, &ways);
  EXPECT_TRUE(session.Feed.Running());
  HeapSetBudget(64 * 1024);
  session.Press(TTypedKey(keys::End));
  EXPECT_TRUE(LoopEnds(*session.Viewer));
  EXPECT_EQ(EndView(*session.Viewer), TViewEnd::NoMem);
  HeapSetBudget(-1);
}

// The screens of a folded session on the whole rows and on rows as they
// come: the same, but that a fold whose stretch reaches the rows compared
// so far shows "N+ same lines", N at most the whole count. Gives an empty
// string when they agree, else the first row that differs; counts the
// growing labels seen.
std::string FoldedScreensAgree(const std::string& whole, const std::string& coming,
                               int32_t& growing) {
  // The count, its "+", and the blanks after the label (fewer by the "+").
  static const std::regex label("([0-9][0-9,]*)(\\+?) same lines (?:\xE2\x94\x80){4} *");
  std::istringstream a(whole);
  std::istringstream b(coming);
  std::string lineA;
  std::string lineB;
  while (std::getline(a, lineA)) {
    if (!std::getline(b, lineB)) return "fewer rows: " + lineA;
    if (lineA == lineB) continue;
    std::vector<std::smatch> countsA(std::sregex_iterator(lineA.begin(), lineA.end(), label),
                                     std::sregex_iterator());
    std::vector<std::smatch> countsB(std::sregex_iterator(lineB.begin(), lineB.end(), label),
                                     std::sregex_iterator());
    const auto number = [](std::string digits) {
      std::erase(digits, ',');
      return std::stoll(digits);
    };
    if (countsA.size() != countsB.size()) return "whole:  " + lineA + "\ncoming: " + lineB;
    for (size_t k = 0; k < countsA.size(); k++) {
      const bool plus = countsB[k][2].length() > 0;
      if (countsA[k][2].length() > 0) return "a growing fold on the whole rows: " + lineA;
      const int64_t shown = number(countsB[k][1]);
      const int64_t full = number(countsA[k][1]);
      if (plus ? shown > full : shown != full) return "whole:  " + lineA + "\ncoming: " + lineB;
      if (plus) growing++;
    }
    if (std::regex_replace(lineA, label, "#") != std::regex_replace(lineB, label, "#")) {
      return "whole:  " + lineA + "\ncoming: " + lineB;
    }
  }
  return std::getline(b, lineB) ? "more rows: " + lineB : "";
}

// Folding on from the start (--fold), the rows coming a few at a time: the
// moves over folds wait only for the rows they need, and every screen is
// that of the whole rows but for the count of a fold still growing.
TEST(RowsComingTest, FoldedScreensAsOnTheWholeRows) {
  using namespace keys;
  HeapSetBudget(-1);
  const TKeyCode Z = KeyWithChar(kScanZ, 'z');
  const std::vector<TScript> scripts = {
      {"down the folds", Keys({PgDn, PgDn, Down, Down, PgDn, Up, PgUp, PgDn, PgDn, End, Home})},
      {"differences", Keys({Space, Space, Space, MainMinus, Space, Space, Space, Space, Space})},
      {"End first", Keys({End, PgUp, MainMinus, MainMinus, Home, Space})},
      {"a line number into a fold", Then(Typed(":1500"), Keys({Enter, Down, PgDn, Space}))},
      {"a search into a fold", Then(Typed("/line 2300"), Keys({Enter, F3, PgDn, Space}))},
      {"Z off and on", Keys({PgDn, Z, PgDn, Z, PgDn, Space, H, PgDn, H})},
      {"toggles over folds", Keys({PgDn, W, PgDn, C, Space, Digit(2), PgDn, P, Space, O, End})},
  };
  struct TPairCase {
    const char* Name;
    TPair Pair;
    int32_t Context;
  };
  const TPairCase pairs[] = {
      {"a difference first", SparsePair(3, 3000, 90, 0), 3},
      {"same rows first", SparsePair(4, 3000, 120, 700), 3},
      {"context 0", SparsePair(5, 3000, 90, 40), 0},
      {"context 1", SparsePair(6, 3000, 60, 10), 1},
  };
  const TFeedWays kWays[] = {{1, 1, -1}, {7, 1, -1}, {64, 1, -1}};
  int32_t growing = 0;
  for (const TPairCase& p : pairs) {
    TViewOptions options;
    options.Fold = 1;
    options.FoldContext = p.Context;
    for (const TScript& script : scripts) {
      std::vector<std::string> whole;
      {
        TSession session(p.Pair, nullptr, 80, 25, options);
        whole.push_back(session.Seen());
        for (const TTypedKey& key : script.Keys) {
          session.Press(key);
          whole.push_back(session.Seen());
        }
      }
      for (const TFeedWays& ways : kWays) {
        SCOPED_TRACE(std::string(p.Name) + ", " + script.Name + ", rows every " +
                     std::to_string(ways.Step));
        TSession session(p.Pair, &ways, 80, 25, options);
        ASSERT_EQ(FoldedScreensAgree(whole[0], session.Seen(), growing), "") << "first screen";
        // The first screen needs only the rows on it.
        EXPECT_TRUE(session.Feed.Running());
        for (size_t k = 0; k < script.Keys.size(); k++) {
          session.Press(script.Keys[k]);
          ASSERT_EQ(FoldedScreensAgree(whole[k + 1], session.Seen(), growing), "")
              << "after key " << k + 1;
        }
      }
    }
  }
  // The rows on demand leave a fold growing on the bottom row now and then.
  EXPECT_GT(growing, 0);
}

// Random keys on random sparse pairs, folded, the rows coming a few at a
// time on demand: the screens of the whole rows, but for growing counts.
TEST(RowsComingTest, RandomKeysFoldedGiveTheScreensOfTheWholeRows) {
  using namespace keys;
  HeapSetBudget(-1);
  const TKeyCode Z = KeyWithChar(kScanZ, 'z');
  const TKeyCode kKeys[] = {Down, Down, PgDn,      PgDn, PgDn, Up, PgUp,     Space, Space, Space,
                            End,  Home, MainMinus, Z,    H,    W,  Digit(3), O,     C,     P};
  int32_t growing = 0;
  for (uint32_t seed = 1; seed <= 10; seed++) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const TPair pair =
        SparsePair(seed, 1500 + static_cast<int32_t>(seed) * 100, 40 + seed * 10, seed * 37 % 200);
    TViewOptions options;
    options.Fold = 1;
    options.FoldContext = static_cast<int32_t>(seed % 4);
    std::mt19937 random(seed);
    std::vector<TTypedKey> script;
    for (int k = 0; k < 30; k++) script.emplace_back(kKeys[random() % std::size(kKeys)]);
    const int32_t height = 14 + static_cast<int32_t>(seed % 4) * 5;
    std::vector<std::string> whole;
    {
      TSession session(pair, nullptr, 60, height, options);
      whole.push_back(session.Seen());
      for (const TTypedKey& key : script) {
        session.Press(key);
        whole.push_back(session.Seen());
      }
    }
    const TFeedWays ways{static_cast<int32_t>(1 + seed % 5), 1, -1};
    TSession session(pair, &ways, 60, height, options);
    ASSERT_EQ(FoldedScreensAgree(whole[0], session.Seen(), growing), "") << "first screen";
    for (size_t k = 0; k < script.size(); k++) {
      session.Press(script[k]);
      ASSERT_EQ(FoldedScreensAgree(whole[k + 1], session.Seen(), growing), "")
          << "after key " << k + 1;
    }
  }
}

// A fold on the first screen's bottom row whose stretch of same rows goes
// on past the rows compared: its count shows growing, "N+ same lines", in
// the frame's colour of fold rows, and an idle drawing after more rows came
// draws it again, with its final count once the stretch has ended.
TEST(RowsComingTest, AGrowingFoldCountsOnUntilItsStretchEnds) {
  HeapSetBudget(-1);
  const int32_t panes = PaneRowsFor(25, false);
  const int32_t changed = panes - 4;  // then 3 same rows, then the fold
  TPair pair;
  for (int n = 1; n <= 3000; n++) pair.First.push_back("line " + std::to_string(n));
  pair.Second = pair.First;
  for (int32_t n = 0; n < changed; n++) pair.Second[static_cast<size_t>(n)] += " changed";
  pair.Second[1999] = "changed";
  const int32_t full = 1999 - 3 - (changed + 3);  // the fold's rows, once its stretch ended
  TViewOptions options;
  options.Fold = 1;
  const TFeedWays ways{1, 1, -1};
  TSession session(pair, &ways, 80, 25, options);
  const int row = 3 + panes;
  // Both panes' labels, alike.
  const std::string line = "(?:\xE2\x94\x80){4}";
  const std::regex label(line + " ([0-9,]+)(\\+?) same lines " + line + " +" + line +
                         " ([0-9,]+)(\\+?) same lines " + line + " *");
  const auto shown = [&](std::string& plus) -> int64_t {
    std::smatch seen;
    const std::string text = MemRowUtf8(row);
    EXPECT_TRUE(std::regex_match(text, seen, label)) << text;
    if (seen.empty()) return -1;
    EXPECT_EQ(seen[1], seen[3]);
    EXPECT_EQ(seen[2], seen[4]);
    plus = seen[2];
    std::string digits = seen[1];
    std::erase(digits, ',');
    return std::stoll(digits);
  };
  EXPECT_TRUE(session.Feed.Running());
  std::string plus;
  const int64_t first = shown(plus);
  EXPECT_EQ(plus, "+");
  EXPECT_LT(first, full);
  const uint8_t fold = RoleColor(options.Colors, clFold);
  for (int col = 1; col <= 20; col++) EXPECT_EQ(MemCellAttr(col, row), fold) << col;
  // The rows the row above it holds stay as they were drawn.
  const std::string above = MemRowUtf8(row - 1);
  // More rows, none of them asked for by a key: the idle drawing shows them.
  session.Feed.WaitFor(1000, 5000);
  DrawDue(*session.Viewer);
  const int64_t more = shown(plus);
  EXPECT_GT(more, first);
  session.Feed.WaitFor(2100, 5000);
  DrawDue(*session.Viewer);
  EXPECT_EQ(shown(plus), full);
  EXPECT_EQ(plus, "");
  EXPECT_EQ(MemRowUtf8(row - 1), above);
}

}  // namespace

// The top edge says the load goes on while the comparison runs, in the
// frame's colour, and drops it without a key once it has ended: the idle
// loop looks again soon while the mark stands, and its next drawing is the
// screen of the lists compared whole, cell by cell.
TEST(RowsComingTest, TheTopEdgeSaysWhenTheLoadHasEnded) {
  HeapSetBudget(-1);
  const TPair pair = ScatteredPair(7, 600);
  std::string whole;
  {
    TSession session(pair, nullptr);
    whole = ScreenText();
    EXPECT_EQ(IdleWaitMs(*session.Viewer, 1000), 1000);
  }
  const TFeedWays onDemand{4, 1, -1};
  TSession session(pair, &onDemand);
  ASSERT_TRUE(session.Feed.Running());
  const std::string loading = ScreenText();
  EXPECT_NE(loading, whole);
  EXPECT_EQ(WithoutLoadMark(loading), whole);
  // "┌─ 4 load ─": the mark after the matching count, the frame's colour.
  EXPECT_EQ(MemRowUtf8(1).substr(0, 17), "\u250c\u2500 4 load \u2500");
  const uint8_t frame = MemCellAttr(1, 1);
  for (int32_t col = 5; col <= 11; col++) EXPECT_EQ(MemCellAttr(col, 1), frame) << col;
  EXPECT_EQ(IdleWaitMs(*session.Viewer, 1000), 50);
  // The comparison ends behind the view; the loop's idle drawing follows.
  session.Feed.WaitFor(kAllRows, 60000);
  DrawDue(*session.Viewer);
  EXPECT_FALSE(session.Feed.Running());
  EXPECT_EQ(ScreenText(), whole);
  EXPECT_EQ(IdleWaitMs(*session.Viewer, 1000), 1000);
  // Nothing more is due: the mark went with one drawing.
  EXPECT_TRUE(TakeRows(*session.Viewer));
  EXPECT_EQ(session.Viewer->Loop.RulerDue, 0);
  EXPECT_EQ(session.Viewer->Loop.FrameDue, 0);
  DrawDue(*session.Viewer);
  EXPECT_EQ(ScreenText(), whole);
}
