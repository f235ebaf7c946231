// Tests of whole-file reading and writing and of the file-name rules, on real files in a scratch folder.
#include "report/file_access.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "report/platform/file_system.h"
#include "report/platform/temporary_name.h"
#include "tests/support/unique_folder.h"

namespace report {
namespace {

namespace fs = std::filesystem;

// Each test checks file reading, file writing or the rules for file names, and those that touch
// the disk use real files. The fixture gives every such test its own scratch folder: Put lays down
// the starting files, the functions under test run on full names from Path, and Get and Names then
// look at the disk directly. Comparing the full set of names also catches files that should not be
// there, such as a temporary left by a failed write. The tests of pure name handling need no
// fixture.
class FileAccessTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return folder_.Name(name); }
  void Put(const std::string& name, const std::string& content) const { folder_.Put(name, content); }
  std::string Get(const std::string& name) const { return folder_.Get(name); }
  std::set<std::string> Names() const { return folder_.Names(); }

  const testing_support::ScratchFolder folder_{"vorrel-file-access-"};
  // Must stay declared after folder_: members are initialized in declaration order, and this
  // reference is bound to the path folder_ holds.
  const fs::path& dir_ = folder_.path();
};

// The explicit length of 12 keeps the NUL from ending the string. A lone CR, a lone LF and a CRLF
// would show any newline translation, and the last three bytes lie at or above 0x7f.
const std::string kAllKinds("a\0b\rc\nd\r\n\x80\xff\x7f", 12);

TEST_F(FileAccessTest, ReadsEveryByteAsStored) {
  Put("in.bin", kAllKinds);
  EXPECT_EQ(ReadWholeFile(Path("in.bin")), kAllKinds);
  std::string content;
  EXPECT_TRUE(ReadExistingFile(Path("in.bin"), content));
  EXPECT_EQ(content, kAllKinds);
}

// ReadWholeFile answers a missing file with an empty string, while ReadExistingFile reports it
// through its result.
TEST_F(FileAccessTest, ReadingNeverCreates) {
  EXPECT_EQ(ReadWholeFile(Path("missing.txt")), "");
  // Starts non-empty to show that a failed read clears the caller's string instead of leaving old
  // text in it.
  std::string content = "stale";
  EXPECT_FALSE(ReadExistingFile(Path("missing.txt"), content));
  EXPECT_EQ(content, "");
  EXPECT_EQ(ReadWholeFile(Path("no") + "/x.txt"), "");
  EXPECT_TRUE(Names().empty());
}

// An empty result stands for an empty file and for a failed read alike. Both wildcards would match
// full.txt if they were expanded, so its "x" would show up.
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

TEST_F(FileAccessTest, AFileBeingReplacedCannotBeReadOrWritten) {
  Put("held.txt", "old");
  {
    // A replacement holds its target exclusively until it is done.
    platform::Replacement holder(Path("held.txt"));
    ASSERT_TRUE(holder.is_open());
    EXPECT_EQ(ReadWholeFile(Path("held.txt")), "");
    EXPECT_FALSE(WriteWholeFile(Path("held.txt"), "new"));
  }
  // The holder went out of scope without being given new content, so the old text stays and no
  // temporary remains.
  EXPECT_EQ(Get("held.txt"), "old");
  EXPECT_EQ(Names(), std::set<std::string>{"held.txt"});
  EXPECT_EQ(ReadWholeFile(Path("held.txt")), "old");
}

// An open reader lets other readers in but makes a write fail, and the same write succeeds once
// the reader is closed.
TEST_F(FileAccessTest, ReadersShareAFileThatIsNotReplacedMeanwhile) {
  Put("shared.txt", "text");
  platform::File reader = platform::File::OpenForReading(Path("shared.txt"));
  ASSERT_TRUE(reader.is_open());
  EXPECT_EQ(ReadWholeFile(Path("shared.txt")), "text");
  EXPECT_FALSE(WriteWholeFile(Path("shared.txt"), "new"));
  reader.Close();
  EXPECT_TRUE(WriteWholeFile(Path("shared.txt"), "new"));
  EXPECT_EQ(Get("shared.txt"), "new");
  EXPECT_EQ(Names(), std::set<std::string>{"shared.txt"});
}

// Going from 5000 bytes to 12 and then to none would expose a tail left by writing over the old
// content in place.
TEST_F(FileAccessTest, WritingReplacesTheWholeContent) {
  Put("out.txt", std::string(5000, 'x'));
  EXPECT_TRUE(WriteWholeFile(Path("out.txt"), kAllKinds));
  EXPECT_EQ(Get("out.txt"), kAllKinds);
  EXPECT_TRUE(WriteWholeFile(Path("out.txt"), ""));
  EXPECT_EQ(Get("out.txt"), "");
  // The optional third argument is written straight after the second, giving one file.
  EXPECT_TRUE(WriteWholeFile(Path("new.txt"), "made", " and ended"));
  EXPECT_EQ(Get("new.txt"), "made and ended");
  EXPECT_TRUE(WriteWholeFile(Path("new_empty.txt"), ""));
  EXPECT_EQ(Names(), (std::set<std::string>{"out.txt", "new.txt", "new_empty.txt"}));
  EXPECT_EQ(fs::file_size(dir_ / "new_empty.txt"), 0u);
}

// A failed write must neither create the absent folder nor leave a temporary beside the target or
// inside the folder named as target.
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

// Read-only binds every user on every build, root included: Windows by its attribute, POSIX
// by the mode's write bits, which vorrel looks at itself.
TEST_F(FileAccessTest, AReadOnlyFileIsReadButNotWritten) {
  Put("ro.txt", "old");
  // Clears the write bits of owner, group and others but keeps the read bits, so the read below
  // can still succeed.
  fs::permissions(dir_ / "ro.txt", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  EXPECT_EQ(ReadWholeFile(Path("ro.txt")), "old");
  EXPECT_FALSE(WriteWholeFile(Path("ro.txt"), "new"));
  EXPECT_EQ(Get("ro.txt"), "old");
  EXPECT_EQ(Names(), std::set<std::string>{"ro.txt"});
  // Gives the owner's write bit back before the fixture goes, since a read-only file can resist
  // deletion on Windows.
  fs::permissions(dir_ / "ro.txt", fs::perms::owner_write, fs::perm_options::add);
}

// A successful write also clears old temporaries from the target's folder. One goes only if its
// name fits the pattern and it is old enough: fresh fails on age, look_alike on its name.
TEST_F(FileAccessTest, LeftoverTemporariesGoOnlyWhenStale) {
  Put("report.rtf", "old");
  const std::string prefix =
#ifdef _WIN32
      "";
#else
      ".";
#endif
  const std::string stale = platform::TemporaryName(prefix, 999999, 0);
  const std::string fresh = platform::TemporaryName(prefix, 999999, 1);
  const std::string look_alike = stale + ".bak";
  for (const std::string& name : {stale, fresh, look_alike}) Put(name, "left over");
  // Uses the clock of the file times themselves, so the age is right whatever epoch that clock
  // has.
  const auto two_minutes_ago = fs::file_time_type::clock::now() - std::chrono::minutes(2);
  fs::last_write_time(dir_ / stale, two_minutes_ago);
  fs::last_write_time(dir_ / look_alike, two_minutes_ago);
  EXPECT_TRUE(WriteWholeFile(Path("report.rtf"), "new"));
  EXPECT_EQ(Names(), (std::set<std::string>{"report.rtf", fresh, look_alike}));
}

// The result keeps its separator, and a name without one gives an empty folder.
TEST(FolderOfPathTest, CutsAtTheLastSeparator) {
  EXPECT_EQ(FolderOfPath(""), "");
  EXPECT_EQ(FolderOfPath("report.rtf"), "");
#ifdef _WIN32
  EXPECT_EQ(FolderOfPath(".\\report.rtf"), ".\\");
  EXPECT_EQ(FolderOfPath("C:\\out\\sub\\report.rtf"), "C:\\out\\sub\\");
  // A drive's colon also ends the folder part, while a forward slash, in the next check, does not.
  EXPECT_EQ(FolderOfPath("C:report.rtf"), "C:");
  EXPECT_EQ(FolderOfPath("./report.rtf"), "");
  // The length counts characters as the system does, not the bytes of their UTF-8.
  std::string wide_name = ".\\" + std::string(200, 'x');
  for (int i = 0; i < 58; ++i) wide_name += "\xC3\x84";  // 260 characters in 318 bytes
  EXPECT_EQ(FolderOfPath(wide_name), ".\\");
  EXPECT_EQ(FolderOfPath(wide_name + "x"), "");
#else
  EXPECT_EQ(FolderOfPath("./report.rtf"), "./");
  EXPECT_EQ(FolderOfPath("/tmp/out/report.rtf"), "/tmp/out/");
  // A backslash is an ordinary name character here, so there is nothing to cut at.
  EXPECT_EQ(FolderOfPath(".\\report.rtf"), "");
#endif
  // The limit covers the whole path: 2 + 258 = 260 characters are still cut, while 2 + 259 = 261
  // give an empty result.
  const std::string folder = "." + std::string(1, std::filesystem::path::preferred_separator);
  EXPECT_EQ(FolderOfPath(folder + std::string(258, 'x')), folder);
  EXPECT_EQ(FolderOfPath(folder + std::string(259, 'x')), "");
}

// Each check accepts its own kind only: a folder is no file, and a file is no folder.
TEST_F(FileAccessTest, ExistenceOfFilesAndFolders) {
  fs::create_directory(dir_ / "sub");
  Put("file.txt", "x");
  const std::string file = Path("file.txt");
  const std::string sub = Path("sub");

  EXPECT_TRUE(FileExists(file));
  EXPECT_FALSE(FileExists(sub));
  EXPECT_FALSE(FileExists(Path("none.txt")));
  EXPECT_FALSE(FileExists(Path("f?le.txt")));
  EXPECT_FALSE(FileExists(Path("*.txt")));
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FileExists(file + ":"));

  EXPECT_TRUE(FolderExists(sub));
  // FolderOfPath leaves the trailing separator on, so FolderExists has to accept a name ending in
  // one.
  EXPECT_TRUE(FolderExists(FolderOfPath(file)));
  EXPECT_FALSE(FolderExists(file));
  EXPECT_FALSE(FolderExists(Path("none")));
  EXPECT_FALSE(FolderExists(Path("s?b")));
  EXPECT_FALSE(FolderExists(""));
}

TEST(TemporaryNameTest, OnlyNamesOfThePatternAreTemporaries) {
  EXPECT_EQ(platform::TemporaryName(".", 412, 0), ".~vorrel412-0.tmp");
  EXPECT_TRUE(platform::IsTemporaryName(".", ".~vorrel412-0.tmp"));
  EXPECT_TRUE(platform::IsTemporaryName("", "~vorrel1-99.tmp"));
  EXPECT_TRUE(platform::IsTemporaryName(".", ".~vorrel4294967295-0.tmp"));
  for (const char* name :
       {"~vorrel412-0.tmp", ".~vorrel412-0.tmp.bak", ".~vorrel412-.tmp", ".~vorrel-0.tmp", ".~vorrel412.tmp",
        ".~vorrel4x2-0.tmp", ".~vorrel412-0-1.tmp", ".~vorrel.tmp", "report.rtf",
        // Nothing the programs make: an attempt past the last, leading zeros, a process past 32 bits.
        ".~vorrel412-100.tmp", ".~vorrel0412-0.tmp", ".~vorrel412-00.tmp", ".~vorrel4294967296-0.tmp"}) {
    EXPECT_FALSE(platform::IsTemporaryName(".", name)) << name;
  }
  EXPECT_FALSE(platform::IsTemporaryName("", ".~vorrel412-0.tmp"));
}

#ifdef _WIN32
// Names are UTF-8 above the seam; text from the data file is in the ANSI code page (1252
// under the test prefix).
TEST(FileNameTextTest, ConvertsBetweenTheCodePageAndNames) {
  EXPECT_EQ(FileNameFromText("logo.png"), "logo.png");
  EXPECT_EQ(FileNameFromText("\xC5rhus \x80.png"), "\xC3\x85rhus \xE2\x82\xAC.png");  // Århus €.png
  EXPECT_EQ(TextFromFileName("\xC3\x85rhus.png"), "\xC5rhus.png");
  EXPECT_EQ(TextFromFileName("\xC5\x81odz.rtf"), "Lodz.rtf");  // Ł has no place in code page 1252
}
#endif

}  // namespace
}  // namespace report
