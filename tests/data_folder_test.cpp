#include "common/utilities/data_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/test_support.h"

namespace palvine {
namespace {

TEST(DataFolder, CreatedOwnerOnlyAndJoinedWithAName) {
  test::TempDir home;
  setenv("HOME", home.path().c_str(), 1);
  EXPECT_EQ(GetUserDataFolder(), home / ".selvo-palvine");
  EXPECT_EQ(GetUserDataFolder("ui.log"), home / ".selvo-palvine/ui.log");
  struct stat info {};
  ASSERT_EQ(stat((home / ".selvo-palvine").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(DataFolder, AnOwnFolderOpenToOthersIsMadeOwnerOnly) {
  for (mode_t mode : {0777u, 0755u, 0701u, 0770u}) {
    test::TempDir home;
    setenv("HOME", home.path().c_str(), 1);
    std::string folder = home / ".selvo-palvine";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(chmod(folder.c_str(), mode), 0);
    EXPECT_EQ(GetUserDataFolder("ui.log"), folder + "/ui.log");
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << std::oct << mode;
  }
}

TEST(DataFolderDeathTest, AFolderOfAnotherUserEndsTheProcess) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  test::TempDir home;
  setenv("HOME", home.path().c_str(), 1);
  std::string folder = home / ".selvo-palvine";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
  EXPECT_EXIT(GetUserDataFolder("profiles.wyqdata"), testing::ExitedWithCode(1),
              "Failed creating folder in user's home directory : mkdir .*: owned by another user");
}

TEST(DataFolderDeathTest, NoHomeEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  setenv("HOME", "", 1);
  EXPECT_EXIT(GetUserDataFolder(), testing::ExitedWithCode(1), "Failed locating user's home directory :");
}

TEST(DataFolderDeathTest, UncreatableFolderEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  test::TempDir dir;
  setenv("HOME", (dir / "missing/parent").c_str(), 1);
  EXPECT_EXIT(GetUserDataFolder(), testing::ExitedWithCode(1),
              "Failed creating folder in user's home directory : mkdir .*: no such file or directory");
}

}  // namespace
}  // namespace palvine
