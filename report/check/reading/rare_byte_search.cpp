// Searching RTF for a word by one of its bytes that RTF seldom holds.
#include "report/check/reading/rare_byte_search.h"

namespace report::check {

size_t FindByRareByte(std::string_view text, std::string_view word, size_t rare, size_t from) {
  if (from > text.size()) return std::string_view::npos;
  for (size_t at = text.find(word[rare], from + rare); at != std::string_view::npos;
       at = text.find(word[rare], at + 1)) {
    if (text.compare(at - rare, word.size(), word) == 0) return at - rare;
  }
  return std::string_view::npos;
}

}  // namespace report::check
