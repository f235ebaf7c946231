// Small pieces of the checker's plain-words remarks.
#include "report/check/result/wording.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "toolkit/numbers.h"

namespace report::check {
namespace {

// How bytes from 128 up are written: as they are, as <hex>, or as their code page's characters.
enum class HighBytes { kAsThey, kHex, kAsText };

// Appends the character in UTF-8 (every code page character lies below U+10000).
void AppendUtf8(std::string& out, char16_t c) {
  // The limits are those of one, two and three UTF-8 bytes. Example: U+00DC gives C3 9C, and
  // U+20AC gives E2 82 AC.
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Appends text with control bytes written as <CR>, <LF>, <TAB> or <hex>, and bytes from 128 up
// as high says.
void AppendShown(std::string& out, std::string_view text, HighBytes high = HighBytes::kHex,
                 const UpperHalf* upper_half = nullptr) {
  // Printable ASCII shows as it is, whatever high says: such bytes go out a run at a time.
  const auto printable = [](char c) { return c >= ' ' && c <= '~'; };
  // Each pass copies one printable run, then handles the single byte that ended it. The loop's own
  // step moves past that byte, so a text that ends in a printable run must leave by the break:
  // stepping on from the end would be undefined.
  for (auto at = text.begin(); at != text.end(); ++at) {
    const auto plain_end = std::find_if_not(at, text.end(), printable);
    out.append(at, plain_end);
    if (plain_end == text.end()) break;
    at = plain_end;
    const char c = *at;
    // A char may be signed, so the byte is made unsigned before it is compared with 0x7F or used
    // as an index.
    const auto byte = static_cast<unsigned char>(c);
    // The table starts at byte 128, so byte 0xDC is entry 92. A 0 stands for no character, whether
    // the table lacks one or there is no table.
    const char16_t shown = byte > 0x7F && upper_half != nullptr ? (*upper_half)[byte - 0x80] : 0;
    if (c == '\r') {
      out += "<CR>";
    } else if (c == '\n') {
      out += "<LF>";
    } else if (c == '\t') {
      out += "<TAB>";
    } else if (byte > 0x7F && high == HighBytes::kAsText && shown != 0) {
      // A byte without a character fails this test and falls through to the <hex> form below.
      AppendUtf8(out, shown);
    } else if (byte < 0x20 || byte == 0x7F || (byte > 0x7F && high != HighBytes::kAsThey)) {
      out += "<" + toolkit::HexText(byte, 2) + ">";
    } else {
      // Printable bytes went out with the run above, so what arrives here is a byte from 128 up
      // under kAsThey.
      out += c;
    }
  }
}

std::string Quoted(std::string_view text, size_t keep, HighBytes high, const UpperHalf* upper_half) {
  std::string out = "\"";
  // The size counts bytes of the text before they are written out, so the result can be longer
  // than 2 * keep. Example: with keep 4, a text of 8 bytes stands whole, while one of 9 loses its
  // middle byte to " ... ".
  if (keep > 0 && text.size() > 2 * keep) {
    AppendShown(out, text.substr(0, keep), high, upper_half);
    out += " ... ";
    AppendShown(out, text.substr(text.size() - keep), high, upper_half);
  } else {
    AppendShown(out, text, high, upper_half);
  }
  return out + "\"";
}

}  // namespace

void AppendWhere(std::string& out, const Place& place) {
  out += std::to_string(place.line);
  out += ':';
  out += std::to_string(place.column);
  out += " (byte ";
  out += std::to_string(place.offset);
  out += ')';
}

std::string Where(const Place& place) {
  std::string where;
  where.reserve(32);  // "line:column (byte offset)" in one allocation
  AppendWhere(where, place);
  return where;
}

// No code page is needed here, since kHex writes bytes from 128 up as <hex> whatever the table
// says.
std::string Quote(std::string_view text, size_t keep) { return Quoted(text, keep, HighBytes::kHex, nullptr); }

std::string Shown(std::string_view text) {
  std::string out;
  AppendShown(out, text, HighBytes::kAsThey);
  return out;
}

std::string ShownAsText(std::string_view text, const UpperHalf* upper_half) {
  std::string out;
  AppendShown(out, text, HighBytes::kAsText, upper_half);
  return out;
}

std::string QuoteAsText(std::string_view text, const UpperHalf* upper_half, size_t keep) {
  return Quoted(text, keep, HighBytes::kAsText, upper_half);
}

// The noun comes in the singular and must form its plural with "s" or "es". Any count but 1 takes
// the plural, 0 included: "0 rows", "2 classes".
std::string Counted(int64_t count, std::string_view noun) {
  std::string out = std::to_string(count) + " " + std::string(noun);
  if (count != 1) out += noun.ends_with("s") ? "es" : "s";
  return out;
}

std::string InWords(int64_t count) {
  static constexpr std::array<std::string_view, 11> kWords = {"zero", "one",   "two",   "three", "four", "five",
                                                              "six",  "seven", "eight", "nine",  "ten"};
  // Negative counts are ruled out before the cast to size_t, which would turn them into huge
  // indexes. 10 is the last count in words, and 11 comes out in digits.
  if (count < 0 || count >= static_cast<int64_t>(kWords.size())) return std::to_string(count);
  return std::string(kWords[static_cast<size_t>(count)]);
}

std::string EndMarkerAdvice(std::string_view end_marker) {
  return "type " + std::string(end_marker) +
         " again in a paragraph of its own right after the last row to repeat, then run vorrel-check --fix (a "
         "word processor that keeps no text between table rows drops a marker that stood after a table's last "
         "row)";
}

std::string NoTableAdvice() {
  return "a word processor may have left it out (LibreOffice does so with a table in a text frame): put the "
         "table in the text itself, between the markers";
}

// The word before an item depends on whether it is the last: with three items, the second gets ",
// " and the third " and ". One item stands alone, and an empty list gives an empty text.
std::string ListOf(const std::vector<std::string>& items) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += i + 1 == items.size() ? " and " : ", ";
    out += items[i];
  }
  return out;
}

std::string ConversionFailure(ConversionEnd end, std::string_view shown_name, int seconds) {
  // The name goes through Shown once, and both the message and the command to run by hand use the
  // result, so control bytes in a file name reach the terminal from neither.
  const std::string quoted = "\"" + Shown(shown_name) + "\"";
  const std::string by_hand = "soffice --headless --convert-to rtf " + quoted;
  std::string why;
  switch (end) {
    case ConversionEnd::kNoConverter:
      why =
          "LibreOffice's soffice was not found (on the PATH, and on Windows under Program "
          "Files\\LibreOffice\\program): "
          "install LibreOffice (on Debian: apt-get install libreoffice-writer), or save the document as RTF in its "
          "word processor and give vorrel-check that file";
      break;
    case ConversionEnd::kTimedOut:
      // The limit in seconds is used by this case alone.
      why = "LibreOffice did not finish within " + std::to_string(seconds) +
            " seconds and was stopped; VORREL_CONVERT_SECONDS sets a longer limit, or run " + by_hand +
            " yourself and give vorrel-check the RTF file";
      break;
    case ConversionEnd::kFailed:
    // Callers should not pass kConverted; it shares the failure text so that the switch names
    // every end and the reason is not left empty.
    case ConversionEnd::kConverted:
      why =
          "LibreOffice made no RTF of it (is it damaged, protected by a password, or not a document?); open it in "
          "its word processor and save it as RTF, or run " +
          by_hand + ", and give vorrel-check the RTF file";
      break;
  }
  return "cannot convert " + quoted + " to RTF: " + why;
}

std::string ConversionDone(std::string_view shown_name, double seconds) {
  // Rounding to whole tenths comes before the split, so a carry reaches the seconds: 1.96 becomes
  // 20 tenths and reads "2.0", where rounding the fraction by itself would give "1.10".
  const int64_t tenths = std::llround(seconds * 10);
  return "Converted \"" + Shown(shown_name) + "\" to RTF with LibreOffice in " + std::to_string(tenths / 10) + "." +
         std::to_string(tenths % 10) + " s";
}

}  // namespace report::check
