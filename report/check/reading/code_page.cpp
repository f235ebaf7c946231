// The template's "\ansicpg".
#include "report/check/reading/code_page.h"

#include "toolkit/digits.h"

namespace report::check {

std::optional<int32_t> CodePage(std::string_view templ) {
  constexpr std::string_view kWord = "\\ansicpg";
  // The code page belongs to the header's character set, which comes before the first group in
  // the document (the font table, say): a "\ansicpg" after that names no code page of the
  // template, and a long body is not read for it.
  const size_t document = templ.find('{');
  const std::string_view header =
      templ.substr(0, document == std::string_view::npos ? document : templ.find('{', document + 1));
  const size_t at = header.find(kWord);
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
