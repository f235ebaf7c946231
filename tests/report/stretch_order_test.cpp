// StretchOrder: positions, neighbours and the stretch at a byte, after insertions and removals, against a plain list.
#include "report/stretch_order.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// The list the tree stands for: stretch numbers in order, each with its bytes.
struct Plain {
  std::vector<uint32_t> order;
  std::vector<uint32_t> bytes;  // by number
};

void ExpectSame(const report::StretchOrder& tree, const Plain& plain) {
  uint64_t begin = 0;
  for (size_t i = 0; i < plain.order.size(); ++i) {
    const uint32_t s = plain.order[i];
    ASSERT_EQ(tree.Begin(s), begin) << s;
    ASSERT_EQ(tree.Before(s), i == 0 ? report::StretchOrder::kNone : plain.order[i - 1]);
    ASSERT_EQ(tree.After(s), i + 1 == plain.order.size() ? report::StretchOrder::kNone : plain.order[i + 1]);
    for (uint32_t k = 0; k < plain.bytes[s]; ++k) {
      const auto [at, offset] = tree.At(begin + k);
      ASSERT_EQ(at, s);
      ASSERT_EQ(offset, k);
    }
    begin += plain.bytes[s];
  }
}

TEST(StretchOrder, KeepsPositionsThroughInsertionsRemovalsAndNewSizes) {
  Plain plain;
  for (uint32_t s = 0; s < 50; ++s) {
    plain.order.push_back(s);
    plain.bytes.push_back(s % 4);  // empty stretches too
  }
  report::StretchOrder tree;
  tree.Build(plain.bytes.size(), [&plain](uint32_t s) { return plain.bytes[s]; });
  ExpectSame(tree, plain);
  // A fixed stream of changes: many stretches after one place, removals, new sizes, reused numbers.
  uint32_t seed = 7;
  const auto next = [&seed](uint32_t below) {
    seed = seed * 1103515245U + 12345U;
    return (seed >> 8) % below;
  };
  std::vector<uint32_t> free;
  for (int step = 0; step < 3000; ++step) {
    const uint32_t choice = next(10);
    const size_t at = next(static_cast<uint32_t>(plain.order.size()));
    if (choice < 5 || plain.order.size() < 3) {
      uint32_t s = static_cast<uint32_t>(plain.bytes.size());
      if (!free.empty()) {
        s = free.back();
        free.pop_back();
      } else {
        plain.bytes.push_back(0);
      }
      plain.bytes[s] = next(5);
      const size_t after = choice == 0 ? 0 : at;  // the same place again and again
      tree.InsertAfter(plain.order[after], s, plain.bytes[s]);
      plain.order.insert(plain.order.begin() + static_cast<std::ptrdiff_t>(after) + 1, s);
    } else if (choice < 8 && at > 0) {
      tree.Remove(plain.order[at]);
      free.push_back(plain.order[at]);
      plain.order.erase(plain.order.begin() + static_cast<std::ptrdiff_t>(at));
    } else {
      plain.bytes[plain.order[at]] = next(6);
      tree.SetBytes(plain.order[at], plain.bytes[plain.order[at]]);
    }
    if (step % 100 == 0) ExpectSame(tree, plain);
  }
  ExpectSame(tree, plain);
}

}  // namespace
