/*
 * Checks the exported listing and status calls against exact JSON text. Take copies each returned
 * buffer by its reported byte length and frees it. The ProfileList fixture gives every test its
 * own HOME and a reset store cache, so each test starts with no store. Store encrypts a profile
 * list with the store's own routine and writes the file directly, so the list calls read it as
 * they would read a file saved by another process.
 */
#include "common/profile_list.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include <nlohmann/json.hpp>

#include "common/data/engine_state.h"
#include "common/data/operation_status.h"
#include "common/data/profile_store.h"
#include "common/utilities/data_folder.h"
#include "common/utilities/encryption.h"
#include "lib/palvine.h"
#include "tests/support/test_support.h"

namespace palvine {
namespace {

// Copies exactly n bytes and checks that the byte at n is the terminating NUL. The buffer is
// released with std::free, so the library must hand out memory from the C allocator.
std::string Take(int64_t (*call)(char**), int64_t* length = nullptr) {
  char* text = nullptr;
  int64_t n = call(&text);
  EXPECT_NE(text, nullptr);
  std::string copy(text, static_cast<size_t>(n));
  EXPECT_EQ(text[n], '\0');
  std::free(text);
  if (length) *length = n;
  return copy;
}

class ProfileList : public testing::Test {
 protected:
  void SetUp() override {
    setenv("HOME", home_.path().c_str(), 1);
    // Without this reset, a listing could answer from what an earlier test cached instead of from
    // this test's file.
    ResetProfileStoreForTesting();
  }
  void Store(const std::vector<PalvineProfile>& profiles) {
    json::Writer writer;
    Write(writer, profiles);
    SecureBytes out;
    std::string error;
    // An ASSERT in this helper returns only from Store, so the test goes on even when no file was
    // written.
    ASSERT_TRUE(encryption::EncryptBytesWithSecureGPG(writer.TakeBytes(), out, error)) << error;
    test::WriteFile(GetUserDataFolder("profiles.wyqdata"), AsText(out));
  }
  test::TempDir home_;
};

TEST(FreshProcess, StatusCallsReportNothingYet) {
  EXPECT_EQ(Lib_ProfileAddStatusPercent(), 0);
  EXPECT_EQ(Take(Lib_ProfileAddStatusDetail), "{\n  \"result\": false,\n  \"detail\": \"\",\n  \"error\": null\n }");
  EXPECT_FALSE(Lib_ProfileAddStatusAuthFailed());
  int64_t length = -1;
  EXPECT_EQ(Take(Lib_ProfileGetFailedUrl, &length), "");
  EXPECT_EQ(length, 0);
}

// The code published by setProfileAddStatus carries its own copy of the result, so the later
// change of detail does not show. A non-empty error text is published as an empty object.
TEST(OperationStatus, PublishedCodeTravelsWithACopyOfTheResult) {
  ResetOperationResult();
  LastOperationResult().detail = "0. Parsing Browser data..Failed\n";
  LastOperationResult().error = "invalid syntax";
  EXPECT_EQ(setProfileAddStatus(-9), -9);
  LastOperationResult().detail = "changed later";
  EXPECT_EQ(Lib_ProfileAddStatusPercent(), -9);
  EXPECT_EQ(Take(Lib_ProfileAddStatusDetail),
            "{\n  \"result\": false,\n  \"detail\": \"0. Parsing Browser data..Failed\\n\",\n  \"error\": {}\n }");
}

// With no store file, profiles lists as null, not as an empty array.
TEST_F(ProfileList, NoStoreListsNullProfiles) {
  EXPECT_EQ(Take(Lib_ProfileList), "{\n  \"count\": 0,\n  \"profiles\": null\n }");
  EXPECT_EQ(Lib_ProfileCount(), 0);
}

// From the expected text: friendlyname is the wired or the wireless organisation name. ssid takes
// the Passpoint SSID before the wireless one and falls back to the wired organisation name. An
// unset time lists as -62135596800 and counts as expired.
TEST_F(ProfileList, DocumentLayoutNamesTimesAndFlags) {
  PalvineProfile wiredOnly;
  wiredOnly.MuserInfo.MorganizationName = "A&B \xC3\xA9";
  wiredOnly.MwiredProfile.MorganizationName = "Wired Org";
  PalvineProfile mixed;
  mixed.MpasspointProfile.Mssid = "pp-ssid";
  mixed.MwirelessProfile.MorganizationName = "Wireless Org";
  mixed.MwirelessProfile.Mssid = "wl-ssid";
  mixed.MupdatedOn.unixSeconds = 1700000000;
  // Nanoseconds are dropped, not rounded, so updated lists as 1700000000.
  mixed.MupdatedOn.nanoseconds = 999999999;
  mixed.MexpiresOn = Time::NowUtc();
  mixed.MexpiresOn.unixSeconds += 60;
  mixed.MAuthFailed = true;
  PalvineProfile expired;
  expired.MwirelessProfile.Mssid = "old";
  expired.MexpiresOn = Time::NowUtc();
  expired.MexpiresOn.unixSeconds -= 1;
  expired.MIsRevoked = true;
  Store({wiredOnly, mixed, expired});

  int64_t length = 0;
  std::string text = Take(Lib_ProfileList, &length);
  // Expiry times come from the clock, so the expected text takes them from the profiles
  // themselves.
  auto expires = std::to_string(mixed.MexpiresOn.unixSeconds);
  auto expiredAt = std::to_string(expired.MexpiresOn.unixSeconds);
  EXPECT_EQ(text,
            "{\n  \"count\": 3,\n  \"profiles\": [\n"
            "   {\n    \"index\": 0,\n    \"organization\": \"A\\u0026B \xC3\xA9\",\n    \"friendlyname\": \"Wired Org\",\n"
            "    \"ssid\": \"Wired Org\",\n    \"updated\": -62135596800,\n    \"expires\": -62135596800,\n"
            "    \"isexpired\": true,\n    \"isauthfailed\": false,\n    \"isrevoked\": false\n   },\n"
            "   {\n    \"index\": 1,\n    \"organization\": \"\",\n    \"friendlyname\": \"Wireless Org\",\n"
            "    \"ssid\": \"pp-ssid\",\n    \"updated\": 1700000000,\n    \"expires\": " + expires + ",\n"
            "    \"isexpired\": false,\n    \"isauthfailed\": true,\n    \"isrevoked\": false\n   },\n"
            "   {\n    \"index\": 2,\n    \"organization\": \"\",\n    \"friendlyname\": \"\",\n"
            "    \"ssid\": \"old\",\n    \"updated\": -62135596800,\n    \"expires\": " + expiredAt + ",\n"
            "    \"isexpired\": true,\n    \"isauthfailed\": false,\n    \"isrevoked\": true\n   }\n  ]\n }");
  EXPECT_EQ(static_cast<size_t>(length), text.size());  // bytes, not characters
  EXPECT_EQ(Lib_ProfileCount(), 3);
}

// A repeated listing must follow three changes: a revoke made through this process, an expiry
// passing with no write, and a file replaced on disk.
TEST_F(ProfileList, RepeatedListingFollowsChangesAndExpiry) {
  Store({});  // the storage key exists before the expiry is set: making it takes a while
  PalvineProfile soon;
  soon.MwirelessProfile.Mssid = "soon";
  soon.MexpiresOn = Time::NowUtc();
  soon.MexpiresOn.unixSeconds += 3;
  Store({soon});
  auto flags = [] {
    nlohmann::json doc = nlohmann::json::parse(Take(Lib_ProfileList));
    return std::make_pair(doc["profiles"][0]["isexpired"].get<bool>(), doc["profiles"][0]["isrevoked"].get<bool>());
  };
  EXPECT_EQ(flags(), std::make_pair(false, false));
  ASSERT_TRUE(Lib_RevokeCurrentProfile(0, true));  // a change made by this process
  EXPECT_EQ(flags(), std::make_pair(false, true));
  // The expiry passes, nothing else changes: wait on the clock the list reads.
  while (Time::NowUtc().unixSeconds <= soon.MexpiresOn.unixSeconds)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(flags(), std::make_pair(true, true));
  PalvineProfile other;
  other.MwirelessProfile.Mssid = "other";
  Store({other, soon});  // a change on disk by someone else
  EXPECT_EQ(nlohmann::json::parse(Take(Lib_ProfileList))["count"], 2);
}

// With two profiles, only 0 and 1 are valid, and a leading plus is accepted. A number outside the
// list gives Range. Empty text, trailing letters or a value beyond 64 bits give Parse, with the
// input quoted.
TEST_F(ProfileList, IndexTextParsing) {
  Store({PalvineProfile(), PalvineProfile()});
  struct Case {
    const char* text;
    IndexError error;
    const char* message;
  } cases[] = {
      {"0", IndexError::None, ""},
      {"+1", IndexError::None, ""},
      {"2", IndexError::Range, "value out of range"},
      {"-1", IndexError::Range, "value out of range"},
      {"1x", IndexError::Parse, "strconv.ParseInt: parsing \"1x\": invalid syntax"},
      {"", IndexError::Parse, "strconv.ParseInt: parsing \"\": invalid syntax"},
      {"99999999999999999999", IndexError::Parse,
       "strconv.ParseInt: parsing \"99999999999999999999\": value out of range"},
  };
  for (const auto& c : cases) {
    PalvineProfile out;
    std::string message;
    EXPECT_EQ(getProfileByStringIndex(c.text, out, message), c.error) << c.text;
    if (c.error != IndexError::None) {
      EXPECT_EQ(message, c.message) << c.text;
    }
  }
}

// The failed URL comes from the working profile, not the store, and is returned without the list's
// escaping. Clearing the working state empties it.
TEST_F(ProfileList, FailedUrlIsTheWorkingProfilesReauthUrl) {
  PalvineProfile stored;
  stored.Mendpoints.MreauthUrl = "https://org/reauth?x=1&y=2";
  SetCurrentProfile(stored);
  EXPECT_EQ(Take(Lib_ProfileGetFailedUrl), "https://org/reauth?x=1&y=2");
  ClearWorkingState();
  EXPECT_EQ(Take(Lib_ProfileGetFailedUrl), "");
}

}  // namespace
}  // namespace palvine
