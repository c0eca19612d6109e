// The viewer on files that still load behind the comparison, a piece at a
// time and only when the comparison asks for more: every screen of a
// scripted session is the screen of the same session on the pair loaded and
// compared whole; the number field widens and a file's text form changes
// as the load shows more of the files; a read that fails or memory that
// runs out after the first screen ends the viewer.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "coming_scripts.h"
#include "compare/codepages.h"
#include "compare/rowfeed.h"
#include "compare/sync.h"
#include "console/memory_console.h"
#include "linestore/heap.h"
#include "linestore/line_stream.h"
#include "linestore/loader.h"
#include "linestore/test_lines.h"
#include "screen_text.h"
#include "temp_dir.h"
#include "viewer/loop.h"
#include "viewer/session.h"
#include "viewer/text_views.h"
#include "viewer_env.h"

namespace {

std::string FileBytes(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\n";
  return bytes;
}

// The viewer's steps, key by key, on a pair either compared whole
// (`pieces` nullptr) or loading from its files as the comparison asks.
class TSession {
 public:
  TSession(const TTempDir& dir, const TPair& pair, const TStreamWays* pieces, int32_t width = 80,
           int32_t height = 25) {
    MemReset(width, height);
    const TViewOptions options;
    TViewInput input{.File1Lines = List1,
                     .File2Lines = List2,
                     .File1Name = "old/alpha.txt",
                     .File2Name = "new/alpha.txt",
                     .Banner = kTestBanner,
                     .CodePages = Pages,
                     .FilesChanged = nullptr};
    if (pieces != nullptr) {
      Init(List1, sizeof(TLineEntry));
      Init(List2, sizeof(TLineEntry));
      uint32_t error = 0;
      EXPECT_EQ(Stream1.Start(dir.Write("one.txt", FileBytes(pair.First)), *pieces, error),
                TResult::Ok);
      EXPECT_EQ(Stream2.Start(dir.Write("two.txt", FileBytes(pair.Second)), *pieces, error),
                TResult::Ok);
      const TFeedWays rows{4, 1, -1};
      EXPECT_TRUE(Feed.Start(List1, List2, options.Compare, rows, {&Stream1, &Stream2}));
      Feed.WaitFirstScreen(ConsoleHeight);
      input.Utf8File1 = Feed.Seen(1).Utf8;
      input.Utf8File2 = Feed.Seen(2).Utf8;
      input.File1Count = LinesExpected(Feed.Seen(1));
      input.File2Count = LinesExpected(Feed.Seen(2));
      input.Feed = &Feed;
    } else {
      EXPECT_TRUE(FillTestLines(List1, pair.First));
      EXPECT_TRUE(FillTestLines(List2, pair.Second));
      EXPECT_EQ(CompareFiles(List1, List2, options.Compare), TCompareResult::Differ);
    }
    Viewer = std::make_unique<TViewer>(input, options);
    EXPECT_TRUE(StartView(*Viewer));
    // The screens are compared with those of the whole pair: a wait that
    // lasts on a busy machine must not show the share on the top edge.
    Viewer->Loop.ShareAfterMs = 1 << 30;
    DrawDue(*Viewer);
  }
  ~TSession() {
    EndView(*Viewer);
    Feed.Stop();
    Stream1.Stop();
    Stream2.Stop();
    FreeLines(List1);
    FreeLines(List2);
  }

  void Press(const TTypedKey& key) {
    ActOnKey(*Viewer, key.Code, key.Text);
    if (!LoopEnds(*Viewer)) DrawDue(*Viewer);
  }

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
  TLineStream Stream1;
  TLineStream Stream2;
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
      {"a search past the lines loaded",
       Then(Typed("/line 5"), Keys({Enter, F3, F3, ShiftF3, Space}))},
      {"a line number past the lines loaded", Then(Typed(":480"), Keys({Enter, Up, Space}))},
      {"a toggle that compares again", Keys({PgDn, C, PgDn, W, Space, Digit(2), End})},
      {"toggles that only draw", Keys({PgDn, N, H, PgDn, Down, T, R, PgDn, Right, Left})},
      {"folds as the lines come", Keys({KeyWithChar(kScanZ, 'z'), PgDn, Space, PgDn, Space, End,
                                        Home, KeyWithChar(kScanZ, 'z'), PgDn})},
  };
}

TEST(RowsLoadingTest, EveryScreenAsOnThePairLoadedWhole) {
  HeapSetBudget(-1);
  TTempDir dir;
  const TPair pair = ScatteredPair(7, 600);
  // Pieces of a line or two, of a few lines, and of about a screen.
  const size_t kPieces[] = {8, 60, 700};
  for (const TScript& script : Scripts()) {
    std::vector<std::string> whole;
    {
      TSession session(dir, pair, nullptr);
      whole.push_back(session.Seen());
      for (const TTypedKey& key : script.Keys) {
        session.Press(key);
        whole.push_back(session.Seen());
      }
    }
    for (const size_t piece : kPieces) {
      SCOPED_TRACE(std::string(script.Name) + ", pieces of " + std::to_string(piece) + " bytes");
      const TStreamWays pieces{piece, 1};
      TSession session(dir, pair, &pieces);
      // The first screen comes before the files are loaded.
      EXPECT_FALSE(session.Feed.Seen(1).Whole && session.Feed.Seen(2).Whole);
      ASSERT_EQ(session.Seen(), whole[0]) << "first screen";
      for (size_t k = 0; k < script.Keys.size(); k++) {
        session.Press(script.Keys[k]);
        ASSERT_EQ(session.Seen(), whole[k + 1]) << "after key " << k + 1;
      }
    }
  }
}

// Keys that need lines not loaded yet wait for them: End, PgDn, a search
// and a line number past the lines loaded take the files further.
TEST(RowsLoadingTest, KeysPastTheLinesLoadedWaitForThem) {
  using namespace keys;
  HeapSetBudget(-1);
  TTempDir dir;
  const TPair pair = ScatteredPair(3, 2000);
  struct TWaitCase {
    const char* Name;
    std::vector<TTypedKey> Keys;
    int64_t Lines;  // of file 1 loaded after them, at least
  };
  const TWaitCase cases[] = {
      {"End", Keys({End}), 2000},
      {"PgDn", Keys({PgDn, PgDn, PgDn, PgDn, PgDn, PgDn, PgDn, PgDn, PgDn, PgDn, PgDn, PgDn}), 300},
      {"a search", Then(Typed("/line 1500"), Keys({Enter})), 1500},
      {"a line number", Then(Typed(":1200"), Keys({Enter})), 1200},
  };
  for (const TWaitCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TStreamWays pieces{100, 1};
    TSession session(dir, pair, &pieces);
    const int64_t first = session.Feed.Seen(1).Lines;
    EXPECT_LT(first, 400);
    for (const TTypedKey& key : c.Keys) session.Press(key);
    EXPECT_GE(session.Feed.Seen(1).Lines, c.Lines);
    EXPECT_GT(session.Feed.Seen(1).Lines, first);
  }
}

// The number field is sized by the lines expected from what is loaded: a
// file whose first lines are long and whose last are short has it widen
// once the short lines come, to what the whole file needs.
TEST(RowsLoadingTest, TheNumberFieldWidensAsTheLinesCome) {
  HeapSetBudget(-1);
  TTempDir dir;
  TPair pair;
  for (int n = 0; n < 2000; n++) pair.First.push_back(std::string(200, 'a') + std::to_string(n));
  for (int n = 0; n < 100000; n++) pair.First.push_back("s");
  pair.Second = pair.First;
  pair.Second[5] = "changed";
  std::string wholeEnd;
  {
    TSession whole(dir, pair, nullptr);
    EXPECT_EQ(whole.Viewer->State.NumberWidth, 7);
    whole.Press(TTypedKey(keys::End));
    wholeEnd = whole.Seen();
  }
  const TStreamWays pieces{4096, 1};
  TSession session(dir, pair, &pieces);
  EXPECT_EQ(session.Viewer->State.NumberWidth, 5);
  session.Press(TTypedKey(keys::End));
  EXPECT_TRUE(session.Feed.Seen(1).Whole);
  EXPECT_EQ(session.Viewer->State.NumberWidth, 7);
  EXPECT_EQ(session.Seen(), wholeEnd);
}

// A file ASCII so far is undecided (shown alike either way); its first
// multi-byte sequence makes it UTF-8, and an invalid byte later makes it
// Default, each once, as the load reaches them.
TEST(RowsLoadingTest, TheTextFormChangesAsTheLoadShowsMore) {
  HeapSetBudget(-1);
  TTempDir dir;
  TPair pair;
  for (int n = 1; n <= 3000; n++) pair.First.push_back("line " + std::to_string(n));
  pair.First[1000] = "caf\xc3\xa9";
  pair.First[2500] = "bad \xff byte";
  pair.Second = pair.First;
  pair.Second[2] = "changed";
  const TStreamWays pieces{200, 1};
  TSession session(dir, pair, &pieces);
  EXPECT_EQ(PaneForm(session.Viewer->Text, 1), TTextForm::Table);
  EXPECT_EQ(session.Viewer->Text.Ascii1, 1);
  // Down the rows until the lines loaded reach past the multi-byte line.
  while (session.Feed.Seen(1).Lines <= 1001) session.Press(TTypedKey(keys::PgDn));
  EXPECT_LT(session.Feed.Seen(1).Lines, 2500);
  EXPECT_EQ(PaneForm(session.Viewer->Text, 1), TTextForm::Utf8);
  EXPECT_EQ(PaneForm(session.Viewer->Text, 2), TTextForm::Utf8);
  session.Press(TTypedKey(keys::End));
  EXPECT_EQ(PaneForm(session.Viewer->Text, 1), TTextForm::Table);
  EXPECT_EQ(session.Viewer->Text.Ascii1, 0);
}

// A read that fails after the first screen, and memory that runs out for
// the lines loaded after it, end the viewer (the driver then tells the
// failure).
TEST(RowsLoadingTest, LateFailuresEndTheViewer) {
  HeapSetBudget(-1);
  TTempDir dir;
  const TPair pair = ScatteredPair(5, 3000);
  {
    TStreamWays pieces{100, 1};
    pieces.FailAt = 20000;
    TSession session(dir, pair, &pieces);
    EXPECT_FALSE(LoopEnds(*session.Viewer));
    session.Press(TTypedKey(keys::End));
    EXPECT_TRUE(LoopEnds(*session.Viewer));
    EXPECT_EQ(EndView(*session.Viewer), TViewEnd::LoadError);
    EXPECT_NE(session.Feed.LoadFailed(), 0);
    EXPECT_EQ(session.Feed.LoadResult(), TResult::LdErr);
    EXPECT_EQ(session.Feed.LoadError(), kLateReadError);
  }
  {
    const TStreamWays pieces{100, 1};
    TSession session(dir, pair, &pieces);
    EXPECT_FALSE(LoopEnds(*session.Viewer));
    HeapSetBudget(16 * 1024);
    session.Press(TTypedKey(keys::End));
    EXPECT_TRUE(LoopEnds(*session.Viewer));
    EXPECT_EQ(EndView(*session.Viewer), TViewEnd::NoMem);
    HeapSetBudget(-1);
  }
}

}  // namespace
