// The stretches of a text in their order, each with its byte count: where one begins, and which one holds a byte.
//
// A tree of the stretches (a treap: each one's place in the tree is decided by its order in the
// text and a priority drawn from its number), each node knowing the bytes of its subtree, so that
// a position, the stretch at a byte and every change cost O(log n), however the text grows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace report {

class StretchOrder {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  // Builds, in one pass, the tree of count stretches numbered in their order in the text,
  // bytes_of(s) the byte count of stretch s. Lets std::bad_alloc through.
  // Example: Build(2, [](uint32_t s) { return s == 0 ? 3 : 2; }); Begin(1) == 3.
  void Build(size_t count, const std::function<uint32_t(uint32_t)>& bytes_of);

  // Stretch s, not in the tree yet, follows stretch after in the text; it holds bytes bytes.
  // Lets std::bad_alloc through (the first time a number is met).
  void InsertAfter(uint32_t after, uint32_t s, uint32_t bytes);
  // Stretch s leaves the text.
  void Remove(uint32_t s);
  // Stretch s now holds bytes bytes.
  void SetBytes(uint32_t s, uint32_t bytes);

  // The bytes of the text before stretch s. Example: with stretches of 3, 2 and 4 bytes, Begin
  // of the third is 5.
  uint64_t Begin(uint32_t s) const;
  // The stretch that holds the byte at position (0-based, less than the text's length) and the
  // byte's offset in it. Example: in the text above, At(4) is the second stretch and offset 1.
  std::pair<uint32_t, uint32_t> At(uint64_t position) const;
  // The stretch after s in the text, and the one before it; kNone past either end. Walking the
  // whole text with After costs O(1) a stretch. Example: in the text above, After(0) == 1.
  uint32_t After(uint32_t s) const;
  uint32_t Before(uint32_t s) const;

  // The bytes the tree holds for each stretch.
  static constexpr size_t kNodeSize = 4 * sizeof(uint32_t);
  // About how many bytes the tree holds.
  size_t Footprint() const { return nodes_.capacity() * sizeof(Node); }

 private:
  // A stretch's own byte count is not kept: it is its subtree's less its children's, which keeps
  // a node at 16 bytes (the tree has one for each of the text's stretches).
  struct Node {
    uint32_t left = kNone;
    uint32_t right = kNone;
    uint32_t parent = kNone;
    uint32_t sum = 0;  // the bytes of this node's subtree
  };
  static uint32_t Priority(uint32_t s);
  uint32_t Sum(uint32_t s) const { return s == kNone ? 0 : nodes_[s].sum; }
  uint32_t Bytes(uint32_t s) const { return nodes_[s].sum - Sum(nodes_[s].left) - Sum(nodes_[s].right); }
  // Adds change (modulo 2^32, so that it may take bytes away) to the sums from s up to the root.
  void AddUp(uint32_t s, uint32_t change);
  void SetChild(uint32_t parent, uint32_t old_child, uint32_t new_child);
  void RotateUp(uint32_t s);

  std::vector<Node> nodes_;
  uint32_t root_ = kNone;
};

}  // namespace report
