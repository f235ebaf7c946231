// Texts numbered 0, 1, 2, ... found again by their bytes, through a table of 32-bit numbers.
//
// The texts are the caller's, each seen by its number through text_of(i) (a std::string_view);
// the index keeps only their numbers, in a table at most three quarters full, so that tens of
// thousands of texts cost 5 to 11 bytes each and no heap block each, where a hash map of them
// costs a node and a copy of each.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace toolkit {

class TextIndex {
 public:
  // The number of text among those numbered so far, if it is one of them. Example: after
  // Add of "a" (0) and "b" (1), Find("b", text_of) == 1 and Find("c", text_of) is empty.
  template <typename TextOf>
  std::optional<uint32_t> Find(std::string_view text, const TextOf& text_of) const {
    if (slots_.empty()) return std::nullopt;
    const uint32_t number = slots_[Slot(text, text_of)];
    if (number == 0) return std::nullopt;
    return number - 1;
  }

  // Numbers the caller's next text, text_of(size()), which none numbered so far is, and gives
  // that number. Lets std::bad_alloc through, having numbered nothing.
  template <typename TextOf>
  uint32_t Add(const TextOf& text_of) {
    if (4 * (size_t{count_} + 1) > 3 * slots_.size()) {
      std::vector<uint32_t> slots(std::max<size_t>(16, 2 * slots_.size()), 0);
      slots_.swap(slots);
      for (uint32_t i = 0; i < count_; ++i) slots_[Slot(text_of(i), text_of)] = i + 1;
    }
    slots_[Slot(text_of(count_), text_of)] = count_ + 1;
    return count_++;
  }

  uint32_t size() const { return count_; }
  // About how many bytes this holds.
  size_t Footprint() const { return slots_.capacity() * sizeof(uint32_t); }

 private:
  // The slot that holds text's number, or the empty one it would take.
  template <typename TextOf>
  size_t Slot(std::string_view text, const TextOf& text_of) const {
    const size_t mask = slots_.size() - 1;
    for (size_t slot = std::hash<std::string_view>{}(text)&mask;; slot = (slot + 1) & mask) {
      if (slots_[slot] == 0 || text_of(slots_[slot] - 1) == text) return slot;
    }
  }

  std::vector<uint32_t> slots_;  // a text's number + 1 by its hash, 0 for none
  uint32_t count_ = 0;
};

}  // namespace toolkit
