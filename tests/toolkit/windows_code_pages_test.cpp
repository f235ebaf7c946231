// Unit tests of the code page tables: a letter of each code page, and letters some lack.
#include "toolkit/windows_code_pages.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace toolkit {
namespace {

TEST(CodePageByte, GivesEachCodePagesByte) {
  struct Case {
    int32_t code_page;
    int32_t code;
    std::optional<char> byte;
  };
  const std::vector<Case> cases = {
      {874, 0x0E01, '\xA1'},  {874, 0x20AC, '\x80'},  {1250, 0x010D, '\xE8'}, {1251, 0x0416, '\xC6'},
      {1252, 0x00DC, '\xDC'}, {1252, 0x20AC, '\x80'}, {1252, 0x0178, '\x9F'}, {1253, 0x03A9, '\xD9'},
      {1254, 0x011F, '\xF0'}, {1255, 0x05D0, '\xE0'}, {1256, 0x0639, '\xDA'}, {1257, 0x0173, '\xF8'},
      {1258, 0x0110, '\xD0'}, {1252, 'A', 'A'},       {1252, 0x010D, {}},  // not in Western European
      {1258, 0x1EA5, {}},                      // Vietnamese precomposed letter: 1258 writes it with a combining mark
      {1255, 0x05C7, {}},                      // a Hebrew point 1255 leaves out
      {1252, 0x0000, {}},                      // undefined bytes are no character's
      {65001, 0x00DC, {}},    {932, 'A', {}},  // not single-byte code pages
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CodePageByte(c.code_page, c.code), c.byte) << c.code_page << " U+" << std::hex << c.code;
  }
  EXPECT_TRUE(IsSingleByteCodePage(874));
  EXPECT_FALSE(IsSingleByteCodePage(1249));
}

}  // namespace
}  // namespace toolkit
