// The stretches' tree: positions and the stretch at a byte in O(log n).
#include "report/stretch_order.h"

namespace report {

// A fixed mixing of the stretch's number: distinct numbers get distinct priorities, spread as if
// drawn at random, so the tree stays O(log n) deep in whatever order stretches come and go.
uint32_t StretchOrder::Priority(uint32_t s) {
  uint32_t x = s + 0x9E3779B9U;
  x ^= x >> 16;
  x *= 0x85EBCA6BU;
  x ^= x >> 13;
  x *= 0xC2B2AE35U;
  x ^= x >> 16;
  return x;
}

void StretchOrder::AddUp(uint32_t s, uint32_t change) {
  for (; s != kNone; s = nodes_[s].parent) nodes_[s].sum += change;
}

void StretchOrder::SetChild(uint32_t parent, uint32_t old_child, uint32_t new_child) {
  if (new_child != kNone) nodes_[new_child].parent = parent;
  if (parent == kNone) {
    root_ = new_child;
  } else if (nodes_[parent].left == old_child) {
    nodes_[parent].left = new_child;
  } else {
    nodes_[parent].right = new_child;
  }
}

// s takes its parent's place, the parent becoming its child on the other side; the order is kept.
void StretchOrder::RotateUp(uint32_t s) {
  const uint32_t parent = nodes_[s].parent;
  const uint32_t grandparent = nodes_[parent].parent;
  const uint32_t parent_bytes = Bytes(parent);
  const uint32_t whole = nodes_[parent].sum;  // s's subtree now: the same stretches
  if (nodes_[parent].left == s) {
    const uint32_t moved = nodes_[s].right;
    nodes_[parent].left = moved;
    if (moved != kNone) nodes_[moved].parent = parent;
    nodes_[s].right = parent;
  } else {
    const uint32_t moved = nodes_[s].left;
    nodes_[parent].right = moved;
    if (moved != kNone) nodes_[moved].parent = parent;
    nodes_[s].left = parent;
  }
  nodes_[parent].parent = s;
  SetChild(grandparent, parent, s);
  nodes_[parent].sum = Sum(nodes_[parent].left) + Sum(nodes_[parent].right) + parent_bytes;
  nodes_[s].sum = whole;
}

// The right spine of the tree built so far is kept on a stack: each stretch takes as its left
// subtree the spine's part of lower priority, and becomes the right child of what is left. A
// node's sum holds its own bytes until its subtree is complete, when its children's are added.
void StretchOrder::Build(size_t count, const std::function<uint32_t(uint32_t)>& bytes_of) {
  nodes_.assign(count, Node());
  root_ = kNone;
  std::vector<uint32_t> spine;
  const auto complete = [this](uint32_t s) { nodes_[s].sum += Sum(nodes_[s].left) + Sum(nodes_[s].right); };
  for (uint32_t s = 0; s < count; ++s) {
    nodes_[s].sum = bytes_of(s);
    uint32_t below = kNone;
    while (!spine.empty() && Priority(spine.back()) < Priority(s)) {
      below = spine.back();
      complete(below);  // what follows goes above it
      spine.pop_back();
    }
    nodes_[s].left = below;
    if (below != kNone) nodes_[below].parent = s;
    nodes_[s].parent = spine.empty() ? kNone : spine.back();
    if (!spine.empty()) nodes_[spine.back()].right = s;
    spine.push_back(s);
  }
  if (!spine.empty()) root_ = spine.front();
  for (auto s = spine.rbegin(); s != spine.rend(); ++s) complete(*s);
}

void StretchOrder::InsertAfter(uint32_t after, uint32_t s, uint32_t bytes) {
  if (s >= nodes_.size()) nodes_.resize(s + 1);
  nodes_[s] = Node();
  nodes_[s].sum = bytes;
  // The leftmost node of after's right subtree, or after itself, takes s as a leaf.
  uint32_t parent = after;
  if (nodes_[after].right == kNone) {
    nodes_[after].right = s;
  } else {
    parent = nodes_[after].right;
    while (nodes_[parent].left != kNone) parent = nodes_[parent].left;
    nodes_[parent].left = s;
  }
  nodes_[s].parent = parent;
  AddUp(parent, bytes);
  while (nodes_[s].parent != kNone && Priority(s) > Priority(nodes_[s].parent)) RotateUp(s);
}

void StretchOrder::Remove(uint32_t s) {
  // Down to a node with one child at most, its child of higher priority rising in its place.
  while (nodes_[s].left != kNone && nodes_[s].right != kNone) {
    const uint32_t left = nodes_[s].left;
    const uint32_t right = nodes_[s].right;
    RotateUp(Priority(left) > Priority(right) ? left : right);
  }
  const uint32_t child = nodes_[s].left != kNone ? nodes_[s].left : nodes_[s].right;
  const uint32_t parent = nodes_[s].parent;
  const uint32_t bytes = Bytes(s);
  SetChild(parent, s, child);
  nodes_[s] = Node();
  AddUp(parent, 0U - bytes);
}

void StretchOrder::SetBytes(uint32_t s, uint32_t bytes) {
  const uint32_t had = Bytes(s);
  if (had != bytes) AddUp(s, bytes - had);
}

uint64_t StretchOrder::Begin(uint32_t s) const {
  uint64_t begin = Sum(nodes_[s].left);
  for (uint32_t at = s; nodes_[at].parent != kNone; at = nodes_[at].parent) {
    const uint32_t parent = nodes_[at].parent;
    if (nodes_[parent].right == at) begin += Sum(nodes_[parent].left) + Bytes(parent);
  }
  return begin;
}

std::pair<uint32_t, uint32_t> StretchOrder::At(uint64_t position) const {
  uint32_t s = root_;
  for (;;) {
    const Node& node = nodes_[s];
    const uint32_t left = Sum(node.left);
    if (position < left) {
      s = node.left;
      continue;
    }
    position -= left;
    const uint32_t bytes = Bytes(s);
    if (position < bytes) return {s, static_cast<uint32_t>(position)};
    position -= bytes;
    s = node.right;
  }
}

uint32_t StretchOrder::After(uint32_t s) const {
  if (nodes_[s].right != kNone) {
    s = nodes_[s].right;
    while (nodes_[s].left != kNone) s = nodes_[s].left;
    return s;
  }
  // Up to the first ancestor whose left subtree holds s.
  for (uint32_t parent = nodes_[s].parent;; s = parent, parent = nodes_[s].parent) {
    if (parent == kNone || nodes_[parent].left == s) return parent;
  }
}

uint32_t StretchOrder::Before(uint32_t s) const {
  if (nodes_[s].left != kNone) {
    s = nodes_[s].left;
    while (nodes_[s].right != kNone) s = nodes_[s].right;
    return s;
  }
  for (uint32_t parent = nodes_[s].parent;; s = parent, parent = nodes_[s].parent) {
    if (parent == kNone || nodes_[parent].right == s) return parent;
  }
}

}  // namespace report
