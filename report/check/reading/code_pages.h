// The single-byte Windows code pages that an RTF file's "\ansicpg" names, as Unicode.
#pragma once

#include <cstdint>

#include "report/check/result/check_result.h"

namespace report::check {

// The characters of bytes 128 to 255 in the code page, from its published mapping (0 where it
// has none), for 874 and 1250 to 1258; null for any other code page.
// (*SingleByteCodePage(1252))[0xE9 - 128] is U+00E9 "é"; (*SingleByteCodePage(1252))[0x81 - 128]
// is 0; SingleByteCodePage(932) is null.
const UpperHalf* SingleByteCodePage(int32_t code_page);

}  // namespace report::check
