/*
 * Tests the file of connections left to remove again. Each case runs under a fresh temporary HOME
 * and captures the log. The round-trip case writes a list, checks the file's mode, reads the list
 * back, then writes an empty list. The damaged-file case plants four kinds of broken text and
 * checks three things for each: the read fails, exactly one error is logged, and a profile
 * operation leaves no file behind.
 */
#include "common/unremoved_connections.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "common/network_connections.h"
#include "common/utilities/data_folder.h"
#include "tests/support/log_capture.h"
#include "tests/support/peer_process.h"
#include "tests/support/test_support.h"

namespace palvine {
namespace {

using test::FileExists;
using test::ReadFile;

class UnremovedConnections : public testing::Test {
 protected:
  // Asked on each use rather than stored, so it is read after homeEnv_ has set HOME.
  std::string File() const { return GetUserDataFolder(kUnremovedConnectionsFileName); }

  test::TempDir home_;
  // Members are built in declaration order, so home_ exists before its path is handed to HOME
  // here; they are destroyed in reverse, so HOME is restored before the folder is removed.
  test::ScopedEnv homeEnv_{"HOME", home_.path()};
  test::LogCapture log_;
};

TEST_F(UnremovedConnections, WrittenOwnerOnlyReadBackAndGoneWhenEmpty) {
  // The second name holds a slash and double quotes, which must come back unchanged.
  const std::vector<UnremovedConnection> written = {{"Campus", ConnectionKind::Wired, "alice@campus.test"},
                                                    {"Guest/Staff \"B\"", ConnectionKind::Wireless, "bob@b.test"}};
  ASSERT_TRUE(WriteUnremovedConnections(written));
  struct stat info {};
  ASSERT_EQ(::stat(File().c_str(), &info), 0);
  // The 07777 mask keeps the setuid, setgid and sticky bits too, so only a plain 0600 passes.
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  std::vector<UnremovedConnection> read;
  EXPECT_TRUE(ReadUnremovedConnections(read));
  EXPECT_EQ(read, written);

  // An empty list removes the file instead of writing an empty one, and reading a missing file
  // then succeeds with nothing.
  ASSERT_TRUE(WriteUnremovedConnections({}));
  EXPECT_FALSE(FileExists(File()));
  EXPECT_TRUE(ReadUnremovedConnections(read));
  EXPECT_TRUE(read.empty());
  // None of the writes or reads above logged a line.
  EXPECT_TRUE(log_.Take().empty());
}

// A file of no use is said once and replaced by the next profile operation,
// which then has nothing to ask again.
TEST_F(UnremovedConnections, ADamagedFileIsReportedAndReplaced) {
  // Each text fails differently: it is not JSON, it is an object instead of a list, it has an
  // unknown kind, or it has a name that is a number.
  const char* damaged[] = {
      "not json",
      R"({"name": "Campus", "kind": "wired", "identity": "i"})",
      R"([{"name": "Campus", "kind": "cable", "identity": "i"}])",
      R"([{"name": 7, "kind": "wired", "identity": "i"}])",
  };
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    test::WriteFile(File(), text);
    // Drains earlier lines so that the count below covers this read alone.
    log_.Take();
    // Starts non-empty to show that a failed read clears the list.
    std::vector<UnremovedConnection> read = {{"left", ConnectionKind::Wired, "over"}};
    EXPECT_FALSE(ReadUnremovedConnections(read));
    EXPECT_TRUE(read.empty());
    auto lines = log_.Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("[ERRO]:Connections to remove again not read : ")) << lines[0];

    // The profile operation that follows replaces the damaged file; it reports no detail and
    // leaves no file, because nothing remains to remove.
    BeginConnectionChanges();
    std::string detail;
    EXPECT_TRUE(ConnectionsFollowStore(detail));
    EXPECT_EQ(detail, "");
    EXPECT_FALSE(FileExists(File()));
  }
}

}  // namespace
}  // namespace palvine
