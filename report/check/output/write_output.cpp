// Writes the check result: plain text grouped by section, or one JSON object with fixed keys.
#include "report/check/output/write_output.h"

#include <charconv>
#include <cstdio>
#include <optional>

#include "report/check/result/wording.h"

namespace report::check {
namespace {

// ---- text ----

// Names of files are shown as given; what comes from the template and the data file, with the
// template's code page (page).
void Remarks(std::string& out, const std::vector<Remark>& remarks, std::string_view indent, const UpperHalf* page) {
  // Each remark becomes one line, and an empty list adds nothing, so the caller's heading or name
  // line then stands alone. The "problem: " prefix depends on the remark's own flag, so ordinary
  // notes and problems can mix in one list and keep their order.
  for (const Remark& remark : remarks) {
    out += std::string(indent) + (remark.problem ? "problem: " : "") + ShownAsText(remark.text, page) + "\n";
  }
}

// ---- the names of kinds, as the --json documentation has them ----

std::string MarkerKindName(MarkerKind kind) {
  // There is no default case, so a compiler that warns about unhandled enumerators can point here
  // when a kind is added. The return after the switch only serves a value outside those listed.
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

// These words go both into the "kind" member of a line in JSON and into the line list of the text
// report, so changing one changes both outputs.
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
  // These names appear as the "step" member of a table, and a program reading the JSON may compare
  // them literally, so a reworded one is a change of format, not of wording.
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
  // Numbered fields have a case of their own because MarkerKindName would give the JSON name
  // "numbered field" and leave out the item number. Plain fields and pictures break out of the
  // switch, as their kind name followed by the marker's name already reads well.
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

// What a split marker is and what to do about it, for its kind of split, made in one string:
// millions of split markers each have one.
std::string SplitSentence(const SplitMarker& marker) {
  std::string sentence;
  // One allocation up front covers a sentence of usual length; without it the appends below would
  // regrow the string several times for each marker. A longer sentence still fits, since the
  // string grows as needed.
  sentence.reserve(256);
  sentence += marker.text;
  sentence += " at ";
  AppendWhere(sentence, marker.at);
  sentence += " to ";
  AppendWhere(sentence, marker.end);
  sentence += " is not one piece in the file, so vorrel never finds it";
  // The order of the tests decides the advice: a marker that both changes its look and holds an
  // escaped letter gets the advice on formatting, and the last branch is left for splits that have
  // neither cause.
  if (marker.changes_look) {
    sentence +=
        ": its formatting changes inside it; give the whole marker one formatting, or let vorrel-check --fix "
        "give it the formatting of its first character";
  } else if (marker.escaped) {
    // Retyping cannot help: the word processor writes such a letter as an escape every time.
    sentence +=
        ": the word processor writes a letter of it as an escape (such as \"\\'c9\"), however it is typed; let "
        "vorrel-check --fix write the letter itself, or give the marker a name of letters A to Z";
  } else {
    sentence +=
        ": the word processor split it where it does not show; retype it in one go, or let "
        "vorrel-check --fix join it";
  }
  // The sentence ends without a full stop, because the text report continues it with ". In it:"
  // and the list of markup, while the fix report ends the line right after it.
  return sentence;
}

// Every problem of a check, each as one line: what it is about, then the remark.
std::vector<std::string> ProblemLines(const CheckResult& result) {
  std::vector<std::string> lines;
  for (const Problem& problem : Problems(result)) {
    // A problem is either a split marker or a remark. When split is null, remark is dereferenced
    // without a test, so it must be set. The split sentence already tells the marker and its
    // place, so about is used only for remarks.
    lines.push_back(problem.split ? SplitSentence(*problem.split) : problem.about + problem.remark->text);
  }
  return lines;
}

// "Nothing needs attention." or "3 problems need attention."
std::string Verdict(int32_t problems) {
  // Zero has a sentence of its own; otherwise the verb follows the number, so 1 gives "needs" and
  // 2 gives "need".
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
void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    // Where char is signed, a byte such as 0xE9 would be negative, and widening it for the format
    // below would give FFFFFFE9 rather than 00E9. Going through unsigned char keeps the value
    // within 0 to 255.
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
  out += '"';
}

std::string JsonString(std::string_view text) {
  std::string out;
  AppendJsonString(out, text);
  return out;
}

// Builds one JSON object or array, pretty-printed with two spaces per level.
class Json {
 public:
  // The level is that of the closing bracket; members stand one level deeper. Json(1) therefore
  // indents its members by four spaces and its closing bracket by two. The opening bracket gets no
  // indentation, since it follows a key or an indentation written by the container.
  explicit Json(int level) : level_(level) {}
  // The value goes in unchanged, so it must be finished JSON already: a number, true, false, null,
  // a quoted string or a nested object. An empty key makes an array element. The comma is written
  // before a member, when there is one ahead of it, so none trails after the last.
  Json& Raw(std::string_view key, std::string_view value) {
    if (!out_.empty()) out_ += ',';
    out_ += '\n';
    out_.append(2 * static_cast<size_t>(level_ + 1), ' ');
    if (!key.empty()) {
      AppendJsonString(out_, key);
      out_ += ": ";
    }
    out_ += value;
    return *this;
  }
  Json& Text(std::string_view key, std::string_view value) { return Raw(key, JsonString(value)); }
  Json& Number(std::string_view key, int64_t value) { return Raw(key, std::to_string(value)); }
  Json& Flag(std::string_view key, bool value) { return Raw(key, value ? "true" : "false"); }
  std::string Object() const { return Close('{', '}'); }
  std::string Array() const { return Close('[', ']'); }

 private:
  static std::string Indent(int level) { return std::string(2 * static_cast<size_t>(level), ' '); }
  std::string Close(char open, char close) const {
    // With no members the brackets close on the same line, as {} or [], without the line break and
    // indentation used otherwise.
    if (out_.empty()) return std::string{open, close};
    return std::string(1, open) + out_ + "\n" + Indent(level_) + close;
  }
  int level_;
  std::string out_;
};

// Writes one JSON object or array as it goes, in the layout of Json, so that a result of
// millions of markers is never held as text: each member or element is handed over as it is
// made (an element's own text, built with Json, is small), and what is written goes out in
// pieces of about kPiece bytes.
class JsonStream {
 public:
  // The sink is kept as a reference and is called as late as the destructor, so it has to outlive
  // this object.
  JsonStream(const OutputSink& sink, int level) : sink_(sink), level_(level) {}
  // Text below the piece size stays in the buffer until here, so the end of the output reaches the
  // sink only when the stream is destroyed. Whatever must follow it can be sent only after that.
  ~JsonStream() { Flush(); }
  // A copy would hold the same unsent text, and both destructors would send it.
  JsonStream(const JsonStream&) = delete;
  JsonStream& operator=(const JsonStream&) = delete;

  // The level of an element or member of the innermost open object or array, for Json.
  int Inner() const { return level_ + static_cast<int>(open_.size()); }
  // An object ('{') or array ('[') member (an element when key is empty) whose content follows.
  void Open(std::string_view key, char open) {
    // The outermost container has nothing before it, neither comma nor indentation, and its key is
    // ignored. Prefix also reads the innermost frame, which does not exist yet at this point.
    if (!open_.empty()) Prefix(key);
    out_ += open;
    open_.push_back({open == '{' ? '}' : ']', true});
  }
  void Raw(std::string_view key, std::string_view value) {
    // A container must be open here, because Prefix looks at the last frame to decide on the
    // comma.
    Prefix(key);
    out_ += value;
    // The size is tested after the whole value is in, so a piece can be longer than kPiece, and a
    // value is not cut in two.
    if (out_.size() >= kPiece) Flush();
  }
  // Members written in place, as Json writes them, for the lists of millions: no text of their own.
  void Text(std::string_view key, std::string_view value) {
    Prefix(key);
    AppendJsonString(out_, value);
    if (out_.size() >= kPiece) Flush();
  }
  void Number(std::string_view key, int64_t value) {
    // The longest int64_t, -9223372036854775808, takes 20 characters, so to_chars cannot run out
    // of room and its error code needs no test. The digits are not zero-terminated, hence the
    // length taken from the end pointer.
    char digits[24];
    const char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    Raw(key, std::string_view(digits, static_cast<size_t>(end - digits)));
  }
  void PlaceMember(std::string_view key, const Place& place) {
    Open(key, '{');
    Number("line", place.line);
    Number("column", place.column);
    Number("offset", place.offset);
    Close();
  }
  // Each Open needs one Close, in reverse order; the frame remembers which bracket to write. The
  // frame is popped before indenting, so the bracket lines up with its container's own line:
  // closing an array inside the outer object leaves one frame open and gives two spaces. An empty
  // container closes directly after its opening bracket.
  void Close() {
    const Frame frame = open_.back();
    open_.pop_back();
    if (!frame.empty) out_ += "\n" + std::string(2 * static_cast<size_t>(level_ + open_.size()), ' ');
    out_ += frame.close;
  }

 private:
  static constexpr size_t kPiece = 64 * 1024;
  struct Frame {
    char close;
    bool empty;
  };
  void Prefix(std::string_view key) {
    out_ += open_.back().empty ? "\n" : ",\n";
    // The flag is cleared at the first member, so later ones get a comma before them and Close
    // knows to put its bracket on a new line.
    open_.back().empty = false;
    out_.append(2 * static_cast<size_t>(Inner()), ' ');
    if (!key.empty()) {
      AppendJsonString(out_, key);
      out_ += ": ";
    }
  }
  // The sink never receives an empty piece. Clearing the buffer does not disturb commas or
  // indentation, since those depend on the frames and not on the text already sent.
  void Flush() {
    if (!out_.empty()) sink_(out_);
    out_.clear();
  }
  const OutputSink& sink_;
  int level_;
  std::vector<Frame> open_;
  std::string out_;
};

std::string PlaceJson(const Place& place, int level) {
  return Json(level).Number("line", place.line).Number("column", place.column).Number("offset", place.offset).Object();
}

std::string RemarksJson(const std::vector<Remark>& remarks, int level) {
  Json array(level);
  for (const Remark& remark : remarks) {
    array.Raw("", Json(level + 1).Flag("problem", remark.problem).Text("text", remark.text).Object());
  }
  return array.Array();
}

// markers: a MarkerList, or a list of FoundMarker.
template <typename Markers>
void MarkersJson(JsonStream& out, std::string_view key, const Markers& markers) {
  out.Open(key, '[');
  for (const FoundMarker& marker : markers) {
    out.Open("", '{');
    out.Text("text", marker.text);
    out.Text("kind", MarkerKindName(marker.kind));
    out.Text("name", marker.name);
    // Items count from 1 where there is one; otherwise the member is written as null rather than
    // left out, so each marker has the same keys.
    if (marker.item > 0) {
      out.Number("item", marker.item);
    } else {
      out.Raw("item", "null");
    }
    out.PlaceMember("at", marker.at);
    out.Close();
  }
  out.Close();
}

void SplitJson(JsonStream& out, const SplitMarkerList& markers) {
  out.Open("split_markers", '[');
  // The lists nest three deep here: markers, the pieces of markup in each, and the place of each
  // piece. The closes below end the markup array, then the marker, then the whole list.
  for (size_t i = 0; i < markers.size(); ++i) {
    const SplitMarker marker = markers[i];
    out.Open("", '{');
    out.Text("text", marker.text);
    out.PlaceMember("at", marker.at);
    out.PlaceMember("end", marker.end);
    out.Open("markup", '[');
    for (const Markup& piece : marker.markup) {
      out.Open("", '{');
      out.PlaceMember("at", piece.at);
      out.Text("text", piece.text);
      out.Close();
    }
    out.Close();
    out.Close();
  }
  out.Close();
}

void TablesJson(JsonStream& out, const TableList& tables) {
  out.Open("tables", '[');
  // Taken after the array is opened, this is the level of a table object, so its nested values use
  // level + 1. It is 2 in a plain check and 3 inside a fix result, where the check is itself a
  // member.
  const int level = out.Inner();
  for (size_t i = 0; i < tables.size(); ++i) {
    const TableCheck table = tables[i];
    Json object(level);
    object.Text("name", table.name).Text("step", StepName(table.step));
    // What only a found table has is null for the others, so that every key is always there.
    const bool found = table.found();
    object.Raw("region_from", found ? PlaceJson(table.region_from, level + 1) : "null");
    object.Raw("region_to", found ? PlaceJson(table.region_to, level + 1) : "null");
    object.Raw("row_start", found ? PlaceJson(table.row_start, level + 1) : "null");
    object.Raw("row_template", found ? JsonString(table.row_template) : "null");
    object.Raw("open_groups_per_row", found ? std::to_string(table.open_groups_per_row) : "null");
    out.Raw("", object.Raw("remarks", RemarksJson(RemarksOf(table), level + 1)).Object());
  }
  out.Close();
}

void PicturesJson(JsonStream& out, const PictureList& pictures) {
  out.Open("pictures", '[');
  const int level = out.Inner();
  for (size_t i = 0; i < pictures.size(); ++i) {
    const PictureCheck picture = pictures[i];
    Json places(level + 1);
    // Places and remarks are both obtained through the list, so a PictureCheck is not enough
    // without the PictureList it came from.
    for (const PicturePlace& place : pictures.PlacesOf(picture)) {
      places.Raw("", Json(level + 2)
                         .Raw("marker", PlaceJson(place.marker, level + 3))
                         .Raw("from", PlaceJson(place.from, level + 3))
                         .Raw("to", PlaceJson(place.to, level + 3))
                         .Text("removed_before", place.removed_before)
                         .Text("removed_after", place.removed_after)
                         .Object());
    }
    out.Raw("", Json(level)
                    .Text("name", picture.name)
                    .Raw("places", places.Array())
                    .Raw("remarks", RemarksJson(RemarksOf(pictures, picture), level + 1))
                    .Object());
  }
  out.Close();
}

// A line's object, member by member: a line of a list of thousands of items has as many fills.
void LineJson(JsonStream& out, const LineCheck& line) {
  out.Open("", '{');
  // Here the line's object is already open, so level is that of its members, and nested values
  // take level itself. In the tables and pictures the object is built with Json first, which is
  // why they use level + 1 for the same depth.
  const int level = out.Inner();
  out.Raw("line", std::to_string(line.line));
  out.Raw("last", std::to_string(line.last));
  out.Raw("text", JsonString(line.text));
  out.Raw("kind", JsonString(LineKindName(line.kind)));
  out.Raw("applied", line.applied ? "true" : "false");
  out.Open("fills", '[');
  for (const MarkerFill& fill : line.fills) {
    out.Raw("",
            Json(level + 1).Text("marker", fill.marker).Number("count", fill.count).Flag("done", fill.done).Object());
  }
  out.Close();
  if (line.table) {
    out.Raw("table", Json(level)
                         .Text("name", line.table->name)
                         .Number("row_count", line.table->row_count)
                         .Number("rows", line.table->rows)
                         .Number("passes", line.table->passes)
                         .Object());
  } else {
    out.Raw("table", "null");
  }
  if (line.picture) {
    Json offsets(level + 1);
    // An empty key makes each offset a bare array element.
    for (const int64_t offset : line.picture->offsets) offsets.Number("", offset);
    out.Raw("picture", Json(level)
                           .Text("name", line.picture->name)
                           .Text("path", line.picture->path)
                           .Number("bytes", line.picture->bytes)
                           .Flag("png", line.picture->png)
                           .Raw("offsets", offsets.Array())
                           .Object());
  } else {
    out.Raw("picture", "null");
  }
  out.Raw("remarks", RemarksJson(line.remarks, level));
  out.Close();
}

void RunJson(JsonStream& out, const RunCheck& run) {
  out.Open("run", '{');
  const int level = out.Inner();
  out.Open("lines", '[');
  for (const LineCheck& line : run.lines) LineJson(out, line);
  out.Close();
  Json utf8(level);
  for (const int32_t line : run.utf8_lines) utf8.Number("", line);
  Json not_listed(level);
  not_listed.Number("first", run.not_listed.first).Number("lines", run.not_listed.lines);
  not_listed.Number("entries", run.not_listed.entries).Number("problems", run.not_listed.problems);
  out.Raw("not_listed", not_listed.Object());
  MarkersJson(out, "unfilled", run.unfilled);
  out.Raw("unfilled_not_listed", std::to_string(run.unfilled_not_listed));
  out.Raw("open_groups", std::to_string(run.open_groups));
  // Null stands for no code page being set, which a reader can tell from any number.
  out.Raw("code_page", run.code_page ? std::to_string(*run.code_page) : "null");
  out.Raw("utf8_lines", utf8.Array());
  out.Raw("utf8_lines_not_listed", std::to_string(run.utf8_lines_not_listed));
  out.Raw("remarks", RemarksJson(run.remarks, level));
  out.Close();
}

// The members of the check result's JSON object, into the object open in out.
void CheckJson(JsonStream& out, const CheckResult& result) {
  // The depth comes from the stream rather than being fixed, so the same members are laid out
  // properly both at the top level and inside "check" of a fix result.
  const int level = out.Inner();
  out.Raw("format", JsonString("vorrel-check 2"));
  out.Raw("template", JsonString(result.template_name));
  out.Raw("data", result.data_name ? JsonString(*result.data_name) : "null");
  const int32_t problems = ProblemCount(result);
  out.Raw("attention", problems > 0 ? "true" : "false");
  out.Raw("problems", std::to_string(problems));
  out.Raw("remarks", RemarksJson(result.remarks, level));
  MarkersJson(out, "markers", result.markers);
  SplitJson(out, result.split_markers);
  TablesJson(out, result.tables);
  PicturesJson(out, result.pictures);
  if (result.run) {
    RunJson(out, *result.run);
  } else {
    out.Raw("run", "null");
  }
}

}  // namespace

void OutputText(const CheckResult& result, const OutputSink& sink) {
  // The text goes out in pieces, so that millions of markers are never held as text at once.
  const UpperHalf* page = result.upper_half;
  std::string out = "Template " + Shown(result.template_name) + "\n";
  // Called after each entry of the long lists, this sends the text once it has reached 64 KiB and
  // starts the string afresh. Shorter text waits for a later call or for the final sink call.
  const auto piece = [&out, &sink] {
    if (out.size() < 64 * 1024) return;
    sink(out);
    out.clear();
  };
  if (result.data_name) out += "Data file " + Shown(*result.data_name) + "\n";
  Remarks(out, result.remarks, "", page);

  out += "\n" + Heading("Markers", static_cast<size_t>(result.markers.size()));
  for (const FoundMarker& marker : result.markers) {
    out += "  ";
    AppendWhere(out, marker.at);
    out += "  ";
    out += ShownAsText(marker.text, page);
    out += "  ";
    out += ShownAsText(MarkerDescription(marker), page);
    out += '\n';
    piece();
  }

  out += "\n" + Heading("Split markers", result.split_markers.size());
  for (size_t i = 0; i < result.split_markers.size(); ++i) {
    const SplitMarker marker = result.split_markers[i];
    out += "  problem: ";
    out += ShownAsText(SplitSentence(marker), page);
    out += ". In it:\n";
    // Within this loop piece is a bit of markup and hides the lambda of that name; the call after
    // the loop is the lambda again.
    for (const Markup& piece : marker.markup) {
      out += "    ";
      out += Quote(piece.text, 40);
      out += " at ";
      AppendWhere(out, piece.at);
      out += '\n';
    }
    piece();
  }

  out += "\n" + Heading("Tables", result.tables.size());
  for (size_t i = 0; i < result.tables.size(); ++i) {
    const TableCheck table = result.tables[i];
    out += "  " + ShownAsText(table.name, page) + "\n";
    Remarks(out, RemarksOf(table), "    ", page);
    piece();
  }

  out += "\n" + Heading("Pictures", result.pictures.size());
  for (size_t i = 0; i < result.pictures.size(); ++i) {
    const PictureCheck picture = result.pictures[i];
    out += "  " + ShownAsText(picture.name, page) + "\n";
    Remarks(out, RemarksOf(result.pictures, picture), "    ", page);
    piece();
  }

  if (result.run) {
    const RunCheck& run = *result.run;
    out += "\nRun of " + Shown(result.data_name.value_or("the data file")) + "\n";
    for (const LineCheck& line : run.lines) {
      const std::string which =
          line.last == line.line ? "line " + std::to_string(line.line)
                                 : "lines " + std::to_string(line.line) + " to " + std::to_string(line.last) + ", each";
      out += "  " + which + "  " + LineKindName(line.kind) + "  " + QuoteAsText(line.text, page, 30) + "\n";
      Remarks(out, line.remarks, "    ", page);
      piece();
    }
    const NotListed& left = run.not_listed;
    if (left.lines > 0) {
      out += "  lines " + std::to_string(left.first) + " to " + std::to_string(left.first + left.lines - 1) +
             " are not listed (" + std::to_string(left.entries) + (left.entries == 1 ? " entry" : " entries") + ", " +
             Counted(left.problems, "problem") + " among them)\n";
    }
    out += "  the report\n";
    Remarks(out, run.remarks, "    ", page);
  }

  sink(out + "\n" + Verdict(ProblemCount(result)));
}

void OutputJson(const CheckResult& result, const OutputSink& sink) {
  {
    // The inner block ends the stream's life before the line break is sent. Without it the
    // destructor would run at the end of the function and the last piece would come after that
    // line break.
    JsonStream out(sink, 0);
    out.Open("", '{');
    CheckJson(out, result);
    out.Close();
  }
  sink("\n");
}

void OutputText(const FixResult& result, const OutputSink& sink) {
  std::string out = "Template " + Shown(result.template_name) + ", fixed template " + Shown(result.fixed_name) + "\n";
  // The page comes from the check of the repaired text, and it is used for the notes on changes as
  // well as for the remaining problems.
  const UpperHalf* page = result.check.upper_half;
  const auto notes = [&out, page](std::string_view title, const std::vector<FixNote>& list) {
    out += "\n" + Heading(title, list.size());
    for (const FixNote& note : list) out += "  " + Where(note.at) + "  " + ShownAsText(note.text, page) + "\n";
  };
  notes("Changes", result.changes);
  notes("Left as it is", result.left);
  const std::vector<std::string> problems = ProblemLines(result.check);
  out += "\n" + Heading("Still to fix in " + Shown(result.fixed_name), problems.size());
  for (const std::string& problem : problems) out += "  problem: " + ShownAsText(problem, page) + "\n";
  sink(out + "\n" + Verdict(ProblemCount(result.check)));
}

void OutputJson(const FixResult& result, const OutputSink& sink) {
  const auto notes = [](const std::vector<FixNote>& list) {
    // The levels are fixed because this array is a direct member of the outermost object: the
    // array is at 1, each note at 2 and its place at 3.
    Json array(1);
    for (const FixNote& note : list) {
      array.Raw("", Json(2).Raw("at", PlaceJson(note.at, 3)).Text("text", note.text).Object());
    }
    return array.Array();
  };
  {
    JsonStream out(sink, 0);
    out.Open("", '{');
    out.Raw("format", JsonString("vorrel-check fix 1"));
    out.Raw("template", JsonString(result.template_name));
    out.Raw("fixed", JsonString(result.fixed_name));
    // This is a separate question from the problem count below: something left as it stands makes
    // it true even when the count is 0.
    out.Raw("attention", NeedsAttention(result) ? "true" : "false");
    out.Raw("problems", std::to_string(ProblemCount(result.check)));
    out.Raw("changes", notes(result.changes));
    out.Raw("left", notes(result.left));
    // The nested check has its own "format" member, so a reader can handle it just like the output
    // of a plain check.
    out.Open("check", '{');
    CheckJson(out, result.check);
    out.Close();
    out.Close();
  }
  sink("\n");
}

}  // namespace report::check
