// The whole check: markers, split markers, tables and pictures of the template, then the run.
#include "report/check/diagnosis/check_template.h"

#include <algorithm>

#include "report/check/diagnosis/explain_layout.h"
#include "report/check/diagnosis/explain_run.h"
#include "report/check/diagnosis/template_markers.h"
#include "report/rules/table_layout.h"

namespace report::check {
namespace {

// Some word processors write neither the groups a table's markers must stand in nor the word its
// row starts at: then every table fails the same way, and one line says why.
std::string LacksTableLayout(std::string_view templ, const std::vector<TableCheck>& tables) {
  const bool failed = std::any_of(tables.begin(), tables.end(), [](const TableCheck& table) {
    return table.step != TableLayoutStep::kFound && table.step != TableLayoutStep::kNoStartMarker &&
           table.step != TableLayoutStep::kNoEndMarker;
  });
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

}  // namespace

CheckResult CheckTemplate(std::string_view template_name, std::string_view templ,
                          const std::optional<std::string>& data_name, std::optional<std::string_view> data) {
  CheckResult result;
  result.template_name = std::string(template_name);
  result.data_name = data_name;
  if (templ.empty()) {
    result.remarks.push_back({true, "the template is empty: vorrel writes no report"});
    return result;
  }
  const Places places(templ);
  result.markers = FindMarkers(templ, places);
  result.split_markers = FindSplitMarkers(templ, places);
  result.tables = CheckTables(templ, result.markers, places);
  if (const std::string lacks = LacksTableLayout(templ, result.tables); !lacks.empty()) {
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
      result.run = CheckRun(templ, *data, result.split_markers);
    }
  }
  return result;
}

}  // namespace report::check
