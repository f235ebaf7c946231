// A word processor's own document converted to RTF by LibreOffice, run headless in a folder of its own.
#include "report/check/reading/source_document.h"

#include <array>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "report/file_access.h"
#include "report/platform/file_system.h"
#include "report/platform/program_run.h"
#include "report/rtf_balance.h"

namespace report::check {
namespace {

constexpr std::array<std::string_view, 4> kDocumentExtensions = {".odt", ".fodt", ".docx", ".doc"};

// The file name without its folder and its last extension: "/a/b.c/letter.odt" is "letter".
std::string Stem(std::string_view name) {
  const size_t folder_end = name.find_last_of(platform::FolderSeparators());
  if (folder_end != std::string_view::npos) name.remove_prefix(folder_end + 1);
  return std::string(name.substr(0, name.rfind('.')));
}

}  // namespace

bool IsDocumentName(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const std::string_view extension : kDocumentExtensions) {
    if (lower.size() > extension.size() && lower.ends_with(extension)) return true;
  }
  return false;
}

int ConversionSeconds() {
  const char* given = std::getenv("VORREL_CONVERT_SECONDS");
  if (given == nullptr) return kConversionSeconds;
  char* end = nullptr;
  const long seconds = std::strtol(given, &end, 10);
  return end != given && *end == '\0' && seconds >= 1 && seconds <= 86'400 ? static_cast<int>(seconds)
                                                                           : kConversionSeconds;
}

Conversion ConvertDocument(std::string_view name, int seconds) {
  Conversion conversion;
  const std::string soffice = platform::FindProgram("soffice", "LibreOffice\\program");
  if (soffice.empty()) {
    conversion.end = ConversionEnd::kNoConverter;
    return conversion;
  }
  const auto started = std::chrono::steady_clock::now();
  {
    // The profile of its own lets it run beside a LibreOffice the user has open, and the output
    // folder of its own keeps two documents of one name from writing one file.
    const platform::PrivateFolder work;
    const std::string source = platform::FullName(name);
    if (work.name().empty() || source.empty()) return conversion;
    const std::string output = work.name() + "out";
    // Full names only: a document named "-x.odt" is never taken for an option.
    const std::vector<std::string> arguments = {
        "--headless",   "--norestore",
        "--nologo",     "-env:UserInstallation=" + platform::FolderUrl(work.name() + "profile"),
        "--convert-to", "rtf",
        "--outdir",     output,
        source};
    const platform::ProgramOutcome outcome = platform::RunProgram(soffice, arguments, seconds);
    if (outcome.end == platform::ProgramEnd::kTimedOut) {
      conversion.end = ConversionEnd::kTimedOut;
    } else if (outcome.end == platform::ProgramEnd::kExited) {
      std::string rtf;
      const std::string made = output + std::string(platform::FolderSeparators().substr(0, 1)) + Stem(source) + ".rtf";
      if (ReadExistingFile(made, rtf) && IsRtfText(rtf)) {
        conversion.end = ConversionEnd::kConverted;
        conversion.rtf = std::move(rtf);
      }
    }
  }
  conversion.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return conversion;
}

}  // namespace report::check
