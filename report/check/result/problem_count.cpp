// The problem count of a result: what decides whether something needs attention.
#include "report/check/result/check_result.h"

namespace report::check {

int32_t ProblemCount(const std::vector<Remark>& remarks) {
  int32_t count = 0;
  for (const Remark& remark : remarks) count += remark.problem ? 1 : 0;
  return count;
}

int32_t ProblemCount(const CheckResult& result) {
  int32_t count = ProblemCount(result.remarks) + static_cast<int32_t>(result.split_markers.size());
  for (const TableCheck& table : result.tables) count += ProblemCount(table.remarks);
  for (const PictureCheck& picture : result.pictures) count += ProblemCount(picture.remarks);
  if (result.run) {
    count += ProblemCount(result.run->remarks) + static_cast<int32_t>(result.run->not_listed.problems);
    for (const LineCheck& line : result.run->lines) count += ProblemCount(line.remarks);
  }
  return count;
}

bool NeedsAttention(const FixResult& result) { return ProblemCount(result.check) > 0 || !result.left.empty(); }

}  // namespace report::check
