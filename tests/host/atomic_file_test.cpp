// Output files whole or not there (host/render/atomic_file.h): nothing under
// the name until the file is complete, a failure that leaves nothing, and
// the names that are written in place.
#include "host/render/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "tests/support/headless_test_support.h"

namespace {

namespace fs = std::filesystem;
using headless_test::readFile;
using headless_test::tempPath;

// A fresh folder, removed after the test.
struct Folder {
  std::string path = tempPath("atomic");
  Folder() { fs::create_directories(path); }
  ~Folder() { fs::remove_all(path); }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
  std::set<std::string> names() const {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(path)) out.insert(e.path().filename().string());
    return out;
  }
};

void write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

mode_t modeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(AtomicFile, NothingIsUnderTheNameUntilTheFileIsComplete) {
  struct Case {
    std::string what;
    std::string before;  // the file there before ("" for none)
  };
  for (const Case& c : {Case{"a new file", ""}, Case{"a file there before", "old\n"}}) {
    SCOPED_TRACE(c.what);
    const Folder folder;
    const std::string path = folder / "out.txt";
    if (!c.before.empty()) write(path, c.before);
    std::FILE* f = render::openAtomic(path);
    ASSERT_NE(f, nullptr);
    std::fputs("new\n", f);
    ASSERT_EQ(std::fflush(f), 0);
    // Written, not finished: the name shows what was there before, or nothing.
    EXPECT_EQ(fs::exists(path), !c.before.empty());
    if (!c.before.empty()) {
      EXPECT_EQ(readFile(path), c.before);
    }
    EXPECT_EQ(folder.names().size(), c.before.empty() ? 1u : 2u)
        << "the file being written lies beside it";
    EXPECT_EQ(render::closeAtomic(f), 0);
    EXPECT_EQ(readFile(path), "new\n");
    EXPECT_EQ(folder.names(), std::set<std::string>{"out.txt"});
  }
}

TEST(AtomicFile, AFileGivenUpOnLeavesWhatWasThere) {
  const Folder folder;
  const std::string fresh = folder / "fresh.txt", old = folder / "old.txt";
  write(old, "old\n");
  for (const std::string& path : {fresh, old}) {
    std::FILE* f = render::openAtomic(path);
    ASSERT_NE(f, nullptr);
    std::fputs("half", f);
    render::dropAtomic(f);
  }
  EXPECT_EQ(folder.names(), std::set<std::string>{"old.txt"});
  EXPECT_EQ(readFile(old), "old\n");
}

TEST(AtomicFile, AFailedWriteLeavesNoFileUnderTheName) {
  const Folder folder;
  const std::string path = folder / "out.txt";
  write(path, "an older run's\n");
  std::string error;
  EXPECT_FALSE(render::writeAtomically(
      path,
      [&](const std::string& name, std::string& failure) {
        write(name, "half");
        failure = "cannot write " + name + ": it broke";
        return false;
      },
      error));
  // The message names the file asked for; neither it nor the half is there.
  EXPECT_EQ(error, "cannot write " + path + ": it broke");
  EXPECT_TRUE(folder.names().empty());
}

TEST(AtomicFile, AReplacedFileKeepsItsModeAndALinkKeepsPointingAtIt) {
  const Folder folder;
  const std::string target = folder / "target.txt", link = folder / "link.txt";
  write(target, "old\n");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  ASSERT_EQ(::symlink("target.txt", link.c_str()), 0);
  std::string error;
  ASSERT_TRUE(render::writeAtomically(
      link,
      [](const std::string& name, std::string&) {
        write(name, "new\n");
        return true;
      },
      error))
      << error;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(readFile(target), "new\n");
  EXPECT_EQ(modeOf(target), 0640u);
  EXPECT_EQ(folder.names(), (std::set<std::string>{"link.txt", "target.txt"}));
}

TEST(AtomicFile, DevicesAndLinksToNothingAreWrittenInPlace) {
  const Folder folder;
  // A device: the name is kept, and the bytes go to it.
  std::FILE* f = render::openAtomic("/dev/null");
  ASSERT_NE(f, nullptr);
  std::fputs("gone", f);
  EXPECT_EQ(render::closeAtomic(f), 0);
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  if (fs::exists("/dev/full")) {
    f = render::openAtomic("/dev/full");
    ASSERT_NE(f, nullptr);
    std::fputs("no room", f);
    EXPECT_EQ(render::closeAtomic(f), ENOSPC);
  }
  // A link to nothing: fopen follows it, so does the write.
  const std::string link = folder / "dangling";
  ASSERT_EQ(::symlink("made.txt", link.c_str()), 0);
  f = render::openAtomic(link);
  ASSERT_NE(f, nullptr);
  std::fputs("through\n", f);
  EXPECT_EQ(render::closeAtomic(f), 0);
  EXPECT_EQ(readFile(folder / "made.txt"), "through\n");
  // A folder that does not exist: the system's reason, as fopen gives it.
  errno = 0;
  EXPECT_EQ(render::openAtomic(folder / "no/such/file"), nullptr);
  EXPECT_EQ(errno, ENOENT);
}

TEST(AtomicFile, AProcessThatExitsWithAFileUnfinishedLeavesNone) {
  const Folder folder;
  const std::string path = folder / "out.txt";
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::FILE* f = render::openAtomic(path);
    if (f == nullptr) ::_exit(3);
    std::fputs("never finished\n", f);
    std::exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(folder.names().empty());
}

}  // namespace
