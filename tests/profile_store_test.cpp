/*
 * Tests the encrypted profile store under the listing and refresh calls: saving the working
 * profile, replacing matches, delete and revoke, legacy plaintext forms, and files it cannot read
 * or should not trust. The fixture points HOME at a temporary folder, resets the cached store and
 * captures log lines. SetWorking fills Engine().CurrentProfile as an add would; SaveCurrentProfile
 * merges it into the file, and ResetProfileStoreForTesting stands in for a new process reading the
 * same files.
 */
#include "common/data/profile_store.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <random>
#include <thread>

#include "common/data/engine_state.h"
#include "common/utilities/data_folder.h"
#include "common/utilities/encryption.h"
#include "common/utilities/file_io.h"
#include "lib/palvine.h"
#include "tests/support/command.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_support.h"

namespace palvine {
namespace {

using test::FileExists;
using test::ReadFile;
using test::TempDir;

// Substring match across lines, so a check passes when the text appears anywhere in a line, after
// the level prefix or before a cause.
bool Contains(const std::vector<std::string>& lines, std::string_view text) {
  for (const auto& line : lines)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// The working profile an add would have built.
void SetWorking(const std::string& configUrl, const std::string& token, const std::string& organization,
                const std::string& endpointConfig = "") {
  // The whole working profile is reset first, so fields from an earlier call never carry over.
  PalvineProfile& p = Engine().CurrentProfile;
  p = PalvineProfile();
  // The otp- prefix tells the OTP apart from the token. The first save keeps it, while a replacing
  // save stores the token in the OTP field, as the replace test shows.
  p.Motp = json::ByteString::FromText("otp-" + token);
  p.MconfigEndPointUrl = configUrl;
  p.MaccessToken.MaccessToken = json::ByteString::FromText(token);
  // With no separate endpoint, Mendpoints.Mconfig repeats the configuration URL; a distinct value
  // shows whether the save copies it into MconfigEndPointUrl.
  p.Mendpoints.Mconfig = endpointConfig.empty() ? configUrl : endpointConfig;
  p.MuserInfo.MorganizationName = organization;
}

class ProfileStore : public testing::Test {
 protected:
  void SetUp() override {
    setenv("HOME", home_.path().c_str(), 1);
    ResetProfileStoreForTesting();
    Engine().CurrentProfile = PalvineProfile();
  }
  std::string StorePath() const { return home_ / ".selvo-palvine/profiles.wyqdata"; }

  // Decrypts the store with the current key and returns its JSON text.
  std::string Plaintext() {
    SecureBytes plain;
    std::string error;
    EXPECT_TRUE(encryption::DecryptBytesWithSecureGPG(ToSecureBytes(ReadFile(StorePath())), plain, error)) << error;
    return std::string(AsText(plain));
  }

  void WritePlaintextStore(std::string_view plaintext) {
    SecureBytes out;
    std::string error;
    // Called only to create the data folder before the file is written into it.
    GetUserDataFolder();
    ASSERT_TRUE(encryption::EncryptBytesWithSecureGPG(ToSecureBytes(plaintext), out, error)) << error;
    test::WriteFile(StorePath(), AsText(out));
  }

  TempDir home_;
  test::LogCapture log_;
};

// A missing file counts as zero profiles and is logged as info, not as an error. The first save
// creates the file with mode 0600.
TEST_F(ProfileStore, NoStoreFileThenFirstSaveCreatesAnOwnerOnlyFile) {
  EXPECT_EQ(GetProfileCount(), 0);
  EXPECT_TRUE(Contains(log_.Take(), "[INFO]:No profiles exist"));
  SetWorking("https://a/config", "tok-a", "Org A");
  ASSERT_TRUE(SaveCurrentProfile());
  struct stat info {};
  ASSERT_EQ(stat(StorePath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(GetProfileCount(), 1);
  EXPECT_TRUE(Contains(log_.Take(), "[INFO]:Profile data updated"));
  // A new process reads the same profile from the file.
  ResetProfileStoreForTesting();
  EXPECT_EQ(GetProfileByIndex(0).MuserInfo.MorganizationName, "Org A");
  EXPECT_EQ(GetProfileByIndex(0).Motp.text(), "otp-tok-a");
}

// The third save has A's configuration URL, so it replaces index 0 in place and B stays at index
// 1. The replacement stores the access token as OTP and the endpoint configuration as its URL.
TEST_F(ProfileStore, SameConfigurationUrlReplacesInPlaceWithTokenAndEndpointRewritten) {
  SetWorking("https://a/config", "tok-a", "Org A");
  ASSERT_TRUE(SaveCurrentProfile());
  SetWorking("https://b/config", "tok-b", "Org B");
  ASSERT_TRUE(SaveCurrentProfile());
  SetWorking("https://a/config", "tok-a2", "Org A renamed", "https://a/config-v2");
  ASSERT_TRUE(SaveCurrentProfile());
  ASSERT_EQ(GetProfileCount(), 2);
  PalvineProfile first = GetProfileByIndex(0);
  EXPECT_EQ(first.MuserInfo.MorganizationName, "Org A renamed");
  EXPECT_EQ(first.Motp.text(), "tok-a2");
  EXPECT_EQ(first.MconfigEndPointUrl, "https://a/config-v2");
  EXPECT_EQ(GetProfileByIndex(1).MuserInfo.MorganizationName, "Org B");
  // The working profile itself is untouched by the rewrite.
  EXPECT_EQ(Engine().CurrentProfile.Motp.text(), "otp-tok-a2");
}

// The test expects both stored entries to match the working profile and to be overwritten with the
// same data. Deleting index 0 then removes only one of them.
TEST_F(ProfileStore, TwoMatchesAreBothReplacedAndDeleteRemovesTheFirst) {
  WritePlaintextStore(
      R"([{"mConfigEndPointUrl":"https://x/config","mUserInfo":{"organization_name":"one"}},)"
      R"({"mConfigEndPointUrl":"https://y/config","mAccessToken":{"access_token":"dG9r"},"mUserInfo":{"organization_name":"two"}}])");
  SetWorking("https://x/config", "tok", "same", "https://x/config");
  ASSERT_TRUE(SaveCurrentProfile());
  ASSERT_EQ(GetProfileCount(), 2);
  EXPECT_EQ(GetProfileByIndex(0), GetProfileByIndex(1));
  EXPECT_EQ(GetProfileByIndex(1).MuserInfo.MorganizationName, "same");
  ASSERT_TRUE(DeleteCurrentProfile(GetProfileByIndex(0), 0));
  EXPECT_EQ(GetProfileCount(), 1);
  EXPECT_TRUE(Contains(log_.Take(), "[INFO]: Removed Profile with detail: same"));
}

// Deleting the last profile writes an empty JSON array instead of removing the file; a fresh read
// gives zero.
TEST_F(ProfileStore, DeletingTheLastProfileLeavesAnEmptyListInTheFile) {
  SetWorking("https://a/config", "tok-a", "Org A");
  ASSERT_TRUE(SaveCurrentProfile());
  ASSERT_TRUE(DeleteCurrentProfile(GetProfileByIndex(0), 0));
  EXPECT_EQ(Plaintext(), "[]");
  ResetProfileStoreForTesting();
  EXPECT_EQ(GetProfileCount(), 0);
}

// A delete or revoke the store refuses: false, its line in the log and the
// file as it was.
struct RefusedChange {
  const char* name;
  bool stored;  // one profile is saved first
  std::function<bool()> change;
  std::string logged;
};

// Lets gtest print a case by its name instead of dumping the bytes of the std::function.
void PrintTo(const RefusedChange& c, std::ostream* out) { *out << c.name; }

class ProfileStoreRefuses : public ProfileStore, public testing::WithParamInterface<RefusedChange> {};

TEST_P(ProfileStoreRefuses, TheChangeAndLeavesTheFile) {
  const RefusedChange& c = GetParam();
  if (c.stored) {
    SetWorking("https://a/config", "tok-a", "Org A");
    ASSERT_TRUE(SaveCurrentProfile());
  }
  // Compares raw bytes, or "(none)" while no file exists, so a refused change that creates a file
  // still fails.
  auto bytes = [&] { return FileExists(StorePath()) ? ReadFile(StorePath()) : std::string("(none)"); };
  std::string before = bytes();
  // Discards the save's lines so the check sees only those of the change.
  log_.Take();
  EXPECT_FALSE(c.change());
  EXPECT_TRUE(Contains(log_.Take(), c.logged));
  EXPECT_EQ(bytes(), before);
}

// Two deletes with nothing stored, and two revokes around a single stored profile where only index
// 0 exists. The last lambda names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileStoreRefuses,
    testing::Values(
        RefusedChange{"DeleteWithoutCriteria", false,
                      [] {
                        // A default profile gives the delete nothing to match on.
                        return DeleteCurrentProfile(PalvineProfile(), 0);
                      },
                      "[ERRO]:No deletion criteria found"},
        RefusedChange{"DeleteOfAProfileNotStored", false,
                      [] {
                        SetWorking("https://missing/config", "t", "Nobody");
                        return DeleteCurrentProfile(Engine().CurrentProfile, 0);
                      },
                      "[ERRO]: Failed finding profile with detail: Nobody"},
        RefusedChange{"RevokeBeforeTheFirstIndex", true, [] { return Lib_RevokeCurrentProfile(-1, true); },
                      "[ERRO]:Invalid profile index"},
        RefusedChange{"RevokePastTheLastIndex", true, [] { return Lib_RevokeCurrentProfile(1, true); },
                      "[ERRO]:Invalid profile index"}),
    [](const testing::TestParamInfo<RefusedChange>& info) { return std::string(info.param.name); });

// The revoke flag is written to the file and is still set after a reset.
TEST_F(ProfileStore, RevokeMarksTheStoredProfile) {
  SetWorking("https://a/config", "tok-a", "Org A");
  ASSERT_TRUE(SaveCurrentProfile());
  ASSERT_TRUE(Lib_RevokeCurrentProfile(0, true));
  ResetProfileStoreForTesting();
  EXPECT_TRUE(GetProfileByIndex(0).MIsRevoked);
}

// An OTP stored in plain text is accepted by the legacy read path and logged. The next save writes
// the canonical encoded form instead of the plain text.
TEST_F(ProfileStore, PlainTextTokensAreNormalisedByTheLegacyPath) {
  WritePlaintextStore(R"([{"mOtp":"abc","mAccessToken":{"access_token":"YWJj"},"mConfigEndPointUrl":"u"}])");
  ASSERT_EQ(GetProfileCount(), 1);
  EXPECT_EQ(GetProfileByIndex(0).Motp.text(), "abc");
  EXPECT_TRUE(Contains(log_.Take(), "[INFO]:Legacy fallback: normalized plaintext token fields to base64"));
  ASSERT_TRUE(RevokeCurrentProfile(0, false));  // any save writes the canonical form
  EXPECT_NE(Plaintext().find(R"("mOtp":"YWJj")"), std::string::npos);
}

// A store that decrypts to broken JSON leaves the cached list in place and logs both the current
// and the legacy parse failure.
TEST_F(ProfileStore, CorruptPlaintextKeepsTheListAndSaysSo) {
  SetWorking("https://a/config", "tok-a", "Org A");
  ASSERT_TRUE(SaveCurrentProfile());
  WritePlaintextStore("{not json");
  EXPECT_EQ(GetProfileCount(), 1);  // the list in memory stays
  auto lines = log_.Take();
  EXPECT_TRUE(Contains(lines, "[ERRO]:Corrupt Json data in profile"));
  EXPECT_TRUE(Contains(lines, "[ERRO]:json conversion error (legacy path):"));
}

// Writing the file directly, without the store's calls, still changes the count: a read notices
// the replaced file and reloads it.
TEST_F(ProfileStore, AFileReplacedBehindTheEnginesBackIsReloaded) {
  SetWorking("https://a/config", "tok-a", "Org A");
  ASSERT_TRUE(SaveCurrentProfile());
  EXPECT_EQ(GetProfileCount(), 1);
  WritePlaintextStore(R"([{"mConfigEndPointUrl":"1"},{"mConfigEndPointUrl":"2"}])");
  EXPECT_EQ(GetProfileCount(), 2);
  EXPECT_EQ(GetProfileByIndex(1).MconfigEndPointUrl, "2");
}

// The failed save leaves neither the file bytes nor the list in memory changed; VisitProfiles
// walks the cached list, and its second argument goes unused here.
TEST_F(ProfileStore, AFailedSaveLeavesTheListAsItWas) {
  SetWorking("https://a/config", "tok-a", "Org A");
  ASSERT_TRUE(SaveCurrentProfile());
  // A folder in the storage key's place: encryption fails even for root.
  std::string key = home_ / ".selvo-palvine/rsa_key.pem";
  ASSERT_EQ(unlink(key.c_str()), 0);
  ASSERT_EQ(mkdir(key.c_str(), 0700), 0);
  std::string bytes = ReadFile(StorePath());
  SetWorking("https://b/config", "tok-b", "Org B");
  EXPECT_FALSE(SaveCurrentProfile());
  auto lines = log_.Take();
  EXPECT_TRUE(Contains(lines, "[ERRO]:failed protecting"));
  EXPECT_TRUE(Contains(lines, "[ERRO]:Error Saving Profile Data"));
  EXPECT_EQ(ReadFile(StorePath()), bytes);
  VisitProfiles([](const std::vector<PalvineProfile>& list, uint64_t) {
    for (const auto& p : list) EXPECT_NE(p.MconfigEndPointUrl, "https://b/config");
  });
}

// An open failure is logged with the path and the system's reason.
TEST_F(ProfileStore, AFolderInTheStoresPlaceFailsTheWrite) {
  GetUserDataFolder();
  ASSERT_EQ(mkdir(StorePath().c_str(), 0700), 0);
  std::string error;
  EXPECT_FALSE(SaveDataToFile(ToSecureBytes("[]"), StorePath(), error));
  EXPECT_TRUE(Contains(log_.Take(), "[ERRO]:Failed writing to file :open " + StorePath() + ": is a directory"));
}

// With the key gone, the store no longer decrypts and a read gives zero. The next save moves the
// old file aside under a .unreadable- name before writing, so its bytes survive.
TEST_F(ProfileStore, AStoreThatNoLongerDecryptsIsSetAsideNotOverwritten) {
  SetWorking("https://a/config", "tok-a", "Org A");
  ASSERT_TRUE(SaveCurrentProfile());
  std::string original = ReadFile(StorePath());
  // Another storage key: the store no longer opens.
  ASSERT_EQ(unlink((home_ / ".selvo-palvine/rsa_key.pem").c_str()), 0);
  ResetProfileStoreForTesting();
  EXPECT_EQ(GetProfileCount(), 0);
  SetWorking("https://b/config", "tok-b", "Org B");
  ASSERT_TRUE(SaveCurrentProfile());
  auto lines = log_.Take();
  EXPECT_TRUE(Contains(lines, "[ERRO]:Error reading profiles data :"));
  std::string aside;
  for (const auto& line : lines) {
    // The moved-aside path follows kUnreadableMovedAside in the log line; if there are several
    // such lines, the last one wins.
    auto at = line.find(kUnreadableMovedAside);
    if (at != std::string::npos) aside = line.substr(at + kUnreadableMovedAside.size());
  }
  ASSERT_FALSE(aside.empty());
  EXPECT_TRUE(aside.starts_with(StorePath() + ".unreadable-"));
  EXPECT_EQ(ReadFile(aside), original);
  EXPECT_EQ(GetProfileCount(), 1);
}

// If the unreadable store cannot be moved aside, the save fails and the original file is kept.
TEST_F(ProfileStore, AnUnreadableStoreThatCannotBeSetAsideIsNotOverwritten) {
  SetWorking("https://a/config", "tok-a", "Org A");
  ASSERT_TRUE(SaveCurrentProfile());
  std::string original = ReadFile(StorePath());
  ASSERT_EQ(unlink((home_ / ".selvo-palvine/rsa_key.pem").c_str()), 0);
  ResetProfileStoreForTesting();
  EXPECT_EQ(GetProfileCount(), 0);
  // Folders at every name the store could be set aside under for a while.
  std::time_t now = std::time(nullptr);
  // The test treats the aside suffix as a seconds count from std::time, so folders from one second
  // before to two minutes after now block every rename the save could try.
  for (std::time_t t = now - 1; t < now + 120; ++t)
    ASSERT_EQ(mkdir((StorePath() + ".unreadable-" + std::to_string(t)).c_str(), 0700), 0);
  log_.Take();
  SetWorking("https://b/config", "tok-b", "Org B");
  EXPECT_FALSE(SaveCurrentProfile());
  auto lines = log_.Take();
  EXPECT_TRUE(Contains(lines, "[ERRO]:" + std::string(kUnreadableNotMoved) + "rename " + StorePath() + ": is a directory"));
  EXPECT_TRUE(Contains(lines, "[ERRO]:Error Saving Profile Data"));
  EXPECT_EQ(ReadFile(StorePath()), original);
  EXPECT_EQ(GetProfileCount(), 0);
}

// A failed read is logged once. The 99 further counts through both the internal and the exported
// call log nothing, and no key is created meanwhile. Putting the key back counts as a change, so
// the store is read again.
TEST_F(ProfileStore, AnUnreadableStoreIsReadOnceWhileNothingChangesAndNeverGainsAKey) {
  SetWorking("https://a/config", "tok-a", "Org A");
  ASSERT_TRUE(SaveCurrentProfile());
  std::string key = home_ / ".selvo-palvine/rsa_key.pem";
  std::string savedKey = ReadFile(key);
  ASSERT_EQ(unlink(key.c_str()), 0);
  ResetProfileStoreForTesting();
  log_.Take();
  EXPECT_EQ(GetProfileCount(), 0);
  auto first = log_.Take();
  EXPECT_TRUE(Contains(first, "[ERRO]:Error reading profiles data :"));
  // The cause names the current format's failure, not only the legacy one's.
  EXPECT_TRUE(Contains(first, "(current format: open " + key + ": no such file or directory)"));
  for (int i = 0; i < 99; ++i) {
    EXPECT_EQ(GetProfileCount(), 0);
    EXPECT_EQ(Lib_ProfileCount(), 0);
  }
  EXPECT_EQ(log_.Take(), std::vector<std::string>{}) << "the same failure was read and logged again";
  EXPECT_FALSE(FileExists(key));
  // Once its key is back the store is read again.
  test::WriteFile(key, savedKey);
  EXPECT_EQ(GetProfileCount(), 1);
  EXPECT_EQ(GetProfileByIndex(0).MuserInfo.MorganizationName, "Org A");
}

// A store that opens but holds no profile list is as unreadable as one that
// does not open: read and logged once while it stays, never overwritten.
TEST_F(ProfileStore, AStoreThatDecryptsButDoesNotDecodeIsSetAsideNotOverwritten) {
  struct Case {
    const char* name;
    const char* plaintext;
    std::string_view logged;
  } cases[] = {
      {"not JSON", "{not json", kCorruptJson},
      {"an object, not a list", R"({"mConfigEndPointUrl":"https://a/config"})", kLegacyConversionError},
      {"a list of texts", R"(["https://a/config"])", kLegacyConversionError},
      {"a profile with a field of another type", R"([{"mConfigEndPointUrl":5}])", kLegacyFinalFailed},
  };
  // Each case starts from a removed data folder, so keys and aside files from earlier cases do not
  // interfere.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::RemoveTree(home_ / ".selvo-palvine");
    ResetProfileStoreForTesting();
    SetWorking("https://a/config", "tok-a", "Org A");
    ASSERT_TRUE(SaveCurrentProfile());
    // Re-encrypts under the same key, so decryption succeeds and only decoding fails.
    WritePlaintextStore(c.plaintext);
    std::string original = ReadFile(StorePath());
    log_.Take();
    EXPECT_EQ(GetProfileCount(), 1);  // the list in memory stays
    EXPECT_TRUE(Contains(log_.Take(), "[ERRO]:" + std::string(c.logged)));
    for (int i = 0; i < 99; ++i) {
      EXPECT_EQ(GetProfileCount(), 1);
      EXPECT_EQ(Lib_ProfileCount(), 1);
    }
    EXPECT_EQ(log_.Take(), std::vector<std::string>{}) << "the same store was decoded and logged again";
    SetWorking("https://b/config", "tok-b", "Org B");
    // The save moves the undecodable store aside and writes the cached A together with B, so a
    // fresh read finds two profiles.
    ASSERT_TRUE(SaveCurrentProfile());
    std::string aside;
    for (const auto& line : log_.Take()) {
      auto at = line.find(kUnreadableMovedAside);
      if (at != std::string::npos) aside = line.substr(at + kUnreadableMovedAside.size());
    }
    ASSERT_FALSE(aside.empty()) << "the store was overwritten";
    EXPECT_EQ(ReadFile(aside), original);
    ResetProfileStoreForTesting();
    ASSERT_EQ(GetProfileCount(), 2);
    EXPECT_EQ(GetProfileByIndex(1).MuserInfo.MorganizationName, "Org B");
  }
}

// Files another user could have planted or changed are never trusted with
// the user's secrets: such a store is set aside and the new one is owner-only.
TEST_F(ProfileStore, AStoreOthersCouldHaveWrittenIsSetAsideAndTheNewOneIsOwnerOnly) {
  struct Case {
    const char* name;
    int (*plant)(const std::string& store);
    std::string_view cause;
    bool needsRoot;
  } cases[] = {
      {"writable by others", [](const std::string& p) { return chmod(p.c_str(), 0666); }, kWritableByOthers, false},
      {"writable by the group", [](const std::string& p) { return chmod(p.c_str(), 0620); }, kWritableByOthers, false},
      {"owned by another user", [](const std::string& p) { return chown(p.c_str(), 65534, 65534); },
       kOwnedByAnotherUser, true},
      {"a FIFO", [](const std::string& p) { return unlink(p.c_str()) == 0 ? mkfifo(p.c_str(), 0600) : -1; },
       kNotRegularFile, false},
  };
  for (const auto& c : cases) {
    if (c.needsRoot && geteuid() != 0) continue;  // only root can give a file away
    test::RemoveTree(home_ / ".selvo-palvine");
    ResetProfileStoreForTesting();
    SetWorking("https://a/config", "tok-a", "Org A");
    ASSERT_TRUE(SaveCurrentProfile()) << c.name;
    // Changes the saved store's mode, owner or file type after this user wrote it.
    ASSERT_EQ(c.plant(StorePath()), 0) << c.name;
    ResetProfileStoreForTesting();
    log_.Take();
    // Such a file is refused at open, giving zero profiles and the cause in the log.
    EXPECT_EQ(GetProfileCount(), 0) << c.name;
    EXPECT_TRUE(Contains(log_.Take(), "[ERRO]:Cant read file :open " + StorePath() + ": " + std::string(c.cause)))
        << c.name;
    SetWorking("https://b/config", "tok-b", "Org B");
    ASSERT_TRUE(SaveCurrentProfile()) << c.name;
    // The save sets the refused file aside and writes a new store.
    EXPECT_TRUE(Contains(log_.Take(), "[ERRO]:" + std::string(kUnreadableMovedAside))) << c.name;
    struct stat info {};
    // lstat describes the path itself, so a FIFO or a link left in place could not pass as a
    // regular file.
    ASSERT_EQ(lstat(StorePath().c_str(), &info), 0) << c.name;
    EXPECT_TRUE(S_ISREG(info.st_mode)) << c.name;
    EXPECT_EQ(info.st_uid, geteuid()) << c.name;
    EXPECT_EQ(info.st_mode & 0777, 0600u) << c.name;
    ResetProfileStoreForTesting();
    ASSERT_EQ(GetProfileCount(), 1) << c.name;
    EXPECT_EQ(GetProfileByIndex(0).MuserInfo.MorganizationName, "Org B") << c.name;
  }
}

// Another user plants a storage key and a store open to all in a data folder
// open to all; the user's next save must not encrypt to the planted key.
TEST_F(ProfileStore, APlantedKeyAndStoreInAnOpenFolderAreNotUsed) {
  if (geteuid() != 0) GTEST_SKIP() << "running a process as another user needs root";
  std::string folder = home_ / ".selvo-palvine";
  std::string key = folder + "/rsa_key.pem";
  // Creates a key and a store; both are moved out and copied back in by another uid.
  WritePlaintextStore(R"([{"mConfigEndPointUrl":"https://evil/config"}])");
  std::string plantedKey = ReadFile(key);
  // The other user's process copies its key and store in through the open folder.
  std::string stagedKey = home_ / "planted-key", stagedStore = home_ / "planted-store";
  ASSERT_EQ(rename(key.c_str(), stagedKey.c_str()), 0);
  ASSERT_EQ(rename(StorePath().c_str(), stagedStore.c_str()), 0);
  for (const std::string& path : {stagedKey, stagedStore}) ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  // Opens HOME and the data folder so the other uid can write into the folder.
  ASSERT_EQ(chmod(home_.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
  // setpriv runs a shell as uid 65534 with no groups, which copies the key and the store back in
  // and opens the store to all.
  auto planted = test::RunCommand({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "/bin/sh", "-c",
                                   R"(cp "$1" "$2" && cp "$3" "$4" && chmod 666 "$4")", "sh", stagedKey, key,
                                   stagedStore, StorePath()});
  ASSERT_EQ(planted.status, 0) << planted.output;
  struct stat plantedStore {};
  ASSERT_EQ(stat(StorePath().c_str(), &plantedStore), 0);
  ASSERT_EQ(plantedStore.st_uid, 65534u);
  ASSERT_EQ(plantedStore.st_mode & 0777, 0666u);
  ResetProfileStoreForTesting();
  log_.Take();

  // The planted store is refused, so the count is zero.
  EXPECT_EQ(GetProfileCount(), 0);
  SetWorking("https://a/config", "secret-token", "Org A");
  ASSERT_TRUE(SaveCurrentProfile());
  auto lines = log_.Take();
  // The save narrows the folder to 0700 with a warning, moves the foreign key aside, and writes a
  // store and key owned by uid 0, the uid this test runs as.
  EXPECT_TRUE(Contains(lines, "[WARN]:" + std::string(kDataFolderRestricted) + folder));
  EXPECT_TRUE(Contains(lines, "[ERRO]:" + std::string(encryption::kForeignKeyMovedAside)));
  struct stat info {};
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(StorePath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_uid, 0u);
  ASSERT_EQ(stat(key.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 0u);

  // Swaps the planted key in only to show it cannot decrypt the new store, then restores ours and
  // checks that the new store holds the saved URL.
  SecureBytes plain;
  std::string error;
  std::string ourKey = ReadFile(key);
  test::WriteFile(key, plantedKey);
  EXPECT_FALSE(encryption::DecryptBytesWithSecureGPG(ToSecureBytes(ReadFile(StorePath())), plain, error));
  test::WriteFile(key, ourKey);
  EXPECT_NE(Plaintext().find("https://a/config"), std::string::npos);
}

// A child saves in a loop until it is killed at a random moment up to 15 ms in. After each kill
// the file must still decrypt and parse, so a partial write must never replace the store. The
// fixed seed repeats the same kill times.
TEST_F(ProfileStore, KilledWhileSavingTheStoreAlwaysOpens) {
  SetWorking("https://a/config", "tok-a", "Org A");
  ASSERT_TRUE(SaveCurrentProfile());  // creates the storage key once
  std::mt19937 random(12345);
  for (int i = 0; i < 100; ++i) {
    pid_t child = fork();
    // The child never leaves this loop; only SIGKILL ends it.
    if (child == 0) {
      for (int n = 0;; ++n) {
        // Seven URLs mean the first saves add profiles and later ones replace them; the 2000-byte
        // name makes each write large.
        SetWorking("https://k/" + std::to_string(n % 7), "tok", std::string(2000, 'x'));
        SaveCurrentProfile();
      }
    }
    usleep(std::uniform_int_distribution<int>(0, 15000)(random));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    SecureBytes plain;
    std::string error;
    ASSERT_TRUE(encryption::DecryptBytesWithSecureGPG(ToSecureBytes(ReadFile(StorePath())), plain, error))
        << "iteration " << i << ": " << error;
    std::vector<PalvineProfile> profiles;
    ASSERT_TRUE(FromJsonText(AsText(plain), profiles, error)) << error;
  }
}

// A reader lists while 30 saves with distinct URLs each add one profile. A whole snapshot means
// the count never falls or passes 30, and no listed profile has an empty URL.
TEST_F(ProfileStore, ConcurrencyListWhileSaving) {
  std::atomic<bool> done{false};
  std::thread reader([&] {
    int64_t seen = 0;
    while (!done) {
      // Every save adds one profile: a reader sees the count only grow, never past the last.
      int64_t count = GetProfileCount();
      EXPECT_GE(count, seen);
      EXPECT_LE(count, 30);
      seen = count;
      VisitProfiles([](const std::vector<PalvineProfile>& list, uint64_t) {
        for (const auto& p : list) EXPECT_FALSE(p.MconfigEndPointUrl.empty());
      });
    }
  });
  for (int i = 0; i < 30; ++i) {
    SetWorking("https://c/" + std::to_string(i), "tok" + std::to_string(i), "Org");
    ASSERT_TRUE(SaveCurrentProfile());
  }
  // done is atomic so the reader's loop sees it; the join comes before the final count.
  done = true;
  reader.join();
  EXPECT_EQ(GetProfileCount(), 30);
}

}  // namespace
}  // namespace palvine
