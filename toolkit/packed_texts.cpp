// The packed texts: one string of bytes and where each text begins in it.
#include "toolkit/packed_texts.h"

#include <new>

namespace toolkit {

uint32_t PackedTexts::Add(std::string_view text) {
  const auto number = static_cast<uint32_t>(starts_.size());
  starts_.push_back(static_cast<uint32_t>(bytes_.size()));
  try {
    bytes_.append(text);
  } catch (const std::bad_alloc&) {
    starts_.pop_back();
    throw;
  }
  return number;
}

std::string_view PackedTexts::operator[](size_t i) const {
  const size_t end = i + 1 < starts_.size() ? starts_[i + 1] : bytes_.size();
  return std::string_view(bytes_).substr(starts_[i], end - starts_[i]);
}

void PackedTexts::ShrinkToFit() {
  starts_.shrink_to_fit();
  bytes_.shrink_to_fit();
}

}  // namespace toolkit
