#pragma once
// The engine's records: the stored profile, the service's answers, the link
// payload, events and the credential list, with their JSON form. Every record
// is written compactly with all fields in declaration order and read with the
// shared codec's rules (case-insensitive key fallback, wrong type fails).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/utilities/json_codec.h"
#include "common/utilities/rfc3339.h"
#include "common/utilities/secure_bytes.h"

namespace palvine {

using json::ByteString;

struct AccessTokenData {
  ByteString MaccessToken;  // access_token
  bool operator==(const AccessTokenData&) const = default;
};

// The token answer as the service sends it: plain text.
struct tempAccessTokenData {
  SecureString Tt;  // access_token
  bool operator==(const tempAccessTokenData&) const = default;
};

struct EndPointsData {
  std::string Mconfig;            // config_endpoint
  std::string Mest;               // est_endpoint
  std::string Mpasspoint;         // passpoint_endpoint
  std::string Mwired;             // wired_endpoint
  std::string MreauthUrl;         // reauth_url
  std::string Mtoken;             // token_endpoint
  std::string MuserInfo;          // userinfo_endpoint
  std::string Mevents;            // events_endpoint
  std::string Mwireless;          // wireless_endpoint
  std::string MselfServicepoint;  // self_service_endpoint
  bool operator==(const EndPointsData&) const = default;
};

struct UserInfoData {
  std::string MorganizationName;  // organization_name
  std::string MuserName;          // username
  std::string MdisplayName;       // display_name
  bool operator==(const UserInfoData&) const = default;
};

struct WiredConfigData {
  std::string MorganizationName;     // organization_name
  std::string MauthMethod;           // auth_method
  std::string MrecommendedIdentity;  // recommended_identity
  std::string MuserName;             // username
  std::string MserverTrustCa;        // server_trust_ca
  std::string MestEndpoint;          // est_endpoint
  SecureString MestToken;            // est_token
  bool operator==(const WiredConfigData&) const = default;
};

struct WirelessConfigData {
  std::string MorganizationName;     // organization_name
  std::string Mssid;                 // ssid
  std::string MauthMethod;           // auth_method
  std::string MrecommendedIdentity;  // recommended_identity
  std::string MuserName;             // username
  std::string MserverTrustCa;        // server_trust_ca
  std::string MestEndpoint;          // est_endpoint
  SecureString MestToken;            // est_token
  bool MdualWiredNetwork = false;    // dual_wired_network
  bool operator==(const WirelessConfigData&) const = default;
};

struct PasspointConfigData {
  std::string MorganizationName;     // organization_name
  std::string Mssid;                 // ssid
  std::string MfriendlyName;         // friendly_name
  std::string MdomainName;           // domain_name
  std::string Mrealm;                // realm
  std::string MauthMethod;           // auth_method
  std::string MrecommendedIdentity;  // recommended_identity
  std::string MuserName;             // username
  std::string MserverTrustCa;        // server_trust_ca
  std::string MestEndpoint;          // est_endpoint
  SecureString MestToken;            // est_token
  bool MdualWiredNetwork = false;    // dual_wired_network
  bool operator==(const PasspointConfigData&) const = default;
};

// Payload of a provisioning link.
struct BrowserRedirectData {
  SecureString Mtoken;          // token
  std::string MconfigEndPoint;  // config_endpoint
  bool operator==(const BrowserRedirectData&) const = default;
};

// One credential of the user as the service lists it.
struct Certificate {
  std::string DeviceIdentifier;           // device_identifier
  std::string DeviceDescription;          // device_description
  Time ValidFrom;                         // valid_from
  Time ValidTo;                           // valid_to
  Time RevokedAt;                         // revoked_at (zero time: not revoked)
  std::optional<std::string> RevokedBy;   // revoked_by (null when absent)
  std::string Serial;                     // serial (decimal)
  std::string Subject;                    // subject
  std::string SubjectDer;                 // subject_der
  std::string Issuer;                     // issuer
  std::string IssuerDer;                  // issuer_der
  bool CurrentDevice = false;             // current_device (set by the engine)
  bool operator==(const Certificate&) const = default;
};

// The member carries the record's own name, so the record declares no member
// functions (inside it the name means the member).
struct Certificates {
  std::optional<std::vector<Certificate>> Certificates;  // certificates
};
bool operator==(const Certificates& a, const Certificates& b);

struct RevokeResponse {
  bool Revoked = false;                                     // revoked
  std::optional<std::vector<std::string>> Disconnections;  // disconnections
  bool operator==(const RevokeResponse&) const = default;
};

struct ProvisioningEvent {
  std::string MeventType;   // event_type
  std::string Mtimestamp;   // event_time
  std::string Mmessage;     // message
  std::string Mdetail;      // detail
  bool operator==(const ProvisioningEvent&) const = default;
};

struct EventsArray {
  std::optional<std::vector<ProvisioningEvent>> ProvisioningEvents;  // events
  bool operator==(const EventsArray&) const = default;
};

// One provisioned profile as the store keeps it.
struct PalvineProfile {
  ByteString Motp;                        // mOtp
  std::string MconfigEndPointUrl;         // mConfigEndPointUrl
  AccessTokenData MaccessToken;           // mAccessToken
  EndPointsData Mendpoints;               // mEndpoints
  UserInfoData MuserInfo;                 // mUserInfo
  PasspointConfigData MpasspointProfile;  // mPasspointProfile
  WirelessConfigData MwirelessProfile;    // mWirelessProfile
  WiredConfigData MwiredProfile;          // mWiredProfile
  ByteString McertPublicPEM;              // mCertPublic
  ByteString McertPrivatePEM;             // mCertPrivate
  SecureString McertPassword;             // mCertPassword
  std::string McertThumbprint;            // mCertThumbprint
  bool McertIsEC = false;                 // mCertIsEC
  ByteString MCACertPublicPEM;            // mCACertPublic
  std::string MCACertThumbprint;          // mCACertThumbprint
  Time MexpiresOn;                        // expires_on
  Time MupdatedOn;                        // updated_on
  bool MAuthFailed = false;               // isauthfailed
  bool MIsRevoked = false;                // isrevoked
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

}  // namespace palvine
