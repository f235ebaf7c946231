// Tests of whole-file reading and writing on real files in a scratch folder.
#include "report/file_access.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "report/platform/file_system.h"

namespace report {
namespace {

namespace fs = std::filesystem;

class FileAccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vorrel_file_access_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  void Put(const std::string& name, const std::string& content) const {
    std::ofstream(dir_ / name, std::ios::binary) << content;
  }
  std::string Get(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Every name in the folder: a stray temporary file or a file made by a read shows up here.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.insert(entry.path().filename().string());
    return names;
  }

  fs::path dir_;
};

const std::string kAllKinds("a\0b\rc\nd\r\n\x80\xff\x7f", 12);

TEST_F(FileAccessTest, ReadsEveryByteAsStored) {
  Put("in.bin", kAllKinds);
  EXPECT_EQ(ReadWholeFile(Path("in.bin")), kAllKinds);
  std::string content;
  EXPECT_TRUE(ReadExistingFile(Path("in.bin"), content));
  EXPECT_EQ(content, kAllKinds);
}

TEST_F(FileAccessTest, ReadingNeverCreates) {
  EXPECT_EQ(ReadWholeFile(Path("missing.txt")), "");
  std::string content = "stale";
  EXPECT_FALSE(ReadExistingFile(Path("missing.txt"), content));
  EXPECT_EQ(content, "");
  EXPECT_EQ(ReadWholeFile(Path("no") + "/x.txt"), "");
  EXPECT_TRUE(Names().empty());
}

TEST_F(FileAccessTest, ReadsNothingFromAnEmptyFileAFolderOrAWildcard) {
  Put("empty.txt", "");
  Put("full.txt", "x");
  fs::create_directory(dir_ / "sub");
  EXPECT_EQ(ReadWholeFile(Path("empty.txt")), "");
  EXPECT_EQ(ReadWholeFile(Path("sub")), "");
  EXPECT_EQ(ReadWholeFile(Path("f?ll.txt")), "");
  EXPECT_EQ(ReadWholeFile(Path("*.txt")), "");
  EXPECT_EQ(ReadWholeFile(""), "");
  EXPECT_EQ(Names(), (std::set<std::string>{"empty.txt", "full.txt", "sub"}));
}

TEST_F(FileAccessTest, AHeldFileCannotBeReadOrWritten) {
  Put("held.txt", "old");
  platform::File holder = platform::File::OpenExisting(Path("held.txt"));
  ASSERT_TRUE(holder.is_open());
  EXPECT_EQ(ReadWholeFile(Path("held.txt")), "");
  EXPECT_FALSE(WriteWholeFile(Path("held.txt"), "new"));
  holder.Close();
  EXPECT_EQ(Get("held.txt"), "old");
  EXPECT_EQ(Names(), std::set<std::string>{"held.txt"});
  EXPECT_EQ(ReadWholeFile(Path("held.txt")), "old");
}

TEST_F(FileAccessTest, WritingReplacesTheWholeContent) {
  Put("out.txt", std::string(5000, 'x'));
  EXPECT_TRUE(WriteWholeFile(Path("out.txt"), kAllKinds));
  EXPECT_EQ(Get("out.txt"), kAllKinds);
  EXPECT_TRUE(WriteWholeFile(Path("out.txt"), ""));
  EXPECT_EQ(Get("out.txt"), "");
  EXPECT_TRUE(WriteWholeFile(Path("new.txt"), "made"));
  EXPECT_EQ(Get("new.txt"), "made");
  EXPECT_TRUE(WriteWholeFile(Path("new_empty.txt"), ""));
  EXPECT_EQ(Names(), (std::set<std::string>{"out.txt", "new.txt", "new_empty.txt"}));
  EXPECT_EQ(fs::file_size(dir_ / "new_empty.txt"), 0u);
}

TEST_F(FileAccessTest, AWriteThatCannotBeDoneChangesNothing) {
  fs::create_directory(dir_ / "sub");
  EXPECT_FALSE(WriteWholeFile(Path("sub"), "x"));
  EXPECT_FALSE(WriteWholeFile(Path("o?t.txt"), "x"));
  EXPECT_FALSE(WriteWholeFile(Path("*.txt"), "x"));
  EXPECT_FALSE(WriteWholeFile(Path("gone") + "/out.txt", "x"));
  EXPECT_FALSE(WriteWholeFile("", "x"));
  EXPECT_EQ(Names(), std::set<std::string>{"sub"});
  EXPECT_TRUE(fs::is_empty(dir_ / "sub"));
}

TEST_F(FileAccessTest, AReadOnlyFileIsReadButNotWritten) {
  Put("ro.txt", "old");
  fs::permissions(dir_ / "ro.txt", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  // On POSIX a privileged user writes read-only files anyway; then there is nothing to show
  // here. On Windows the attribute binds everyone.
#ifndef _WIN32
  if (std::ofstream(dir_ / "ro.txt", std::ios::app)) {
    fs::permissions(dir_ / "ro.txt", fs::perms::owner_write, fs::perm_options::add);
    GTEST_SKIP() << "read-only files are writable for this user";
  }
#endif
  EXPECT_EQ(ReadWholeFile(Path("ro.txt")), "old");
  EXPECT_FALSE(WriteWholeFile(Path("ro.txt"), "new"));
  EXPECT_EQ(Get("ro.txt"), "old");
  EXPECT_EQ(Names(), std::set<std::string>{"ro.txt"});
  fs::permissions(dir_ / "ro.txt", fs::perms::owner_write, fs::perm_options::add);
}

}  // namespace
}  // namespace report
