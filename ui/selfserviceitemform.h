#ifndef SELFSERVICEITEMFORM_H
#define SELFSERVICEITEMFORM_H

#include <QDateTime>
#include <QLocale>
#include <QRect>
#include <QString>
#include <QWidget>

class CardSlider;
class QJsonObject;
class QMainWindow;

namespace Ui {
class SelfServiceItemForm;
}

// One card of the credential list: the device a credential was issued to, a
// status icon (valid, expired, revoked, this device's) and its expiry or
// revocation time. A click or Return, Enter or Space slides in the Revoke
// panel; the card names its device identifier to the list on every open, and
// its Revoke button goes by signature to the main window's
// pushButtonRevokeClicked().
class SelfServiceItemForm : public QWidget {
  Q_OBJECT

 public:
  // What a card shows for one credential, decided without widgets.
  struct Look {
    bool revoked = false;
    bool expired = false;
    // The status icons in their creation order; a later one lies above an
    // earlier one where two are shown.
    bool valid = false;
    bool revokedIcon = false;
    bool currentValid = false;
    bool expiredIcon = false;
    bool currentExpired = false;
    QString line;     // "Expires on …", "Expired on …" or "Revoked at …"
    QString tooltip;  // the expiry time, also on a revoked card
  };

  explicit SelfServiceItemForm(QWidget* parent = nullptr);
  ~SelfServiceItemForm() override;

  // The look of `certificate` (one element of the credential list) at `now`.
  static Look lookOf(const QJsonObject& certificate, bool isCurrentDevice, const QDateTime& now);
  // An RFC 3339 time at its own offset (a time without one is taken as UTC);
  // invalid when the text does not parse.
  static QDateTime parseTime(const QString& text);
  // "MMM d,yyyy HH:mm:ss" in local time; the month in the locale's language.
  static QString timeText(const QDateTime& time, const QLocale& locale = QLocale());

  void setCertificate(const QJsonObject& certificate, bool isCurrentDevice,
                      const QDateTime& now = QDateTime::currentDateTime());
  QString deviceIdentifier() const { return mDeviceIdentifier; }
  // Connects pushButtonRevokeClicked() by signature to the main window's slot
  // of that name, once; false when there is no main window.
  bool connectToMainWindow();
  // The same with the window found already (finding it walks every widget).
  bool connectToMainWindow(QMainWindow* window);

  // Opens (and names this card's device identifier, also when open already)
  // or closes the Revoke panel.
  void animateOptions(bool open);
  bool isExpanded() const;
  void enableKeyboardFocus();
  void disableKeyboardFocus();
  void updateAccessibleName();
  CardSlider* slider() const { return mSlider; }

  // `text` on one line: its line breaks become blanks.
  static QString oneLine(const QString& text);
  // As many lines of `text` as fit in `room` in `font`, broken between words
  // (inside a word too long for a line), the last shown one ending in "…"
  // when some of the text is left out.
  static QString fittedLines(const QString& text, const QFont& font, QSize room);

 signals:
  void pushButtonRevokeClicked();
  void on_ProfileSelected(QString deviceIdentifier);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private slots:
  void on_pushButtonRevoke_clicked();

 private:
  void fitExpiryLine();
  void placeFaceTexts();

  QString mDescription;
  // The device name's place on the closed card.
  QRect mNameHome;
  // The expiry bar's inset from the face's edges.
  int mBarBorder = 0;
  int mExpiryWidth = 0;
  // The whole expiry line, which an open panel may shorten on the card.
  QString mExpiryLine;

  QString mDeviceIdentifier = QStringLiteral("test");
  Ui::SelfServiceItemForm* ui;
  CardSlider* mSlider;
};

#endif  // SELFSERVICEITEMFORM_H
