// Fuzz target: FillField, ExpandTable, RowFiller and EmbedPicture on a template and lines from the input.
// Picture embedding is also held to the plain marker-by-marker rule it builds in one pass.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "report/embed_picture.h"
#include "report/expand_table.h"
#include "report/fill_field.h"
#include "report/rules/table_layout.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/scratch_folder.h"
#include "toolkit/fields.h"

namespace {

using fuzz::Check;

// Each marker in turn, on the text as the previous one left it: the stretch from the last
// "\" before the marker through the first "}" after it becomes the group. A marker with no
// "}" after it ends the work; one with no "\" before it stays and the search goes on.
std::string EmbedMarkerByMarker(std::string text, const std::string& name, const std::string& hex) {
  if (hex.empty()) return text;
  const std::string marker = "#PICTURE" + name + "#";
  const std::string group = "{\\*\\shppict{\\pict\\pngblip\r\n" + hex + "\r\n}}}";
  size_t from = 0;
  for (;;) {
    const size_t p = text.find(marker, from);
    if (p == std::string::npos) return text;
    const size_t r = text.find('}', p);
    if (r == std::string::npos) return text;
    const size_t b = text.rfind('\\', p);
    if (b == std::string::npos) {
      from = p + marker.size();
      continue;
    }
    std::string next = text.substr(0, b);
    next += group;
    next += text.substr(r + 1);
    text = std::move(next);
    from = b + group.size();
  }
}

// Input: which RS template RS name-or-line RS picture bytes RS row RS row ...
void FuzzOne(fuzz::Input& input) {
  const int32_t which = input.Number();
  const std::string templ = input.Text();
  const std::string name = input.Text();
  const std::string picture = input.Text();
  std::vector<std::string> rows;
  while (!input.Empty()) rows.push_back(input.Text());

  switch (which & 3) {
    case 0: {
      const std::string filled = report::FillField(templ, name);
      const std::string key = toolkit::ParseField(name, ":", 1);
      if (templ.find("#" + key) == std::string::npos) Check(filled == templ, "no marker of the key, no change");
      break;
    }
    case 1: {
      const std::vector<std::string_view> row_views(rows.begin(), rows.end());
      const std::string expanded = report::ExpandTable(templ, name, row_views);
      if (report::FindTableLayout(templ, name).step != report::TableLayoutStep::kFound) {
        Check(expanded == templ, "a table whose layout is not found stays as it is");
      }
      break;
    }
    case 2: {
      // A table's rows filled by RowFiller, in one pass where it can, are FillField's.
      report::RowFiller filler(templ);
      std::string row;
      for (const std::string& line : rows) {
        filler.Fill(line, row);
        Check(row == report::FillField(templ, line), "a row filler fills as FillField does");
      }
      break;
    }
    default: {
      const std::string path = fuzz::PutFile("picture.png", picture);
      const std::string hex = report::ReadFileAsHex(path);
      Check(hex.size() == 2 * picture.size(), "two hex digits per byte");
      Check(report::EmbedPicture(templ, name, path) == EmbedMarkerByMarker(templ, name, hex),
            "EmbedPicture in one pass is the marker-by-marker replacement");
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzz::RunOne(data, size, FuzzOne); }
