#include "profileidentity.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "enginetext.h"
#include "palvine.h"

namespace {

// Whole seconds as the list writes them; anything else reads as 0.
qint64 Seconds(const QJsonValue& value) {
  const double seconds = value.toDouble();
  return seconds > -1e15 && seconds < 1e15 ? qint64(seconds) : 0;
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
  return index >= 0 && index == other.index && organization == other.organization && ssid == other.ssid &&
         updated == other.updated && expires == other.expires;
}

ProfileIdentity storedProfileAt(int index) {
  ProfileIdentity found;
  char* text = nullptr;
  const int64_t length = Lib_ProfileList(&text);
  const QByteArray json = TakeEngineText(text);
  if (index >= 0 && length > 0) {
    for (const QJsonValue& value : QJsonDocument::fromJson(json).object().value(QLatin1String("profiles")).toArray()) {
      const ProfileIdentity entry = ProfileIdentity::fromListEntry(value.toObject());
      if (entry.index == index) {
        found = entry;
        break;
      }
    }
  }
  return found;
}
