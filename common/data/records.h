#pragma once
// The engine's records: the stored profile, the service's answers, the link
// payload, events and the credential list, with their JSON form. Every record
// is written compactly with all fields in declaration order and read with the
// shared codec's rules (case-insensitive key fallback, wrong type fails); one
// field list per record (records.cpp) drives both and the flat reading.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/utilities/json_codec.h"
#include "common/utilities/rfc3339.h"
#include "common/utilities/secure_bytes.h"

namespace palvine {

using json::ByteString;

// Keys that more than one record, or a reading outside the records, uses;
// every other key is named once, in its record's field list (records.cpp).
namespace keys {
inline constexpr std::string_view kAccessToken = "access_token";
inline constexpr std::string_view kConfigEndpoint = "config_endpoint";
inline constexpr std::string_view kEstEndpoint = "est_endpoint";
inline constexpr std::string_view kOrganizationName = "organization_name";
inline constexpr std::string_view kUserName = "username";
inline constexpr std::string_view kAuthMethod = "auth_method";
inline constexpr std::string_view kRecommendedIdentity = "recommended_identity";
inline constexpr std::string_view kServerTrustCa = "server_trust_ca";
inline constexpr std::string_view kEstToken = "est_token";
inline constexpr std::string_view kSsid = "ssid";
inline constexpr std::string_view kDualWiredNetwork = "dual_wired_network";
// A credential's fields that its printed form shows.
inline constexpr std::string_view kCertificates = "certificates";
inline constexpr std::string_view kDeviceIdentifier = "device_identifier";
inline constexpr std::string_view kDeviceDescription = "device_description";
inline constexpr std::string_view kValidFrom = "valid_from";
inline constexpr std::string_view kValidTo = "valid_to";
inline constexpr std::string_view kRevokedAt = "revoked_at";
inline constexpr std::string_view kCurrentDevice = "current_device";
// The stored profile's token fields, which older stores held as plain text.
inline constexpr std::string_view kOtp = "mOtp";
inline constexpr std::string_view kProfileAccessToken = "mAccessToken";
}  // namespace keys

struct AccessTokenData {
  ByteString MaccessToken;
  bool operator==(const AccessTokenData&) const = default;
};

// The token answer as the service sends it: plain text.
struct tempAccessTokenData {
  SecureString Tt;
  bool operator==(const tempAccessTokenData&) const = default;
};

struct EndPointsData {
  std::string Mconfig;
  std::string Mest;
  std::string Mpasspoint;
  std::string Mwired;
  std::string MreauthUrl;
  std::string Mtoken;
  std::string MuserInfo;
  std::string Mevents;
  std::string Mwireless;
  std::string MselfServicepoint;
  bool operator==(const EndPointsData&) const = default;
};

struct UserInfoData {
  std::string MorganizationName;
  std::string MuserName;
  std::string MdisplayName;
  bool operator==(const UserInfoData&) const = default;
};

struct WiredConfigData {
  std::string MorganizationName;
  std::string MauthMethod;
  std::string MrecommendedIdentity;
  std::string MuserName;
  std::string MserverTrustCa;
  std::string MestEndpoint;
  SecureString MestToken;
  bool operator==(const WiredConfigData&) const = default;
};

struct WirelessConfigData {
  std::string MorganizationName;
  std::string Mssid;
  std::string MauthMethod;
  std::string MrecommendedIdentity;
  std::string MuserName;
  std::string MserverTrustCa;
  std::string MestEndpoint;
  SecureString MestToken;
  bool MdualWiredNetwork = false;
  bool operator==(const WirelessConfigData&) const = default;
};

struct PasspointConfigData {
  std::string MorganizationName;
  std::string Mssid;
  std::string MfriendlyName;
  std::string MdomainName;
  std::string Mrealm;
  std::string MauthMethod;
  std::string MrecommendedIdentity;
  std::string MuserName;
  std::string MserverTrustCa;
  std::string MestEndpoint;
  SecureString MestToken;
  bool MdualWiredNetwork = false;
  bool operator==(const PasspointConfigData&) const = default;
};

// Payload of a provisioning link.
struct BrowserRedirectData {
  SecureString Mtoken;
  std::string MconfigEndPoint;
  bool operator==(const BrowserRedirectData&) const = default;
};

// One credential of the user as the service lists it.
struct Certificate {
  std::string DeviceIdentifier;
  std::string DeviceDescription;
  Time ValidFrom;
  Time ValidTo;
  Time RevokedAt;  // zero time: not revoked
  std::optional<std::string> RevokedBy;  // null when absent
  std::string Serial;  // decimal
  std::string Subject;
  std::string SubjectDer;
  std::string Issuer;
  std::string IssuerDer;
  bool CurrentDevice = false;  // set by the engine
  bool operator==(const Certificate&) const = default;
};

// The member carries the record's own name, so the record declares no member
// functions (inside it the name means the member).
struct Certificates {
  std::optional<std::vector<Certificate>> Certificates;
};
bool operator==(const Certificates& a, const Certificates& b);

struct RevokeResponse {
  bool Revoked = false;
  std::optional<std::vector<std::string>> Disconnections;
  bool operator==(const RevokeResponse&) const = default;
};

struct ProvisioningEvent {
  std::string MeventType;
  std::string Mtimestamp;
  std::string Mmessage;
  std::string Mdetail;
  bool operator==(const ProvisioningEvent&) const = default;
};

struct EventsArray {
  std::optional<std::vector<ProvisioningEvent>> ProvisioningEvents;
  bool operator==(const EventsArray&) const = default;
};

// One provisioned profile as the store keeps it.
struct PalvineProfile {
  ByteString Motp;
  std::string MconfigEndPointUrl;
  AccessTokenData MaccessToken;
  EndPointsData Mendpoints;
  UserInfoData MuserInfo;
  PasspointConfigData MpasspointProfile;
  WirelessConfigData MwirelessProfile;
  WiredConfigData MwiredProfile;
  ByteString McertPublicPEM;
  ByteString McertPrivatePEM;
  SecureString McertPassword;
  std::string McertThumbprint;
  bool McertIsEC = false;
  ByteString MCACertPublicPEM;
  std::string MCACertThumbprint;
  Time MexpiresOn;
  Time MupdatedOn;
  bool MAuthFailed = false;
  bool MIsRevoked = false;
  bool operator==(const PalvineProfile&) const = default;
};

// ---- JSON form ----

void Write(json::Writer& w, const AccessTokenData& v);
void Write(json::Writer& w, const tempAccessTokenData& v);
void Write(json::Writer& w, const EndPointsData& v);
void Write(json::Writer& w, const UserInfoData& v);
void Write(json::Writer& w, const WiredConfigData& v);
void Write(json::Writer& w, const WirelessConfigData& v);
void Write(json::Writer& w, const PasspointConfigData& v);
void Write(json::Writer& w, const BrowserRedirectData& v);
void Write(json::Writer& w, const Certificate& v);
void Write(json::Writer& w, const Certificates& v);
void Write(json::Writer& w, const RevokeResponse& v);
void Write(json::Writer& w, const ProvisioningEvent& v);
void Write(json::Writer& w, const EventsArray& v);
void Write(json::Writer& w, const PalvineProfile& v);
// The store's form: an array of profiles ("[]" when empty).
void Write(json::Writer& w, const std::vector<PalvineProfile>& v);

// Fill `out` from a parsed value. A missing key or null leaves a field as it
// is; the literal null reads as an object without keys. A value of the wrong
// type sets `error` (position and kind only) and the result is false, while
// the other fields are still read.
bool Decode(const json::Json& value, AccessTokenData& out, std::string& error);
bool Decode(const json::Json& value, tempAccessTokenData& out, std::string& error);
bool Decode(const json::Json& value, EndPointsData& out, std::string& error);
bool Decode(const json::Json& value, UserInfoData& out, std::string& error);
bool Decode(const json::Json& value, WiredConfigData& out, std::string& error);
bool Decode(const json::Json& value, WirelessConfigData& out, std::string& error);
bool Decode(const json::Json& value, PasspointConfigData& out, std::string& error);
bool Decode(const json::Json& value, BrowserRedirectData& out, std::string& error);
bool Decode(const json::Json& value, Certificate& out, std::string& error);
bool Decode(const json::Json& value, Certificates& out, std::string& error);
bool Decode(const json::Json& value, RevokeResponse& out, std::string& error);
bool Decode(const json::Json& value, ProvisioningEvent& out, std::string& error);
bool Decode(const json::Json& value, EventsArray& out, std::string& error);
bool Decode(const json::Json& value, PalvineProfile& out, std::string& error);
bool Decode(const json::Json& value, std::vector<PalvineProfile>& out, std::string& error);

// Compact JSON text of a record, in a wiping buffer (records carry tokens).
template <class T>
SecureBytes ToJsonBytes(const T& value) {
  json::Writer w(json::Style::Compact);
  Write(w, value);
  return w.TakeBytes();
}
template <class T>
std::string ToJsonText(const T& value) {
  json::Writer w(json::Style::Compact);
  Write(w, value);
  return w.Text();
}

// Parses `text` and decodes it into a fresh record. On any failure `out` is
// left empty and `error` holds the reader's message.
template <class T>
bool FromJsonText(std::string_view text, T& out, std::string& error) {
  error.clear();
  out = T{};
  json::Json doc;
  if (!json::Parse(text, doc, error)) return false;
  if (Decode(doc, out, error)) return true;
  out = T{};
  return false;
}

// ---- answers from outside ----

// Longest text one field of a received record may hold: names, identities,
// tokens and URLs, and the CA and certificate texts. Real values are far
// smaller; a larger one would be stored and carried for good.
inline constexpr size_t kMaxReceivedTextField = 64 * 1024;
inline constexpr size_t kMaxReceivedCertificateField = 512 * 1024;

// json::Parse for an answer from outside: a document with a text longer than
// its field's limit fails like malformed JSON (the error names the field).
bool ParseReceivedJson(std::string_view text, json::Json& out, std::string& error);

// FromJsonText for an answer from outside.
template <class T>
bool FromReceivedJson(std::string_view text, T& out, std::string& error) {
  error.clear();
  out = T{};
  json::Json doc;
  if (!ParseReceivedJson(text, doc, error)) return false;
  if (Decode(doc, out, error)) return true;
  out = T{};
  return false;
}

// ---- the second reading of the answer decoders ----

inline constexpr std::string_view kDecodeRetrying = "could not decode json fields, Retrying :";
inline constexpr std::string_view kDecodeFailed = "could not decode json fields :";

// True when `doc` is an object whose values are all text or null (the literal
// null counts as an object without keys); otherwise sets `error`.
bool IsFlatTextObject(const json::Json& doc, std::string& error);
// The value under exactly `key` when it is text; empty otherwise.
std::string FlatText(const json::Json& doc, std::string_view key);
// FlatText for a secret: no unwiped copy is made.
SecureString FlatSecret(const json::Json& doc, std::string_view key);
// The value under exactly `key` when it is a boolean; false otherwise.
bool FlatBool(const json::Json& doc, std::string_view key);

// Sets every field of a record from a flat object: each from the value under
// exactly its key when that has the field's kind (text or boolean), else
// the empty value.
void ReadFlat(const json::Json& doc, tempAccessTokenData& out);
void ReadFlat(const json::Json& doc, EndPointsData& out);
void ReadFlat(const json::Json& doc, UserInfoData& out);
void ReadFlat(const json::Json& doc, WiredConfigData& out);
void ReadFlat(const json::Json& doc, WirelessConfigData& out);
void ReadFlat(const json::Json& doc, PasspointConfigData& out);
void ReadFlat(const json::Json& doc, BrowserRedirectData& out);

}  // namespace palvine
