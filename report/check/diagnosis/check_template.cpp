// The whole check: markers, split markers, tables and pictures of the template, then the run.
#include "report/check/diagnosis/check_template.h"

#include <algorithm>
#include <string>
#include <utility>

#include "report/check/diagnosis/explain_layout.h"
#include "report/check/diagnosis/explain_run.h"
#include "report/check/diagnosis/template_markers.h"
#include "report/check/reading/code_page.h"
#include "report/check/reading/visible_text.h"
#include "report/check/result/wording.h"
#include "report/rtf_balance.h"
#include "report/rules/table_layout.h"

namespace report::check {
namespace {

bool LayoutFailed(const TableCheck& table) {
  return table.step != TableLayoutStep::kFound && table.step != TableLayoutStep::kNoStartMarker &&
         table.step != TableLayoutStep::kNoEndMarker;
}

// Some word processors write neither the groups a table's markers must stand in nor the word its
// row starts at: then every table fails the same way, and one line says why.
std::string LacksTableLayout(std::string_view templ, const TableList& tables) {
  bool failed = false;
  for (size_t i = 0; i < tables.size() && !failed; ++i) failed = LayoutFailed(tables[i]);
  if (!failed) return "";
  const bool groups = templ.find(kMarkerGroupOpen) != std::string_view::npos;
  const bool rows = templ.find(kRowStart) != std::string_view::npos;
  if (groups && rows) return "";
  const std::string what = !groups && !rows ? "neither \"{\\rtlch\" groups nor \" \\ltrrow\" row words"
                           : !groups        ? "no \"{\\rtlch\" groups"
                                            : "no \" \\ltrrow\" row words";
  return "the template holds " + what +
         ", which vorrel's tables need (its word processor does not write them): vorrel-check --fix TEMPLATE "
         "FIXED rewrites the tables so that vorrel finds them";
}

// Where the template holds no "{\rtlch" group at all, no table can be found as it stands, and
// --fix rewrites them all: one problem says so, in place of each table's account of the RTF it
// lacks, which helps only an author who writes RTF by hand.
bool SayTablesNeedFix(std::string_view templ, CheckResult& result) {
  std::vector<std::string> failed;
  // A table that is no row of the text keeps its own reason.
  const auto writers_layout = [](const TableCheck& table) { return LayoutFailed(table) && table.rows_of_the_text; };
  for (size_t i = 0; i < result.tables.size(); ++i) {
    if (writers_layout(result.tables[i])) failed.push_back(Shown(result.tables[i].name));
  }
  if (failed.empty() || templ.find(kMarkerGroupOpen) != std::string_view::npos) return false;
  result.remarks.push_back(
      {true,
       "this word processor's tables need vorrel-check --fix: it writes them in a way vorrel does not find, "
       "and vorrel-check --fix TEMPLATE FIXED rewrites " +
           std::string(failed.size() == 1 ? "table " : "the tables ") + ListOf(failed) +
           " so that vorrel repeats their rows"});
  for (size_t i = 0; i < result.tables.size(); ++i) {
    if (!writers_layout(result.tables[i])) continue;
    const std::span<Remark> remarks = result.tables.Remarks(i);
    const auto first_problem =
        std::find_if(remarks.begin(), remarks.end(), [](const Remark& remark) { return remark.problem; });
    if (first_problem != remarks.end()) {
      *first_problem = {false, "not expanded as it stands: vorrel-check --fix rewrites it (see above)"};
    }
  }
  return true;
}

// The check of templ; owned, when given, holds templ's bytes and is handed to the run, the
// last to read them.
CheckResult Check(std::string_view template_name, std::string_view templ, std::string* owned,
                  const std::optional<std::string>& data_name, std::optional<std::string_view> data, Stage stage,
                  Lines lines) {
  CheckResult result;
  result.template_name = std::string(template_name);
  result.data_name = data_name;
  result.upper_half = toolkit::CodePageHighBytes(TextCodePage(templ));
  if (templ.empty()) {
    result.remarks.push_back({true, "the template is empty: vorrel writes no report"});
    return result;
  }
  if (templ.find(kRtfStart) == std::string_view::npos) {
    result.remarks.push_back({true,
                              "the template holds no \"{\\rtf\", so it is no RTF file: is it the data file? "
                              "The two programs take their files in different orders: vorrel DATA TEMPLATE "
                              "REPORT, and vorrel-check TEMPLATE [DATA]"});
  }
  const Places places(templ, lines == Lines::kCounted);
  bool may_hold_split_markers = false;
  result.markers = ListMarkers(templ, places, &may_hold_split_markers);
  const std::vector<Remark> quirks = WriterQuirks(templ, places);
  result.remarks.insert(result.remarks.end(), quirks.begin(), quirks.end());
  if (may_hold_split_markers) {
    size_t letters = 0;
    result.split_markers = ListSplitMarkers(templ, places, &letters);
    // The visible text is made whole only for letters the code page lacks, which are rare.
    if (letters > 0) {
      const std::vector<Remark> unwritable = UnwritableMarkers(templ, VisibleText(templ), places);
      result.remarks.insert(result.remarks.end(), unwritable.begin(), unwritable.end());
    }
  }
  result.tables = CheckTables(templ, result.markers, places);
  const bool said_once = stage == Stage::kBeforeFix && SayTablesNeedFix(templ, result);
  if (const std::string lacks = LacksTableLayout(templ, result.tables); !lacks.empty() && !said_once) {
    result.remarks.push_back({false, lacks});
  }
  result.pictures = CheckPictures(templ, result.markers, places);
  if (data) {
    if (data->empty()) {
      result.remarks.push_back({true, "the data file is empty: vorrel writes no report"});
    } else {
      if (data->find("\r\n") == std::string_view::npos && data->find('\n') != std::string_view::npos) {
        result.remarks.push_back({true,
                                  "the data file's lines end in a bare LF: vorrel reads the whole file as "
                                  "one line; save it with CR LF line ends"});
      }
      result.run = CheckRun(owned != nullptr ? std::move(*owned) : std::string(templ), *data, result.markers,
                            result.split_markers.texts());
    }
  }
  return result;
}

}  // namespace

CheckResult CheckTemplate(std::string_view template_name, std::string_view templ,
                          const std::optional<std::string>& data_name, std::optional<std::string_view> data,
                          Stage stage, Lines lines) {
  return Check(template_name, templ, nullptr, data_name, data, stage, lines);
}

CheckResult CheckTemplate(std::string_view template_name, std::string&& templ,
                          const std::optional<std::string>& data_name, std::optional<std::string_view> data) {
  return Check(template_name, templ, &templ, data_name, data, Stage::kBeforeFix, Lines::kCounted);
}

}  // namespace report::check
