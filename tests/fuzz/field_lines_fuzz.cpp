// Fuzz target: the walk's field and table lines through the index against the flat text, line by line.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "report/driver.h"
#include "report/field_text.h"
#include "report/fill_field.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/scratch_folder.h"
#include "tests/support/line_by_line.h"

namespace {

using fuzz::Check;

// What templates are made of, so that tables, pictures and field markers meet in every
// arrangement: each byte of a made input picks one.
constexpr std::string_view kTemplatePieces[] = {
    "{\\rtlch\\f0 ", "{\\rtlch", "#TABLEt#", "#tTABLE#", "#TABLEu#", "#uTABLE#",   "}",          " \\ltrrow", "\\par ",
    "#V#",           "#V1#",     "#V2#",     "#",        "##",       "#PICTUREp#", "#PICTUREq#", "\\",        "x",
    "\\cell ",       "#W#",      "TABLEt",   "{"};
// What data lines are made of; a line is the pieces its bytes pick.
constexpr std::string_view kLinePieces[] = {
    "TABLE:t:", "TABLE:u:",  "V:",         "W:",  "V1:",      "1",          "2",         "3",        "-1",
    ",",        "#",         "#V#",        "#W#", "#TABLEt#", "#tTABLE#",   "#TABLEu#",  "#uTABLE#", "{\\rtlch\\f0 ",
    "}",        " \\ltrrow", "#PICTUREp#", "x",   ":",        "PICTURE:p:", "PICTURE:q:"};
constexpr char kPicturePath = '@';  // in a line: the path of a small picture file
constexpr unsigned char kEndOfTemplate = 0xFF;
constexpr unsigned char kEndOfLine = 0xFE;

// A made input: the template's pieces, 0xFF, then each line's pieces, lines apart at 0xFE.
void FuzzPieces(std::string_view made) {
  static const std::string picture = fuzz::PutFile("p.png", "\x89PNG\r\n\x1a\n tiny");
  std::string templ;
  std::string data;
  bool in_template = true;
  for (const char c : made) {
    const auto byte = static_cast<unsigned char>(c);
    if (in_template && byte == kEndOfTemplate) {
      in_template = false;
    } else if (in_template) {
      templ += kTemplatePieces[byte % std::size(kTemplatePieces)];
    } else if (byte == kEndOfLine) {
      data += "\r\n";
    } else if (c == kPicturePath) {
      data += picture;
    } else {
      data += kLinePieces[byte % std::size(kLinePieces)];
    }
  }
  fuzz::AllocationBound::Renew();
  testing_support::SeenLines observer;
  const std::string walked = report::ApplyData(templ, data, &observer);
  bool whole = !fuzz::AllocationBound::Reached();
  fuzz::AllocationBound::Renew();
  std::vector<report::LineOutcome> want;
  const std::string flat = testing_support::LineByLine(templ, data, &want);
  whole = whole && !fuzz::AllocationBound::Reached();
  if (!whole) return;
  Check(walked == flat, "the walk through the index gives the flat text's bytes");
  Check(testing_support::SameSeen(observer.seen, want),
        "each table and picture line meets what it meets on the flat text");
  fuzz::AllocationBound::Renew();
  Check(report::ApplyData(templ, data) == flat || fuzz::AllocationBound::Reached(),
        "the walk without an observer gives the same bytes");
}

// Input: template RS line RS line ... (the lines are joined with "\r\n" into the data text), or
// "~" and a made input (FuzzPieces).
void FuzzOne(fuzz::Input& input) {
  const std::string templ = input.Text();
  if (templ.starts_with('~')) return FuzzPieces(std::string_view(templ).substr(1));
  std::vector<std::string> lines;
  // No line holds a line end of its own, so that the data text has exactly these lines.
  while (!input.Empty()) lines.push_back(input.Text());
  for (std::string& line : lines) std::replace(line.begin(), line.end(), '\n', ' ');
  std::string data;
  for (size_t i = 0; i < lines.size(); ++i) data += (i == 0 ? "" : "\r\n") + lines[i];

  // The whole walk, tables and pictures included, against each line handed to its operation.
  fuzz::AllocationBound::Renew();
  const std::string walked = report::ApplyData(templ, data);
  bool whole = !fuzz::AllocationBound::Reached();
  fuzz::AllocationBound::Renew();
  std::string flat = testing_support::LineByLine(templ, data);
  whole = whole && !fuzz::AllocationBound::Reached();
  if (whole) Check(walked == flat, "the walk through the index gives the flat text's bytes");

  // Every line as a field line, with its fills; a key with "#" is filled flat and indexed again.
  fuzz::AllocationBound::Renew();
  const size_t longest = report::LongestMarkerName(data);
  std::string held = templ;
  auto text = std::make_unique<report::FieldText>(held, longest);
  flat = templ;
  for (const std::string& line : lines) {
    std::vector<report::MarkerFill> want;
    flat = report::FillField(flat, line, &want);
    if (!report::FieldText::Takes(line)) {
      held = text->Text();
      text.reset();
      held = report::FillField(held, line);
      text = std::make_unique<report::FieldText>(held, longest);
      continue;
    }
    std::vector<report::MarkerFill> got;
    text->Fill(line, &got);
    if (fuzz::AllocationBound::Reached()) return;
    Check(got.size() == want.size(), "as many fills as the flat filling");
    for (size_t i = 0; i < got.size(); ++i) {
      Check(got[i].marker == want[i].marker && got[i].count == want[i].count && got[i].done == want[i].done,
            "each fill as the flat filling's");
    }
  }
  const std::string indexed = text->Text();
  if (!fuzz::AllocationBound::Reached()) Check(indexed == flat, "the index gives the flat text's bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzz::RunOne(data, size, FuzzOne); }
