/*
 * Tests the library's network-credential listing and revocation calls against a scripted
 * provisioning service. Each test stores a profile, scripts the service's answers with AnswerList
 * or SetScenario, and calls Lib_SSCertificateList or Lib_RevokeCertificate through ListText and
 * Revoke. It then checks the returned text, LastOperationResult, the service's request journal and
 * the captured log. SetUp points identity lookups at a temp root with a fixed machine id, so this
 * machine's UUID is known and its credential can be expected as marked current. In, Out and
 * Listing build the service's sparse entries and the twelve-key entries the list text must hold
 * byte for byte.
 */
#include "common/credentials.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/data/engine_state.h"
#include "common/data/https_client.h"
#include "common/data/operation_status.h"
#include "common/data/profile_store.h"
#include "common/data/service_api.h"
#include "common/profile_list.h"
#include "common/utilities/device_identity.h"
#include "common/utilities/device_identity_for_testing.h"
#include "lib/palvine.h"
#include "tests/support/log_capture.h"
#include "tests/support/provisioning_world.h"

namespace palvine {
namespace {

using test::Erro;
using test::Info;
using test::JournalEntry;
using test::ProvisioningWorld;
using test::Warn;
using testing::Contains;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

// This machine: its machine id and the UUID made from it.
constexpr char kMachineId[] = "0123456789abcdef0123456789abcdef\n";
// The machine id's 32 hex digits regrouped 8-4-4-4-12 with the trailing newline dropped; SetUp
// asserts that GetUUID returns exactly this.
constexpr char kMyUuid[] = "01234567-89ab-cdef-0123-456789abcdef";

// Lib_SSCertificateList hands back a malloc'd buffer and its byte count. The copy takes exactly n
// bytes rather than reading up to a NUL, and then frees the buffer. The failure tests expect a
// non-null buffer even when the text is empty and n is 0.
std::string ListText(int64_t index, int64_t* length = nullptr) {
  char* text = nullptr;
  int64_t n = Lib_SSCertificateList(index, &text);
  EXPECT_NE(text, nullptr);
  std::string copy(text, static_cast<size_t>(n));
  std::free(text);
  if (length) *length = n;
  return copy;
}

// Same ownership pattern as ListText; the text is an encoded operation result and is compared
// whole against Document.
std::string Revoke(int64_t index, const char* device) {
  char* text = nullptr;
  int64_t n = Lib_RevokeCertificate(index, device, &text);
  std::string copy(text, static_cast<size_t>(n));
  std::free(text);
  return copy;
}

// Builds the exact text a revoke call must return by encoding result and detail, plus an error
// field holding "x" when error is true.
std::string Document(bool result, std::string_view detail, bool error) {
  return EncodeOperationResult({result, std::string(detail), error ? std::optional<std::string>("x") : std::nullopt});
}

// A credential as the service lists it: only the keys given.
std::string In(std::string_view id, std::string_view validTo, std::string_view serial) {
  // Writes only device_identifier, valid_to and serial, spliced in unescaped, so callers pass
  // plain text without quotes or backslashes.
  return R"({"device_identifier":")" + std::string(id) + R"(","valid_to":")" + std::string(validTo) +
         R"(","serial":")" + std::string(serial) + R"("})";
}
// The same credential in the list text: all twelve keys.
std::string Out(std::string_view id, std::string_view validTo, std::string_view serial, bool current = false) {
  // Keys come in the fixed order the list text uses. Keys In leaves out are filled as the library
  // writes them when absent: zero-time valid_from and revoked_at, null revoked_by and empty
  // strings elsewhere. current_device is false unless current is set.
  return R"({"device_identifier":")" + std::string(id) +
         R"(","device_description":"","valid_from":"0001-01-01T00:00:00Z","valid_to":")" + std::string(validTo) +
         R"(","revoked_at":"0001-01-01T00:00:00Z","revoked_by":null,"serial":")" + std::string(serial) +
         R"(","subject":"","subject_der":"","issuer":"","issuer_der":"","current_device":)" +
         (current ? "true" : "false") + "}";
}
// Compact, with no spaces, to match the list text byte for byte; an empty vector gives
// {"certificates":[]}.
std::string Listing(const std::vector<std::string>& items) {
  std::string out = R"({"certificates":[)";
  for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
  return out + "]}";
}

// Keeps matching entries in request order, so a revoke test can count revoke requests apart from
// the list request each revoke makes first.
std::vector<JournalEntry> RequestsTo(const std::vector<JournalEntry>& journal, std::string_view route) {
  std::vector<JournalEntry> out;
  for (const auto& entry : journal)
    if (entry.route == route) out.push_back(entry);
  return out;
}

// Each test runs with a fresh temp root holding etc/machine-id, and a world whose service answers
// by scenario and journals every request.
class Credentials : public testing::Test {
 protected:
  void SetUp() override {
    // Called before SetRoot, so the cached agent is built before identity lookups move to the temp
    // root; tests later compare User-Agent headers against it.
    GetUserAgent();  // built once per process from the real identity files
    ASSERT_EQ(mkdir((root_ / "etc").c_str(), 0755), 0);
    test::WriteFile(root_ / "etc/machine-id", kMachineId, 0644);
    // TearDown resets the root with an empty path, so later suites read the real identity files
    // again.
    identity_for_testing::SetRoot(root_.path());
    ASSERT_EQ(GetUUID(), kMyUuid);
    // Drops log lines written during setup, so each test's TakeLog sees only its own calls.
    world_.TakeLog();
  }
  void TearDown() override { identity_for_testing::SetRoot(""); }

  // Stores a profile whose self-service endpoint is `selfService`; its index.
  int64_t StoreProfile(std::string_view name, std::string_view token, std::string selfService = "") {
    // The profile is built in the engine's working CurrentProfile, saved, and the working copy is
    // then cleared. Every list or revoke call must therefore load the profile by index rather than
    // reuse what is in memory.
    PalvineProfile& p = Engine().CurrentProfile;
    p = PalvineProfile{};
    // The name goes into the config and reauth URLs, so profiles differ and a 401 test can tell
    // whose reauth URL is reported.
    p.MconfigEndPointUrl = service().Url("/config/" + std::string(name));
    p.MaccessToken.MaccessToken = json::ByteString::FromText(token);
    p.Mendpoints.Mconfig = p.MconfigEndPointUrl;
    p.Mendpoints.MreauthUrl = service().Url("/reauth/" + std::string(name));
    // An empty selfService falls back to the service's /selfservice path. Passing "" still yields
    // an endpoint, which ListFailures then blanks by hand.
    p.Mendpoints.MselfServicepoint = selfService.empty() ? service().Url("/selfservice") : selfService;
    p.MuserInfo.MorganizationName = std::string(name);
    EXPECT_TRUE(SaveCurrentProfile());
    Engine().CurrentProfile = PalvineProfile{};
    // The returned index relies on the saved profile landing last in the store.
    return GetProfileCount() - 1;
  }

  // The certificates body is sent verbatim, even when malformed, because
  // nlohmann::json(certificatesJson).dump() turns the text into a quoted JSON string. For example,
  // "[]" becomes {"certificates":{"body":"[]"}}. revokeAnswer is raw scenario JSON for the revoke
  // route and is added only when non-empty.
  void AnswerList(const std::string& certificatesJson, std::string_view revokeAnswer = "") {
    std::string scenario = R"({"certificates":{"body":)" + nlohmann::json(certificatesJson).dump() + "}";
    if (!revokeAnswer.empty()) scenario += R"(,"revoke_certificate":)" + std::string(revokeAnswer);
    service().SetScenario(scenario + "}");
    // Cleared after the scenario is set, so the journal holds only the requests the test makes
    // next.
    service().ClearJournal();
  }

  test::ProvisioningService& service() { return world_.service(); }

  ProvisioningWorld world_;
  test::TempDir root_;
};

// Every call with a valid index begins its detail with this step line.
constexpr char kFindingDone[] = "0. Finding given profile data..Done\n";

TEST_F(Credentials, ListTextPerAnswer) {
  int64_t index = StoreProfile("org", "token-1");
  const std::string me = kMyUuid;
  struct Case {
    const char* name;
    std::string answer;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"devices A 2026, B 2025, this machine 2027",
       Listing({In("A", "2026-01-01T00:00:00Z", "1"), In("B", "2025-01-01T00:00:00Z", "2"),
                In(me, "2027-01-01T00:00:00Z", "3")}),
       Listing({Out(me, "2027-01-01T00:00:00Z", "3", true), Out("A", "2026-01-01T00:00:00Z", "1"),
                Out("B", "2025-01-01T00:00:00Z", "2")})},
      {"duplicates of A keep the latest",
       Listing({In("A", "2025-01-01T00:00:00Z", "1"), In("A", "2026-01-01T00:00:00Z", "2"),
                In("A", "2024-01-01T00:00:00Z", "3")}),
       Listing({Out("A", "2026-01-01T00:00:00Z", "2")})},
      {"equal valid_to keeps the earlier in the answer",
       Listing({In("A", "2026-01-01T00:00:00Z", "1"), In("A", "2026-01-01T00:00:00Z", "2")}),
       Listing({Out("A", "2026-01-01T00:00:00Z", "1")})},
      {"missing and empty identifiers form one group",
       Listing({R"({"valid_to":"2026-01-01T00:00:00Z","serial":"1"})", In("", "2027-01-01T00:00:00Z", "2")}),
       Listing({Out("", "2027-01-01T00:00:00Z", "2")})},
      {"offsets: +02:00 kept, +00:00 and Z written Z, ordered by instant",
       Listing({In("X", "2026-05-01T12:00:00+02:00", "1"), In("Y", "2026-05-01T11:00:00.500+00:00", "2"),
                In("Z", "2026-05-01T09:00:00Z", "3")}),
       Listing({Out("Y", "2026-05-01T11:00:00.5Z", "2"), Out("X", "2026-05-01T12:00:00+02:00", "1"),
                Out("Z", "2026-05-01T09:00:00Z", "3")})},
      {"this machine's older credential listed first: the newer one is kept and marked",
       Listing({In(me, "2025-01-01T00:00:00Z", "1"), In("A", "2026-01-01T00:00:00Z", "2"),
                In(me, "2027-01-01T00:00:00Z", "3")}),
       Listing({Out(me, "2027-01-01T00:00:00Z", "3", true), Out("A", "2026-01-01T00:00:00Z", "2")})},
      {"the service marks another device: only this machine's credential is marked",
       Listing({R"({"device_identifier":"A","valid_to":"2026-01-01T00:00:00Z","serial":"1","current_device":true})",
                In(me, "2025-01-01T00:00:00Z", "2")}),
       Listing({Out("A", "2026-01-01T00:00:00Z", "1"), Out(me, "2025-01-01T00:00:00Z", "2", true)})},
      {"all fields, revoked_by null and revoked_at missing, escapes, the service's current_device dropped"
       " (this machine not listed: none is marked)",
       R"({"certificates":[{"device_identifier":"D","device_description":"Laptop <Bob> & co","valid_from":"2025-03-04T05:06:07-05:30","valid_to":"2026-03-04T05:06:07+00:00","revoked_by":null,"serial":"987654321","subject":"CN=bob","subject_der":"MBIxEDAOBgNVBAMMB2JvYg==","issuer":"CN=ca","issuer_der":"a+b/c=","current_device":true,"extra":1},)"
       R"({"device_identifier":"E","valid_to":"2024-01-01T00:00:00Z","revoked_at":"2024-06-01T00:00:00Z","revoked_by":"admin","serial":"5"}]})",
       R"({"certificates":[{"device_identifier":"D","device_description":"Laptop \u003cBob\u003e \u0026 co","valid_from":"2025-03-04T05:06:07-05:30","valid_to":"2026-03-04T05:06:07Z","revoked_at":"0001-01-01T00:00:00Z","revoked_by":null,"serial":"987654321","subject":"CN=bob","subject_der":"MBIxEDAOBgNVBAMMB2JvYg==","issuer":"CN=ca","issuer_der":"a+b/c=","current_device":false},)"
       R"({"device_identifier":"E","device_description":"","valid_from":"0001-01-01T00:00:00Z","valid_to":"2024-01-01T00:00:00Z","revoked_at":"2024-06-01T00:00:00Z","revoked_by":"admin","serial":"5","subject":"","subject_der":"","issuer":"","issuer_der":"","current_device":false}]})"},
      {"no credential", R"({"certificates":[]})", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnswerList(c.answer);
    int64_t length = -1;
    // Each case also proves the reported length matches the bytes returned, 0 for the empty
    // answer.
    EXPECT_EQ(ListText(index, &length), c.expected);
    EXPECT_EQ(length, static_cast<int64_t>(c.expected.size()));
    EXPECT_EQ(LastOperationResult().result, true);
    // The detail reports success even when no credential is listed.
    EXPECT_EQ(LastOperationResult().detail, std::string(kFindingDone) + std::string(kListingStep) +
                                                std::string(kListingSucceeded));
    EXPECT_EQ(LastOperationResult().error, std::nullopt);
  }
}

TEST_F(Credentials, ListRequestAndItsLog) {
  int64_t index = StoreProfile("org", "token-1");
  AnswerList(R"({"certificates":[]})");
  world_.TakeLog();
  test::CaptureFd out(1);
  // An empty list prints nothing to stdout, while a non-empty one is pretty-printed (see
  // PrintShowsThisMachineFirst).
  EXPECT_EQ(ListText(index), "");
  EXPECT_EQ(out.Finish(), "");  // no list, nothing printed
  auto journal = service().Journal();
  ASSERT_EQ(journal.size(), 1u);
  // The list route is the profile's self-service endpoint with /certificates appended as plain
  // text.
  EXPECT_EQ(journal[0].target, "/selfservice/certificates");
  // The API-key header carries the stored profile token.
  EXPECT_EQ(journal[0].Header("X-Tindrasol-Api-Key"), std::optional<std::string>("token-1"));
  EXPECT_EQ(journal[0].Header("User-Agent"), std::optional<std::string>(GetUserAgent()));
  auto log = world_.TakeLog();
  // The empty list text does not read back; nothing else is said.
  ASSERT_EQ(log.size(), 2u) << testing::PrintToString(log);
  // The logged size is the raw answer's byte count: {"certificates":[]} is 19 characters.
  EXPECT_EQ(log[0], Info("Response String is of size - 19"));
  // Only the prefix is checked, because the line goes on after the message constant.
  EXPECT_THAT(log[1], StartsWith(Info(kDecodeRetrying)));
}

// The list text orders the entries by valid_to, so A (2026) comes before this machine (2025). The
// stdout print instead puts this machine first. It shows six keys per entry with its own
// indentation, leaving out serial, revoked_by, subject and issuer fields.
TEST_F(Credentials, PrintShowsThisMachineFirst) {
  int64_t index = StoreProfile("org", "token-1");
  AnswerList(Listing({In(kMyUuid, "2025-01-01T00:00:00+01:00", "1"), In("A", "2026-01-01T00:00:00Z", "2")}));
  test::CaptureFd out(1);
  std::string list = ListText(index);
  EXPECT_EQ(list, Listing({Out("A", "2026-01-01T00:00:00Z", "2"), Out(kMyUuid, "2025-01-01T00:00:00+01:00", "1", true)}));
  EXPECT_EQ(out.Finish(),
            "{\n  \"certificates\": [\n   {\n    \"device_identifier\": \"01234567-89ab-cdef-0123-456789abcdef\",\n"
            "    \"device_description\": \"\",\n    \"valid_from\": \"0001-01-01T00:00:00Z\",\n"
            "    \"valid_to\": \"2025-01-01T00:00:00+01:00\",\n    \"revoked_at\": \"0001-01-01T00:00:00Z\",\n"
            "    \"current_device\": true\n   },\n   {\n    \"device_identifier\": \"A\",\n"
            "    \"device_description\": \"\",\n    \"valid_from\": \"0001-01-01T00:00:00Z\",\n"
            "    \"valid_to\": \"2026-01-01T00:00:00Z\",\n    \"revoked_at\": \"0001-01-01T00:00:00Z\",\n"
            "    \"current_device\": false\n   }\n  ]\n }\n");
}

TEST_F(Credentials, ListFailures) {
  int64_t index = StoreProfile("org", "token-1");
  int64_t noEndpoint = StoreProfile("none", "token-2", "");
  {
    // A stored profile without a self-service endpoint.
    PalvineProfile& p = Engine().CurrentProfile;
    // Loads the "none" profile, blanks its self-service endpoint and saves it back. The "no
    // endpoint" case relies on this save updating the profile at noEndpoint.
    p = GetProfileByIndex(noEndpoint);
    p.Mendpoints.MselfServicepoint.clear();
    ASSERT_TRUE(SaveCurrentProfile());
  }
  struct Case {
    const char* name;
    int64_t index;
    std::string scenario;
    std::string line;
  };
  // Every case must give empty text, length 0, a failed result and the same detail and error. Only
  // the log line tells the cases apart. "answer cut short" promises 40 bytes but closes after 5.
  const std::vector<Case> cases = {
      {"status 500", index, R"({"certificates":{"status":500,"body":"x"}})", Erro(kFailedToAuthenticate) + "500"},
      {"not JSON", index, R"({"certificates":{"body":"<html>"}})", Erro(kErrorParsingJson)},
      {"wrong type", index, R"({"certificates":{"json":{"certificates":"x"}}})", Erro(kErrorParsingJson)},
      {"answer cut short", index,
       R"({"certificates":{"body":"{\"certificates\":[]}","content_length":40,"close_after":5}})",
       Erro(kErrorParsingJson)},
      {"no endpoint", noEndpoint, "{}", Erro(https::kPostingFailed)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service().SetScenario(c.scenario);
    int64_t length = -1;
    EXPECT_EQ(ListText(c.index, &length), "");
    EXPECT_EQ(length, 0);
    EXPECT_FALSE(LastOperationResult().result);
    EXPECT_EQ(LastOperationResult().detail,
              std::string(kFindingDone) + std::string(kListingStep) + std::string(kListingFailed));
    EXPECT_EQ(LastOperationResult().error, std::string(kErrorListing));
    auto log = world_.TakeLog();
    EXPECT_THAT(log, Contains(StartsWith(c.line))) << testing::PrintToString(log);
    // None of these failures marks the working profile as failed to authenticate; only a 401 does.
    EXPECT_FALSE(Engine().CurrentProfile.MAuthFailed);
  }
  // Index out of range: nothing is sent.
  service().ClearJournal();
  // An index past the store stops at the first step with "Invalid index", and no request reaches
  // the service.
  EXPECT_EQ(ListText(5), "");
  EXPECT_EQ(LastOperationResult().detail, "0. Finding given profile data..Invalid index\n");
  EXPECT_EQ(LastOperationResult().error, std::string(kValueOutOfRange));
  EXPECT_EQ(service().Journal().size(), 0u);
}

// A 401 on the list marks only the working profile loaded from the index. Storing "first" before
// it shows that the failed URL reported is the indexed profile's own reauth URL.
TEST_F(Credentials, ListAnswered401MarksTheWorkingProfile) {
  StoreProfile("first", "token-1");
  int64_t index = StoreProfile("second", "token-2");
  service().SetScenario(R"({"certificates":{"status":401}})");
  EXPECT_EQ(ListText(index), "");
  EXPECT_TRUE(Engine().CurrentProfile.MAuthFailed);
  EXPECT_THAT(world_.TakeLog(), Contains(Erro(kFailedToAuthenticate) + "401"));
  char* url = nullptr;
  int64_t n = Lib_ProfileGetFailedUrl(&url);
  EXPECT_EQ(std::string(url, static_cast<size_t>(n)), service().Url("/reauth/second"));
  std::free(url);
  // Neither the store nor the published status changed.
  EXPECT_FALSE(GetProfileByIndex(index).MAuthFailed);
  EXPECT_FALSE(Lib_ProfileAddStatusAuthFailed());
}

TEST_F(Credentials, EmptyTokenListsWithoutKeyAndRevokesWithAnEmptyOne) {
  // An empty token changes how the key header is sent: list requests leave it out, while the
  // revoke request sends it empty.
  int64_t index = StoreProfile("org", "");
  AnswerList(Listing({In("A", "2026-01-01T00:00:00Z", "1")}));
  EXPECT_NE(ListText(index), "");
  // The success detail puts two spaces before the device name.
  EXPECT_EQ(Revoke(index, "A"),
            Document(true, std::string(kFindingDone) + " 2.. Revoking network credentials entry.. Revoked network "
                               "credentials successfully for  A", false));
  auto journal = service().Journal();
  // Three requests: ListText's list, the list the revoke makes first to find the credential, and
  // the revoke itself.
  ASSERT_EQ(journal.size(), 3u);
  for (int i : {0, 1}) {
    EXPECT_EQ(journal[i].route, "certificates");
    EXPECT_EQ(journal[i].Header("X-Tindrasol-Api-Key"), std::nullopt);
  }
  EXPECT_EQ(journal[2].route, "revoke_certificate");
  EXPECT_EQ(journal[2].Header("X-Tindrasol-Api-Key"), std::optional<std::string>(""));
  EXPECT_EQ(journal[2].Header("User-Agent"), std::optional<std::string>(GetUserAgent()));
}

// Of A's two credentials the revoke uses the one with the later valid_to. Its serial "0012" is
// sent with the leading zeros as given. B is not touched, and only one revoke request is made.
TEST_F(Credentials, RevokesTheNewestCredentialOfTheDeviceOnce) {
  int64_t index = StoreProfile("org", "token-1");
  std::string answer = R"({"certificates":[)"
                       R"({"device_identifier":"A","valid_to":"2025-01-01T00:00:00Z","serial":"11","issuer_der":"old","subject_der":"old"},)"
                       R"({"device_identifier":"A","valid_to":"2026-01-01T00:00:00Z","serial":"0012","issuer_der":"a+b/c=","subject_der":"CN=x y"},)"
                       R"({"device_identifier":"B","valid_to":"2027-01-01T00:00:00Z","serial":"13"}]})";
  AnswerList(answer);
  world_.TakeLog();
  EXPECT_EQ(Revoke(index, "A"),
            Document(true, std::string(kFindingDone) + std::string(kRevokingStep) + std::string(kRevokingSucceeded) + "A",
                     false));
  auto revokes = RequestsTo(service().Journal(), "revoke_certificate");
  ASSERT_EQ(revokes.size(), 1u);
  // The serial as the service gave it.
  EXPECT_EQ(revokes[0].query, std::optional<std::string>("issuer=a%2Bb%2Fc%3D&serial=0012&subject=CN%3Dx+y"));
  EXPECT_EQ(revokes[0].Header("X-Tindrasol-Api-Key"), std::optional<std::string>("token-1"));
  auto log = world_.TakeLog();
  EXPECT_THAT(log, Contains(Info(kSuccessfullyRevoked)));
  // No error line is logged on the success path.
  EXPECT_THAT(log, Not(Contains(StartsWith("[ERRO]"))));
}

TEST_F(Credentials, RevocationFailures) {
  int64_t index = StoreProfile("org", "token-1");
  const std::string listing = Listing({In("A", "2026-01-01T00:00:00Z", "77")});
  // Every failure, whatever its cause, returns this detail followed by the device name, with the
  // error field set.
  const std::string failed = std::string(kFindingDone) + std::string(kRevokingStep) + std::string(kRevokingFailed);
  struct Case {
    const char* name;
    std::string listAnswer;
    std::string revokeAnswer;
    const char* device;
    size_t revokeRequests;
    std::string line;
  };
  // The "unknown device", "a" and empty-list cases never send a revoke, so device matching is
  // case-sensitive. A 401 on the revoke route, unlike one on the list, leaves MAuthFailed clear.
  const std::vector<Case> cases = {
      {"refused", listing, R"({"json":{"revoked":false,"disconnections":[]}})", "A", 1,
       Warn(kCertificateNotRevoked) + R"({"revoked":false,"disconnections":[]})"},
      {"401 is not marked", listing, R"({"status":401})", "A", 1,
       Erro(kRevokeRefusedSerial) + "77" + std::string(kRevokeRefusedCode) + "401"},
      {"500", listing, R"({"status":500})", "A", 1, Erro("Failed to revoke certificate with serial: 77, response code: 500")},
      {"answer not JSON", listing, R"({"body":"revoked"})", "A", 1, Erro(kFailedToParseRevokeResponse)},
      {"answer cut short", listing, R"({"body":"{\"revoked\":true}","content_length":40,"close_after":3})", "A", 1,
       Erro(https::kRevokeReadFailed)},
      {"unknown device", listing, "", "Q", 0, ""},
      {"device listed with another letter case", listing, "", "a", 0, ""},
      {"no credentials", R"({"certificates":[]})", "", "A", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnswerList(c.listAnswer, c.revokeAnswer);
    world_.TakeLog();
    EXPECT_EQ(Revoke(index, c.device), Document(false, failed + c.device, true));
    EXPECT_EQ(RequestsTo(service().Journal(), "revoke_certificate").size(), c.revokeRequests);
    EXPECT_FALSE(Engine().CurrentProfile.MAuthFailed);
    auto log = world_.TakeLog();
    // An empty line means the case checks no particular log message.
    if (!c.line.empty()) {
      EXPECT_THAT(log, Contains(StartsWith(c.line))) << testing::PrintToString(log);
    }
    EXPECT_THAT(log, Not(Contains(Info(kSuccessfullyRevoked))));
  }

  // The list fails: no revocation is tried.
  service().SetScenario(R"({"certificates":{"status":401}})");
  service().ClearJournal();
  EXPECT_EQ(Revoke(index, "A"), Document(false, failed + "A", true));
  EXPECT_THAT(world_.TakeLog(), Contains(Erro(kFailedToDownloadCertificates)));
  EXPECT_TRUE(Engine().CurrentProfile.MAuthFailed);  // the list's 401 marks
  EXPECT_EQ(RequestsTo(service().Journal(), "revoke_certificate").size(), 0u);

  // Index out of range.
  EXPECT_EQ(Revoke(7, "A"), Document(false, "0. Finding given profile data..Invalid index\n", true));
}

// The endpoint already carries a query. The list request appends /certificates to the whole
// string, so it ends up inside the last query value. The revoke request merges the endpoint's own
// query keys with issuer, serial and subject, replacing the old issuer.
TEST_F(Credentials, EndpointQueryIsKeptAndIssuerReplaced) {
  int64_t index = StoreProfile("org", "token-1", service().Url("/selfservice?z=1&issuer=old"));
  // Both requests reach /selfservice: the appended paths land in the query.
  nlohmann::json scenario = {
      {"routes",
       {{"/selfservice",
         {{"sequence",
           {{{"json", nlohmann::json::parse(Listing({R"({"device_identifier":"A","valid_to":"2026-01-01T00:00:00Z","serial":"5","issuer_der":"I","subject_der":"S"})"}))}},
            {{"json", {{"revoked", true}, {"disconnections", {"eth0"}}}}}}}}}}}};
  // The sequence answers each request to /selfservice in turn: the listing first, then the revoke
  // answer.
  service().SetScenario(scenario.dump());
  service().ClearJournal();
  EXPECT_THAT(Revoke(index, "A"), HasSubstr("\"result\": true"));
  auto journal = service().Journal();
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_EQ(journal[0].target, "/selfservice?z=1&issuer=old/certificates");
  // The keys are sorted, with z=1 kept from the endpoint and issuer=old replaced by the
  // credential's I.
  EXPECT_EQ(journal[1].target, "/selfservice?issuer=I&serial=5&subject=S&z=1");
}

// Without the fixture, the profile comes from a full Lib_ProfileAdd.
TEST(CredentialsAfterAdd, ListSendsTheStoredAccessToken) {
  ProvisioningWorld world;
  char* text = nullptr;
  Lib_ProfileAdd(world.Link().c_str(), &text);
  std::free(text);
  ASSERT_EQ(Lib_ProfileAddStatusPercent(), 100);
  // The add clears the engine's in-memory token, so the key sent below must come from the stored
  // profile at index 0.
  ASSERT_TRUE(Engine().accessToken.MaccessToken.empty());  // the add wiped its working copy
  world.service().ClearJournal();
  // An entry without valid_to is still listed.
  world.service().SetScenario(R"({"certificates":{"json":{"certificates":[{"device_identifier":"A","serial":"1"}]}}})");
  EXPECT_THAT(ListText(0), HasSubstr(R"("device_identifier":"A")"));
  auto journal = world.service().Journal();
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0].route, "certificates");
  EXPECT_EQ(journal[0].Header("X-Tindrasol-Api-Key"), std::optional<std::string>("access-token-1"));
}

}  // namespace
}  // namespace palvine
