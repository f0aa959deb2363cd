// The whole-file write every save and export goes through: written where a
// link points, permission bits kept, anything but a regular file refused,
// nothing lost on failure.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/file_write.h"
#include "platform/types.h"

namespace fs = std::filesystem;

namespace {

class FileWriteTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("velmora_write_" + std::to_string(::getpid()) + "_" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "sub");
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void Write(const fs::path& path, const std::string& text) {
    WriteFileAtomic(path.string(), std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }
  static mode_t Mode(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
  }
  // Every entry below dir_, for checking that no temporary file is left.
  std::size_t Entries() const {
    return static_cast<std::size_t>(std::distance(fs::recursive_directory_iterator(dir_), {}));
  }

  fs::path dir_;
};

TEST_F(FileWriteTest, LinksAreWrittenThroughAndStayLinks) {
  struct Row {
    const char* name;
    fs::path link, target;
    fs::path points;  // what the (first) link holds
  };
  const Row rows[] = {
      {"absolute", dir_ / "abs.png", dir_ / "sub" / "a.png", dir_ / "sub" / "a.png"},
      {"relative from the link's folder", dir_ / "rel.png", dir_ / "sub" / "r.png", "sub/r.png"},
      {"dangling: the file is made", dir_ / "new.png", dir_ / "sub" / "made.png", "sub/made.png"},
  };
  for (const Row& row : rows) {
    if (std::string(row.name).find("dangling") == std::string::npos) {
      std::ofstream(row.target) << "old";
    }
    fs::create_symlink(row.points, row.link);
    Write(row.link, "new bytes");
    EXPECT_TRUE(fs::is_symlink(row.link)) << row.name;
    EXPECT_EQ(fs::read_symlink(row.link), row.points) << row.name;
    EXPECT_EQ(Read(row.target), "new bytes") << row.name;
  }
  // A chain of links ends at the file.
  fs::create_symlink("abs.png", dir_ / "chain.png");
  Write(dir_ / "chain.png", "via chain");
  EXPECT_EQ(Read(dir_ / "sub" / "a.png"), "via chain");
  EXPECT_EQ(Entries(), 8u);  // sub, three files in it and four links: no temporary file left
}

TEST_F(FileWriteTest, PermissionBitsOfAnExistingFileAreKept) {
  for (mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0755}, mode_t{0444}}) {
    const fs::path file = dir_ / ("kept" + std::to_string(mode));
    std::ofstream(file) << "old";
    ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    Write(file, "new");
    EXPECT_EQ(Read(file), "new");
    EXPECT_EQ(Mode(file), mode) << std::oct << mode;
  }
  const mode_t mask = ::umask(027);
  Write(dir_ / "fresh", "x");
  ::umask(mask);
  EXPECT_EQ(Mode(dir_ / "fresh"), mode_t{0640});
}

TEST_F(FileWriteTest, TargetsThatAreNoRegularFileAreRefusedAndLeftAlone) {
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  // A device node of our own (where the system lets us make one): a write
  // that wrongly replaced it must not hit a real device.
  const bool device = ::mknod((dir_ / "device").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
  fs::create_symlink("sub", dir_ / "to-folder");
  fs::create_symlink("loop-b", dir_ / "loop-a");
  fs::create_symlink("loop-a", dir_ / "loop-b");
  const std::size_t before = Entries();
  struct Row {
    fs::path path;
    const char* reason;
  };
  const Row rows[] = {
      {dir_ / "sub", "folder"},
      {dir_ / "to-folder", "folder"},
      {dir_ / "fifo", "FIFO"},
      {dir_ / "device", "device"},
      {dir_ / "loop-a", "symbolic links"},
      {dir_ / "missing" / "x.png", "No such file"},
  };
  for (const Row& row : rows) {
    if (row.path == dir_ / "device" && !device) continue;
    try {
      Write(row.path, "bytes");
      ADD_FAILURE() << row.path << ": no error";
    } catch (const EFileError& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind("Cannot create file \"" + row.path.string() + "\". ", 0), 0u) << message;
      EXPECT_NE(message.find(row.reason), std::string::npos) << message;
    }
  }
  EXPECT_EQ(Entries(), before);
  EXPECT_TRUE(fs::is_fifo(dir_ / "fifo"));
  EXPECT_TRUE(fs::is_directory(dir_ / "sub"));
}

}  // namespace
