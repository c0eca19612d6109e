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
  opSave,
  opRestore,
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
      case opSave:
        SavePosition(*list);
        break;
      case opRestore:
        RestorePosition(*list);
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
      {opRestore, 0, true, ""},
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
      {opRestore, 0, true, ""},
      {opAppend, 1, true, "[1]"},
      {opAppend, 2, true, "1 [2]"},
      {opAppend, 3, true, "1 2 [3]"},
      {opPrev, 0, true, "1 [2] 3"},
      {opSave, 0, true, "1 [2] 3"},
      {opLast, 0, true, "1 2 [3]"},
      {opDeleteCurrent, 0, true, "1 [2]"},
      {opFirst, 0, true, "[1] 2"},
      {opRestore, 0, true, "1 [2]"},
      {opClear, 0, true, ""},
      {opAppend, 8, true, "[8]"},
      {opRestore, 0, true, "[8]"},  // Clear forgot the saved node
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
          {opSave, 0, true, ""},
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
