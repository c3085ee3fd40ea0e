#ifndef PROFILESCREENFORM_H
#define PROFILESCREENFORM_H

#include <QList>
#include <QMargins>
#include <QWidget>

#include <functional>

#include "profileidentity.h"

class ProfileItemForm;
class QVBoxLayout;

// A control's place on a card, which outlives the card's replacement by a
// reload: the card's profile and the control's object name.
struct CardPlace {
  ProfileIdentity profile;
  QString name;  // empty: the control is on no card
};

namespace Ui {
class ProfileScreenForm;
}

// The profile list: header with pushButtonsendLogs and pushButtonAbout (bound
// by name by the main window, which builds this screen before the others that
// hold buttons of those names), one card per stored profile or the empty view,
// and the profile the user picked last, on which the window's operations act.
class ProfileScreenForm : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kReloadMs = 250;
  // The title shrinks no further than the body text.
  static constexpr qreal kSmallestTitlePoints = 9;

  explicit ProfileScreenForm(QWidget* parent = nullptr);
  ~ProfileScreenForm() override;

  // One reload 250 ms from now, replacing a pending one.
  void startRefreshTimer();
  // A reload now, in place of a pending one. Never inside a nested loop: the
  // old cards go once the main loop runs again, after any card signal being
  // emitted has returned.
  void reloadNow();
  int selectedProfileIndex() const { return mSelectedIndex; }
  QString selectedProfileSsid() const { return mSelectedSsid; }
  // The selected profile as its card showed it when it was selected.
  ProfileIdentity selectedProfile() const { return mSelectedProfile; }
  void enableKeyboardFocus();
  void disableKeyboardFocus();
  // The main window's busy state: while it answers true a due reload waits
  // another 250 ms instead of loading, so cards are never removed while an
  // engine call or a nested event loop runs. Unset, the screen counts as idle.
  void setBusyCheck(std::function<bool()> busy);
  QList<ProfileItemForm*> cards() const { return mCards; }
  // The next load while shown places the card updated last (a profile just
  // added) at the top of the list's view, as near as the list allows, and in
  // any case above `clearFromY` (in this screen's coordinates), where a toast
  // stands: the list gets room at its end for that when it must.
  void revealNewestCard(int clearFromY);
  // The focus on the widget named `name` of the card of `profile` (its
  // position aside), the card opened at once when the widget is on its
  // options panel; scrolled into view only when it is not. False when no
  // card shows that profile.
  bool focusCard(const ProfileIdentity& profile, const QString& name);
  // The same for the card at `profile`'s position that shows its network
  // enrolled again, with new dates (a refresh).
  bool focusEnrolledAgain(const ProfileIdentity& profile, const QString& name);
  CardPlace placeOf(const QWidget* control) const;

  // A card asks to be the selected one: remember it, close every other card.
  void on_ProfileSelected(int i);

  void setVisible(bool visible) override;

 protected:
  void timerEvent(QTimerEvent* event) override;

 private slots:
  void on_pushButtonsendLogs_clicked();

 private:
  void loadProfiles();
  void clearProfileItems();
  void layOutCards();
  void reveal(ProfileItemForm* card);
  bool focusOn(ProfileItemForm* card, const QString& name);

  Ui::ProfileScreenForm* ui;
  QVBoxLayout* mCardLayout;
  QList<ProfileItemForm*> mCards;
  int mSelectedIndex = -1;
  QString mSelectedSsid;
  ProfileIdentity mSelectedProfile;
  int mReloadTimer = 0;
  std::function<bool()> mBusy;
  bool mKeyboardFocus = true;
  bool mRevealNewest = false;
  int mRevealClearFromY = 0;
  QMargins mCardMargins;
};

#endif  // PROFILESCREENFORM_H
