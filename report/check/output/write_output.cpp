// Writes the check result: plain text grouped by section, or one JSON object with fixed keys.
#include "report/check/output/write_output.h"

#include <cstdio>
#include <optional>

#include "report/check/result/wording.h"

namespace report::check {
namespace {

// ---- text ----

void Remarks(std::string& out, const std::vector<Remark>& remarks, std::string_view indent) {
  for (const Remark& remark : remarks) {
    out += std::string(indent) + (remark.problem ? "problem: " : "") + Shown(remark.text) + "\n";
  }
}

// ---- the names of kinds, as the --json documentation has them ----

std::string MarkerKindName(MarkerKind kind) {
  switch (kind) {
    case MarkerKind::kField:
      return "field";
    case MarkerKind::kItem:
      return "numbered field";
    case MarkerKind::kTableStart:
      return "table start";
    case MarkerKind::kTableEnd:
      return "table end";
    case MarkerKind::kPicture:
      return "picture";
  }
  return "";
}

std::string LineKindName(LineKind kind) {
  switch (kind) {
    case LineKind::kEmpty:
      return "empty";
    case LineKind::kComment:
      return "comment";
    case LineKind::kTable:
      return "table";
    case LineKind::kPicture:
      return "picture";
    case LineKind::kField:
      return "field";
  }
  return "";
}

std::string StepName(TableLayoutStep step) {
  switch (step) {
    case TableLayoutStep::kFound:
      return "found";
    case TableLayoutStep::kNoStartMarker:
      return "no_start_marker";
    case TableLayoutStep::kNoEndMarker:
      return "no_end_marker";
    case TableLayoutStep::kNoOpeningGroup:
      return "no_opening_group";
    case TableLayoutStep::kRegionEndsBeforeStart:
      return "region_ends_before_start";
    case TableLayoutStep::kStartMarkerOutsideRegion:
      return "start_marker_outside_region";
    case TableLayoutStep::kNoRowStart:
      return "no_row_start";
    case TableLayoutStep::kNoClosingGroup:
      return "no_closing_group";
  }
  return "";
}

// What a marker is filled by, in words: "field NAME", "field ITEM, item 2", "start of table Items".
std::string MarkerDescription(const FoundMarker& marker) {
  switch (marker.kind) {
    case MarkerKind::kItem:
      return "field " + marker.name + ", item " + std::to_string(marker.item);
    case MarkerKind::kTableStart:
      return "start of table " + marker.name;
    case MarkerKind::kTableEnd:
      return "end of table " + marker.name;
    case MarkerKind::kField:
    case MarkerKind::kPicture:
      break;
  }
  return MarkerKindName(marker.kind) + " " + marker.name;
}

// What a split marker is and what to do about it, for its kind of split.
std::string SplitSentence(const SplitMarker& marker) {
  const std::string what = marker.text + " at " + Where(marker.at) + " to " + Where(marker.end) +
                           " is not one piece in the file, so vorrel never finds it";
  if (marker.changes_look) {
    return what +
           ": its formatting changes inside it; give the whole marker one formatting, or let vorrel-check --fix "
           "give it the formatting of its first character";
  }
  return what +
         ": the word processor split it where it does not show; retype it in one go, or let "
         "vorrel-check --fix join it";
}

// Every problem of a check, each as one line: what it is about, then the remark.
std::vector<std::string> ProblemLines(const CheckResult& result) {
  std::vector<std::string> lines;
  for (const Problem& problem : Problems(result)) {
    lines.push_back(problem.split != nullptr ? SplitSentence(*problem.split) : problem.about + problem.remark->text);
  }
  return lines;
}

// "Nothing needs attention." or "3 problems need attention."
std::string Verdict(int32_t problems) {
  if (problems == 0) return "Nothing needs attention.\n";
  return Counted(problems, "problem") + (problems == 1 ? " needs" : " need") + " attention.\n";
}

// "Tables (2)" or "Tables: none".
std::string Heading(std::string_view title, size_t count) {
  if (count == 0) return std::string(title) + ": none\n";
  return std::string(title) + " (" + std::to_string(count) + ")\n";
}

// ---- JSON ----

// Template bytes become the characters of the same codes (U+0000 to U+00FF), so the
// output is plain ASCII and every byte can be read back.
std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte >= 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(byte));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Builds one JSON object or array, pretty-printed with two spaces per level.
class Json {
 public:
  explicit Json(int level) : level_(level) {}
  Json& Raw(std::string_view key, std::string_view value) {
    out_ += (out_.empty() ? "" : ",") + std::string("\n") + Indent(level_ + 1);
    if (!key.empty()) out_ += JsonString(key) + ": ";
    out_ += value;
    return *this;
  }
  Json& Text(std::string_view key, std::string_view value) { return Raw(key, JsonString(value)); }
  Json& Number(std::string_view key, int64_t value) { return Raw(key, std::to_string(value)); }
  Json& Flag(std::string_view key, bool value) { return Raw(key, value ? "true" : "false"); }
  // An absent value is written as null, so every key is always there.
  Json& MaybeText(std::string_view key, const std::optional<std::string>& value) {
    return value ? Text(key, *value) : Raw(key, "null");
  }
  Json& MaybeNumber(std::string_view key, std::optional<int64_t> value) {
    return value ? Number(key, *value) : Raw(key, "null");
  }
  std::string Object() const { return Close('{', '}'); }
  std::string Array() const { return Close('[', ']'); }

 private:
  static std::string Indent(int level) { return std::string(2 * static_cast<size_t>(level), ' '); }
  std::string Close(char open, char close) const {
    if (out_.empty()) return std::string{open, close};
    return std::string(1, open) + out_ + "\n" + Indent(level_) + close;
  }
  int level_;
  std::string out_;
};

std::string PlaceJson(const Place& place, int level) {
  return Json(level).Number("line", place.line).Number("column", place.column).Number("offset", place.offset).Object();
}

std::string OptionalPlace(const std::optional<Place>& place, int level) {
  return place ? PlaceJson(*place, level) : "null";
}

std::string RemarksJson(const std::vector<Remark>& remarks, int level) {
  Json array(level);
  for (const Remark& remark : remarks) {
    array.Raw("", Json(level + 1).Flag("problem", remark.problem).Text("text", remark.text).Object());
  }
  return array.Array();
}

std::string MarkersJson(const std::vector<FoundMarker>& markers, int level) {
  Json array(level);
  for (const FoundMarker& marker : markers) {
    Json object(level + 1);
    object.Text("text", marker.text).Text("kind", MarkerKindName(marker.kind)).Text("name", marker.name);
    object.MaybeNumber("item", marker.item > 0 ? std::optional<int64_t>(marker.item) : std::nullopt);
    array.Raw("", object.Raw("at", PlaceJson(marker.at, level + 2)).Object());
  }
  return array.Array();
}

std::string SplitJson(const std::vector<SplitMarker>& markers, int level) {
  Json array(level);
  for (const SplitMarker& marker : markers) {
    Json markup(level + 2);
    for (const Markup& piece : marker.markup) {
      markup.Raw("", Json(level + 3).Raw("at", PlaceJson(piece.at, level + 4)).Text("text", piece.text).Object());
    }
    array.Raw("", Json(level + 1)
                      .Text("text", marker.text)
                      .Raw("at", PlaceJson(marker.at, level + 2))
                      .Raw("end", PlaceJson(marker.end, level + 2))
                      .Raw("markup", markup.Array())
                      .Object());
  }
  return array.Array();
}

std::string TablesJson(const std::vector<TableCheck>& tables, int level) {
  Json array(level);
  for (const TableCheck& table : tables) {
    Json object(level + 1);
    object.Text("name", table.name).Text("step", StepName(table.step));
    object.Raw("region_from", OptionalPlace(table.region_from, level + 2));
    object.Raw("region_to", OptionalPlace(table.region_to, level + 2));
    object.Raw("row_start", OptionalPlace(table.row_start, level + 2));
    object.MaybeText("row_template", table.row_template).MaybeNumber("open_groups_per_row", table.open_groups_per_row);
    array.Raw("", object.Raw("remarks", RemarksJson(table.remarks, level + 2)).Object());
  }
  return array.Array();
}

std::string PicturesJson(const std::vector<PictureCheck>& pictures, int level) {
  Json array(level);
  for (const PictureCheck& picture : pictures) {
    Json places(level + 2);
    for (const PicturePlace& place : picture.places) {
      places.Raw("", Json(level + 3)
                         .Raw("marker", PlaceJson(place.marker, level + 4))
                         .Raw("from", PlaceJson(place.from, level + 4))
                         .Raw("to", PlaceJson(place.to, level + 4))
                         .Text("removed_before", place.removed_before)
                         .Text("removed_after", place.removed_after)
                         .Object());
    }
    array.Raw("", Json(level + 1)
                      .Text("name", picture.name)
                      .Raw("places", places.Array())
                      .Raw("remarks", RemarksJson(picture.remarks, level + 2))
                      .Object());
  }
  return array.Array();
}

std::string LineJson(const LineCheck& line, int level) {
  Json fills(level + 1);
  for (const MarkerFill& fill : line.fills) {
    fills.Raw("",
              Json(level + 2).Text("marker", fill.marker).Number("count", fill.count).Flag("done", fill.done).Object());
  }
  Json object(level);
  object.Number("line", line.line).Number("last", line.last).Text("text", line.text);
  object.Text("kind", LineKindName(line.kind)).Flag("applied", line.applied);
  object.Raw("fills", fills.Array());
  if (line.table) {
    object.Raw("table", Json(level + 1)
                            .Text("name", line.table->name)
                            .Number("row_count", line.table->row_count)
                            .Number("rows", line.table->rows)
                            .Number("passes", line.table->passes)
                            .Object());
  } else {
    object.Raw("table", "null");
  }
  if (line.picture) {
    Json offsets(level + 2);
    for (const int64_t offset : line.picture->offsets) offsets.Number("", offset);
    object.Raw("picture", Json(level + 1)
                              .Text("name", line.picture->name)
                              .Text("path", line.picture->path)
                              .Number("bytes", line.picture->bytes)
                              .Flag("png", line.picture->png)
                              .Raw("offsets", offsets.Array())
                              .Object());
  } else {
    object.Raw("picture", "null");
  }
  return object.Raw("remarks", RemarksJson(line.remarks, level + 1)).Object();
}

std::string RunJson(const RunCheck& run, int level) {
  Json lines(level + 1);
  for (const LineCheck& line : run.lines) lines.Raw("", LineJson(line, level + 2));
  Json utf8(level + 1);
  for (const int32_t line : run.utf8_lines) utf8.Number("", line);
  Json not_listed(level + 1);
  not_listed.Number("first", run.not_listed.first).Number("lines", run.not_listed.lines);
  not_listed.Number("entries", run.not_listed.entries).Number("problems", run.not_listed.problems);
  Json object(level);
  object.Raw("lines", lines.Array()).Raw("not_listed", not_listed.Object());
  object.Raw("unfilled", MarkersJson(run.unfilled, level + 1)).Number("unfilled_not_listed", run.unfilled_not_listed);
  object.Number("open_groups", run.open_groups);
  object.MaybeNumber("code_page", run.code_page ? std::optional<int64_t>(*run.code_page) : std::nullopt);
  object.Raw("utf8_lines", utf8.Array()).Number("utf8_lines_not_listed", run.utf8_lines_not_listed);
  return object.Raw("remarks", RemarksJson(run.remarks, level + 1)).Object();
}

// The check result as one JSON object at the given level of nesting.
std::string CheckJson(const CheckResult& result, int level) {
  Json object(level);
  object.Text("format", "vorrel-check 2").Text("template", result.template_name);
  object.MaybeText("data", result.data_name);
  const int32_t problems = ProblemCount(result);
  object.Flag("attention", problems > 0).Number("problems", problems);
  object.Raw("remarks", RemarksJson(result.remarks, level + 1));
  object.Raw("markers", MarkersJson(result.markers, level + 1));
  object.Raw("split_markers", SplitJson(result.split_markers, level + 1));
  object.Raw("tables", TablesJson(result.tables, level + 1));
  object.Raw("pictures", PicturesJson(result.pictures, level + 1));
  object.Raw("run", result.run ? RunJson(*result.run, level + 1) : "null");
  return object.Object();
}

}  // namespace

std::string OutputText(const CheckResult& result) {
  std::string out = "Template " + Shown(result.template_name) + "\n";
  if (result.data_name) out += "Data file " + Shown(*result.data_name) + "\n";
  Remarks(out, result.remarks, "");

  out += "\n" + Heading("Markers", result.markers.size());
  for (const FoundMarker& marker : result.markers) {
    out += "  " + Where(marker.at) + "  " + Shown(marker.text) + "  " + Shown(MarkerDescription(marker)) + "\n";
  }

  out += "\n" + Heading("Split markers", result.split_markers.size());
  for (const SplitMarker& marker : result.split_markers) {
    out += "  problem: " + Shown(SplitSentence(marker)) + ". In it:\n";
    for (const Markup& piece : marker.markup) out += "    " + Quote(piece.text, 40) + " at " + Where(piece.at) + "\n";
  }

  out += "\n" + Heading("Tables", result.tables.size());
  for (const TableCheck& table : result.tables) {
    out += "  " + Shown(table.name) + "\n";
    Remarks(out, table.remarks, "    ");
  }

  out += "\n" + Heading("Pictures", result.pictures.size());
  for (const PictureCheck& picture : result.pictures) {
    out += "  " + Shown(picture.name) + "\n";
    Remarks(out, picture.remarks, "    ");
  }

  if (result.run) {
    const RunCheck& run = *result.run;
    out += "\nRun of " + Shown(result.data_name.value_or("the data file")) + "\n";
    for (const LineCheck& line : run.lines) {
      const std::string which =
          line.last == line.line ? "line " + std::to_string(line.line)
                                 : "lines " + std::to_string(line.line) + " to " + std::to_string(line.last) + ", each";
      out += "  " + which + "  " + LineKindName(line.kind) + "  " + Quote(line.text, 30) + "\n";
      Remarks(out, line.remarks, "    ");
    }
    const NotListed& left = run.not_listed;
    if (left.lines > 0) {
      out += "  lines " + std::to_string(left.first) + " to " + std::to_string(left.first + left.lines - 1) +
             " are not listed (" + std::to_string(left.entries) + (left.entries == 1 ? " entry" : " entries") + ", " +
             Counted(left.problems, "problem") + " among them)\n";
    }
    out += "  the report\n";
    Remarks(out, run.remarks, "    ");
  }

  return out + "\n" + Verdict(ProblemCount(result));
}

std::string OutputJson(const CheckResult& result) { return CheckJson(result, 0) + "\n"; }

std::string OutputText(const FixResult& result) {
  std::string out = "Template " + Shown(result.template_name) + ", fixed template " + Shown(result.fixed_name) + "\n";
  const auto notes = [&out](std::string_view title, const std::vector<FixNote>& list) {
    out += "\n" + Heading(title, list.size());
    for (const FixNote& note : list) out += "  " + Where(note.at) + "  " + Shown(note.text) + "\n";
  };
  notes("Changes", result.changes);
  notes("Left as it is", result.left);
  const std::vector<std::string> problems = ProblemLines(result.check);
  out += "\n" + Heading("Still to fix in " + Shown(result.fixed_name), problems.size());
  for (const std::string& problem : problems) out += "  problem: " + Shown(problem) + "\n";
  return out + "\n" + Verdict(ProblemCount(result.check));
}

std::string OutputJson(const FixResult& result) {
  const auto notes = [](const std::vector<FixNote>& list) {
    Json array(1);
    for (const FixNote& note : list) {
      array.Raw("", Json(2).Raw("at", PlaceJson(note.at, 3)).Text("text", note.text).Object());
    }
    return array.Array();
  };
  Json object(0);
  object.Text("format", "vorrel-check fix 1").Text("template", result.template_name).Text("fixed", result.fixed_name);
  object.Flag("attention", NeedsAttention(result)).Number("problems", ProblemCount(result.check));
  object.Raw("changes", notes(result.changes)).Raw("left", notes(result.left));
  return object.Raw("check", CheckJson(result.check, 1)).Object() + "\n";
}

}  // namespace report::check
