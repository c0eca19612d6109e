/*
 * Keeps records in a ring of pool blocks with a cursor: Head->Prev is the last node, so both ends
 * are reached without a walk, and edits at Current keep Count and Index in step. A ring can also
 * be built by several threads: AppendUnfilled reserves the nodes and sets the counts, a
 * TNodeFiller per thread writes records and links, and FinishUnfilled must follow before the list
 * is walked. JoinList splices one ring onto the end of another, with its pool and owned blocks.
 */
#include "linestore/records.h"

#include <cstring>

namespace {

size_t NodeSize(const TRecordList& list) { return sizeof(TNode) + list.RecordSize; }

TNode* NewNode(TRecordList& list, const void* record) {
  // Keep room for twice a node, so that a failing list leaves memory for
  // whatever the caller does next.
  if (!HeapAvailable(2 * NodeSize(list))) return nullptr;
  TNode* node = static_cast<TNode*>(PoolTake(list.Nodes));
  if (node == nullptr) return nullptr;
  // Line entries are eight bytes: copied as one word, not by a call.
  if (list.RecordSize == sizeof(uint64_t)) {
    std::memcpy(NodeRecord(node), record, sizeof(uint64_t));
  } else {
    std::memcpy(NodeRecord(node), record, list.RecordSize);
  }
  return node;
}

// Links node between before and after (which may be the same node).
void Link(TNode* node, TNode* before, TNode* after) {
  node->Prev = before;
  node->Next = after;
  before->Next = node;
  after->Prev = node;
}

}  // namespace

void Init(TRecordList& list, uint16_t recordSize) {
  // Goes before the reset below, which would overwrite the pool that still holds the old nodes.
  PoolRelease(list.Nodes);
  list = TRecordList{};
  list.Valid = 1;
  list.RecordSize = recordSize;
  PoolInit(list.Nodes, sizeof(TNode) + recordSize);
}

void Clear(TRecordList& list) {
  if (!list.Valid) return;
  // The records may still point into the owned blocks: they stay.
  void* owned = list.Owned;
  Init(list, list.RecordSize);
  // Init has just reset every field, this one included.
  list.Owned = owned;
}

bool Append(TRecordList& list, const void* record) {
  if (!list.Valid) return false;
  TNode* node = NewNode(list, record);
  if (node == nullptr) return false;
  if (list.Current == nullptr) {
    node->Prev = node->Next = node;
    list.Head = node;
  } else {
    // After the last node, Current->Next is Head, so the new node closes the ring; in the middle
    // of the list it goes in there.
    Link(node, list.Current, list.Current->Next);
  }
  list.Current = node;
  list.Count++;
  list.Index++;
  return true;
}

bool AppendUnfilled(TRecordList& list, int32_t count, TNodeRuns& runs) {
  if (!list.Valid || list.Head != nullptr || count <= 0) return false;
  if (!HeapAvailable(2 * NodeSize(list))) return false;
  if (!PoolTakeRuns(list.Nodes, static_cast<size_t>(count), runs.Runs)) return false;
  runs.Stride = list.Nodes.BlockSize;
  runs.Count = count;
  const TBlockRun& last = runs.Runs.back();
  list.Head = reinterpret_cast<TNode*>(runs.Runs.front().Start);
  // With runs of 6 and 4 blocks, Current is the second run's block 3 and Index becomes 9.
  list.Current = reinterpret_cast<TNode*>(last.Start + (last.Blocks - 1) * runs.Stride);
  list.Count = count;
  list.Index = count - 1;
  return true;
}

void FinishUnfilled(TRecordList& list, const TNodeRuns& runs) {
  PoolLinkRuns(list.Nodes, runs.Runs);
}

// Turns a list-wide index into a run and a place in it: with runs of 6 and 4, from 7 gives Run 1,
// InRun 1, and Prev is node 6, the second run's first.
TNodeFiller::TNodeFiller(const TNodeRuns& runs, int64_t from) : Runs(runs) {
  int64_t left = from;
  while (Run + 1 < Runs.Runs.size() && left >= static_cast<int64_t>(Runs.Runs[Run].Blocks)) {
    left -= static_cast<int64_t>(Runs.Runs[Run].Blocks);
    ++Run;
  }
  InRun = static_cast<size_t>(left);
  // Adding Count keeps the remainder from going negative: from 0 yields the last node, which
  // closes the ring backwards. Only its address is taken, so it may still be unfilled.
  Prev = At((from + Runs.Count - 1) % Runs.Count);
}

TNode* TNodeFiller::At(int64_t index) const {
  for (const TBlockRun& run : Runs.Runs) {
    if (index < static_cast<int64_t>(run.Blocks)) {
      return reinterpret_cast<TNode*>(run.Start + static_cast<size_t>(index) * Runs.Stride);
    }
    index -= static_cast<int64_t>(run.Blocks);
  }
  return nullptr;
}

void TNodeFiller::Put(const void* record, size_t size) {
  const TBlockRun& run = Runs.Runs[Run];
  auto* node = reinterpret_cast<TNode*>(run.Start + InRun * Runs.Stride);
  TNode* next;
  if (InRun + 1 < run.Blocks) {
    next = reinterpret_cast<TNode*>(run.Start + (InRun + 1) * Runs.Stride);
    ++InRun;
  } else {
    // After the last run comes the list's first node, closing the ring forwards; Run then lies
    // past the end, so no further Put may follow.
    next = Run + 1 < Runs.Runs.size() ? reinterpret_cast<TNode*>(Runs.Runs[Run + 1].Start)
                                      : reinterpret_cast<TNode*>(Runs.Runs.front().Start);
    ++Run;
    InRun = 0;
  }
  node->Prev = Prev;
  node->Next = next;
  std::memcpy(NodeRecord(node), record, size);
  Prev = node;
}

bool InsertBefore(TRecordList& list, const void* record) {
  if (!list.Valid) return false;
  if (list.Current == nullptr) return Append(list, record);
  TNode* node = NewNode(list, record);
  if (node == nullptr) return false;
  Link(node, list.Current->Prev, list.Current);
  if (list.Current == list.Head) list.Head = node;
  // Index stays as it is, since the new node takes over the old one's place.
  list.Current = node;
  list.Count++;
  return true;
}

void DeleteCurrent(TRecordList& list) {
  if (!list.Valid || list.Current == nullptr) return;
  TNode* node = list.Current;
  list.Count--;
  if (list.Count == 0) {
    list.Head = list.Current = nullptr;
    list.Index = -1;
  } else {
    node->Prev->Next = node->Next;
    node->Next->Prev = node->Prev;
    bool wasLast = node->Next == list.Head;
    if (node == list.Head) {
      list.Head = node->Next;
      list.Current = node->Next;
      list.Index = 0;
    } else if (wasLast) {
      list.Current = node->Prev;
      list.Index = list.Count - 1;
    } else {
      // The next node slides into the freed place, so Index already fits: deleting 2 of 0..4
      // leaves the old 3 at 2.
      list.Current = node->Next;
    }
  }
  // Given back last, because the links inside the node are read above.
  PoolGive(list.Nodes, node);
}

bool First(TRecordList& list) {
  if (!list.Valid || list.Head == nullptr) return false;
  list.Current = list.Head;
  list.Index = 0;
  return true;
}

bool Last(TRecordList& list) {
  if (!list.Valid || list.Head == nullptr) return false;
  list.Current = list.Tail != nullptr ? list.Tail : static_cast<TNode*>(list.Head->Prev);
  list.Index = list.Count - 1;
  return true;
}

bool Next(TRecordList& list) {
  // The tail is asked first: past it, the links may be changing.
  if (!list.Valid || list.Current == nullptr || list.Current == list.Tail ||
      list.Current->Next == list.Head) {
    return false;
  }
  list.Current = list.Current->Next;
  list.Index++;
  return true;
}

bool Prev(TRecordList& list) {
  if (!list.Valid || list.Current == nullptr || list.Current == list.Head) return false;
  list.Current = list.Current->Prev;
  list.Index--;
  return true;
}

bool AtLast(const TRecordList& list) {
  return list.Valid && list.Current != nullptr &&
         (list.Current == list.Tail || list.Current->Next == list.Head);
}

void* CurrentRecord(TRecordList& list) {
  if (!list.Valid || list.Current == nullptr) return nullptr;
  return NodeRecord(list.Current);
}

void Get(TRecordList& list, void* buffer) {
  if (void* record = CurrentRecord(list)) std::memcpy(buffer, record, list.RecordSize);
}

void Put(TRecordList& list, const void* buffer) {
  if (void* record = CurrentRecord(list)) std::memcpy(record, buffer, list.RecordSize);
}

void Seek(TRecordList& list, int32_t target) {
  if (!list.Valid || list.Count == 0 || target >= list.Count) return;
  // A negative target stops at the first node, where Prev refuses.
  while (target < list.Index && Prev(list)) {
  }
  while (target > list.Index && Next(list)) {
  }
}

void JoinList(TRecordList& list, TRecordList& piece) {
  if (!list.Valid || !piece.Valid) return;
  // The piece's blocks go to the end of the list's chain.
  if (piece.Owned != nullptr) {
    void** link = &list.Owned;
    while (*link != nullptr) link = static_cast<void**>(*link);
    *link = piece.Owned;
    piece.Owned = nullptr;
  }
  // Checked only after the blocks have moved: a piece emptied by Clear can still own some.
  if (piece.Head == nullptr) return;
  TNode* const first = piece.Head;
  TNode* const last = piece.Head->Prev;
  if (list.Head == nullptr) {
    list.Head = list.Current = first;
    list.Index = 0;
  } else {
    // Taken before Head->Prev is overwritten, or the old last node would be lost.
    TNode* const end = list.Head->Prev;
    end->Next = first;
    first->Prev = end;
    last->Next = list.Head;
    list.Head->Prev = last;
  }
  list.Count += piece.Count;
  // The nodes now in the list lie in the piece's pool, so the memory has to change hands along
  // with them.
  PoolAdopt(list.Nodes, piece.Nodes);
  piece.Head = piece.Current = nullptr;
  piece.Count = 0;
  piece.Index = -1;
}
