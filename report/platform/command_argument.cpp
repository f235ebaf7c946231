// vorrel's own rule for splitting a Windows command line into arguments.
#include "report/platform/command_argument.h"

#include <algorithm>

namespace report::platform {
namespace {

constexpr char16_t kSpace = u' ';
constexpr char16_t kQuote = u'"';

// The text after the program name: a quoted name ends at its closing quote, a plain
// one at the first control character or space; only spaces after it are dropped.
std::u16string_view ArgumentText(std::u16string_view line) {
  size_t i = 0;
  if (!line.empty() && line[0] == kQuote) {
    const size_t close = line.find(kQuote, 1);
    // A name whose quote never closes takes the whole line.
    i = close == std::u16string_view::npos ? line.size() : close + 1;
  } else {
    while (i < line.size() && line[i] > kSpace) ++i;
    if (i < line.size() && line[i] != kSpace) return line.substr(i);
  }
  while (i < line.size() && line[i] == kSpace) ++i;
  return line.substr(i);
}

}  // namespace

std::u16string CommandArgument(std::u16string_view command_line, int32_t n) {
  const std::u16string_view text = ArgumentText(command_line);
  if (n == 0) return std::u16string(text);
  if (n < 0) return {};

  int32_t counted = 0;
  size_t i = 0;
  while (true) {
    while (i < text.size() && text[i] == kSpace) ++i;
    if (i == text.size()) return {};
    std::u16string_view argument;
    if (text[i] == kQuote) {
      const size_t close = text.find(kQuote, i + 1);
      const size_t end = close == std::u16string_view::npos ? text.size() : close;
      argument = text.substr(i + 1, end - i - 1);
      i = close == std::u16string_view::npos ? text.size() : close + 1;
      if (argument.empty()) continue;  // "" is not an argument at all
    } else {
      const size_t end = std::min(text.find(kSpace, i), text.size());
      argument = text.substr(i, end - i);
      i = end;
    }
    if (++counted == n) return std::u16string(argument);
  }
}

}  // namespace report::platform
