// A word processor's own document (ODT, DOCX, DOC, FODT) as the RTF that LibreOffice makes of it.
#pragma once

#include <string>
#include <string_view>

#include "report/check/result/check_result.h"

namespace report::check {

// True when the file's name ends with the extension of a document that the converter turns into
// RTF: .odt, .fodt, .docx or .doc, in any case. IsDocumentName("Letter.DOCX") is true,
// IsDocumentName("data.txt") and IsDocumentName("odt") are false.
bool IsDocumentName(std::string_view name);

struct Conversion {
  ConversionEnd end = ConversionEnd::kFailed;
  std::string rtf;
  double seconds = 0;  // how long the conversion took
};

// Converts the document (a name as the file-system seam takes it) to RTF with LibreOffice
// running headless, in a private folder for its profile and its output that is removed
// afterwards, within `seconds`. Only output that begins with "{\rtf" counts: LibreOffice's exit
// code is 0 even when it could not load the document.
Conversion ConvertDocument(std::string_view name, int seconds);

// The time limit of a conversion: kConversionSeconds, or the whole seconds that the
// environment variable VORREL_CONVERT_SECONDS gives (from 1 up).
inline constexpr int kConversionSeconds = 120;
int ConversionSeconds();

}  // namespace report::check
