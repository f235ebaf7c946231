// Fuzz target: the whole run on a data text, a template and a picture from the input, in
// memory and again through real files, which must give the same report.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "report/driver.h"
#include "report/rtf_balance.h"
#include "report/rules/rtf_lexer.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/scratch_folder.h"

namespace {

using fuzz::Check;

std::string ReadBack(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Input: template RS data text RS picture bytes. A picture line names "logo.png" (or any
// name) in the scratch folder: "/" in the data text is read as "_", so that no line reaches
// a file outside it.
void FuzzOne(fuzz::Input& input) {
  const std::string templ = input.Text();
  std::string lines = input.Text();
  const std::string picture = input.Text();
  std::replace(lines.begin(), lines.end(), '/', '_');
  const std::string folder = fuzz::ScratchFolder() + "/";
  // Relative picture paths are taken from the scratch folder: prefix every PICTURE path.
  std::string data_text;
  size_t at = 0;
  while (at <= lines.size()) {
    const size_t end = std::min(lines.find("\r\n", at), lines.size());
    std::string line = lines.substr(at, end - at);
    if (line.rfind("PICTURE:", 0) == 0) {
      const size_t colon = line.find(':', 8);
      if (colon != std::string::npos) line.insert(colon + 1, folder);
    }
    data_text += line;
    if (end == lines.size()) break;
    data_text += "\r\n";
    at = end + 2;
  }
  fuzz::PutFile("logo.png", picture);

  fuzz::AllocationBound::Renew();
  const std::string walked = report::ApplyData(templ, data_text);
  const std::string filled = walked + report::ClosingBraces(walked);
  // Not held for texts that end inside "\binN" data, or in a lone "\" that makes the first
  // appended "}" a literal brace: neither comes from a word processor.
  const size_t last = walked.find_last_not_of('\\');
  const bool lone_backslash = (walked.size() - (last == std::string::npos ? 0 : last + 1)) % 2 == 1;
  if (filled.rfind("{\\rtf", 0) == 0 && filled.find("\\bin") == std::string::npos && !lone_backslash) {
    Check(report::GroupBalance(filled) <= 0, "an RTF report closes every group it opens");
  }

  // Where the walk met the bound, the run through files may meet it elsewhere.
  const bool walked_whole = !fuzz::AllocationBound::Reached();
  const std::string report_name = folder + "report.rtf";
  std::remove(report_name.c_str());
  const std::vector<std::string> names = {fuzz::PutFile("data.txt", data_text), fuzz::PutFile("template.rtf", templ),
                                          report_name};
  fuzz::AllocationBound::Renew();
  report::RunReport(names);
  if (walked_whole && !fuzz::AllocationBound::Reached()) {
    fuzz::AllocationBound::Lift();
    const bool runs = !templ.empty() && !data_text.empty();
    const std::string written = ReadBack(report_name);
    Check(runs ? written == filled : written.empty(), "the run writes what the walk made, and only then");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzz::RunOne(data, size, FuzzOne); }
