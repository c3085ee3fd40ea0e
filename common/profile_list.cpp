#include "common/profile_list.h"

#include <charconv>

#include "common/data/engine_state.h"
#include "common/data/profile_store.h"
#include "common/logger/log.h"
#include "common/utilities/json_codec.h"

namespace palvine {

IndexError getProfileByStringIndex(std::string_view text, PalvineProfile& out, std::string& message) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  int64_t index = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() ||
      (!text.empty() && text.front() == '+' && !digits.empty() && digits.front() == '-')) {
    message = "strconv.ParseInt: parsing \"" + std::string(text) + "\": " +
              (ec == std::errc::result_out_of_range ? "value out of range" : "invalid syntax");
    return IndexError::Parse;
  }
  if (index < 0 || index >= GetProfileCount()) {
    message = kValueOutOfRange;
    return IndexError::Range;
  }
  out = GetProfileByIndex(index);
  return IndexError::None;
}

std::string ListedFriendlyName(const PalvineProfile& p) {
  if (!p.MpasspointProfile.MfriendlyName.empty()) return p.MpasspointProfile.MfriendlyName;
  if (!p.MwirelessProfile.MorganizationName.empty()) return p.MwirelessProfile.MorganizationName;
  return p.MwiredProfile.MorganizationName;
}

std::string ListedSsid(const PalvineProfile& p) {
  if (!p.MpasspointProfile.Mssid.empty()) return p.MpasspointProfile.Mssid;
  if (!p.MwirelessProfile.Mssid.empty()) return p.MwirelessProfile.Mssid;
  return p.MwiredProfile.MorganizationName;
}

std::string ProfileList() {
  json::Writer writer(json::Style::Indented);
  VisitProfiles([&](const std::vector<PalvineProfile>& profiles) {
    log::Info(std::string(kProfilesFound) + std::to_string(profiles.size()));
    log::Info(kListing);
    writer.BeginObject().Field("count", static_cast<int64_t>(profiles.size())).Key("profiles");
    if (profiles.empty()) {
      writer.Null();
    } else {
      writer.BeginArray();
      for (size_t i = 0; i < profiles.size(); ++i) {
        const PalvineProfile& p = profiles[i];
        writer.BeginObject()
            .Field("index", static_cast<int64_t>(i))
            .Field("organization", p.MuserInfo.MorganizationName)
            .Field("friendlyname", ListedFriendlyName(p))
            .Field("ssid", ListedSsid(p))
            .Field("updated", p.MupdatedOn.unixSeconds)
            .Field("expires", p.MexpiresOn.unixSeconds)
            .Field("isexpired", p.MexpiresOn.Before(Time::Now()))
            .Field("isauthfailed", p.MAuthFailed)
            .Field("isrevoked", p.MIsRevoked)
            .EndObject();
      }
      writer.EndArray();
    }
    writer.EndObject();
  });
  return writer.Text();
}

int64_t ProfileCount() { return GetProfileCount(); }

std::string ProfileGetFailedUrl() { return Engine().CurrentProfile.Mendpoints.MreauthUrl; }

}  // namespace palvine
