// TRecordList: a circular doubly linked list of fixed-size records with a
// current position and its 0-based index; places in it are kept as values
// (TListPos). Line lists and
// the code-page list are TRecordLists. Every operation takes the list first
// and does nothing (reporting false) on a list that is not valid.
#pragma once

#include <cstdint>
#include <vector>

#include "linestore/heap.h"
#include "linestore/nodearena.h"

struct TNode;

// A link to a node: where the node lies in the node arena, in steps of
// eight bytes, in four bytes. Reads and is set like the pointer it holds.
class TLink {
 public:
  TLink() = default;
  TLink(TNode* node)  // NOLINT: converts like the pointer it stands for
      : Step(static_cast<uint32_t>(
            static_cast<size_t>(reinterpret_cast<char*>(node) - NodeArenaBase) >> 3)) {}
  operator TNode*() const {  // NOLINT
    return reinterpret_cast<TNode*>(NodeArenaBase + (size_t{Step} << 3));
  }
  TNode* operator->() const { return *this; }

 private:
  uint32_t Step = 0;
};

struct TNode {
  TLink Prev;
  TLink Next;
  // the record's bytes follow
};
static_assert(sizeof(TNode) == 8);

struct TRecordList {
  uint8_t Valid = 0;
  TNode* Head = nullptr;
  TNode* Current = nullptr;
  uint16_t RecordSize = 0;
  int32_t Count = 0;
  int32_t Index = -1;
  TBlockPool Nodes;  // where this list's nodes come from
  // Blocks that the records point into (a line list's texts), chained
  // through their first word; released by FreeLines, never by Clear.
  void* Owned = nullptr;
  // A list shown while another thread still adds rows after its end: the
  // last row it holds so far, where Next and AtLast stop and Last goes;
  // nullptr for a list that is whole.
  TNode* Tail = nullptr;
};

// The record bytes of a node.
inline void* NodeRecord(TNode* node) { return node + 1; }

// Makes the list valid and empty.
void Init(TRecordList& list, uint16_t recordSize);

// Releases every node (not what records point to); valid and empty as after Init.
void Clear(TRecordList& list);

// Links a copy of the record after Current and makes it Current; false, with
// the list unchanged, when memory is short.
bool Append(TRecordList& list, const void* record);

// Nodes set aside at once at the end of an empty list, in order, for
// several threads to fill side by side (each through a TNodeFiller of its
// own): the list counts them, Current is the last; until every one is filled
// the list must not be walked.
struct TNodeRuns {
  std::vector<TBlockRun> Runs;
  size_t Stride = 0;  // bytes from one node to the next within a run
  int64_t Count = 0;
};

// False, with the list unchanged, when memory is short (or it is not empty).
bool AppendUnfilled(TRecordList& list, int32_t count, TNodeRuns& runs);

// Once every set-aside node is filled: the list is whole again.
void FinishUnfilled(TRecordList& list, const TNodeRuns& runs);

// Fills set-aside nodes one after the other from a given one: each gets its
// record and its links to the nodes before and after it.
class TNodeFiller {
 public:
  TNodeFiller(const TNodeRuns& runs, int64_t from);
  void Put(const void* record, size_t size);

 private:
  TNode* At(int64_t index) const;
  const TNodeRuns& Runs;
  size_t Run = 0;    // the run of the next node to fill
  size_t InRun = 0;  // its place in that run
  TNode* Prev;
};

// Moves every node of `piece` (a list of the same record size) to the end
// of `list`, with the nodes' memory and the blocks its records point into;
// `piece` is left valid and empty. The list keeps its current position (an
// empty list's becomes its first node).
void JoinList(TRecordList& list, TRecordList& piece);

// Links a copy of the record before Current and makes it Current; false when
// memory is short.
bool InsertBefore(TRecordList& list, const void* record);

// Unlinks Current; the next node (or the new last one) becomes Current.
void DeleteCurrent(TRecordList& list);

// Current := first node; false on an empty list.
bool First(TRecordList& list);

// Current := last node; false on an empty list.
bool Last(TRecordList& list);

// One node on; false, without moving, at the last node.
bool Next(TRecordList& list);

// One node back; false, without moving, at the first node.
bool Prev(TRecordList& list);

// Current is the last node.
bool AtLast(const TRecordList& list);

// The current record in place; nullptr on an empty list.
void* CurrentRecord(TRecordList& list);

// Copies the current record into buffer; nothing on an empty list.
void Get(TRecordList& list, void* buffer);

// Copies buffer into the current record; nothing on an empty list.
void Put(TRecordList& list, const void* buffer);

// A place in a list, its node and index, kept as a value to go back to:
// `const TListPos keep = Here(list); ... GoTo(list, keep);`. Any number of
// places may be kept at once; a kept node must stay in the list.
struct TListPos {
  TNode* Node = nullptr;
  int32_t Index = -1;
};

inline TListPos Here(const TRecordList& list) { return {list.Current, list.Index}; }

// Back to a kept place; nothing when it was kept on an empty list.
inline void GoTo(TRecordList& list, TListPos pos) {
  if (pos.Node == nullptr) return;
  list.Current = pos.Node;
  list.Index = pos.Index;
}

// Walks to the target index; nothing when the list is empty or target >= Count.
void Seek(TRecordList& list, int32_t target);
