// What a card or screen was built from, enough to tell whether the stored
// profile at its list position is still that profile: another process of the
// same user may delete or add profiles and so shift the positions.
#ifndef PROFILEIDENTITY_H
#define PROFILEIDENTITY_H

#include <QString>

class QJsonObject;

struct ProfileIdentity {
  int index = -1;
  QString organization;
  QString ssid;
  // An enrolment's dates: a profile deleted and added again elsewhere keeps
  // its organisation and SSID but not these.
  qint64 updated = 0;
  qint64 expires = 0;

  // One entry of the engine's profile list.
  static ProfileIdentity fromListEntry(const QJsonObject& entry);
  // The same stored profile at the same position; the marks (revoked,
  // authentication failed, expired) may differ.
  bool sameAs(const ProfileIdentity& other) const;
  // The same stored profile, at whatever position.
  bool sameProfileAs(const ProfileIdentity& other) const;
  // The same organisation's network, whatever the dates: also the profile
  // enrolled again by a refresh.
  bool sameNetworkAs(const ProfileIdentity& other) const;
};

// The entry that Lib_ProfileList gives at `index` now; index -1 when it names
// none there.
ProfileIdentity storedProfileAt(int index);

// Where Lib_ProfileList now holds the profile `chosen` names: its own position
// while it still stands there, else the first entry of that profile; index -1
// when none is stored.
ProfileIdentity findStoredProfile(const ProfileIdentity& chosen);

#endif  // PROFILEIDENTITY_H
