// Places of offsets: line ends counted from the nearest place asked for before.
#include "report/check/reading/places.h"

#include <algorithm>

namespace report::check {

Place Places::At(int64_t offset) const {
  // The line ends before the offset count; counting goes on from the last place asked for at
  // or before this one.
  const size_t end = std::min(static_cast<size_t>(offset), text_.size());
  const auto after =
      std::upper_bound(marks_.begin(), marks_.end(), end, [](size_t at, const Mark& mark) { return at < mark.end; });
  const size_t kept_end = (after - 1)->end;
  Mark mark = last_.end <= end && last_.end > kept_end ? last_ : *(after - 1);
  // Only the stretch up to the offset is searched: a text without line ends must not be read to
  // its end for every place asked for.
  const std::string_view before = text_.substr(0, end);
  for (size_t i = before.find('\n', mark.end); i != std::string_view::npos; i = before.find('\n', i + 1)) {
    ++mark.line;
    mark.line_start = i + 1;
  }
  mark.end = end;
  last_ = mark;
  if (end >= kept_end + kMarkSpacing) marks_.insert(after, mark);
  return Place{offset, mark.line, static_cast<int32_t>(offset - static_cast<int64_t>(mark.line_start)) + 1};
}

}  // namespace report::check
