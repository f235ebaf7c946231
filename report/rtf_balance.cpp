// Closes the RTF groups a report leaves open, the writer's last step.
#include "report/rtf_balance.h"

#include <cstdint>
#include <new>

#include "report/rules/rtf_lexer.h"
#include "toolkit/fields.h"

namespace report {

bool IsRtfText(std::string_view text) { return text.starts_with("{\\rtf"); }

std::string ClosingBraces(std::string_view text) {
  if (!IsRtfText(text)) return {};
  const int64_t open = GroupBalance(text);
  if (open <= 0) return {};
  if (static_cast<uint64_t>(open) + text.size() > toolkit::kMaxTextLength) throw std::bad_alloc();
  return std::string(static_cast<size_t>(open), '}');
}

}  // namespace report
