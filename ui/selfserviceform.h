// The credential list (screen 3): the network credentials issued to the user
// for one stored profile, one card each, this device's first. The main window
// binds pushButtonBack2 by name; the screen's own Send Logs and About buttons
// call the window's slots.
#ifndef SELFSERVICEFORM_H
#define SELFSERVICEFORM_H

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

#include "profileidentity.h"

class QTimerEvent;
class QVBoxLayout;
class SelfServiceItemForm;

namespace Ui {
class SelfServiceForm;
}

class SelfServiceForm : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kReloadMs = 250;
  static constexpr int kReloadToastMs = 10000;

  // What one list shows, decided without widgets: the credentials kept, in
  // card order, and whether the first is this device's.
  struct Arrangement {
    QList<QJsonObject> certificates;
    bool currentDeviceFirst = false;
  };

  explicit SelfServiceForm(QWidget* parent = nullptr);
  ~SelfServiceForm() override;

  // The credentials of an engine answer; false when it is not a list. The
  // engine answers every failure with the empty text, and a list without
  // credentials too: both are a failed load.
  static bool parseList(const QByteArray& answer, QJsonArray* certificates);
  // Current credentials and those revoked in the last 30 days (by the dates
  // written in the texts against `today`); this device's first among the
  // current ones, then the revoked ones, latest revocation first.
  static Arrangement arrange(const QJsonArray& certificates, const QDate& today);

  void setProfileIndex(int index);
  int profileIndex() const;
  // The profile whose credentials are listed, as the person chose it; its
  // index becomes the profile index. Each load first has the main window
  // confirm that it is still stored there.
  void setChosenProfile(const ProfileIdentity& profile);
  ProfileIdentity chosenProfile() const { return mChosenProfile; }
  void setSsidText(const QString& ssid);
  QString selectedDeviceIdentifier() const;
  // Position of the selected credential's card; -1 when none.
  int indexOfSelectedCertificate();
  bool isSelectedCurrentDevice() const;
  // A reload 250 ms later, replacing a pending one.
  void startRefreshTimer();
  bool isRefreshPending() const { return mRefreshTimerId != -1; }
  void clearCertificateItems();
  void enableKeyboardFocus();
  void disableKeyboardFocus();

  // The main window's busy state: while it answers true nothing loads (a due
  // reload waits another 250 ms), so no two engine operations overlap and no
  // card is removed inside a nested loop. Unset, the window's own state.
  void setBusyCheck(std::function<bool()> busy);
  // The clock of the 30-day windows and the cards' expiry (tests).
  void setClock(std::function<QDateTime()> clock);
  QList<SelfServiceItemForm*> cards() const { return mCards; }

 private slots:
  void on_ProfileSelected(QString deviceIdentifier);
  void setVisible(bool visible) override;
  void timerEvent(QTimerEvent* event) override;
  void on_pushButtonsendLogs_clicked();
  void on_pushButtonAbout_clicked();

 private:
  void setKeyboardFocus(Qt::FocusPolicy policy);
  bool busy() const;
  // Fetches the list on a worker behind the spinner; true when it loaded.
  bool loadCertificates(bool reload);
  void populateCertificates(const QJsonArray& certificates);
  void armReload(int ms);
  void stopRefreshTimer();
  void mirrorForRightToLeft();

  QString mSelectedDeviceIdentifier;
  Ui::SelfServiceForm* ui;
  QVBoxLayout* mCardLayout;
  QList<SelfServiceItemForm*> mCards;
  int mProfileIndex;
  ProfileIdentity mChosenProfile;
  int mRefreshTimerId;
  // The profile whose reload the screen's hiding stopped; -1 when none.
  int mOwedReloadIndex = -1;
  bool mFirstIsCurrentDevice = false;
  bool mLoading = false;
  bool mKeyboardFocus = true;
  std::function<bool()> mBusy;
  std::function<QDateTime()> mClock;
};

#endif  // SELFSERVICEFORM_H
