/*
 * Reads the engine's profile list and compares the profiles it names. StoredProfiles calls
 * Lib_ProfileList, parses the JSON "profiles" array and turns each entry into a ProfileIdentity.
 * Each lookup calls StoredProfiles afresh, so it sees the list as it stands at that moment. The
 * comparisons nest: network is organisation and SSID, profile adds both dates, and sameAs adds the
 * position.
 */
#include "profileidentity.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

#include "enginetext.h"
#include "palvine.h"

namespace {

// Whole seconds as the list writes them; anything else reads as 0.
qint64 Seconds(const QJsonValue& value) {
  const double seconds = value.toDouble();
  // The range test comes before the cast, so a huge or non-finite number never reaches it; NaN
  // fails both tests and reads as 0.
  return seconds > -1e15 && seconds < 1e15 ? qint64(seconds) : 0;
}

// The stored profiles as Lib_ProfileList gives them now.
QList<ProfileIdentity> StoredProfiles() {
  QList<ProfileIdentity> profiles;
  char* text = nullptr;
  const int64_t length = Lib_ProfileList(&text);
  // The text is taken before the length check, so it is taken even when the list is empty or the
  // call fails.
  const QByteArray json = TakeEngineText(text);
  if (length <= 0) return profiles;
  for (const QJsonValue& value : QJsonDocument::fromJson(json).object().value(QLatin1String("profiles")).toArray()) {
    profiles.append(ProfileIdentity::fromListEntry(value.toObject()));
  }
  return profiles;
}

}  // namespace

ProfileIdentity ProfileIdentity::fromListEntry(const QJsonObject& entry) {
  ProfileIdentity identity;
  identity.index = entry.value(QLatin1String("index")).toInt(-1);
  identity.organization = entry.value(QLatin1String("organization")).toString();
  identity.ssid = entry.value(QLatin1String("ssid")).toString();
  identity.updated = Seconds(entry.value(QLatin1String("updated")));
  identity.expires = Seconds(entry.value(QLatin1String("expires")));
  return identity;
}

bool ProfileIdentity::sameAs(const ProfileIdentity& other) const {
  // An identity without a position (index -1) matches nothing, not even another identity without
  // one.
  return index >= 0 && index == other.index && sameProfileAs(other);
}

bool ProfileIdentity::sameProfileAs(const ProfileIdentity& other) const {
  return sameNetworkAs(other) && updated == other.updated && expires == other.expires;
}

bool ProfileIdentity::sameNetworkAs(const ProfileIdentity& other) const {
  return organization == other.organization && ssid == other.ssid;
}

ProfileIdentity storedProfileAt(int index) {
  for (const ProfileIdentity& entry : StoredProfiles()) {
    // The guard stops a request for -1 from matching an entry that has no index.
    if (index >= 0 && entry.index == index) return entry;
  }
  return {};
}

ProfileIdentity findStoredProfile(const ProfileIdentity& chosen) {
  ProfileIdentity found;
  for (const ProfileIdentity& entry : StoredProfiles()) {
    if (entry.index < 0 || !entry.sameProfileAs(chosen)) continue;
    // A match at the chosen position wins at once; otherwise the first match in list order is
    // kept. For example, a profile that was at 2 and now stands at 0 and 3 gives 0.
    if (entry.index == chosen.index) return entry;
    if (found.index < 0) found = entry;
  }
  return found;
}
