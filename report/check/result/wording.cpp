// Small pieces of the checker's plain-words remarks.
#include "report/check/result/wording.h"

#include <array>

#include "toolkit/numbers.h"

namespace report::check {
namespace {

// Appends text with control bytes (and, with high_bytes, bytes from 128 up) written as <CR>,
// <LF>, <TAB> or <hex>.
void AppendShown(std::string& out, std::string_view text, bool high_bytes = true) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\r') {
      out += "<CR>";
    } else if (c == '\n') {
      out += "<LF>";
    } else if (c == '\t') {
      out += "<TAB>";
    } else if (byte < 0x20 || byte == 0x7F || (high_bytes && byte > 0x7F)) {
      out += "<" + toolkit::HexText(byte, 2) + ">";
    } else {
      out += c;
    }
  }
}

}  // namespace

std::string Where(const Place& place) {
  return std::to_string(place.line) + ":" + std::to_string(place.column) + " (byte " + std::to_string(place.offset) +
         ")";
}

std::string Quote(std::string_view text, size_t keep) {
  std::string out = "\"";
  if (keep > 0 && text.size() > 2 * keep) {
    AppendShown(out, text.substr(0, keep));
    out += " ... ";
    AppendShown(out, text.substr(text.size() - keep));
  } else {
    AppendShown(out, text);
  }
  return out + "\"";
}

std::string Shown(std::string_view text) {
  std::string out;
  AppendShown(out, text, /*high_bytes=*/false);
  return out;
}

std::string Counted(int64_t count, std::string_view noun) {
  std::string out = std::to_string(count) + " " + std::string(noun);
  if (count != 1) out += noun.ends_with("s") ? "es" : "s";
  return out;
}

std::string InWords(int64_t count) {
  static constexpr std::array<std::string_view, 11> kWords = {"zero", "one",   "two",   "three", "four", "five",
                                                              "six",  "seven", "eight", "nine",  "ten"};
  if (count < 0 || count >= static_cast<int64_t>(kWords.size())) return std::to_string(count);
  return std::string(kWords[static_cast<size_t>(count)]);
}

std::string ListOf(const std::vector<std::string>& items) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += i + 1 == items.size() ? " and " : ", ";
    out += items[i];
  }
  return out;
}

}  // namespace report::check
