// The names of the temporary files that replace a file, made and recognised by one rule.
#include "report/platform/temporary_name.h"

#include <algorithm>

#include "toolkit/digits.h"

namespace report::platform {
namespace {

constexpr std::string_view kStem = "~vorrel";
constexpr std::string_view kEnd = ".tmp";

// One or more decimal digits and nothing else.
bool IsNumber(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), toolkit::IsDigit);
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
  return dash != std::string_view::npos && IsNumber(numbers.substr(0, dash)) && IsNumber(numbers.substr(dash + 1));
}

}  // namespace report::platform
