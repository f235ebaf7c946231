// Names numbered through open addressing over one table of slots.
#include "report/name_index.h"

#include <algorithm>
#include <functional>
#include <new>

namespace report {
namespace {

// The table is grown when it would be more than half full, so that a search stops soon.
constexpr size_t kLeastSlots = 16;

}  // namespace

std::string_view NameIndex::NameAt(uint32_t number) const {
  const size_t end = number + 1 < starts_.size() ? starts_[number + 1] : bytes_.size();
  return std::string_view(bytes_).substr(starts_[number], end - starts_[number]);
}

size_t NameIndex::SlotOf(std::string_view name) const {
  const size_t mask = slots_.size() - 1;
  for (size_t slot = std::hash<std::string_view>{}(name)&mask;; slot = (slot + 1) & mask) {
    if (slots_[slot] == kNone || NameAt(slots_[slot]) == name) return slot;
  }
}

uint32_t NameIndex::Find(std::string_view name) const { return slots_.empty() ? kNone : slots_[SlotOf(name)]; }

void NameIndex::Grow() {
  std::vector<uint32_t> old(std::max(kLeastSlots, slots_.size() * 2), kNone);
  old.swap(slots_);
  for (uint32_t number = 0; number < starts_.size(); ++number) slots_[SlotOf(NameAt(number))] = number;
}

uint32_t NameIndex::Add(std::string_view name) {
  if (const uint32_t found = Find(name); found != kNone) return found;
  if ((starts_.size() + 1) * 2 > slots_.size()) Grow();
  const auto number = static_cast<uint32_t>(starts_.size());
  starts_.push_back(static_cast<uint32_t>(bytes_.size()));
  try {
    bytes_.append(name);
  } catch (const std::bad_alloc&) {
    starts_.pop_back();
    throw;
  }
  slots_[SlotOf(name)] = number;
  return number;
}

size_t NameIndex::Footprint() const {
  return slots_.capacity() * sizeof(uint32_t) + starts_.capacity() * sizeof(uint32_t) + bytes_.capacity();
}

}  // namespace report
