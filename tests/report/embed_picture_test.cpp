// ReadFileAsHex and EmbedPicture on real files: hex text, the group in place of each marker, odd markers.
#include "report/embed_picture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/unique_folder.h"

namespace {

namespace fs = std::filesystem;

// A picture group as written for the hex text given.
std::string Group(const std::string& hex) { return "{\\*\\shppict{\\pict\\pngblip\r\n" + hex + "\r\n}}}"; }

// What is left of a group that the next marker's cut starts inside.
const std::string kCutGroup = "{\\*\\shppict{\\pict";

// Each test works in a folder of its own, removed with all its files afterwards. Write creates a
// file there and returns its path; Missing only builds a path, so the file does not exist.
class EmbedPictureTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testing_support::UniqueFolder("vorrel_picture_"); }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    // Binary mode keeps Windows from writing 0x0A as two bytes, which would change the hex text.
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before it is read.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  std::string Missing(const std::string& name) { return (dir_ / name).string(); }

  fs::path dir_;
};

TEST_F(EmbedPictureTest, ThreeBytesFillAMarkerGroupByteForByte) {
  // The cut runs from the last "\" before the marker, here that of \fs20, through the next "}".
  // The group opens two braces and closes three; the third replaces the "}" that was cut, so the
  // text stays balanced.
  const std::string path = Write("logo.png", "\x89\x50\x4E");
  EXPECT_EQ(report::EmbedPicture("{\\rtf1 {\\rtlch\\f0 \\fs20 #PICTURElogo#}\\par}", "logo", path),
            "{\\rtf1 {\\rtlch\\f0 {\\*\\shppict{\\pict\\pngblip\r\n89504E\r\n}}}\\par}");
}

TEST_F(EmbedPictureTest, HexTextOfFiles) {
  std::string all_bytes;
  std::string all_hex;
  // Covers each byte value once, high digit first: 200 gives 200 / 16 = 12 and 200 % 16 = 8, so
  // "C8".
  for (int i = 0; i < 256; ++i) {
    all_bytes += static_cast<char>(i);
    all_hex += "0123456789ABCDEF"[i / 16];
    all_hex += "0123456789ABCDEF"[i % 16];
  }
  struct Case {
    std::string bytes;
    std::string hex;
  };
  // The row with zero bytes passes its length, since a string made from the literal alone would
  // stop at the first NUL and be empty.
  const Case cases[] = {
      {"\x0A", "0A"},
      {std::string("\0\xFF\0", 3), "00FF00"},
      {all_bytes + all_bytes, all_hex + all_hex},
      {"", ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hex);
    // The counter gives each case a new file name, so no case reads what another wrote.
    EXPECT_EQ(report::ReadFileAsHex(Write("f" + std::to_string(n++), c.bytes)), c.hex);
  }
}

TEST_F(EmbedPictureTest, GroupIsTwiceTheBytesPlus32) {
  std::string hex;
  for (int i = 0; i < 1000; ++i) hex += "5A";
  // Checks the helper itself: 1000 bytes make 2000 digits, and the wrapper with its two line
  // breaks and closing braces adds 32.
  ASSERT_EQ(Group(hex).size(), 2032u);
  const std::string result =
      report::EmbedPicture("{\\rtf1 {\\rtlch\\f0 #PICTUREp#}}", "p", Write("p.png", std::string(1000, '\x5A')));
  EXPECT_EQ(result, "{\\rtf1 {\\rtlch" + Group(hex) + "}");
}

// A missing file is not created by reading it, and an empty one embeds nothing.
TEST_F(EmbedPictureTest, NoPictureLeavesTemplateAndFolderAsTheyWere) {
  const std::string templ = "{\\rtf1 {\\rtlch\\f0 #PICTURElogo#}}";
  const std::string missing = Missing("missing.png");
  EXPECT_EQ(report::ReadFileAsHex(missing), "");
  EXPECT_EQ(report::EmbedPicture(templ, "logo", missing), templ);
  // Checked after both calls above have tried to read the path, so it covers the two of them.
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_EQ(report::EmbedPicture(templ, "logo", Write("empty.png", "")), templ);
  // A folder's path exists but yields no bytes, and counts as no picture.
  EXPECT_EQ(report::EmbedPicture(templ, "logo", dir_.string()), templ);
}

TEST_F(EmbedPictureTest, MarkersAndTheTextAroundThem) {
  const std::string path = Write("logo.png", "\xAB");
  const std::string g = Group("AB");
  struct Case {
    const char* what;
    std::string templ;
    std::string expected;
  };
  // A marker lacking a "\" before it or a "}" after it stays as it is, and markers after it are
  // still handled. Text between marker and brace is dropped with the cut. In the row with a marker
  // right after a group, the nearest "\" is that of \pngblip in the first group, so the cut takes
  // that picture's digits too and leaves kCutGroup in front of the new group.
  const Case cases[] = {
      {"marker twice", "{\\rtf1 {\\rtlch\\f0 \\fs20 #PICTURElogo#}\\par {\\rtlch\\f0 \\fs20 #PICTURElogo#}}",
       "{\\rtf1 {\\rtlch\\f0 " + g + "\\par {\\rtlch\\f0 " + g + "}"},
      {"other picture untouched", "{\\rtlch\\f0 #PICTUREother#}{\\rtlch\\f0 #PICTURElogo#}",
       "{\\rtlch\\f0 #PICTUREother#}{\\rtlch" + g},
      {"case-sensitive marker", "{\\rtlch\\f0 #PICTURELogo#}}", "{\\rtlch\\f0 #PICTURELogo#}}"},
      {"no marker", "{\\rtf1 plain}", "{\\rtf1 plain}"},
      {"brace ends the cut wherever it stands", "{\\rtf1 \\b #PICTURElogo# text} more}", "{\\rtf1 " + g + " more}"},
      {"no brace after the second marker", "{\\rtf1 {\\rtlch\\f0 #PICTURElogo#}\\par {\\rtlch\\f0 #PICTURElogo#\\par",
       "{\\rtf1 {\\rtlch" + g + "\\par {\\rtlch\\f0 #PICTURElogo#\\par"},
      {"no brace at all", "{\\rtf1 \\f0 #PICTURElogo#", "{\\rtf1 \\f0 #PICTURElogo#"},
      {"no backslash before the first marker", "{#PICTURElogo#} {\\rtlch\\f0 #PICTURElogo#}",
       "{#PICTURElogo#} {\\rtlch" + g},
      {"no backslash before any marker", "{#PICTURElogo#} {#PICTURElogo#}", "{#PICTURElogo#} {#PICTURElogo#}"},
      // With no "\" of its own, the last "\" before a marker is the one in the group just put in.
      {"marker right after a group", "{\\rtf1 {\\rtlch\\f0 #PICTURElogo#}{#PICTURElogo#}}",
       "{\\rtf1 {\\rtlch" + kCutGroup + g + "}"},
      {"three in a row", "{\\rtlch\\f0 #PICTURElogo#}{#PICTURElogo#}{#PICTURElogo#}",
       "{\\rtlch" + kCutGroup + kCutGroup + g},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(report::EmbedPicture(c.templ, "logo", path), c.expected);
  }
}

// A result past 2^31-1 bytes counts as exhausted memory: the template comes back as it was.
TEST_F(EmbedPictureTest, TooLongResultLeavesTemplateUnchanged) {
  std::string templ = "{\\rtf1 ";
  // Each marker brings in 2 * 1100000 + 32 = 2200032 characters, so a thousand make about 2.2e9,
  // past the limit of 2147483647. About 976 pictures would still fit, so a result filled only part
  // of the way would fail the comparison as well.
  for (int i = 0; i < 1000; ++i) templ += "{\\rtlch\\f0 #PICTUREbig#}";
  templ += "}";
  const std::string path = Write("big.png", std::string(1100000, '\x01'));
  EXPECT_EQ(report::EmbedPicture(templ, "big", path), templ);
}

}  // namespace
