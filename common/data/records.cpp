/*
 * Declares each record's JSON field list and defines the public Write, Decode and ReadFlat
 * overloads from records.h, each forwarding to the generic templates. It also decodes the profile
 * store's array and screens documents received from outside for oversized strings and keys before
 * they are decoded. The flat-object lookups that the answer decoders fall back on are defined here
 * too. Key order in each Form is the order in which fields are written, and the shared keys
 * constants keep a key that several records use spelled the same everywhere.
 */
#include "common/data/records.h"

#include "common/data/record_fields.h"
#include "common/logger/log.h"

namespace palvine {

namespace fields {

using namespace keys;

// The stored token is a ByteString written as bytes, while tempAccessTokenData reads the same
// access_token key as plain text.
template <>
struct Form<AccessTokenData> {
  static constexpr std::string_view name = "AccessTokenData";
  static constexpr auto list = std::tuple(Of(kAccessToken, &AccessTokenData::MaccessToken));
};

template <>
struct Form<tempAccessTokenData> {
  static constexpr std::string_view name = "tempAccessTokenData";
  static constexpr auto list = std::tuple(Of(kAccessToken, &tempAccessTokenData::Tt));
};

template <>
struct Form<EndPointsData> {
  using R = EndPointsData;
  static constexpr std::string_view name = "EndPointsData";
  static constexpr auto list = std::tuple(
      Of(kConfigEndpoint, &R::Mconfig), Of(kEstEndpoint, &R::Mest), Of("passpoint_endpoint", &R::Mpasspoint),
      Of("wired_endpoint", &R::Mwired), Of("reauth_url", &R::MreauthUrl), Of("token_endpoint", &R::Mtoken),
      Of("userinfo_endpoint", &R::MuserInfo), Of("events_endpoint", &R::Mevents),
      Of("wireless_endpoint", &R::Mwireless), Of("self_service_endpoint", &R::MselfServicepoint));
};

template <>
struct Form<UserInfoData> {
  using R = UserInfoData;
  static constexpr std::string_view name = "UserInfoData";
  static constexpr auto list = std::tuple(Of(kOrganizationName, &R::MorganizationName), Of(kUserName, &R::MuserName),
                                          Of("display_name", &R::MdisplayName));
};

// The identity and enrollment fields every network configuration carries,
// between its own leading and trailing fields.
template <class R>
constexpr auto EnrollmentFields() {
  // Works for any R with these six members; a record lacking one fails to compile. tuple_cat
  // splices the result into the caller's list, so these keys sit between the record's own fields.
  return std::tuple(Of(kAuthMethod, &R::MauthMethod), Of(kRecommendedIdentity, &R::MrecommendedIdentity),
                    Of(kUserName, &R::MuserName), Of(kServerTrustCa, &R::MserverTrustCa),
                    Of(kEstEndpoint, &R::MestEndpoint), Of(kEstToken, &R::MestToken));
}

template <>
struct Form<WiredConfigData> {
  using R = WiredConfigData;
  static constexpr std::string_view name = "WiredConfigData";
  // Organization name, then the six enrollment fields; a wired record has no SSID and no
  // dual-network flag.
  static constexpr auto list =
      std::tuple_cat(std::tuple(Of(kOrganizationName, &R::MorganizationName)), EnrollmentFields<R>());
};

template <>
struct Form<WirelessConfigData> {
  using R = WirelessConfigData;
  static constexpr std::string_view name = "WirelessConfigData";
  // Order: organization, SSID, the six enrollment fields, then the dual-wired flag.
  static constexpr auto list =
      std::tuple_cat(std::tuple(Of(kOrganizationName, &R::MorganizationName), Of(kSsid, &R::Mssid)),
                     EnrollmentFields<R>(), std::tuple(Of(kDualWiredNetwork, &R::MdualWiredNetwork)));
};

template <>
struct Form<PasspointConfigData> {
  using R = PasspointConfigData;
  static constexpr std::string_view name = "PasspointConfigData";
  // Same as the wireless order, with friendly name, domain name and realm inserted after the SSID.
  static constexpr auto list = std::tuple_cat(
      std::tuple(Of(kOrganizationName, &R::MorganizationName), Of(kSsid, &R::Mssid),
                 Of("friendly_name", &R::MfriendlyName), Of("domain_name", &R::MdomainName), Of("realm", &R::Mrealm)),
      EnrollmentFields<R>(), std::tuple(Of(kDualWiredNetwork, &R::MdualWiredNetwork)));
};

template <>
struct Form<BrowserRedirectData> {
  using R = BrowserRedirectData;
  static constexpr std::string_view name = "BrowserRedirectData";
  static constexpr auto list = std::tuple(Of("token", &R::Mtoken), Of(kConfigEndpoint, &R::MconfigEndPoint));
};

template <>
struct Form<Certificate> {
  using R = Certificate;
  static constexpr std::string_view name = "Certificate";
  // The three Time fields go through TimeValue, and RevokedBy, an optional string, is written as
  // null when absent.
  static constexpr auto list = std::tuple(
      Of(kDeviceIdentifier, &R::DeviceIdentifier), Of(kDeviceDescription, &R::DeviceDescription),
      Of(kValidFrom, &R::ValidFrom), Of(kValidTo, &R::ValidTo), Of(kRevokedAt, &R::RevokedAt),
      Of("revoked_by", &R::RevokedBy), Of("serial", &R::Serial), Of("subject", &R::Subject),
      Of("subject_der", &R::SubjectDer), Of("issuer", &R::Issuer), Of("issuer_der", &R::IssuerDer),
      Of(kCurrentDevice, &R::CurrentDevice));
};

template <>
struct Form<Certificates> {
  static constexpr std::string_view name = "Certificates";
  // The member is an optional list, so an absent list writes null and an empty one writes [].
  static constexpr auto list = std::tuple(Of(kCertificates, &Certificates::Certificates));
};

template <>
struct Form<RevokeResponse> {
  using R = RevokeResponse;
  static constexpr std::string_view name = "RevokeResponse";
  // Disconnections is an optional list of text, read through TextList.
  static constexpr auto list = std::tuple(Of("revoked", &R::Revoked), Of("disconnections", &R::Disconnections));
};

template <>
struct Form<ProvisioningEvent> {
  using R = ProvisioningEvent;
  static constexpr std::string_view name = "ProvisioningEvent";
  static constexpr auto list = std::tuple(Of("event_type", &R::MeventType), Of("event_time", &R::Mtimestamp),
                                          Of("message", &R::Mmessage), Of("detail", &R::Mdetail));
};

template <>
struct Form<EventsArray> {
  static constexpr std::string_view name = "EventsArray";
  static constexpr auto list = std::tuple(Of("events", &EventsArray::ProvisioningEvents));
};

template <>
struct Form<PalvineProfile> {
  using R = PalvineProfile;
  static constexpr std::string_view name = "PalvineProfile";
  // The nested records are written as nested objects through their own Forms, and the ByteString
  // members are written through Bytes. The m-prefixed keys are the store's spelling, not the
  // service's.
  static constexpr auto list = std::tuple(
      Of(kOtp, &R::Motp), Of("mConfigEndPointUrl", &R::MconfigEndPointUrl), Of(kProfileAccessToken, &R::MaccessToken),
      Of("mEndpoints", &R::Mendpoints), Of("mUserInfo", &R::MuserInfo),
      Of("mPasspointProfile", &R::MpasspointProfile), Of("mWirelessProfile", &R::MwirelessProfile),
      Of("mWiredProfile", &R::MwiredProfile), Of("mCertPublic", &R::McertPublicPEM),
      Of("mCertPrivate", &R::McertPrivatePEM), Of("mCertPassword", &R::McertPassword),
      Of("mCertThumbprint", &R::McertThumbprint), Of("mCertIsEC", &R::McertIsEC),
      Of("mCACertPublic", &R::MCACertPublicPEM), Of("mCACertThumbprint", &R::MCACertThumbprint),
      Of("expires_on", &R::MexpiresOn), Of("updated_on", &R::MupdatedOn), Of("isauthfailed", &R::MAuthFailed),
      Of("isrevoked", &R::MIsRevoked));
};

}  // namespace fields

// Both lists absent, or both present with equal elements in the same order.
bool operator==(const Certificates& a, const Certificates& b) { return a.Certificates == b.Certificates; }

// Each generated overload calls fields::Write and fields::Decode qualified; an unqualified call
// inside palvine::Write would select the palvine overload itself.
#define PALVINE_RECORD_FORM(Record)                                                            \
  void Write(json::Writer& w, const Record& v) { fields::Write(w, v); }                        \
  bool Decode(const json::Json& value, Record& out, std::string& error) {                      \
    return fields::Decode(value, out, error);                                                  \
  }
PALVINE_RECORD_FORM(AccessTokenData)
PALVINE_RECORD_FORM(tempAccessTokenData)
PALVINE_RECORD_FORM(EndPointsData)
PALVINE_RECORD_FORM(UserInfoData)
PALVINE_RECORD_FORM(WiredConfigData)
PALVINE_RECORD_FORM(WirelessConfigData)
PALVINE_RECORD_FORM(PasspointConfigData)
PALVINE_RECORD_FORM(BrowserRedirectData)
PALVINE_RECORD_FORM(Certificate)
PALVINE_RECORD_FORM(Certificates)
PALVINE_RECORD_FORM(RevokeResponse)
PALVINE_RECORD_FORM(ProvisioningEvent)
PALVINE_RECORD_FORM(EventsArray)
PALVINE_RECORD_FORM(PalvineProfile)
#undef PALVINE_RECORD_FORM

void ReadFlat(const json::Json& doc, tempAccessTokenData& out) { fields::ReadFlat(doc, out); }
// Only records whose fields are all text or booleans get a ReadFlat; for any other record,
// ReadFlatMember stops compilation.
void ReadFlat(const json::Json& doc, EndPointsData& out) { fields::ReadFlat(doc, out); }
void ReadFlat(const json::Json& doc, UserInfoData& out) { fields::ReadFlat(doc, out); }
void ReadFlat(const json::Json& doc, WiredConfigData& out) { fields::ReadFlat(doc, out); }
void ReadFlat(const json::Json& doc, WirelessConfigData& out) { fields::ReadFlat(doc, out); }
void ReadFlat(const json::Json& doc, PasspointConfigData& out) { fields::ReadFlat(doc, out); }
void ReadFlat(const json::Json& doc, BrowserRedirectData& out) { fields::ReadFlat(doc, out); }

// The store's form: an array of profiles.
void Write(json::Writer& w, const std::vector<PalvineProfile>& v) {
  // Each element goes through the PalvineProfile overload, and an empty vector writes [].
  w.BeginArray();
  for (const PalvineProfile& p : v) Write(w, p);
  w.EndArray();
}

bool Decode(const json::Json& value, std::vector<PalvineProfile>& out, std::string& error) {
  // Cleared first, so profiles from an earlier read never survive; a null document yields an empty
  // vector.
  out.clear();
  if (value.is_null()) return error.empty();
  if (!value.is_array()) {
    // Only the first message is kept when error already holds one.
    if (error.empty()) error = json::TopLevelError(value, "[]PalvineProfile");
    return false;
  }
  // Each element is decoded into a fresh profile and appended even if its decode set error, so out
  // can hold partial profiles while the result is false.
  for (const json::Json& element : value) {
    PalvineProfile profile;
    Decode(element, profile, error);
    out.push_back(std::move(profile));
  }
  return error.empty();
}

// ---- answers from outside ----

namespace {

// Bytes of a key that a too-long field's error shows.
constexpr size_t kKeyShown = 64;

size_t FieldLimit(std::string_view key) {
  // Exact match on server_trust_ca gets the certificate limit; every other key gets the text
  // limit.
  return key == keys::kServerTrustCa ? kMaxReceivedCertificateField : kMaxReceivedTextField;
}

// Depth is bounded by the parser (json::kMaxDepth).
bool FieldsWithinLimits(const json::Json& value, std::string_view key, std::string& error) {
  // key is the nearest enclosing object key; strings at the root or directly inside a root array
  // are checked against the empty key and get the text limit.
  if (value.is_string()) {
    const auto& s = value.get_ref<const json::SecureString&>();
    if (s.size() <= FieldLimit(key)) return true;
    // The key is the answer's own text and this error reaches the log.
    error = "json: field " + log::Outside(key, kKeyShown) + " longer than " + std::to_string(FieldLimit(key)) +
            " bytes";
    return false;
  }
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      std::string_view name(it.key().data(), it.key().size());
      // Keys are checked against the text limit before their values are visited.
      if (name.size() > kMaxReceivedTextField) {
        error = "json: key longer than " + std::to_string(kMaxReceivedTextField) + " bytes";
        return false;
      }
      // The child is checked under its own key, and the first failure stops the walk.
      if (!FieldsWithinLimits(it.value(), name, error)) return false;
    }
  } else if (value.is_array()) {
    // Array elements inherit the array's key, so each string in a list under server_trust_ca gets
    // the certificate limit.
    for (const json::Json& element : value)
      if (!FieldsWithinLimits(element, key, error)) return false;
  }
  return true;
}

}  // namespace

bool ParseReceivedJson(std::string_view text, json::Json& out, std::string& error) {
  if (!json::Parse(text, out, error)) return false;
  if (FieldsWithinLimits(out, {}, error)) return true;
  // A document that parsed but broke a limit is reset, so the caller never holds a value that
  // failed the check.
  out = json::Json();
  return false;
}

// ---- flat objects ----

bool IsFlatTextObject(const json::Json& doc, std::string& error) {
  // The literal null counts as an object with no keys.
  if (doc.is_null()) return true;
  if (!doc.is_object()) {
    error = json::TopLevelError(doc, "map[string]string");
    return false;
  }
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const json::Json& v = it.value();
    // Only text and null values pass; a nested object, number or boolean fails.
    if (!v.is_string() && !v.is_null()) {
      error = std::string("json: cannot unmarshal ") + json::KindName(v) + " into value of type string";
      return false;
    }
  }
  return true;
}

SecureString FlatSecret(const json::Json& doc, std::string_view key) {
  if (!doc.is_object()) return {};
  // Keys are compared exactly, with no case folding. A match whose value is not text yields empty
  // and ends the search.
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (std::string_view(it.key().data(), it.key().size()) != key) continue;
    const json::Json& v = it.value();
    if (!v.is_string()) return {};
    return v.get_ref<const json::SecureString&>();
  }
  return {};
}

bool FlatBool(const json::Json& doc, std::string_view key) {
  if (!doc.is_object()) return false;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (std::string_view(it.key().data(), it.key().size()) != key) continue;
    // Only a real boolean true gives true; the text "true" or a number gives false.
    return it.value().is_boolean() && it.value().get<bool>();
  }
  return false;
}

std::string FlatText(const json::Json& doc, std::string_view key) {
  SecureString text = FlatSecret(doc, key);
  // Copies out of the wiping buffer into a plain string.
  return std::string(text.data(), text.size());
}

}  // namespace palvine
