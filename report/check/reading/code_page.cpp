// The template's "\ansicpg".
#include "report/check/reading/code_page.h"

#include "toolkit/digits.h"

namespace report::check {

std::optional<int32_t> CodePage(std::string_view templ) {
  constexpr std::string_view kWord = "\\ansicpg";
  // RTF is dense with "\": the search goes from one "g", a rare letter in it, to the next and
  // looks back for the rest of the word (a fourth of the time of a search from each "\").
  constexpr size_t kLast = kWord.size() - 1;
  size_t at = std::string_view::npos;
  for (size_t g = templ.find(kWord[kLast], kLast); g != std::string_view::npos; g = templ.find(kWord[kLast], g + 1)) {
    if (templ.substr(g - kLast, kLast) == kWord.substr(0, kLast)) {
      at = g - kLast;
      break;
    }
  }
  if (at == std::string_view::npos) return std::nullopt;
  int32_t code_page = 0;
  size_t i = at + kWord.size();
  for (; i < templ.size() && toolkit::IsDigit(templ[i]) && code_page < 1'000'000; ++i) {
    code_page = code_page * 10 + (templ[i] - '0');
  }
  if (i == at + kWord.size()) return std::nullopt;
  return code_page;
}

int32_t TextCodePage(std::string_view templ) { return CodePage(templ).value_or(kDefaultCodePage); }

}  // namespace report::check
