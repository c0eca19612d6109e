// The comparison's index: the hashes and forms it keeps for the lines the
// walk asks about.
#include "compare/lineindex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compare/options.h"
#include "linestore/lines.h"
#include "linestore/records.h"
#include "linestore/test_lines.h"

namespace {

std::vector<TNode*> NodesOf(const TRecordList& list) {
  std::vector<TNode*> nodes;
  TNode* node = list.Head;
  for (int32_t i = 0; i < list.Count; i++, node = node->Next) nodes.push_back(node);
  return nodes;
}

// A look ahead compares a line of equal bytes without hashing it and jumps
// over it; the walk then comes back and holds that line against one whose
// bytes differ: the answer must come from that line's own form.
TEST(LineIndexTest, LineJumpedOverIsHashedWhenTheWalkComesBack) {
  TRecordList a, b;
  ASSERT_TRUE(FillTestLines(a, {"k0", "same", "k2", "k3"}));
  ASSERT_TRUE(FillTestLines(b, {"K0", "same", "K2", "SAME"}));
  TCompareOptions options;
  options.IgnoreCase = 1;  // forms are not the texts: the index keeps them
  const std::vector<TNode*> na = NodesOf(a);
  const std::vector<TNode*> nb = NodesOf(b);
  TLineIndex index;
  ASSERT_TRUE(BuildIndex(index, na[0], a.Count, nb[0], b.Count, options));
  EXPECT_FALSE(IndexedLinesDiffer(index, 0, na[0], 0, nb[0]));
  EXPECT_FALSE(IndexedLinesDiffer(index, 1, na[1], 1, nb[1]));  // equal bytes
  EXPECT_FALSE(IndexedLinesDiffer(index, 2, na[2], 2, nb[2]));
  // Back to line 1 of A, against other bytes of the same form.
  EXPECT_FALSE(IndexedLinesDiffer(index, 1, na[1], 3, nb[3]));
  EXPECT_TRUE(IndexedLinesDiffer(index, 1, na[1], 2, nb[2]));
  // Its hash is among those the index tells the second alignment.
  const TKnownRun run = KnownRunAfter(index.A, 1);
  EXPECT_LE(run.From, 1);
  EXPECT_GT(run.To, 1);
  EXPECT_EQ(index.A.Hash[1], index.B.Hash[3]);
  FreeLines(a);
  FreeLines(b);
}

}  // namespace
