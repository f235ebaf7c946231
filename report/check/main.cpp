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
#include "report/check/reading/source_document.h"
#include "report/check/repair/fix_template.h"
#include "report/check/result/wording.h"
#include "report/file_access.h"
#include "report/platform/command_line.h"
#include "report/platform/console.h"
#include "report/platform/file_system.h"
#include "report/platform/memory.h"
#include "report/rtf_balance.h"

namespace {

// These codes are promised in kUsage, so change both together. Since Fail returns kBadUsage, 2
// also stands for files that cannot be read or written and for exceptions caught in main.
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
    "TEMPLATE may be the word processor's own document (.odt, .fodt, .docx, .doc): it is\n"
    "converted to RTF with LibreOffice (soffice) first, in a folder of its own.\n"
    "\n"
    "  --fix      write the repaired template\n"
    "  --json     print the result as JSON (its format: see the manual)\n"
    "  --help     print this text (also -h, -? and, on Windows, /?)\n"
    "  --version  print the version of vorrel-check\n"
    "  --         take every later argument as a file name, also one that begins with -\n"
    "\n"
    "Places are line:column of the template (bytes, lines end at LF) and byte offsets from 0.\n"
    "Picture paths in the data file are taken from the current folder, as vorrel takes them.\n"
    "Exit code: 0 nothing needs attention, 1 something does, 2 bad usage, an unreadable file\n"
    "or a FIXED that cannot be written.\n"
    "\n"
    "The manual: man vorrel-check; in the Windows release, docs\\vorrel-check.md.\n";

// Writes by length because a string_view need not end in a null byte.
void Print(std::FILE* stream, std::string_view text) { std::fwrite(text.data(), 1, text.size(), stream); }

// The result on standard output, in pieces as it is made, both through the platform's WriteOutput:
// the text for people in UTF-8, the JSON in ASCII (so the same bytes either way).
template <typename Result>
void Output(const Result& result, bool json) {
  if (json) {
    report::check::OutputJson(result, [](std::string_view piece) { report::platform::WriteOutput(piece); });
  } else {
    report::check::OutputText(result, [](std::string_view piece) { report::platform::WriteOutput(piece); });
  }
}

// A file name as the report shows it: in the text as given (UTF-8 on Windows, where the command
// line is read in UTF-16), in the JSON as its documentation says (the code page's text).
std::string NameShown(const std::string& name, bool json) { return json ? report::TextFromFileName(name) : name; }

// Messages on standard error go out as the text report does (see the platform's WriteError):
// in UTF-8, with file names as given.
int Fail(std::string_view message) {
  report::platform::WriteError("vorrel-check: " + std::string(message) + "\n");
  return kBadUsage;
}

// Why the last file access failed, in UTF-8 as the messages are: on Windows the system words
// its reasons in its code page, as it does a data file's text.
std::string Reason() {
  const std::string reason = report::FailureReason();
  const std::string text = report::FileNameFromText(reason);
  return text.empty() ? reason : text;
}

// The file's whole text, or a message saying why it cannot be had.
std::optional<std::string> Read(std::string_view what, const std::string& name, std::string& message) {
  std::string content;
  if (report::ReadExistingFile(name, content)) return content;
  message = "cannot read the " + std::string(what) + " \"" + name + "\": " + Reason();
  return std::nullopt;
}

// Writes the repaired template; FIXED is written as vorrel writes a report, in one step.
int Fix(const std::string& template_name, std::string templ, const std::string& fixed_name, bool json) {
  const report::check::FixResult result =
      report::check::FixTemplate(NameShown(template_name, json), std::move(templ), NameShown(fixed_name, json),
                                 json ? report::check::Lines::kCounted : report::check::Lines::kNotCounted);
  if (!report::WriteWholeFile(fixed_name, result.fixed)) {
    return Fail("cannot write the fixed template \"" + fixed_name + "\": " + Reason());
  }
  Output(result, json);
  return report::check::NeedsAttention(result) ? kNeedsAttention : kNothingToFix;
}

// A word processor's document by its name, unless its content is RTF already, becomes the RTF
// that LibreOffice makes of it; anything else is checked as it is. False, with the message, when
// the conversion failed.
bool ConvertIfDocument(const std::string& name, std::string& templ, bool json, std::string& message) {
  if (report::IsRtfText(templ) || !report::check::IsDocumentName(name)) return true;
  const int seconds = report::check::ConversionSeconds();
  report::check::Conversion conversion = report::check::ConvertDocument(name, seconds);
  if (conversion.end != report::check::ConversionEnd::kConverted) {
    message = report::check::ConversionFailure(conversion.end, name, seconds);
    return false;
  }
  templ = std::move(conversion.rtf);
  if (!json) report::platform::WriteOutput(report::check::ConversionDone(name, conversion.seconds) + "\n");
  return true;
}

int Run(const std::vector<std::string>& arguments) {
  bool json = false;
  bool fix = false;
  std::vector<std::string> names;
  bool options_end = false;
  for (const std::string& argument : arguments) {
    // After "--" every argument is a name; "-" is a name, of a file called "-".
    if (options_end || argument == "-" ||
        !(argument.starts_with("-") || report::platform::IsSystemHelpSwitch(argument))) {
      names.push_back(argument);
    } else if (argument == "--") {
      options_end = true;
    } else if (argument == "--help" || argument == "-h" || argument == "-?" ||
               report::platform::IsSystemHelpSwitch(argument)) {
      Print(stdout, kUsage);
      return kNothingToFix;
    } else if (argument == "--version") {  // VORREL_VERSION: the project's version, given by the build
      Print(stdout, "vorrel-check " VORREL_VERSION "\n");
      return kNothingToFix;
    } else if (argument == "--json") {
      json = true;
    } else if (argument == "--fix") {
      fix = true;
    } else {
      return Fail("unknown option \"" + argument + "\"; see vorrel-check --help");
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
  // The RTF made of a document never takes the document's place: the author edits that one.
  if (fix && !report::IsRtfText(*templ) && report::check::IsDocumentName(names[0]) &&
      report::platform::SameFile(names[0], names[1])) {
    return Fail("the fixed template would take the place of the document \"" + names[0] +
                "\", which you edit; give FIXED another name, such as " + "letter-fixed.rtf");
  }
  if (!ConvertIfDocument(names[0], *templ, json, message)) return Fail(message);
  if (fix) return Fix(names[0], std::move(*templ), names[1], json);
  std::optional<std::string> data_name, data;
  if (names.size() == 2) {
    data_name = NameShown(names[1], json);
    data = Read("data file", names[1], message);
    if (!data) return Fail(message);
  }
  const auto view = data ? std::optional<std::string_view>(*data) : std::nullopt;
  const report::check::CheckResult result =
      report::check::CheckTemplate(NameShown(names[0], json), std::move(*templ), data_name, view);
  Output(result, json);
  return report::check::ProblemCount(result) == 0 ? kNothingToFix : kNeedsAttention;
}

}  // namespace

int main(int argc, char** argv) {
  report::platform::GiveLargeBlocksBack();
  try {
    // One more than the most that is of use ("--fix --json -- TEMPLATE FIXED"), so that too
    // many can be told apart.
    return Run(report::platform::ProgramArguments(argc, argv, 6));
  } catch (const std::exception& failure) {
    return Fail(std::string("stopped: ") + failure.what());
  }
}
