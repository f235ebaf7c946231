// The problem count of a result: what decides whether something needs attention.
#include <string>

#include "report/check/result/check_result.h"

namespace report::check {

int32_t ProblemCount(const std::vector<Remark>& remarks) {
  int32_t count = 0;
  for (const Remark& remark : remarks) count += remark.problem ? 1 : 0;
  return count;
}

namespace {

// Hands visit each problem of the result in the order a reader meets them: a callable that
// says what it is about, and the remark or (when that is null) the index of the split marker.
// Counting them makes no text but a table's or a picture's remarks, one part at a time.
template <typename Visit>
void VisitProblems(const CheckResult& result, const Visit& visit) {
  const auto remarks = [&visit](const auto& about, const std::vector<Remark>& list) {
    for (const Remark& remark : list) {
      if (remark.problem) visit(about, &remark, 0);
    }
  };
  const auto none = [] { return std::string(); };
  remarks(none, result.remarks);
  for (size_t i = 0; i < result.split_markers.size(); ++i) visit(none, nullptr, i);
  for (size_t i = 0; i < result.tables.size(); ++i) {
    const TableCheck table = result.tables[i];
    remarks([&table] { return "table " + std::string(table.name) + ": "; }, RemarksOf(table));
  }
  for (size_t i = 0; i < result.pictures.size(); ++i) {
    const PictureCheck picture = result.pictures[i];
    remarks([&picture] { return "picture " + std::string(picture.name) + ": "; }, RemarksOf(result.pictures, picture));
  }
  if (result.run) {
    remarks(none, result.run->remarks);
    for (const LineCheck& line : result.run->lines) {
      remarks([&line] { return "line " + std::to_string(line.line) + ": "; }, line.remarks);
    }
  }
}

}  // namespace

std::vector<Problem> Problems(const CheckResult& result) {
  std::vector<Problem> problems;
  VisitProblems(result, [&](const auto& about, const Remark* remark, size_t split) {
    if (remark != nullptr) {
      problems.push_back({about(), *remark, std::nullopt});
    } else {
      problems.push_back({about(), std::nullopt, result.split_markers[split]});
    }
  });
  return problems;
}

int32_t ProblemCount(const CheckResult& result) {
  int64_t count = result.run ? result.run->not_listed.problems : 0;
  VisitProblems(result, [&count](const auto&, const Remark*, size_t) { ++count; });
  return static_cast<int32_t>(count);
}

bool NeedsAttention(const FixResult& result) { return ProblemCount(result.check) > 0 || !result.left.empty(); }

}  // namespace report::check
