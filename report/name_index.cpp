// Names numbered: each new one's bytes kept, then its number found by them.
#include "report/name_index.h"

#include <optional>

namespace report {

uint32_t NameIndex::Find(std::string_view name) const {
  const std::optional<uint32_t> number = numbers_.Find(name, [this](uint32_t i) { return names_[i]; });
  return number.value_or(kNone);
}

uint32_t NameIndex::Add(std::string_view name) {
  if (const uint32_t found = Find(name); found != kNone) return found;
  names_.Add(name);
  return numbers_.Add([this](uint32_t i) { return names_[i]; });
}

}  // namespace report
