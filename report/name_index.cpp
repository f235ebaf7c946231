// Names numbered through open addressing over one table of slots.
#include "report/name_index.h"

#include <algorithm>
#include <functional>

namespace report {
namespace {

// The table's size when the first name comes; it doubles whenever it would be more than three
// quarters full, so that a search stops soon.
constexpr size_t kLeastSlots = 16;

}  // namespace

size_t NameIndex::SlotOf(std::string_view name) const {
  const size_t mask = slots_.size() - 1;
  const size_t hash = std::hash<std::string_view>{}(name);
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    if (slots_[slot] == kNone || names_[slots_[slot]] == name) return slot;
  }
}

uint32_t NameIndex::Find(std::string_view name) const { return slots_.empty() ? kNone : slots_[SlotOf(name)]; }

void NameIndex::Grow() {
  std::vector<uint32_t> grown(std::max(kLeastSlots, slots_.size() * 2), kNone);
  grown.swap(slots_);
  for (uint32_t number = 0; number < names_.size(); ++number) slots_[SlotOf(names_[number])] = number;
}

uint32_t NameIndex::Add(std::string_view name) {
  if (const uint32_t found = Find(name); found != kNone) return found;
  if ((names_.size() + 1) * 4 > slots_.size() * 3) Grow();
  const size_t slot = SlotOf(name);  // an empty one: the name is new
  const uint32_t number = names_.Add(name);
  slots_[slot] = number;
  return number;
}

size_t NameIndex::Footprint() const { return slots_.capacity() * sizeof(uint32_t) + names_.Footprint(); }

}  // namespace report
