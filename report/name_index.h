// Short names numbered in the order they come: their bytes side by side, found again through a TextIndex.
//
// The walk's index meets tens of thousands of names ("TABLEt0", "V", ...); a node-based map
// costs some 64 bytes a name, this about 10 and the names' bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "toolkit/packed_texts.h"
#include "toolkit/text_index.h"

namespace report {

class NameIndex {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  // The number of name, kNone when it was never added.
  // Example: after Add("b") == 0 and Add("a") == 1, Find("a") == 1 and Find("c") == kNone.
  uint32_t Find(std::string_view name) const;
  // The number of name, the next one (Size()) when it is new. Lets std::bad_alloc through; the
  // index is then left in no defined state.
  uint32_t Add(std::string_view name);

  size_t Size() const { return names_.size(); }
  // Gives back the room the names' bytes took beyond what they hold. Lets std::bad_alloc through.
  void ShrinkToFit() { names_.ShrinkToFit(); }
  // About how many bytes this holds.
  size_t Footprint() const { return numbers_.Footprint() + names_.Footprint(); }

 private:
  toolkit::PackedTexts names_;  // by number
  toolkit::TextIndex numbers_;  // the names' numbers by their bytes
};

}  // namespace report
