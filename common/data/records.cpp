#include "common/data/records.h"

namespace palvine {
namespace {

template <class T>
void WriteList(json::Writer& w, const std::optional<std::vector<T>>& list) {
  if (!list) {
    w.Null();
    return;
  }
  w.BeginArray();
  for (const T& item : *list) {
    if constexpr (std::is_same_v<T, std::string>) {
      w.String(item);
    } else {
      Write(w, item);
    }
  }
  w.EndArray();
}

// Adapter for Reader::Object / Reader::List, which take a decode callable.
template <class T>
void DecodeInto(const json::Json& value, T& out, std::string& error) {
  Decode(value, out, error);
}

}  // namespace

bool operator==(const Certificates& a, const Certificates& b) { return a.Certificates == b.Certificates; }

// ---- writing ----

void Write(json::Writer& w, const AccessTokenData& v) {
  w.BeginObject().Field("access_token", v.MaccessToken).EndObject();
}

void Write(json::Writer& w, const tempAccessTokenData& v) {
  w.BeginObject().Field("access_token", v.Tt).EndObject();
}

void Write(json::Writer& w, const EndPointsData& v) {
  w.BeginObject()
      .Field("config_endpoint", v.Mconfig)
      .Field("est_endpoint", v.Mest)
      .Field("passpoint_endpoint", v.Mpasspoint)
      .Field("wired_endpoint", v.Mwired)
      .Field("reauth_url", v.MreauthUrl)
      .Field("token_endpoint", v.Mtoken)
      .Field("userinfo_endpoint", v.MuserInfo)
      .Field("events_endpoint", v.Mevents)
      .Field("wireless_endpoint", v.Mwireless)
      .Field("self_service_endpoint", v.MselfServicepoint)
      .EndObject();
}

void Write(json::Writer& w, const UserInfoData& v) {
  w.BeginObject()
      .Field("organization_name", v.MorganizationName)
      .Field("username", v.MuserName)
      .Field("display_name", v.MdisplayName)
      .EndObject();
}

void Write(json::Writer& w, const WiredConfigData& v) {
  w.BeginObject()
      .Field("organization_name", v.MorganizationName)
      .Field("auth_method", v.MauthMethod)
      .Field("recommended_identity", v.MrecommendedIdentity)
      .Field("username", v.MuserName)
      .Field("server_trust_ca", v.MserverTrustCa)
      .Field("est_endpoint", v.MestEndpoint)
      .Field("est_token", v.MestToken)
      .EndObject();
}

void Write(json::Writer& w, const WirelessConfigData& v) {
  w.BeginObject()
      .Field("organization_name", v.MorganizationName)
      .Field("ssid", v.Mssid)
      .Field("auth_method", v.MauthMethod)
      .Field("recommended_identity", v.MrecommendedIdentity)
      .Field("username", v.MuserName)
      .Field("server_trust_ca", v.MserverTrustCa)
      .Field("est_endpoint", v.MestEndpoint)
      .Field("est_token", v.MestToken)
      .Field("dual_wired_network", v.MdualWiredNetwork)
      .EndObject();
}

void Write(json::Writer& w, const PasspointConfigData& v) {
  w.BeginObject()
      .Field("organization_name", v.MorganizationName)
      .Field("ssid", v.Mssid)
      .Field("friendly_name", v.MfriendlyName)
      .Field("domain_name", v.MdomainName)
      .Field("realm", v.Mrealm)
      .Field("auth_method", v.MauthMethod)
      .Field("recommended_identity", v.MrecommendedIdentity)
      .Field("username", v.MuserName)
      .Field("server_trust_ca", v.MserverTrustCa)
      .Field("est_endpoint", v.MestEndpoint)
      .Field("est_token", v.MestToken)
      .Field("dual_wired_network", v.MdualWiredNetwork)
      .EndObject();
}

void Write(json::Writer& w, const BrowserRedirectData& v) {
  w.BeginObject().Field("token", v.Mtoken).Field("config_endpoint", v.MconfigEndPoint).EndObject();
}

void Write(json::Writer& w, const Certificate& v) {
  w.BeginObject()
      .Field("device_identifier", v.DeviceIdentifier)
      .Field("device_description", v.DeviceDescription)
      .Field("valid_from", v.ValidFrom)
      .Field("valid_to", v.ValidTo)
      .Field("revoked_at", v.RevokedAt);
  w.Key("revoked_by");
  if (v.RevokedBy) {
    w.String(*v.RevokedBy);
  } else {
    w.Null();
  }
  w.Field("serial", v.Serial)
      .Field("subject", v.Subject)
      .Field("subject_der", v.SubjectDer)
      .Field("issuer", v.Issuer)
      .Field("issuer_der", v.IssuerDer)
      .Field("current_device", v.CurrentDevice)
      .EndObject();
}

void Write(json::Writer& w, const Certificates& v) {
  w.BeginObject().Key("certificates");
  WriteList(w, v.Certificates);
  w.EndObject();
}

void Write(json::Writer& w, const RevokeResponse& v) {
  w.BeginObject().Field("revoked", v.Revoked).Key("disconnections");
  WriteList(w, v.Disconnections);
  w.EndObject();
}

void Write(json::Writer& w, const ProvisioningEvent& v) {
  w.BeginObject()
      .Field("event_type", v.MeventType)
      .Field("event_time", v.Mtimestamp)
      .Field("message", v.Mmessage)
      .Field("detail", v.Mdetail)
      .EndObject();
}

void Write(json::Writer& w, const EventsArray& v) {
  w.BeginObject().Key("events");
  WriteList(w, v.ProvisioningEvents);
  w.EndObject();
}

void Write(json::Writer& w, const PalvineProfile& v) {
  w.BeginObject().Field("mOtp", v.Motp).Field("mConfigEndPointUrl", v.MconfigEndPointUrl);
  w.Key("mAccessToken");
  Write(w, v.MaccessToken);
  w.Key("mEndpoints");
  Write(w, v.Mendpoints);
  w.Key("mUserInfo");
  Write(w, v.MuserInfo);
  w.Key("mPasspointProfile");
  Write(w, v.MpasspointProfile);
  w.Key("mWirelessProfile");
  Write(w, v.MwirelessProfile);
  w.Key("mWiredProfile");
  Write(w, v.MwiredProfile);
  w.Field("mCertPublic", v.McertPublicPEM)
      .Field("mCertPrivate", v.McertPrivatePEM)
      .Field("mCertPassword", v.McertPassword)
      .Field("mCertThumbprint", v.McertThumbprint)
      .Field("mCertIsEC", v.McertIsEC)
      .Field("mCACertPublic", v.MCACertPublicPEM)
      .Field("mCACertThumbprint", v.MCACertThumbprint)
      .Field("expires_on", v.MexpiresOn)
      .Field("updated_on", v.MupdatedOn)
      .Field("isauthfailed", v.MAuthFailed)
      .Field("isrevoked", v.MIsRevoked)
      .EndObject();
}

void Write(json::Writer& w, const std::vector<PalvineProfile>& v) {
  w.BeginArray();
  for (const PalvineProfile& p : v) Write(w, p);
  w.EndArray();
}

// ---- reading ----

bool Decode(const json::Json& value, AccessTokenData& out, std::string& error) {
  json::Reader r(value, "AccessTokenData", error);
  r.Bytes("access_token", out.MaccessToken);
  return error.empty();
}

bool Decode(const json::Json& value, tempAccessTokenData& out, std::string& error) {
  json::Reader r(value, "tempAccessTokenData", error);
  r.Text("access_token", out.Tt);
  return error.empty();
}

bool Decode(const json::Json& value, EndPointsData& out, std::string& error) {
  json::Reader r(value, "EndPointsData", error);
  r.Text("config_endpoint", out.Mconfig)
      .Text("est_endpoint", out.Mest)
      .Text("passpoint_endpoint", out.Mpasspoint)
      .Text("wired_endpoint", out.Mwired)
      .Text("reauth_url", out.MreauthUrl)
      .Text("token_endpoint", out.Mtoken)
      .Text("userinfo_endpoint", out.MuserInfo)
      .Text("events_endpoint", out.Mevents)
      .Text("wireless_endpoint", out.Mwireless)
      .Text("self_service_endpoint", out.MselfServicepoint);
  return error.empty();
}

bool Decode(const json::Json& value, UserInfoData& out, std::string& error) {
  json::Reader r(value, "UserInfoData", error);
  r.Text("organization_name", out.MorganizationName)
      .Text("username", out.MuserName)
      .Text("display_name", out.MdisplayName);
  return error.empty();
}

bool Decode(const json::Json& value, WiredConfigData& out, std::string& error) {
  json::Reader r(value, "WiredConfigData", error);
  r.Text("organization_name", out.MorganizationName)
      .Text("auth_method", out.MauthMethod)
      .Text("recommended_identity", out.MrecommendedIdentity)
      .Text("username", out.MuserName)
      .Text("server_trust_ca", out.MserverTrustCa)
      .Text("est_endpoint", out.MestEndpoint)
      .Text("est_token", out.MestToken);
  return error.empty();
}

bool Decode(const json::Json& value, WirelessConfigData& out, std::string& error) {
  json::Reader r(value, "WirelessConfigData", error);
  r.Text("organization_name", out.MorganizationName)
      .Text("ssid", out.Mssid)
      .Text("auth_method", out.MauthMethod)
      .Text("recommended_identity", out.MrecommendedIdentity)
      .Text("username", out.MuserName)
      .Text("server_trust_ca", out.MserverTrustCa)
      .Text("est_endpoint", out.MestEndpoint)
      .Text("est_token", out.MestToken)
      .Bool("dual_wired_network", out.MdualWiredNetwork);
  return error.empty();
}

bool Decode(const json::Json& value, PasspointConfigData& out, std::string& error) {
  json::Reader r(value, "PasspointConfigData", error);
  r.Text("organization_name", out.MorganizationName)
      .Text("ssid", out.Mssid)
      .Text("friendly_name", out.MfriendlyName)
      .Text("domain_name", out.MdomainName)
      .Text("realm", out.Mrealm)
      .Text("auth_method", out.MauthMethod)
      .Text("recommended_identity", out.MrecommendedIdentity)
      .Text("username", out.MuserName)
      .Text("server_trust_ca", out.MserverTrustCa)
      .Text("est_endpoint", out.MestEndpoint)
      .Text("est_token", out.MestToken)
      .Bool("dual_wired_network", out.MdualWiredNetwork);
  return error.empty();
}

bool Decode(const json::Json& value, BrowserRedirectData& out, std::string& error) {
  json::Reader r(value, "BrowserRedirectData", error);
  r.Text("token", out.Mtoken).Text("config_endpoint", out.MconfigEndPoint);
  return error.empty();
}

bool Decode(const json::Json& value, Certificate& out, std::string& error) {
  json::Reader r(value, "Certificate", error);
  r.Text("device_identifier", out.DeviceIdentifier)
      .Text("device_description", out.DeviceDescription)
      .TimeValue("valid_from", out.ValidFrom)
      .TimeValue("valid_to", out.ValidTo)
      .TimeValue("revoked_at", out.RevokedAt)
      .NullableText("revoked_by", out.RevokedBy)
      .Text("serial", out.Serial)
      .Text("subject", out.Subject)
      .Text("subject_der", out.SubjectDer)
      .Text("issuer", out.Issuer)
      .Text("issuer_der", out.IssuerDer)
      .Bool("current_device", out.CurrentDevice);
  return error.empty();
}

bool Decode(const json::Json& value, Certificates& out, std::string& error) {
  json::Reader r(value, "Certificates", error);
  r.List("certificates", out.Certificates, DecodeInto<Certificate>);
  return error.empty();
}

bool Decode(const json::Json& value, RevokeResponse& out, std::string& error) {
  json::Reader r(value, "RevokeResponse", error);
  r.Bool("revoked", out.Revoked).TextList("disconnections", out.Disconnections);
  return error.empty();
}

bool Decode(const json::Json& value, ProvisioningEvent& out, std::string& error) {
  json::Reader r(value, "ProvisioningEvent", error);
  r.Text("event_type", out.MeventType)
      .Text("event_time", out.Mtimestamp)
      .Text("message", out.Mmessage)
      .Text("detail", out.Mdetail);
  return error.empty();
}

bool Decode(const json::Json& value, EventsArray& out, std::string& error) {
  json::Reader r(value, "EventsArray", error);
  r.List("events", out.ProvisioningEvents, DecodeInto<ProvisioningEvent>);
  return error.empty();
}

bool Decode(const json::Json& value, PalvineProfile& out, std::string& error) {
  json::Reader r(value, "PalvineProfile", error);
  r.Bytes("mOtp", out.Motp)
      .Text("mConfigEndPointUrl", out.MconfigEndPointUrl)
      .Object("mAccessToken", out.MaccessToken, DecodeInto<AccessTokenData>)
      .Object("mEndpoints", out.Mendpoints, DecodeInto<EndPointsData>)
      .Object("mUserInfo", out.MuserInfo, DecodeInto<UserInfoData>)
      .Object("mPasspointProfile", out.MpasspointProfile, DecodeInto<PasspointConfigData>)
      .Object("mWirelessProfile", out.MwirelessProfile, DecodeInto<WirelessConfigData>)
      .Object("mWiredProfile", out.MwiredProfile, DecodeInto<WiredConfigData>)
      .Bytes("mCertPublic", out.McertPublicPEM)
      .Bytes("mCertPrivate", out.McertPrivatePEM)
      .Text("mCertPassword", out.McertPassword)
      .Text("mCertThumbprint", out.McertThumbprint)
      .Bool("mCertIsEC", out.McertIsEC)
      .Bytes("mCACertPublic", out.MCACertPublicPEM)
      .Text("mCACertThumbprint", out.MCACertThumbprint)
      .TimeValue("expires_on", out.MexpiresOn)
      .TimeValue("updated_on", out.MupdatedOn)
      .Bool("isauthfailed", out.MAuthFailed)
      .Bool("isrevoked", out.MIsRevoked);
  return error.empty();
}

bool Decode(const json::Json& value, std::vector<PalvineProfile>& out, std::string& error) {
  out.clear();
  if (value.is_null()) return error.empty();
  if (!value.is_array()) {
    if (error.empty()) error = json::TopLevelError(value, "[]PalvineProfile");
    return false;
  }
  for (const json::Json& element : value) {
    PalvineProfile profile;
    Decode(element, profile, error);
    out.push_back(std::move(profile));
  }
  return error.empty();
}

// ---- answers from outside ----

namespace {

size_t FieldLimit(std::string_view key) {
  return key == "server_trust_ca" ? kMaxReceivedCertificateField : kMaxReceivedTextField;
}

// Depth is bounded by the parser (json::kMaxDepth).
bool FieldsWithinLimits(const json::Json& value, std::string_view key, std::string& error) {
  if (value.is_string()) {
    const auto& s = value.get_ref<const json::SecureString&>();
    if (s.size() <= FieldLimit(key)) return true;
    error = "json: field " + std::string(key.substr(0, 64)) + " longer than " + std::to_string(FieldLimit(key)) +
            " bytes";
    return false;
  }
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      std::string_view name(it.key().data(), it.key().size());
      if (name.size() > kMaxReceivedTextField) {
        error = "json: key longer than " + std::to_string(kMaxReceivedTextField) + " bytes";
        return false;
      }
      if (!FieldsWithinLimits(it.value(), name, error)) return false;
    }
  } else if (value.is_array()) {
    for (const json::Json& element : value)
      if (!FieldsWithinLimits(element, key, error)) return false;
  }
  return true;
}

}  // namespace

bool ParseReceivedJson(std::string_view text, json::Json& out, std::string& error) {
  if (!json::Parse(text, out, error)) return false;
  if (FieldsWithinLimits(out, {}, error)) return true;
  out = json::Json();
  return false;
}

// ---- flat objects ----

bool IsFlatTextObject(const json::Json& doc, std::string& error) {
  if (doc.is_null()) return true;
  if (!doc.is_object()) {
    error = json::TopLevelError(doc, "map[string]string");
    return false;
  }
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const json::Json& v = it.value();
    if (!v.is_string() && !v.is_null()) {
      error = std::string("json: cannot unmarshal ") + json::KindName(v) + " into value of type string";
      return false;
    }
  }
  return true;
}

SecureString FlatSecret(const json::Json& doc, std::string_view key) {
  if (!doc.is_object()) return {};
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (std::string_view(it.key().data(), it.key().size()) != key) continue;
    const json::Json& v = it.value();
    if (!v.is_string()) return {};
    return v.get_ref<const json::SecureString&>();
  }
  return {};
}

std::string FlatText(const json::Json& doc, std::string_view key) {
  SecureString text = FlatSecret(doc, key);
  return std::string(text.data(), text.size());
}

}  // namespace palvine
