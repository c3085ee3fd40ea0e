/*
 * Turns a listed position given as text into a stored profile, picks the name and SSID a profile
 * is listed with, and builds the indented document of every listed profile. ProfileList reads the
 * listed profiles through VisitListedProfiles and, under the cache's mutex, rebuilds the document
 * only when the store's generation changed or an unexpired profile's expiry has been reached.
 * Otherwise it returns the cached text unchanged.
 */
#include "common/profile_list.h"

#include <charconv>
#include <climits>
#include <mutex>

#include "common/data/engine_state.h"
#include "common/data/operation_status.h"
#include "common/data/profile_store.h"
#include "common/logger/log.h"
#include "common/utilities/json_codec.h"

namespace palvine {

IndexError getProfileByStringIndex(std::string_view text, PalvineProfile& out, std::string& message,
                                   size_t* occurrence) {
  std::string_view digits = text;
  // from_chars takes no leading "+", so it is stripped here; "+-5" is then refused by the last
  // test below.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  int64_t index = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
  // "3" and "+3" give 3; "3x" stops early and "" has no digits, so both are invalid syntax; a
  // number beyond int64_t is out of range.
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() ||
      (!text.empty() && text.front() == '+' && !digits.empty() && digits.front() == '-')) {
    message = "strconv.ParseInt: parsing \"" + std::string(text) + "\": " +
              (ec == std::errc::result_out_of_range ? "value out of range" : "invalid syntax");
    return IndexError::Parse;
  }
  // A profile that another process removed since the list was read fails as
  // a position beyond the list does: acting on whatever stands there now
  // would act on a profile the user did not choose.
  if (FindListedProfile(index, out, occurrence) != PositionLookup::Found) {
    message = kValueOutOfRange;
    return IndexError::Range;
  }
  return IndexError::None;
}

// Passpoint friendly name first, then the wireless organisation, then the wired one, which may be
// "".
std::string ListedFriendlyName(const PalvineProfile& p) {
  if (!p.MpasspointProfile.MfriendlyName.empty()) return p.MpasspointProfile.MfriendlyName;
  if (!p.MwirelessProfile.MorganizationName.empty()) return p.MwirelessProfile.MorganizationName;
  return p.MwiredProfile.MorganizationName;
}

// A wired-only profile is listed with its organisation's name as its SSID.
std::string ListedSsid(const PalvineProfile& p) {
  if (!p.MpasspointProfile.Mssid.empty()) return p.MpasspointProfile.Mssid;
  if (!p.MwirelessProfile.Mssid.empty()) return p.MwirelessProfile.Mssid;
  return p.MwiredProfile.MorganizationName;
}

namespace {

// The last document, reused while the stored list is the same and no
// listed profile has expired since it was built.
struct ListCache {
  std::mutex mutex;
  bool valid = false;
  // The store generation that `text` was built from.
  uint64_t generation = 0;
  // Earliest expiry among profiles unexpired at the build, or INT64_MAX seconds when there is
  // none.
  Time validUntil;
  std::string text;
};

ListCache& Cache() {
  // Never destroyed, so a listing late in process exit still finds it.
  static ListCache* cache = new ListCache();
  return *cache;
}

std::string BuildProfileList(const std::vector<PalvineProfile>& profiles, const Time& now, Time& validUntil) {
  json::Writer writer(json::Style::Indented);
  validUntil.unixSeconds = INT64_MAX;
  writer.BeginObject().Field("count", static_cast<int64_t>(profiles.size())).Key("profiles");
  if (profiles.empty()) {
    // An empty store gives count 0 and "profiles": null rather than an empty array.
    writer.Null();
  } else {
    writer.BeginArray();
    for (size_t i = 0; i < profiles.size(); ++i) {
      const PalvineProfile& p = profiles[i];
      bool expired = p.MexpiresOn.Before(now);
      // With now = 100 and expiries 50, 200 and 150, the first is expired and validUntil becomes
      // 150. At 150 the cache is rebuilt, so that profile shows as expired.
      if (!expired && p.MexpiresOn.Before(validUntil)) validUntil = p.MexpiresOn;
      writer.BeginObject()
          .Field("index", static_cast<int64_t>(i))
          .Field("organization", p.MuserInfo.MorganizationName)
          .Field("friendlyname", ListedFriendlyName(p))
          .Field("ssid", ListedSsid(p))
          .Field("updated", p.MupdatedOn.unixSeconds)
          .Field("expires", p.MexpiresOn.unixSeconds)
          .Field("isexpired", expired)
          .Field("isauthfailed", p.MAuthFailed)
          .Field("isrevoked", p.MIsRevoked)
          .EndObject();
    }
    writer.EndArray();
  }
  writer.EndObject();
  return writer.Text();
}

}  // namespace

std::string ProfileList() {
  std::string document;
  VisitListedProfiles([&](const std::vector<PalvineProfile>& profiles, uint64_t generation) {
    log::Info(std::string(kProfilesFound) + std::to_string(profiles.size()));
    log::Info(kListing);
    Time now = Time::Now();
    ListCache& cache = Cache();
    std::lock_guard guard(cache.mutex);
    if (!cache.valid || cache.generation != generation || !now.Before(cache.validUntil)) {
      cache.text = BuildProfileList(profiles, now, cache.validUntil);
      cache.generation = generation;
      cache.valid = true;
    }
    // Copied while still under the lock, so a concurrent rebuild cannot change the text during the
    // copy.
    document = cache.text;
  });
  return document;
}

int64_t ProfileCount() { return GetListedProfileCount(); }

std::string ProfileGetFailedUrl() { return PublishedFailedUrl(); }

}  // namespace palvine
