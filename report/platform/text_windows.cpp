// Windows only: conversions between UTF-16, UTF-8 and the ANSI code page.
#include "report/platform/text_windows.h"

#include <windows.h>

#include <climits>

namespace report::platform {
namespace {

// The first call, given no buffer, only measures, and the second fills a string of exactly that
// size. The length is passed explicitly, so text needs no terminator and an embedded NUL is
// converted like other characters. Sizes above INT_MAX are turned away because the API counts in
// int, where a wrapped -1 would mean "read up to a NUL".
std::wstring ToWide(UINT code_page, DWORD flags, std::string_view text) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const int size = static_cast<int>(text.size());
  const int wide = MultiByteToWideChar(code_page, flags, text.data(), size, nullptr, 0);
  if (wide <= 0) return {};
  std::wstring result(static_cast<size_t>(wide), L'\0');
  if (MultiByteToWideChar(code_page, flags, text.data(), size, result.data(), wide) != wide) return {};
  return result;
}

std::string FromWide(UINT code_page, DWORD flags, std::wstring_view text) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const int size = static_cast<int>(text.size());
  // The two trailing nulls must stay: with CP_UTF8 the call fails if a default character or a
  // used-default flag is passed.
  const int bytes = WideCharToMultiByte(code_page, flags, text.data(), size, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return {};
  std::string result(static_cast<size_t>(bytes), '\0');
  if (WideCharToMultiByte(code_page, flags, text.data(), size, result.data(), bytes, nullptr, nullptr) != bytes) {
    return {};
  }
  return result;
}

}  // namespace

std::string Utf8FromWide(std::wstring_view text) { return FromWide(CP_UTF8, WC_ERR_INVALID_CHARS, text); }

std::wstring WideFromUtf8(std::string_view text) { return ToWide(CP_UTF8, MB_ERR_INVALID_CHARS, text); }

std::wstring WideFromCodePage(std::string_view text) {
  return ToWide(CP_ACP, MB_PRECOMPOSED | MB_ERR_INVALID_CHARS, text);
}

std::string CodePageFromWide(std::wstring_view text) { return FromWide(CP_ACP, 0, text); }

}  // namespace report::platform
