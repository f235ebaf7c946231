// The problem count of a result: what decides whether something needs attention.
#include <string>

#include "report/check/result/check_result.h"

namespace report::check {

int32_t ProblemCount(const std::vector<Remark>& remarks) {
  int32_t count = 0;
  for (const Remark& remark : remarks) count += remark.problem ? 1 : 0;
  return count;
}

std::vector<Problem> Problems(const CheckResult& result) {
  std::vector<Problem> problems;
  const auto add = [&problems](const std::string& about, const std::vector<Remark>& remarks) {
    for (const Remark& remark : remarks) {
      if (remark.problem) problems.push_back({about, &remark, nullptr});
    }
  };
  add("", result.remarks);
  for (const SplitMarker& marker : result.split_markers) problems.push_back({"", nullptr, &marker});
  for (const TableCheck& table : result.tables) add("table " + table.name + ": ", table.remarks);
  for (const PictureCheck& picture : result.pictures) add("picture " + picture.name + ": ", picture.remarks);
  if (result.run) {
    add("", result.run->remarks);
    for (const LineCheck& line : result.run->lines) add("line " + std::to_string(line.line) + ": ", line.remarks);
  }
  return problems;
}

int32_t ProblemCount(const CheckResult& result) {
  const int64_t not_listed = result.run ? result.run->not_listed.problems : 0;
  return static_cast<int32_t>(static_cast<int64_t>(Problems(result).size()) + not_listed);
}

bool NeedsAttention(const FixResult& result) { return ProblemCount(result.check) > 0 || !result.left.empty(); }

}  // namespace report::check
