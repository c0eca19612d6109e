// TRecordList as sequences of operations: after every step the links are
// checked in both directions and the list is compared with a picture of it,
// e.g. "1 [2] 3" (current in brackets).
#include "linestore/records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

enum TOp {
  opAppend,
  opInsertBefore,
  opDeleteCurrent,
  opFirst,
  opLast,
  opNext,
  opPrev,
  opSeek,
  opKeep,    // keeps the list's place (Here)
  opGoBack,  // goes back to the place kept last (GoTo) and lets it go
  opPut,
  opClear,
};

struct TStep {
  TOp Op;
  int32_t Arg;  // record value, or target index for Seek
  bool Result;  // the operation's result, where it has one
  const char* After;
};

int32_t ValueOf(TNode* node) {
  int32_t value;
  std::memcpy(&value, NodeRecord(node), sizeof(value));
  return value;
}

// The list walked from Head with every link checked: "1 [2] 3".
std::string Picture(const TRecordList& list) {
  if (list.Head == nullptr) {
    EXPECT_EQ(list.Count, 0);
    EXPECT_EQ(list.Index, -1);
    EXPECT_EQ(list.Current, nullptr);
    return "";
  }
  std::string picture;
  TNode* node = list.Head;
  int32_t position = 0;
  bool currentSeen = false;
  do {
    EXPECT_EQ(node->Next->Prev, node);
    EXPECT_EQ(node->Prev->Next, node);
    if (!picture.empty()) picture += ' ';
    std::string value = std::to_string(ValueOf(node));
    if (node == list.Current) {
      EXPECT_EQ(list.Index, position);
      currentSeen = true;
      picture += "[" + value + "]";
    } else {
      picture += value;
    }
    node = node->Next;
    ++position;
  } while (node != list.Head && position <= list.Count);
  EXPECT_EQ(position, list.Count);
  EXPECT_TRUE(currentSeen);
  return picture;
}

void RunSteps(const std::vector<TStep>& steps, TRecordList* list = nullptr) {
  TRecordList own;
  if (list == nullptr) {
    list = &own;
    Init(own, sizeof(int32_t));
  }
  std::vector<TListPos> kept;
  int number = 0;
  for (const TStep& step : steps) {
    ++number;
    SCOPED_TRACE("step " + std::to_string(number));
    bool result = step.Result;
    switch (step.Op) {
      case opAppend:
        result = Append(*list, &step.Arg);
        break;
      case opInsertBefore:
        result = InsertBefore(*list, &step.Arg);
        break;
      case opDeleteCurrent:
        DeleteCurrent(*list);
        break;
      case opFirst:
        result = First(*list);
        break;
      case opLast:
        result = Last(*list);
        break;
      case opNext:
        result = Next(*list);
        break;
      case opPrev:
        result = Prev(*list);
        break;
      case opSeek:
        Seek(*list, step.Arg);
        break;
      case opKeep:
        kept.push_back(Here(*list));
        break;
      case opGoBack:
        if (!kept.empty()) {
          GoTo(*list, kept.back());
          kept.pop_back();
        }
        break;
      case opPut:
        Put(*list, &step.Arg);
        break;
      case opClear:
        Clear(*list);
        break;
    }
    EXPECT_EQ(result, step.Result);
    EXPECT_EQ(Picture(*list), step.After);
    if (list->Current != nullptr) {
      int32_t value = -999;
      Get(*list, &value);
      EXPECT_EQ(value, ValueOf(list->Current));
      EXPECT_EQ(AtLast(*list), list->Current->Next == list->Head);
    } else {
      EXPECT_EQ(CurrentRecord(*list), nullptr);
      EXPECT_FALSE(AtLast(*list));
    }
  }
  Clear(*list);
}

TEST(RecordList, EmptyListRefusesMoves) {
  RunSteps({
      {opFirst, 0, false, ""},
      {opLast, 0, false, ""},
      {opNext, 0, false, ""},
      {opPrev, 0, false, ""},
      {opDeleteCurrent, 0, true, ""},
      {opSeek, 0, true, ""},
      {opGoBack, 0, true, ""},
      {opPut, 5, true, ""},
  });
}

TEST(RecordList, AppendLinksAfterCurrent) {
  RunSteps({
      {opAppend, 1, true, "[1]"},
      {opAppend, 2, true, "1 [2]"},
      {opAppend, 3, true, "1 2 [3]"},
      {opFirst, 0, true, "[1] 2 3"},
      {opAppend, 9, true, "1 [9] 2 3"},
      {opLast, 0, true, "1 9 2 [3]"},
      {opAppend, 4, true, "1 9 2 3 [4]"},
  });
}

TEST(RecordList, InsertBeforeAtHeadMiddleAndLast) {
  RunSteps({
      {opInsertBefore, 5, true, "[5]"},
      {opInsertBefore, 4, true, "[4] 5"},
      {opNext, 0, true, "4 [5]"},
      {opInsertBefore, 6, true, "4 [6] 5"},
      {opFirst, 0, true, "[4] 6 5"},
      {opInsertBefore, 1, true, "[1] 4 6 5"},
      {opLast, 0, true, "1 4 6 [5]"},
      {opInsertBefore, 2, true, "1 4 6 [2] 5"},
  });
}

TEST(RecordList, DeleteCurrentAtHeadMiddleLastAndAlone) {
  RunSteps({
      {opAppend, 1, true, "[1]"},
      {opAppend, 2, true, "1 [2]"},
      {opAppend, 3, true, "1 2 [3]"},
      {opAppend, 4, true, "1 2 3 [4]"},
      {opAppend, 5, true, "1 2 3 4 [5]"},
      {opFirst, 0, true, "[1] 2 3 4 5"},
      {opDeleteCurrent, 0, true, "[2] 3 4 5"},
      {opNext, 0, true, "2 [3] 4 5"},
      {opDeleteCurrent, 0, true, "2 [4] 5"},
      {opLast, 0, true, "2 4 [5]"},
      {opDeleteCurrent, 0, true, "2 [4]"},
      {opDeleteCurrent, 0, true, "[2]"},
      {opDeleteCurrent, 0, true, ""},
      {opAppend, 7, true, "[7]"},
  });
}

TEST(RecordList, NextAndPrevStopAtTheEnds) {
  RunSteps({
      {opAppend, 1, true, "[1]"},
      {opNext, 0, false, "[1]"},
      {opPrev, 0, false, "[1]"},
      {opAppend, 2, true, "1 [2]"},
      {opNext, 0, false, "1 [2]"},
      {opPrev, 0, true, "[1] 2"},
      {opPrev, 0, false, "[1] 2"},
  });
}

TEST(RecordList, SeekWalksBothWaysAndIgnoresTargetsPastTheEnd) {
  RunSteps({
      {opAppend, 0, true, "[0]"},
      {opAppend, 1, true, "0 [1]"},
      {opAppend, 2, true, "0 1 [2]"},
      {opAppend, 3, true, "0 1 2 [3]"},
      {opAppend, 4, true, "0 1 2 3 [4]"},
      {opSeek, 1, true, "0 [1] 2 3 4"},
      {opSeek, 3, true, "0 1 2 [3] 4"},
      {opSeek, 3, true, "0 1 2 [3] 4"},
      {opSeek, 5, true, "0 1 2 [3] 4"},
      {opSeek, 0, true, "[0] 1 2 3 4"},
      {opSeek, 4, true, "0 1 2 3 [4]"},
  });
}

TEST(RecordList, SavedPositionSurvivesMovesAndOtherDeletions) {
  RunSteps({
      {opGoBack, 0, true, ""},
      {opAppend, 1, true, "[1]"},
      {opAppend, 2, true, "1 [2]"},
      {opAppend, 3, true, "1 2 [3]"},
      {opPrev, 0, true, "1 [2] 3"},
      {opKeep, 0, true, "1 [2] 3"},
      {opLast, 0, true, "1 2 [3]"},
      {opDeleteCurrent, 0, true, "1 [2]"},
      {opFirst, 0, true, "[1] 2"},
      {opGoBack, 0, true, "1 [2]"},
      {opClear, 0, true, ""},
      {opAppend, 8, true, "[8]"},
      {opGoBack, 0, true, "[8]"},  // nothing kept any more: nothing moves
  });
}

// Places kept one inside the other each go back to their own node and
// index: one saved place per list would have lost the outer one.
TEST(RecordList, NestedKeptPlacesEachGoBack) {
  RunSteps({
      {opAppend, 1, true, "[1]"},
      {opAppend, 2, true, "1 [2]"},
      {opAppend, 3, true, "1 2 [3]"},
      {opAppend, 4, true, "1 2 3 [4]"},
      {opSeek, 1, true, "1 [2] 3 4"},
      {opKeep, 0, true, "1 [2] 3 4"},
      {opLast, 0, true, "1 2 3 [4]"},
      {opKeep, 0, true, "1 2 3 [4]"},
      {opFirst, 0, true, "[1] 2 3 4"},
      {opGoBack, 0, true, "1 2 3 [4]"},
      {opPrev, 0, true, "1 2 [3] 4"},
      {opGoBack, 0, true, "1 [2] 3 4"},
  });
}

TEST(RecordList, PutChangesTheCurrentRecordOnly) {
  RunSteps({
      {opAppend, 1, true, "[1]"},
      {opAppend, 2, true, "1 [2]"},
      {opPut, 7, true, "1 [7]"},
      {opFirst, 0, true, "[1] 7"},
      {opPut, 6, true, "[6] 7"},
  });
}

TEST(RecordList, InvalidListDoesNothing) {
  TRecordList list;  // never initialised
  RunSteps(
      {
          {opAppend, 1, false, ""},
          {opInsertBefore, 1, false, ""},
          {opFirst, 0, false, ""},
          {opLast, 0, false, ""},
          {opNext, 0, false, ""},
          {opPrev, 0, false, ""},
          {opDeleteCurrent, 0, true, ""},
          {opSeek, 0, true, ""},
          {opKeep, 0, true, ""},
          {opClear, 0, true, ""},
      },
      &list);
  EXPECT_EQ(list.Valid, 0);
}

// A node needs room for twice its size; a refusal leaves the list as it was.
TEST(RecordList, ShortMemoryLeavesTheListUnchanged) {
  TRecordList list;
  Init(list, sizeof(int32_t));
  int32_t one = 1;
  ASSERT_TRUE(Append(list, &one));
  // A node is its two links and the record: more than twice that must be free.
  constexpr int64_t kNode = sizeof(TNode) + sizeof(int32_t);
  HeapSetBudget(2 * kNode);
  RunSteps(
      {
          {opAppend, 2, false, "[1]"},
          {opInsertBefore, 2, false, "[1]"},
      },
      &list);
  HeapSetBudget(2 * kNode + 1);
  RunSteps({{opAppend, 2, true, "[2]"}});
  HeapSetBudget(-1);
}

// Nodes come from the list's pool and go back to it: a full budget is
// whole again after Clear, and deleted nodes are used again.
TEST(RecordList, NodesReturnToTheBudget) {
  HeapSetBudget(100'000'000);
  TRecordList list;
  Init(list, 5);
  uint8_t record[5] = {};
  for (int i = 0; i < 100'000; ++i) ASSERT_TRUE(Append(list, record));
  int64_t loaded = HeapBudgetLeft();
  EXPECT_LT(loaded, 100'000'000 - 100'000 * static_cast<int64_t>(sizeof(TNode) + 5));
  First(list);
  for (int i = 0; i < 1000; ++i) DeleteCurrent(list);
  EXPECT_EQ(list.Count, 99'000);
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(InsertBefore(list, record));
  EXPECT_EQ(HeapBudgetLeft(), loaded);
  Clear(list);
  EXPECT_EQ(HeapBudgetLeft(), 100'000'000);
  EXPECT_EQ(list.Count, 0);
  HeapSetBudget(-1);
}

}  // namespace

// Nodes set aside at once and filled by several fillers, each from its own
// first node, as the loader's pieces fill them: the list reads the same
// both ways as one appended node by node, across chunk boundaries and after
// a pool that already had room in its newest chunk; its budget comes back
// whole.
TEST(RecordList, NodesSetAsideAndFilledInPieces) {
  HeapSetBudget(100'000'000);
  for (const bool usedPool : {false, true}) {
    SCOPED_TRACE(usedPool ? "a pool with room left" : "a fresh pool");
    TRecordList list;
    Init(list, sizeof(int32_t));
    if (usedPool) {
      int32_t gone = -1;
      ASSERT_TRUE(Append(list, &gone));
      DeleteCurrent(list);  // the pool keeps the rest of its chunk
    }
    constexpr int32_t kCount = 300'000;  // more than two chunks of nodes
    const int64_t before = HeapBudgetLeft();
    TNodeRuns runs;
    ASSERT_TRUE(AppendUnfilled(list, kCount, runs));
    EXPECT_FALSE(AppendUnfilled(list, 1, runs)) << "only an empty list";
    // Four fillers, the pieces of unequal size, filled out of order.
    const int64_t starts[] = {0, 1, 150'000, 262'143, kCount};
    for (int piece = 3; piece >= 0; --piece) {
      TNodeFiller filler(runs, starts[piece]);
      for (int64_t i = starts[piece]; i < starts[piece + 1]; ++i) {
        const auto value = static_cast<int32_t>(i);
        filler.Put(&value, sizeof(value));
      }
    }
    FinishUnfilled(list, runs);
    ASSERT_EQ(list.Count, kCount);
    EXPECT_EQ(list.Index, kCount - 1);
    int32_t value = 0;
    ASSERT_TRUE(First(list));
    for (int32_t i = 0; i < kCount; ++i) {
      Get(list, &value);
      ASSERT_EQ(value, i) << "forwards";
      if (i + 1 < kCount) {
        ASSERT_TRUE(Next(list));
      }
    }
    EXPECT_FALSE(Next(list));
    for (int32_t i = kCount - 1; i >= 0; --i) {
      Get(list, &value);
      ASSERT_EQ(value, i) << "backwards";
      if (i > 0) {
        ASSERT_TRUE(Prev(list));
      }
    }
    EXPECT_LT(HeapBudgetLeft(), before);
    Clear(list);
    EXPECT_EQ(HeapBudgetLeft(), 100'000'000);
  }
  HeapSetBudget(-1);
}
