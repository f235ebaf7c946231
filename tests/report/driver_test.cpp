// Tests of the driver's pieces: command-line splitting, folder parts and the existence checks.
#include "report/driver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "report/command_argument.h"

namespace report {
namespace {

struct SplitCase {
  std::u16string line;
  int32_t n;
  std::u16string expected;
};

TEST(CommandArgumentTest, SplitsByVorrelsOwnRule) {
  const SplitCase cases[] = {
      {u"vorrel.exe a b c", 0, u"a b c"},
      {u"vorrel.exe a b c", 1, u"a"},
      {u"vorrel.exe a b c", 3, u"c"},
      {u"vorrel.exe a b c", 4, u""},
      {u"vorrel.exe", 0, u""},
      {u"vorrel.exe     ", 0, u""},
      {u"vorrel.exe     ", 1, u""},
      // a quoted program name ends at its quote; only spaces after it are dropped
      {u"\"C:\\my tools\\vorrel.exe\"  a b", 0, u"a b"},
      {u"\"C:\\my tools\\vorrel.exe\"a b", 1, u"a"},
      {u"\"vorrel.exe", 0, u""},
      // a tab ends a plain program name but stays, beginning the argument text
      {u"vorrel.exe\ta b", 0, u"\ta b"},
      {u"vorrel.exe\ta b", 1, u"\ta"},
      {u"vorrel.exe a\tb c", 1, u"a\tb"},
      // quotes
      {u"vorrel.exe \"my data.txt\" t r", 1, u"my data.txt"},
      {u"vorrel.exe \"my data.txt\" t r", 2, u"t"},
      {u"vorrel.exe \"a\"b c", 1, u"a"},
      {u"vorrel.exe \"a\"b c", 2, u"b"},
      {u"vorrel.exe \"\" a b c", 1, u"a"},
      {u"vorrel.exe \"\" a b c", 3, u"c"},
      {u"vorrel.exe \"\"a b", 1, u"a"},
      {u"vorrel.exe a \"b c", 2, u"b c"},
      {u"vorrel.exe a \"b c", 3, u""},
      {u"vorrel.exe a\"b\" c", 1, u"a\"b\""},
      {u"vorrel.exe \"\"", 1, u""},
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(CommandArgument(c.line, c.n), c.expected) << std::string(c.line.begin(), c.line.end()) << " n=" << c.n;
  }
}

TEST(FolderOfPathTest, CutsAtTheLastSeparator) {
  EXPECT_EQ(FolderOfPath(""), "");
  EXPECT_EQ(FolderOfPath("report.rtf"), "");
#ifdef _WIN32
  EXPECT_EQ(FolderOfPath(".\\report.rtf"), ".\\");
  EXPECT_EQ(FolderOfPath("C:\\out\\sub\\report.rtf"), "C:\\out\\sub\\");
  EXPECT_EQ(FolderOfPath("C:report.rtf"), "C:");
  EXPECT_EQ(FolderOfPath("./report.rtf"), "");
#else
  EXPECT_EQ(FolderOfPath("./report.rtf"), "./");
  EXPECT_EQ(FolderOfPath("/tmp/out/report.rtf"), "/tmp/out/");
  EXPECT_EQ(FolderOfPath(".\\report.rtf"), "");
#endif
  const std::string folder = "." + std::string(1, std::filesystem::path::preferred_separator);
  EXPECT_EQ(FolderOfPath(folder + std::string(258, 'x')), folder);
  EXPECT_EQ(FolderOfPath(folder + std::string(259, 'x')), "");
}

TEST(ExistenceTest, FilesAndFoldersOnDisk) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vorrel_driver_test";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "sub");
  std::ofstream(dir / "file.txt") << "x";
  const std::string file = (dir / "file.txt").string();
  const std::string sub = (dir / "sub").string();

  EXPECT_TRUE(FileExists(file));
  EXPECT_FALSE(FileExists(sub));
  EXPECT_FALSE(FileExists((dir / "none.txt").string()));
  EXPECT_FALSE(FileExists((dir / "f?le.txt").string()));
  EXPECT_FALSE(FileExists((dir / "*.txt").string()));
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FileExists(file + ":"));

  EXPECT_TRUE(FolderExists(sub));
  EXPECT_TRUE(FolderExists(FolderOfPath(file)));
  EXPECT_FALSE(FolderExists(file));
  EXPECT_FALSE(FolderExists((dir / "none").string()));
  EXPECT_FALSE(FolderExists((dir / "s?b").string()));
  EXPECT_FALSE(FolderExists(""));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace report
