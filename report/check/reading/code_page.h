// The code page a template's bytes are written in, as its "\ansicpg" names it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace report::check {

// What a reader takes a template's bytes in when it names no code page.
inline constexpr int32_t kDefaultCodePage = 1252;

// The template's code page as the (first) "\ansicpg" of its header names it: the header ends
// where the first group in the document opens. Example: 1251 for
// "{\rtf1\ansi\ansicpg1251\deff0{\fonttbl", none for "{\rtf1\ansi\deff0" and for
// "{\rtf1\ansi{\fonttbl}\ansicpg1251".
std::optional<int32_t> CodePage(std::string_view templ);

// The code page a reader takes the template's bytes in: CodePage, or kDefaultCodePage.
int32_t TextCodePage(std::string_view templ);

}  // namespace report::check
