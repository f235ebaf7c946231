// Failing file-system calls: whole runs with the k-th call of one kind failing, for every kind and
// k = 1, 2, ... until a run makes fewer calls of it, once and from then on. After each run the
// report is the old one byte for byte or the complete new one, the inputs are as they were, and
// no other file is in the folder; a temporary is left only while unlink itself fails, and the
// next run removes it.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "report/driver.h"
#include "report/file_access.h"
#include "report/platform/temporary_name.h"
#include "tests/faults/file_faults.h"
#include "tests/support/unique_folder.h"

namespace {

namespace fs = std::filesystem;
using fault::FileCall;

#ifdef _WIN32
constexpr std::string_view kTemporaryPrefix = "";
constexpr int kFailure = 31;        // ERROR_GEN_FAILURE
constexpr int kHeldElsewhere = 32;  // ERROR_SHARING_VIOLATION
#else
constexpr std::string_view kTemporaryPrefix = ".";
constexpr int kFailure = EIO;
constexpr int kHeldElsewhere = EWOULDBLOCK;
#endif

using namespace std::string_literals;
const std::string kPicture = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR a picture"s;
const std::string kTemplate = "{\\rtf1 {\\rtlch\\f0 \\fs20 Dear #NAME#}\\par {\\rtlch\\f0 \\fs20 #PICTURElogo#}\\par}";
const std::string kOldReport = "the old report, every byte of it";

struct Kind {
  FileCall call;
  const char* name;
};
constexpr Kind kKinds[] = {{FileCall::kOpen, "open"},     {FileCall::kLock, "lock"},    {FileCall::kRead, "read"},
                           {FileCall::kWrite, "write"},   {FileCall::kFsync, "fsync"},  {FileCall::kClose, "close"},
                           {FileCall::kRename, "rename"}, {FileCall::kUnlink, "unlink"}};

// A folder with a run's inputs, set up afresh before each run.
class RunFolder : public testing_support::ScratchFolder {
 public:
  RunFolder() : ScratchFolder("vorrel-file-faults-") {}

  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(path())) {
      const std::string name = entry.path().filename().string();
      files[name] = Get(name);
    }
    return files;
  }
  // Every temporary of a replacement made older than a run's patience.
  void AgeTemporaries() const {
    for (const auto& entry : fs::directory_iterator(path())) {
      if (report::platform::IsTemporaryName(kTemporaryPrefix, entry.path().filename().string())) {
        fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::minutes(2));
      }
    }
  }

  // Only the inputs, the old report when asked for, and a stale temporary of a run that was
  // killed when asked for.
  std::vector<std::string> SetUp(bool old_report, bool stale_temporary) const {
    for (const auto& entry : fs::directory_iterator(path())) fs::remove_all(entry.path());
    Put("data.txt", "NAME:John\r\nPICTURE:logo:" + Name("logo.png"));
    Put("template.rtf", kTemplate);
    Put("logo.png", kPicture);
    if (old_report) Put("report.rtf", kOldReport);
    if (stale_temporary) {
      Put(StaleName(), "left by a killed run");
      AgeTemporaries();
    }
    return {Name("data.txt"), Name("template.rtf"), Name("report.rtf")};
  }
  static std::string StaleName() { return report::platform::TemporaryName(kTemporaryPrefix, 999999, 0); }
};

// What the folder holds before a run besides the inputs.
struct Folder {
  bool old_report;
  bool stale_temporary;
};

// The reports a run may leave: the complete one, or the one without the picture when reading
// the picture failed (a picture that cannot be read leaves its marker, as a missing one does).
struct Reports {
  std::string complete;
  std::string without_picture;
};

Reports ReportsOf(const RunFolder& folder) {
  Reports reports;
  report::RunReport(folder.SetUp(false, false));
  reports.complete = folder.Get("report.rtf");
  const std::vector<std::string> arguments = folder.SetUp(false, false);
  fs::remove(folder.Name("logo.png"));
  report::RunReport(arguments);
  reports.without_picture = folder.Get("report.rtf");
  return reports;
}

// What is wrong with the folder after a run that began with before; empty when nothing is.
std::string Problems(const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after,
                     const Reports& reports, bool temporary_may_stay) {
  std::string problems;
  for (const char* input : {"data.txt", "template.rtf", "logo.png"}) {
    if (!after.contains(input) || after.at(input) != before.at(input)) problems += std::string(input) + " changed; ";
  }
  const auto old_report = before.find("report.rtf");
  const auto report = after.find("report.rtf");
  if (report == after.end()) {
    if (old_report != before.end()) problems += "the old report is gone; ";
  } else if (report->second != reports.complete && report->second != reports.without_picture &&
             (old_report == before.end() || report->second != old_report->second)) {
    problems += "damaged report: " + report->second + "; ";
  }
  for (const auto& [name, content] : after) {
    if (before.contains(name) || name == "report.rtf") continue;
    if (!temporary_may_stay || !report::platform::IsTemporaryName(kTemporaryPrefix, name)) {
      problems += "left behind: " + name + "; ";
    }
  }
  return problems;
}

TEST(FailingFileCalls, EveryRunLeavesTheOldReportOrTheWholeNewOne) {
  const RunFolder folder;
  const Reports reports = ReportsOf(folder);
  ASSERT_NE(reports.complete.find("Dear John"), std::string::npos);
  ASSERT_NE(reports.complete.find("89504E47"), std::string::npos);
  ASSERT_NE(reports.complete, reports.without_picture);
  const std::set<std::string> clean = {"data.txt", "logo.png", "report.rtf", "template.rtf"};

  for (const Folder setup : {Folder{true, true}, Folder{false, false}}) {
    for (const Kind& kind : kKinds) {
      for (const bool persistent : {false, true}) {
        for (uint64_t k = 1;; ++k) {
          SCOPED_TRACE(testing::Message() << kind.name << " call " << k << (persistent ? " and after" : "")
                                          << (setup.old_report ? ", old report" : ", no report"));
          const std::vector<std::string> arguments = folder.SetUp(setup.old_report, setup.stale_temporary);
          const std::map<std::string, std::string> before = folder.Files();
          bool failed = false;
          {
            const fault::ScopedFileFailure failure(kind.call, k, persistent,
                                                   kind.call == FileCall::kLock ? kHeldElsewhere : kFailure);
            EXPECT_EQ(report::RunReport(arguments), 0);
            failed = fault::FileCallFailed();
          }
          const std::string problems = Problems(before, folder.Files(), reports, kind.call == FileCall::kUnlink);
          EXPECT_EQ(problems, "");

          // The next run, with nothing failing, finds every leftover stale and removes it.
          folder.AgeTemporaries();
          report::RunReport(arguments);
          std::set<std::string> names;
          for (const auto& entry : folder.Files()) names.insert(entry.first);
          EXPECT_EQ(names, clean);
          EXPECT_EQ(folder.Get("report.rtf"), reports.complete);

          if (!failed || !problems.empty() || names != clean) break;
          ASSERT_LT(k, 1000u) << "the run never completes";
        }
      }
    }
  }
}

TEST(FailingFileCalls, ShortReadsStillReadTheWholeFile) {
  const RunFolder folder;
  const std::string complete = ReportsOf(folder).complete;
  const std::vector<std::string> arguments = folder.SetUp(true, false);
  fault::LimitFileReads(3);
  report::RunReport(arguments);
  fault::LimitFileReads(0);
  EXPECT_EQ(folder.Get("report.rtf"), complete);
}

#ifndef _WIN32
TEST(FailingFileCalls, AFileSystemWithoutLocksIsUsedWithoutThem) {
  const RunFolder folder;
  const std::string complete = ReportsOf(folder).complete;
  const std::vector<std::string> arguments = folder.SetUp(true, true);
  {
    const fault::ScopedFileFailure no_locks(FileCall::kLock, 1, true, ENOLCK);
    report::RunReport(arguments);
  }
  EXPECT_EQ(folder.Get("report.rtf"), complete);
  // Without locks a live run's temporary cannot be told from a dead one's: none is removed.
  EXPECT_TRUE(folder.Files().contains(RunFolder::StaleName()));
}

// A new report never takes the place of a file that appeared at its name during the write,
// also where the file system refuses the no-replace flag (FUSE answers EINVAL) and the run
// looks before a plain rename instead; and there it is still written when nothing appeared.
TEST(FailingFileCalls, ANewReportReplacesNoFileThatAppeared) {
  const RunFolder folder;
  const std::string report = folder.Name("report.rtf");
#ifdef _WIN32
  const std::vector<int> flag_refusals = {0};
#else
  const std::vector<int> flag_refusals = {0, EINVAL};
#endif
  for (const int refusal : flag_refusals) {
    for (const bool appears : {false, true}) {
      folder.SetUp(false, false);
      fault::FailFileCall(FileCall::kRename, refusal != 0 ? 1 : 0, false, refusal);
      if (appears) fault::WatchFileCall(FileCall::kRename, 1, [&] { folder.Put("report.rtf", "appeared"); });
      EXPECT_EQ(report::WriteWholeFile(report, "new"), !appears) << refusal;
      EXPECT_EQ(folder.Get("report.rtf"), appears ? "appeared" : "new") << refusal;
      if (appears) {
        EXPECT_EQ(report::FailureReason(), "another file took its name while the new one was written");
      }
      EXPECT_EQ(folder.Files().size(), 4u) << "a temporary was left";
    }
  }
  fault::FailFileCall(FileCall::kOpen, 0, false, 0);
}

#ifndef _WIN32
// A signal that ends the run just after the temporary is made, before the handler that removes
// it is in place, waits for that handler, which then removes the temporary.
TEST(FailingFileCalls, ASignalAsTheTemporaryIsMadeLeavesNone) {
  const RunFolder folder;
  folder.SetUp(false, false);
  const auto before = folder.Files();
  EXPECT_EXIT(
      {
        fault::FailFileCall(FileCall::kOpen, 0, false, 0);
        // The first lock of a run that has no report and no leftovers is its temporary's.
        fault::WatchFileCall(FileCall::kLock, 1, [] { std::raise(SIGTERM); });
        report::WriteWholeFile(folder.Name("report.rtf"), "new");
        std::exit(0);
      },
      testing::KilledBySignal(SIGTERM), "");
  EXPECT_EQ(folder.Files(), before) << "a temporary was left";
}
#endif

TEST(FailingFileCalls, TheFolderIsSyncedAfterTheRename) {
  const RunFolder folder;
  folder.SetUp(true, false);
  fault::FailFileCall(FileCall::kOpen, 0, false, 0);
  ASSERT_TRUE(report::WriteWholeFile(folder.Name("report.rtf"), "new"));
  const std::vector<FileCall>& calls = fault::FileCallLog();
  const auto rename = std::find(calls.begin(), calls.end(), FileCall::kRename);
  ASSERT_NE(rename, calls.end());
  EXPECT_NE(std::find(rename, calls.end(), FileCall::kFsync), calls.end()) << "no fsync after the rename";
}

TEST(FailingFileCalls, TheTemporaryIsPrivateFromItsFirstByte) {
  const RunFolder folder;
  folder.SetUp(true, false);
  const std::string report = folder.Name("report.rtf");
  for (const mode_t mode : {0640, 04755, 0604}) {
    chmod(report.c_str(), mode);
    std::vector<mode_t> seen;
    fault::FailFileCall(FileCall::kOpen, 0, false, 0);
    fault::WatchFileCall(FileCall::kWrite, 1, [&] {
      for (const auto& entry : fs::directory_iterator(fs::path(report).parent_path())) {
        struct stat info;
        if (report::platform::IsTemporaryName(kTemporaryPrefix, entry.path().filename().string()) &&
            stat(entry.path().c_str(), &info) == 0) {
          seen.push_back(info.st_mode & 07777);
        }
      }
    });
    ASSERT_TRUE(report::WriteWholeFile(report, "private text"));
    EXPECT_EQ(seen, std::vector<mode_t>{0600}) << "the temporary as its first byte was written";
    struct stat info;
    ASSERT_EQ(stat(report.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode & 0777) << "the report's mode, set-id bits dropped";
  }
}
#endif

}  // namespace
