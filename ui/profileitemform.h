#ifndef PROFILEITEMFORM_H
#define PROFILEITEMFORM_H

#include <QDateTime>
#include <QWidget>

#include <functional>

#include "profileidentity.h"

class CardSlider;
class QJsonObject;

namespace Ui {
class ProfileItemForm;
}

// One card of the profile list: badge, SSID, last update, warning and revoked
// marks, expiry; a click or Return, Enter or Space slides in the options panel
// with Refresh, Delete and More, whose signals the list passes on to the main
// window.
class ProfileItemForm : public QWidget {
  Q_OBJECT

 public:
  explicit ProfileItemForm(QWidget* parent = nullptr);
  ~ProfileItemForm() override;

  void setProfile(const QJsonObject& profile);
  int profileIndex() const { return mProfileIndex; }
  // The profile the card was filled with.
  const ProfileIdentity& identity() const { return mIdentity; }
  // The SSID as shown, elided to the label's width.
  QString ssidText() const;
  void toggleOptions(bool open);
  // Open without the slide, as the card stood before the list was reloaded.
  void openAtOnce();
  bool isOpen() const;
  void enableFocus();
  void disableFocus();
  void updateAccessibleName();
  CardSlider* slider() const { return mSlider; }

  // The wording of the last update, counted in local calendar days up to
  // `now`; empty for an unset time.
  static QString lastUpdatedText(qint64 updated, const QDateTime& now);
  // "Expires on" with the local date; empty for an unset time.
  static QString expiryText(qint64 expires);
  // 0, and anything in year 1 or before (the engine's unset time).
  static bool isUnsetTime(qint64 seconds);
  static QString shortDate(const QDate& date);
  // The clock behind the card's date texts; an empty function restores the
  // system clock.
  static void setClock(std::function<QDateTime()> clock);

 signals:
  void pushButtonRefreshClicked();
  void pushButtonDeleteClicked();
  void pushButtonMoreClicked();
  void on_ProfileSelected(int mProfileIndex);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private slots:
  void on_pushButtonDelete_clicked();
  void on_pushButtonRefresh_clicked();
  void on_pushButtonMore_clicked();

 private:
  Ui::ProfileItemForm* ui;
  CardSlider* mSlider;
  int mProfileIndex = -1;
  ProfileIdentity mIdentity;
};

#endif  // PROFILEITEMFORM_H
