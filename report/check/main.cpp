// vorrel-check's entry: reads the template (and data file), checks them and prints the result.
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "report/check/diagnosis/check_template.h"
#include "report/check/output/write_output.h"
#include "report/check/repair/fix_template.h"
#include "report/file_access.h"
#include "report/platform/command_line.h"

namespace {

constexpr int kNothingToFix = 0;
constexpr int kNeedsAttention = 1;
constexpr int kBadUsage = 2;

constexpr std::string_view kUsage =
    "usage: vorrel-check [--json] TEMPLATE [DATA]\n"
    "       vorrel-check --fix [--json] TEMPLATE FIXED\n"
    "       vorrel-check --version\n"
    "\n"
    "Explains how vorrel sees an RTF template: the markers it holds, markers that the word\n"
    "processor split with formatting, how each table and picture is found, and, with a data\n"
    "file, what each data line would do and what the report would hold. Nothing is written.\n"
    "\n"
    "With --fix it writes TEMPLATE repaired as FIXED (which may be TEMPLATE itself): split\n"
    "markers joined, each table's row and each picture marker put where vorrel finds them,\n"
    "nothing else changed. It prints one line per change, then what FIXED still needs.\n"
    "\n"
    "  --fix      write the repaired template\n"
    "  --json     print the result as JSON (see docs/vorrel-check.md)\n"
    "  --help     print this text\n"
    "  --version  print the version of vorrel-check\n"
    "\n"
    "Places are line:column of the template (bytes, lines end at LF) and byte offsets from 0.\n"
    "Picture paths in the data file are taken from the current folder, as vorrel takes them.\n"
    "Exit code: 0 nothing needs attention, 1 something does, 2 bad usage, an unreadable file\n"
    "or a FIXED that cannot be written.\n";

void Print(std::FILE* stream, std::string_view text) { std::fwrite(text.data(), 1, text.size(), stream); }

// The result on standard output, as text or as JSON.
template <typename Result>
void Output(const Result& result, bool json) {
  const report::check::OutputSink out = [](std::string_view piece) { Print(stdout, piece); };
  if (json) {
    report::check::OutputJson(result, out);
  } else {
    report::check::OutputText(result, out);
  }
}

int Fail(std::string_view message) {
  Print(stderr, "vorrel-check: " + std::string(message) + "\n");
  return kBadUsage;
}

// The file's whole text, or a message saying why it cannot be had.
std::optional<std::string> Read(std::string_view what, const std::string& name, std::string& message) {
  std::string content;
  if (report::ReadExistingFile(name, content)) return content;
  // vorrel reads only regular files: a folder, a device or a pipe is not a template or data file.
  std::string why;
  switch (report::WhyUnreadable(name)) {
    case report::Unreadable::kFolder:
      why = "it is a folder";
      break;
    case report::Unreadable::kNotReadable:
      why = "it is not a regular file, is held open by another program, or may not be read";
      break;
    case report::Unreadable::kMissing:
      why = "there is no such file";
      break;
  }
  message = "cannot read the " + std::string(what) + " \"" + report::TextFromFileName(name) + "\": " + why;
  return std::nullopt;
}

// Writes the repaired template; FIXED is written as vorrel writes a report, in one step.
int Fix(const std::string& template_name, std::string templ, const std::string& fixed_name, bool json) {
  const report::check::FixResult result = report::check::FixTemplate(
      report::TextFromFileName(template_name), std::move(templ), report::TextFromFileName(fixed_name));
  if (!report::WriteWholeFile(fixed_name, result.fixed)) {
    return Fail("cannot write the fixed template \"" + report::TextFromFileName(fixed_name) +
                "\": its folder is missing, or the file is read-only or held open by another program");
  }
  Output(result, json);
  return report::check::NeedsAttention(result) ? kNeedsAttention : kNothingToFix;
}

int Run(const std::vector<std::string>& arguments) {
  bool json = false;
  bool fix = false;
  std::vector<std::string> names;
  for (const std::string& argument : arguments) {
    if (argument == "--help" || argument == "-h") {
      Print(stdout, kUsage);
      return kNothingToFix;
    }
    if (argument == "--version") {  // VORREL_VERSION: the project's version, given by the build
      Print(stdout, "vorrel-check " VORREL_VERSION "\n");
      return kNothingToFix;
    }
    if (argument == "--json") {
      json = true;
    } else if (argument == "--fix") {
      fix = true;
    } else if (argument.starts_with("-")) {
      return Fail("unknown option \"" + argument + "\"; see vorrel-check --help");
    } else {
      names.push_back(argument);
    }
  }
  if (fix && names.size() != 2) {
    return Fail("give the template and the name of the fixed template; see vorrel-check --help");
  }
  if (names.empty() || names.size() > 2)
    return Fail("give a template and, if you like, a data file; see vorrel-check --help");

  std::string message;
  std::optional<std::string> templ = Read("template", names[0], message);
  if (!templ) return Fail(message);
  if (fix) return Fix(names[0], std::move(*templ), names[1], json);
  std::optional<std::string> data_name, data;
  if (names.size() == 2) {
    data_name = report::TextFromFileName(names[1]);
    data = Read("data file", names[1], message);
    if (!data) return Fail(message);
  }
  const auto view = data ? std::optional<std::string_view>(*data) : std::nullopt;
  const report::check::CheckResult result =
      report::check::CheckTemplate(report::TextFromFileName(names[0]), *templ, data_name, view);
  Output(result, json);
  return report::check::ProblemCount(result) == 0 ? kNothingToFix : kNeedsAttention;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    // One more than the most that is of use, so that too many can be told apart.
    return Run(report::platform::ProgramArguments(argc, argv, 5));
  } catch (const std::exception& failure) {
    return Fail(std::string("stopped: ") + failure.what());
  }
}
