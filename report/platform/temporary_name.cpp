// The names of the temporary files that replace a file, made and recognised by one rule.
#include "report/platform/temporary_name.h"

#include <algorithm>

#include "toolkit/digits.h"

namespace report::platform {
namespace {

constexpr std::string_view kStem = "~vorrel";
constexpr std::string_view kEnd = ".tmp";

// A number as std::to_string writes it, no larger than most: decimal digits, no leading zero.
bool IsNumberUpTo(std::string_view text, uint64_t most) {
  if (text.empty() || text.size() > 10 || !std::all_of(text.begin(), text.end(), toolkit::IsDigit)) return false;
  if (text.size() > 1 && text.front() == '0') return false;
  uint64_t value = 0;
  for (const char digit : text) value = value * 10 + static_cast<uint64_t>(digit - '0');
  return value <= most;
}

}  // namespace

std::string TemporaryName(std::string_view prefix, uint64_t process, int attempt) {
  return std::string(prefix) + std::string(kStem) + std::to_string(process) + "-" + std::to_string(attempt) +
         std::string(kEnd);
}

bool IsTemporaryName(std::string_view prefix, std::string_view name) {
  if (!name.starts_with(prefix)) return false;
  name.remove_prefix(prefix.size());
  if (!name.starts_with(kStem) || !name.ends_with(kEnd)) return false;
  const std::string_view numbers = name.substr(kStem.size(), name.size() - kStem.size() - kEnd.size());
  const size_t dash = numbers.find('-');
  return dash != std::string_view::npos && IsNumberUpTo(numbers.substr(0, dash), UINT32_MAX) &&
         IsNumberUpTo(numbers.substr(dash + 1), kTemporaryAttempts - 1);
}

}  // namespace report::platform
