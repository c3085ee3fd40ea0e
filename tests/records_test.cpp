/*
 * Tests the JSON record layer and the engine-state helpers. Golden documents must decode through
 * FromJsonText and then re-encode byte for byte through both ToJsonText and ToJsonBytes.
 * Table-driven cases pin down the decoding rules: keys match regardless of case, an exact key
 * wins, unknown keys are ignored, null and empty byte strings stay distinct, RFC 3339 times keep
 * their offset and fraction, and a type mismatch fails. Later tests cover the flat text-object
 * helpers and how SetCurrentProfile and ClearWorkingState reshape the single EngineState returned
 * by Engine(). The engine tests seed leftover values in that shared state before acting.
 */
#include "common/data/records.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/data/engine_state.h"

namespace palvine {
namespace {

// Empty sub-records exactly as the writer emits them: every key present, strings empty and
// booleans false. The profile goldens and the fresh-record expectation share them, and their key
// order is binding because every comparison is byte for byte.
const std::string kEmptyPasspoint =
    R"({"organization_name":"","ssid":"","friendly_name":"","domain_name":"","realm":"","auth_method":"",)"
    R"("recommended_identity":"","username":"","server_trust_ca":"","est_endpoint":"","est_token":"",)"
    R"("dual_wired_network":false})";
// Unlike the passpoint record, this one has no friendly_name, domain_name or realm, but it keeps
// dual_wired_network.
const std::string kEmptyWireless =
    R"({"organization_name":"","ssid":"","auth_method":"","recommended_identity":"","username":"",)"
    R"("server_trust_ca":"","est_endpoint":"","est_token":"","dual_wired_network":false})";
// The wired record has neither ssid nor dual_wired_network.
const std::string kEmptyWired =
    R"({"organization_name":"","auth_method":"","recommended_identity":"","username":"","server_trust_ca":"",)"
    R"("est_endpoint":"","est_token":""})";
// The endpoint list is written with all ten keys, in this order, even when every value is empty.
const std::string kEmptyEndpoints =
    R"({"config_endpoint":"","est_endpoint":"","passpoint_endpoint":"","wired_endpoint":"","reauth_url":"",)"
    R"("token_endpoint":"","userinfo_endpoint":"","events_endpoint":"","wireless_endpoint":"",)"
    R"("self_service_endpoint":""})";

// A profile whose certificate was never issued, as the store holds it.
const std::string kUnissuedProfile =
    R"({"mOtp":"b3RwLXRva2Vu","mConfigEndPointUrl":"https://p.example/config?org=1\u0026x=2",)"
    R"("mAccessToken":{"access_token":"YWNjZXNzLXRva2Vu"},)"
    R"("mEndpoints":{"config_endpoint":"https://p.example/config","est_endpoint":"https://p.example/est/",)"
    R"("passpoint_endpoint":"","wired_endpoint":"","reauth_url":"https://p.example/reauth",)"
    R"("token_endpoint":"https://p.example/token","userinfo_endpoint":"https://p.example/userinfo",)"
    R"("events_endpoint":"https://p.example/events","wireless_endpoint":"https://p.example/wireless",)"
    R"("self_service_endpoint":"https://p.example/self"},)"
    R"("mUserInfo":{"organization_name":"Org","username":"user@example","display_name":"A User"},)"
    R"("mPasspointProfile":)" + kEmptyPasspoint + "," +
    R"("mWirelessProfile":{"organization_name":"Org","ssid":"Corp WiFi","auth_method":"EAP-TLS",)"
    R"("recommended_identity":"user@example","username":"user","server_trust_ca":"-----BEGIN CERTIFICATE-----\nMII\n",)"
    R"("est_endpoint":"https://p.example/est/","est_token":"est-secret","dual_wired_network":true},)"
    R"("mWiredProfile":)" + kEmptyWired + "," +
    R"("mCertPublic":null,"mCertPrivate":null,"mCertPassword":"","mCertThumbprint":"","mCertIsEC":false,)"
    R"("mCACertPublic":null,"mCACertThumbprint":"","expires_on":"0001-01-01T00:00:00Z",)"
    R"("updated_on":"0001-01-01T00:00:00Z","isauthfailed":false,"isrevoked":false})";

// An enrolled profile: byte strings set (one set but empty), times with
// offsets and fractions.
const std::string kEnrolledProfile =
    R"({"mOtp":"","mConfigEndPointUrl":"https://p.example/config","mAccessToken":{"access_token":"dG9r"},)"
    R"("mEndpoints":)" + kEmptyEndpoints + R"(,"mUserInfo":{"organization_name":"Ørg","username":"","display_name":""},)"
    R"("mPasspointProfile":)" + kEmptyPasspoint + R"(,"mWirelessProfile":)" + kEmptyWireless +
    R"(,"mWiredProfile":)" + kEmptyWired +
    R"(,"mCertPublic":"LS0tLS1CRUdJTg==","mCertPrivate":"a2V5","mCertPassword":"pw","mCertThumbprint":"AB:CD",)"
    R"("mCertIsEC":true,"mCACertPublic":"Y2E=","mCACertThumbprint":"EF","expires_on":"2026-03-04T05:06:07+02:00",)"
    R"("updated_on":"2025-03-04T05:06:07.1234567Z","isauthfailed":true,"isrevoked":true})";

// The first entry has a fractional valid_to with a -07:30 offset and a null revoked_by. The second
// has zero valid times, a set revoked_at and an empty but non-null revoked_by, so both states of
// the optional must round-trip.
const std::string kCertificateList =
    R"({"certificates":[{"device_identifier":"0123abcd-0123-4567-89ab-0123456789ab","device_description":"Laptop",)"
    R"("valid_from":"2025-01-01T00:00:00Z","valid_to":"2026-01-01T00:00:00.5-07:30",)"
    R"("revoked_at":"0001-01-01T00:00:00Z","revoked_by":null,"serial":"1234","subject":"CN=u",)"
    R"("subject_der":"MA0x","issuer":"CN=ca","issuer_der":"MA0y","current_device":true},)"
    R"({"device_identifier":"x","device_description":"","valid_from":"0001-01-01T00:00:00Z",)"
    R"("valid_to":"0001-01-01T00:00:00Z","revoked_at":"2025-06-01T12:00:00Z","revoked_by":"",)"
    R"("serial":"","subject":"","subject_der":"","issuer":"","issuer_der":"","current_device":false}]})";

// Decodes text into a fresh T and fails with the decoder's message if it is rejected. It then
// requires both writers to reproduce the input exactly, so key order, escapes and the choice
// between null and empty all have to match.
template <class T>
void ExpectRoundTrip(const std::string& text) {
  T record;
  std::string error;
  // ASSERT_TRUE returns from this helper only, so the calling test goes on to its next round trip.
  ASSERT_TRUE(FromJsonText(text, record, error)) << error;
  EXPECT_EQ(ToJsonText(record), text);
  // AsText views the byte writer's output as text, so both writers are checked against the same
  // golden.
  EXPECT_EQ(std::string(AsText(ToJsonBytes(record))), text);
}

TEST(Records, GoldensRoundTripByteForByte) {
  ExpectRoundTrip<PalvineProfile>(kUnissuedProfile);
  ExpectRoundTrip<PalvineProfile>(kEnrolledProfile);
  ExpectRoundTrip<Certificates>(kCertificateList);
  // A null list and an empty list are kept apart: null is written back as null and [] as [].
  ExpectRoundTrip<Certificates>(R"({"certificates":null})");
  ExpectRoundTrip<Certificates>(R"({"certificates":[]})");
  ExpectRoundTrip<RevokeResponse>(R"({"revoked":true,"disconnections":["a","b"]})");
  ExpectRoundTrip<RevokeResponse>(R"({"revoked":false,"disconnections":null})");
  ExpectRoundTrip<EventsArray>(
      R"({"events":[{"event_type":"provisioning_success","event_time":"2025-01-02T03:04:05+01:00",)"
      R"("message":"ok","detail":"\u003cdone\u003e"}]})");
  ExpectRoundTrip<BrowserRedirectData>(R"({"token":"T","config_endpoint":"C"})");
  ExpectRoundTrip<tempAccessTokenData>(R"({"access_token":"abc"})");
  ExpectRoundTrip<UserInfoData>(R"({"organization_name":"Org","username":"u","display_name":"U"})");

  PalvineProfile unissued;
  std::string error;
  ASSERT_TRUE(FromJsonText(kUnissuedProfile, unissued, error));
  EXPECT_EQ(unissued.Motp.text(), "otp-token");
  EXPECT_EQ(unissued.MaccessToken.MaccessToken.text(), "access-token");
  EXPECT_EQ(unissued.MconfigEndPointUrl, "https://p.example/config?org=1&x=2");
  EXPECT_FALSE(unissued.McertPublicPEM.isSet);
  EXPECT_FALSE(unissued.McertPrivatePEM.isSet);
  EXPECT_FALSE(unissued.MCACertPublicPEM.isSet);
  EXPECT_TRUE(unissued.MexpiresOn.IsZero());
  EXPECT_TRUE(unissued.MupdatedOn.IsZero());
  EXPECT_TRUE(unissued.MwirelessProfile.MdualWiredNetwork);
  EXPECT_EQ(unissued.MwirelessProfile.Mssid, "Corp WiFi");
}

// Default records write every key: unset byte strings as null, strings as "", times as the zero
// time and booleans as false.
TEST(Records, FreshRecordsWriteEveryFieldWithNullsForUnsetValues) {
  EXPECT_EQ(ToJsonText(PalvineProfile{}),
            R"({"mOtp":null,"mConfigEndPointUrl":"","mAccessToken":{"access_token":null},"mEndpoints":)" +
                kEmptyEndpoints + R"(,"mUserInfo":{"organization_name":"","username":"","display_name":""},)" +
                R"("mPasspointProfile":)" + kEmptyPasspoint + R"(,"mWirelessProfile":)" + kEmptyWireless +
                R"(,"mWiredProfile":)" + kEmptyWired +
                R"(,"mCertPublic":null,"mCertPrivate":null,"mCertPassword":"","mCertThumbprint":"",)"
                R"("mCertIsEC":false,"mCACertPublic":null,"mCACertThumbprint":"",)"
                R"("expires_on":"0001-01-01T00:00:00Z","updated_on":"0001-01-01T00:00:00Z",)"
                R"("isauthfailed":false,"isrevoked":false})");
  Certificate c;
  EXPECT_EQ(ToJsonText(c),
            R"({"device_identifier":"","device_description":"","valid_from":"0001-01-01T00:00:00Z",)"
            R"("valid_to":"0001-01-01T00:00:00Z","revoked_at":"0001-01-01T00:00:00Z","revoked_by":null,)"
            R"("serial":"","subject":"","subject_der":"","issuer":"","issuer_der":"","current_device":false})");
  // A default EventsArray holds a null list, while an empty top-level vector of profiles writes []
  // because it has no null state.
  EXPECT_EQ(ToJsonText(EventsArray{}), R"({"events":null})");
  EXPECT_EQ(ToJsonText(std::vector<PalvineProfile>{}), "[]");
}

TEST(Records, DecodeTable) {
  // check runs only when decoding succeeds, and failing cases pass nullptr.
  struct Case {
    const char* name;
    std::string text;
    bool ok;
    std::function<void(const PalvineProfile&)> check;
  };
  const Case cases[] = {
      {"key differing in case", R"({"MOTP":"dG9r","mconfigendpointurl":"u","MENDPOINTS":{"Reauth_Url":"r"}})", true,
       [](const PalvineProfile& p) {
         // Key matching ignores case at every depth, including the Reauth_Url key inside
         // MENDPOINTS.
         EXPECT_EQ(p.Motp.text(), "tok");
         EXPECT_EQ(p.MconfigEndPointUrl, "u");
         EXPECT_EQ(p.Mendpoints.MreauthUrl, "r");
       }},
      {"exact key wins over a case variant", R"({"mconfigendpointurl":"a","mConfigEndPointUrl":"b"})", true,
       [](const PalvineProfile& p) { EXPECT_EQ(p.MconfigEndPointUrl, "b"); }},
      {"unknown keys ignored, missing keys empty", R"({"other":[1,2],"isrevoked":true})", true,
       [](const PalvineProfile& p) {
         // Unknown keys are skipped whatever their value type, and absent keys leave the defaults
         // in place.
         EXPECT_TRUE(p.MIsRevoked);
         EXPECT_FALSE(p.Motp.isSet);
         EXPECT_TRUE(p.MexpiresOn.IsZero());
       }},
      {"null document reads as no keys", "null", true, [](const PalvineProfile& p) { EXPECT_EQ(p, PalvineProfile{}); }},
      {"null byte string", R"({"mOtp":null})", true,
       [](const PalvineProfile& p) {
         // Null leaves the byte string unset and is written back as null. The empty-string case
         // below sets isSet and writes "", so the two states survive a round trip.
         EXPECT_FALSE(p.Motp.isSet);
         EXPECT_NE(ToJsonText(p).find(R"("mOtp":null)"), std::string::npos);
       }},
      {"empty byte string", R"({"mOtp":""})", true,
       [](const PalvineProfile& p) {
         EXPECT_TRUE(p.Motp.isSet);
         EXPECT_TRUE(p.Motp.empty());
         EXPECT_NE(ToJsonText(p).find(R"("mOtp":"")"), std::string::npos);
       }},
      {"byte string with line breaks", R"({"mCertPublic":"LS0t\nLS0=\r\n"})", true,
       [](const PalvineProfile& p) { EXPECT_EQ(p.McertPublicPEM.text(), "-----"); }},
      {"+02:00 time keeps its offset", R"({"expires_on":"2026-03-04T05:06:07+02:00"})", true,
       [](const PalvineProfile& p) {
         // 7200 is the +02:00 offset in seconds (2 × 3600). The writer repeats the original offset
         // rather than converting to UTC.
         EXPECT_EQ(p.MexpiresOn.offsetSeconds, 7200);
         EXPECT_NE(ToJsonText(p).find(R"("expires_on":"2026-03-04T05:06:07+02:00")"), std::string::npos);
       }},
      {"fractional time keeps its digits", R"({"updated_on":"2025-12-31T23:59:59.000000001-03:30"})", true,
       [](const PalvineProfile& p) {
         // The ninth fraction digit is 1, giving 1 nanosecond. Both the -03:30 offset and the
         // digits are reproduced exactly.
         EXPECT_EQ(p.MupdatedOn.nanoseconds, 1);
         EXPECT_NE(ToJsonText(p).find(R"("updated_on":"2025-12-31T23:59:59.000000001-03:30")"),
                   std::string::npos);
       }},
      {"null time stays zero", R"({"expires_on":null})", true,
       [](const PalvineProfile& p) { EXPECT_TRUE(p.MexpiresOn.IsZero()); }},
      {"number in a text field", R"({"mCertPassword":5})", false, nullptr},
      {"text in a boolean field", R"({"isrevoked":"true"})", false, nullptr},
      {"array where a record is expected", R"({"mEndpoints":[]})", false, nullptr},
      {"number inside a nested record", R"({"mWiredProfile":{"est_token":1}})", false, nullptr},
      {"bad base64 (no padding)", R"({"mOtp":"dG9"})", false, nullptr},
      {"bad base64 (wrong alphabet)", R"({"mOtp":"dG9_"})", false, nullptr},
      {"number where a byte string is expected", R"({"mOtp":12})", false, nullptr},
      {"time that is not RFC 3339", R"({"expires_on":"2026-03-04 05:06:07"})", false, nullptr},
      {"array document", "[]", false, nullptr},
      {"not JSON", R"({"mOtp":)", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PalvineProfile p;
    std::string error;
    // Each case decodes into a fresh profile, so one case's result cannot leak into the next.
    bool ok = FromJsonText(c.text, p, error);
    EXPECT_EQ(ok, c.ok) << error;
    if (ok && c.check) c.check(p);
    if (!ok) {
      EXPECT_FALSE(error.empty());
      // FromJsonText must reset the record on any failure, including when the failing key appears
      // after a valid one.
      EXPECT_EQ(p, PalvineProfile{}) << "a failed decode leaves the record empty";
    }
  }
}

// Calls Decode directly. The bad mCertPassword makes it fail, yet the later mConfigEndPointUrl is
// still stored, so Decode keeps reading after an error. The reset-on-failure seen in the table
// therefore comes from FromJsonText.
TEST(Records, FailedDecodeKeepsReadingAndNeverQuotesValues) {
  json::Json doc;
  std::string error;
  ASSERT_TRUE(json::Parse(R"({"mCertPassword":5,"mConfigEndPointUrl":"kept-secret-url"})", doc, error));
  PalvineProfile p;
  EXPECT_FALSE(Decode(doc, p, error));
  EXPECT_EQ(p.MconfigEndPointUrl, "kept-secret-url");
  // The error names the failing key but must not contain any value from the document.
  EXPECT_EQ(error.find("kept-secret-url"), std::string::npos) << "errors never quote values";
  EXPECT_NE(error.find("mCertPassword"), std::string::npos);
}

// certificates must be an array or null, and each element an object or null. Keys match regardless
// of case inside elements too, and one bad time in any element fails the whole list.
TEST(Records, ListsAndCredentialsDecodeTable) {
  struct Case {
    std::string text;
    bool ok;
  } certificateCases[] = {
      {R"({"certificates":{}})", false},  // object where a list is expected
      {R"({"certificates":"x"})", false},
      {R"({"certificates":[1]})", false},
      {R"({"certificates":[null]})", true},
      {R"({"CERTIFICATES":[{"SERIAL":"9"}]})", true},
      {R"({"certificates":[{"valid_to":"2026-01-01T00:00:00+02:00","revoked_at":"bad"}]})", false},
  };
  for (const auto& c : certificateCases) {
    Certificates list;
    std::string error;
    EXPECT_EQ(FromJsonText(c.text, list, error), c.ok) << c.text << " " << error;
  }

  // Absent revoked_by and revoked_at leave an empty optional and the zero time, which the writer
  // emits as null and the zero time string.
  Certificates list;
  std::string error;
  ASSERT_TRUE(FromJsonText(R"({"certificates":[{"serial":"77","device_identifier":"d"}]})", list, error));
  ASSERT_TRUE(list.Certificates.has_value());
  const Certificate& c = list.Certificates->at(0);
  EXPECT_FALSE(c.RevokedBy.has_value());
  EXPECT_TRUE(c.RevokedAt.IsZero());
  std::string written = ToJsonText(c);
  EXPECT_NE(written.find(R"("revoked_at":"0001-01-01T00:00:00Z","revoked_by":null)"), std::string::npos)
      << written;

  // The same list is decoded again, and a string revoked_by comes back as a present optional.
  ASSERT_TRUE(FromJsonText(R"({"certificates":[{"revoked_by":"admin@example"}]})", list, error));
  EXPECT_EQ(list.Certificates->at(0).RevokedBy, std::optional<std::string>("admin@example"));

  RevokeResponse revoke;
  // disconnections accepts only an array of strings or null. An object or a number element fails,
  // while capitalised keys still match.
  EXPECT_FALSE(FromJsonText(R"({"revoked":true,"disconnections":{"a":"b"}})", revoke, error));
  EXPECT_FALSE(FromJsonText(R"({"revoked":true,"disconnections":[5]})", revoke, error));
  EXPECT_TRUE(FromJsonText(R"({"Revoked":true,"Disconnections":["n"]})", revoke, error));
  EXPECT_TRUE(revoke.Revoked);

  std::vector<PalvineProfile> store;
  // A top-level array decodes element by element and writes back exactly in the same order.
  ASSERT_TRUE(FromJsonText("[" + kUnissuedProfile + "," + kEnrolledProfile + "]", store, error)) << error;
  ASSERT_EQ(store.size(), 2u);
  EXPECT_EQ(ToJsonText(store), "[" + kUnissuedProfile + "," + kEnrolledProfile + "]");
  // An object where an array is expected fails, while null yields an empty vector.
  EXPECT_FALSE(FromJsonText("{}", store, error));
  EXPECT_TRUE(FromJsonText("null", store, error));
  EXPECT_TRUE(store.empty());
}

// IsFlatTextObject accepts null or an object whose values are all strings or null. FlatText looks
// up exact keys only and returns "" for a missing key, a null value or a case mismatch, unlike the
// record decoder.
TEST(Records, FlatTextObjectReading) {
  struct Case {
    std::string text;
    bool ok;
  } cases[] = {
      {R"({"a":"x","b":null})", true}, {"null", true},           {"{}", true},
      {R"({"a":1})", false},           {R"({"a":true})", false}, {R"({"a":{}})", false},
      {R"({"a":[]})", false},          {R"([])", false},         {R"("text")", false},
  };
  for (const auto& c : cases) {
    json::Json doc;
    std::string error;
    // Every sample parses, so each rejection comes from the flat-object check and not from the
    // parser.
    ASSERT_TRUE(json::Parse(c.text, doc, error));
    EXPECT_EQ(IsFlatTextObject(doc, error), c.ok) << c.text;
  }
  json::Json doc;
  std::string error;
  ASSERT_TRUE(json::Parse(R"({"Token":"no","token":"yes","n":null})", doc, error));
  // "Token" and "token" are both present, and the exact lookup picks the lowercase one.
  EXPECT_EQ(FlatText(doc, "token"), "yes");
  EXPECT_EQ(FlatText(doc, "TOKEN"), "");  // exact keys only
  EXPECT_EQ(FlatText(doc, "n"), "");
  EXPECT_EQ(FlatText(doc, "missing"), "");
}

// Starts from the enrolled golden and gives each field SetCurrentProfile reads a distinct value,
// so the table can tell which source a result came from. The organisation name and est token are
// set to prove they are not carried over.
PalvineProfile StoredProfile() {
  PalvineProfile p;
  std::string error;
  // EXPECT_TRUE is used here because gtest's ASSERT macros need a void function.
  EXPECT_TRUE(FromJsonText(kEnrolledProfile, p, error));
  p.Motp = ByteString::FromText("stored-otp");
  p.MconfigEndPointUrl = "https://stored.example/config";
  p.Mendpoints.Mconfig = "https://endpoints.example/config";
  p.Mendpoints.MreauthUrl = "https://endpoints.example/reauth";
  p.MaccessToken.MaccessToken = ByteString::FromText("stored-access");
  p.MuserInfo.MorganizationName = "Org";
  p.MwiredProfile.MestToken = "est";
  return p;
}

// The working profile keeps only the OTP, the URL, the access token and the endpoints. An empty or
// null OTP falls back to the access token's bytes, and an empty URL falls back to the endpoint
// list's config entry. The engine-wide accessToken and endPoints copies are updated too.
TEST(EngineState, SetCurrentProfileTable) {
  struct Case {
    const char* name;
    std::function<void(PalvineProfile&)> adjust;
    ByteString otp;
    std::string url;
  };
  const Case cases[] = {
      {"both fields present", [](PalvineProfile&) {}, ByteString::FromText("stored-otp"),
       "https://stored.example/config"},
      {"empty mOtp takes the access token bytes", [](PalvineProfile& p) { p.Motp = ByteString::FromText(""); },
       ByteString::FromText("stored-access"), "https://stored.example/config"},
      {"null mOtp takes the access token bytes", [](PalvineProfile& p) { p.Motp.Reset(); },
       ByteString::FromText("stored-access"), "https://stored.example/config"},
      {"empty URL takes the endpoint list's config_endpoint", [](PalvineProfile& p) { p.MconfigEndPointUrl.clear(); },
       ByteString::FromText("stored-otp"), "https://endpoints.example/config"},
      {"both empty and no token", [](PalvineProfile& p) {
         p.Motp.Reset();
         p.MaccessToken.MaccessToken.Reset();
         p.MconfigEndPointUrl.clear();
         p.Mendpoints.Mconfig.clear();
       },
       ByteString(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Engine() returns the same state on every pass, so leftovers are seeded again for each case.
    EngineState& e = Engine();
    // Leftovers of an earlier operation.
    e.CurrentProfile = StoredProfile();
    // A stale display name on the working profile must be cleared by the call.
    e.CurrentProfile.MuserInfo.MdisplayName = "old";
    e.userInfo.MorganizationName = "kept";
    e.wiredConfig.MestToken = "kept-est";
    // emplace(1) fills the optional with a vector holding one default Certificate.
    e.certificateData.Certificates.emplace(1);

    PalvineProfile stored = StoredProfile();
    // The adjustment goes onto a separate copy, so the input differs from the leftovers already in
    // e.CurrentProfile.
    c.adjust(stored);
    SetCurrentProfile(stored);

    const PalvineProfile& w = e.CurrentProfile;
    EXPECT_EQ(w.Motp, c.otp);
    EXPECT_EQ(w.MconfigEndPointUrl, c.url);
    EXPECT_EQ(w.MaccessToken, stored.MaccessToken);
    EXPECT_EQ(w.Mendpoints, stored.Mendpoints);
    EXPECT_EQ(e.accessToken, stored.MaccessToken);
    EXPECT_EQ(e.endPoints, stored.Mendpoints);

    // Everything else of the working profile starts empty.
    PalvineProfile rest = w;
    // Blanking the four carried fields must leave a default profile. This proves that nothing else
    // is copied, including the certificate fields the stored profile has.
    rest.Motp = ByteString();
    rest.MconfigEndPointUrl.clear();
    rest.MaccessToken = AccessTokenData{};
    rest.Mendpoints = EndPointsData{};
    EXPECT_EQ(rest, PalvineProfile{});
    // The enrolled golden has isauthfailed and isrevoked set to true, and neither is carried over.
    EXPECT_FALSE(w.MAuthFailed);
    EXPECT_FALSE(w.MIsRevoked);
    EXPECT_TRUE(w.MuserInfo.MorganizationName.empty());

    // The other engine-wide copies are not this rule's business.
    EXPECT_EQ(e.userInfo.MorganizationName, "kept");
    // userInfo, wiredConfig and the certificate list keep their seeded values.
    EXPECT_EQ(e.wiredConfig.MestToken, "kept-est");
    EXPECT_TRUE(e.certificateData.Certificates.has_value());
  }
}

// The argument is the profile being reset. The expectations show that the OTP and token still
// survive, so the call must read its sources before clearing the working profile.
TEST(EngineState, SetCurrentProfileFromTheWorkingProfileItself) {
  EngineState& e = Engine();
  e.CurrentProfile = StoredProfile();
  SetCurrentProfile(e.CurrentProfile);
  EXPECT_EQ(e.CurrentProfile.Motp.text(), "stored-otp");
  EXPECT_EQ(e.CurrentProfile.MaccessToken.MaccessToken.text(), "stored-access");
  EXPECT_TRUE(e.CurrentProfile.MuserInfo.MorganizationName.empty());
}

// ClearWorkingState resets the working profile and the six downloaded copies. Browser data, the
// certificate list and the user-agent cache are left untouched.
TEST(EngineState, ClearingForAnAddEmptiesEveryDownloadedCopy) {
  EngineState& e = Engine();
  e.CurrentProfile = StoredProfile();
  e.endPoints.Mconfig = "c";
  e.accessToken.MaccessToken = ByteString::FromText("t");
  e.userInfo.MorganizationName = "o";
  e.passpointConfig.MestToken = "p";
  e.wirelessConfig.Mssid = "s";
  e.wiredConfig.MestToken = "w";
  e.browserData.Mtoken = "link";
  e.certificateData.Certificates.emplace(2);
  e.userAgentCache = "ua";

  ClearWorkingState();
  EXPECT_EQ(e.CurrentProfile, PalvineProfile{});
  EXPECT_EQ(e.endPoints, EndPointsData{});
  EXPECT_EQ(e.accessToken, AccessTokenData{});
  EXPECT_EQ(e.userInfo, UserInfoData{});
  EXPECT_EQ(e.passpointConfig, PasspointConfigData{});
  EXPECT_EQ(e.wirelessConfig, WirelessConfigData{});
  EXPECT_EQ(e.wiredConfig, WiredConfigData{});
  // Not downloaded by an add's steps: left for their own owners.
  EXPECT_EQ(e.browserData.Mtoken, "link");
  EXPECT_TRUE(e.certificateData.Certificates.has_value());
  EXPECT_EQ(e.userAgentCache, "ua");
  // Engine() still returns the same object, so clearing resets fields in place rather than
  // replacing the state.
  EXPECT_EQ(&Engine(), &e);
}

}  // namespace
}  // namespace palvine
