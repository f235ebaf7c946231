// Texts kept one after another in one string, each found by its number.
//
// Tens of thousands of short texts (marker names, marker texts, picture names) as strings would
// cost each a string and a heap block; here a text costs its bytes and one number. The texts
// together stay below 4 GiB: those of one run come from texts of at most 2^31-1 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

class PackedTexts {
 public:
  // Adds text as the next number, size() before the call. Lets std::bad_alloc through, having
  // changed nothing. Example: after Add("ab"), Add("") and Add("c"), texts[1] == "" and
  // texts[2] == "c".
  uint32_t Add(std::string_view text);

  // Text i, valid until the next Add or ShrinkToFit.
  std::string_view operator[](size_t i) const;
  size_t size() const { return starts_.size(); }

  // Gives back the room the adding took beyond what is kept.
  void ShrinkToFit();
  // About how many bytes this holds.
  size_t Footprint() const { return starts_.capacity() * sizeof(uint32_t) + bytes_.capacity(); }

 private:
  std::vector<uint32_t> starts_;  // where each text begins in bytes_; it ends where the next begins
  std::string bytes_;
};

}  // namespace toolkit
