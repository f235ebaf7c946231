// The single-byte Windows code pages (874 and 1250 to 1258): the character each byte stands for.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace toolkit {

// True for a single-byte Windows code page that the tables hold: 874 and 1250 to 1258.
// Example: IsSingleByteCodePage(1250) is true, IsSingleByteCodePage(65001) false.
bool IsSingleByteCodePage(int32_t code_page);

// The characters of bytes 0x80 to 0xFF in a code page (0 where it gives a byte none).
using CodePageHighHalf = std::array<char16_t, 128>;

// code_page's characters of bytes 0x80 to 0xFF; null for a code page the tables do not hold.
// Example: (*CodePageHighBytes(1252))[0xE9 - 0x80] == 0xE9 ("é"); (*CodePageHighBytes(1252))[0x81 -
// 0x80] == 0; CodePageHighBytes(932) is null.
const CodePageHighHalf* CodePageHighBytes(int32_t code_page);

// The byte that code_page writes the Unicode character `code` as; none when it has no single
// byte for it, or code_page is not one of the tables. Characters below 128 are their own byte.
// Example: CodePageByte(1252, 0xDC) == '\xDC' ("Ü"); CodePageByte(1250, 0x10D) == '\xE8'
// ("č"); CodePageByte(1252, 0x10D) and CodePageByte(1258, 0x1EA5) ("ấ") are none.
std::optional<char> CodePageByte(int32_t code_page, int32_t code);

}  // namespace toolkit
