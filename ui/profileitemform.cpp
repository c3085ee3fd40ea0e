/*
 * Builds one card of the profile list. setProfile reads an engine list entry into the labels, the
 * marks and the stored index and identity, and the card's spoken name is composed last from the
 * texts as shown. A click or a toggle key opens or closes the options through the CardSlider, and
 * opening emits on_ProfileSelected. Each option button first re-emits the card's index and then
 * its own signal. The date texts read the shared clock that setClock replaces, which falls back to
 * the system clock.
 */
#include "profileitemform.h"

#include <QFontMetrics>
#include <QIcon>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>

#include "cardslider.h"
#include "plaintooltip.h"
#include "resourcepixmap.h"
#include "ui_profileitemform.h"

namespace {

// A function-local static, so one clock serves every card and exists from its first use.
std::function<QDateTime()>& Clock() {
  static std::function<QDateTime()> clock;
  return clock;
}

// An empty function means no clock was set, so the system's local time is used.
QDateTime Now() { return Clock() ? Clock()() : QDateTime::currentDateTime(); }

// Unix seconds; a missing, non-numeric or absurd value reads as 0 (unset).
qint64 Seconds(const QJsonValue& value) {
  const double seconds = value.toDouble();
  return seconds > -1e15 && seconds < 1e15 ? qint64(seconds) : 0;
}

// The first code point, so that a character outside the basic plane (an
// emoji) is never cut in half.
QString FirstCharacter(const QString& text) {
  // An empty name gives a single space rather than an empty badge.
  if (text.isEmpty()) return QStringLiteral(" ");
  // Two code units are taken only when a high surrogate is followed by its low one; a lone
  // surrogate takes one.
  const int length = text.size() > 1 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate() ? 2 : 1;
  return text.left(length);
}

}  // namespace

ProfileItemForm::ProfileItemForm(QWidget* parent) : QWidget(parent), ui(new Ui::ProfileItemForm) {
  ui->setupUi(this);
  ui->labelWarning->setPixmap(resourcePixmap(QStringLiteral(":/images/res/warning.png")));
  ui->labelRevoke->setPixmap(resourcePixmap(QStringLiteral(":/images/res/selfservice_revoked.png")));
  // Without WA_StyledBackground, a style sheet's background would not be painted on these plain
  // QWidget-based panes.
  setAttribute(Qt::WA_StyledBackground);
  ui->labelInitial->setAttribute(Qt::WA_StyledBackground);
  // The name keeps to the badge's side whatever its script: under right-to-left
  // a Latin SSID would otherwise sit at the far end and slide out of view when
  // the options open.
  ui->labelSSIDName->setAlignment((ui->labelSSIDName->alignment() & Qt::AlignVertical_Mask) | Qt::AlignAbsolute |
                                  (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft));

  ui->pushButtonRefresh->setButtonIcon(QIcon(QStringLiteral(":/svg/res/raster/Refresh-Icon.svg")));
  ui->pushButtonDelete->setButtonIcon(QIcon(QStringLiteral(":/svg/res/raster/Trash-icon.svg")));
  ui->pushButtonMore->setButtonIcon(QIcon(QStringLiteral(":/svg/res/raster/More-icon.svg")));
  ui->pushButtonRefresh->setButtonText(tr("Refresh?"));
  ui->pushButtonDelete->setButtonText(tr("Delete"));
  ui->pushButtonMore->setButtonText(QStringLiteral("More"));
  ui->pushButtonMore->raise();
  ui->pushButtonRefresh->raise();
  // Raised in this order, the three buttons end above their siblings, with Delete topmost.
  ui->pushButtonDelete->raise();

  // The slider moves widgetCard against widgetOptions; isOpen and keyboard focus are both answered
  // by it.
  mSlider = new CardSlider(this, ui->widgetCard, ui->widgetOptions);
}

ProfileItemForm::~ProfileItemForm() {
  delete mSlider;  // before the panes it animates
  delete ui;
}

void ProfileItemForm::setClock(std::function<QDateTime()> clock) { Clock() = std::move(clock); }

bool ProfileItemForm::isUnsetTime(qint64 seconds) {
  // The year is read in UTC, so a stamp at -62135596800 seconds, the first day of year 1, counts
  // as unset.
  return seconds == 0 || QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).date().year() <= 1;
}

QString ProfileItemForm::shortDate(const QDate& date) {
  // The month's short name follows the system locale, while the order and the comma without a
  // space come from the fixed pattern.
  return QLocale::system().toString(date, QStringLiteral("MMM d,yyyy"));
}

QString ProfileItemForm::lastUpdatedText(qint64 updated, const QDateTime& now) {
  if (isUnsetTime(updated)) return {};
  const QDate day = QDateTime::fromSecsSinceEpoch(updated).date();
  // Both sides are local calendar days, so a stamp from 23:50 yesterday reads "yesterday" at 00:10
  // today.
  const qint64 days = day.daysTo(now.toLocalTime().date());
  // A stamp from the future (a clock set back) reads as today.
  if (days <= 0) return tr("Last updated: today");
  if (days == 1) return tr("Last updated: yesterday");
  if (days < 7) return tr("Last updated: %1 days ago").arg(days);
  if (days == 7) return tr("Last updated: 1 week ago");
  // Counts from 8 to 29 days are whole weeks rounded down: 20 days give 20 / 7 = 2 weeks. From 30
  // days on, the date itself is shown.
  if (days < 30) return tr("Last updated: %1 weeks ago").arg(days / 7);
  return tr("Last updated: %1").arg(shortDate(day));
}

QString ProfileItemForm::expiryText(qint64 expires) {
  if (isUnsetTime(expires)) return {};
  // The date is the local one, so near midnight it can differ from the UTC day.
  return tr("Expires on %1").arg(shortDate(QDateTime::fromSecsSinceEpoch(expires).date()));
}

void ProfileItemForm::setProfile(const QJsonObject& profile) {
  // The engine rejects -1: a card without an index acts on no profile.
  mProfileIndex = profile.value(QLatin1String("index")).toInt(-1);
  // The identity keeps the raw fields, so its comparisons never see the fallbacks below.
  mIdentity = ProfileIdentity::fromListEntry(profile);
  const QString organization = profile.value(QLatin1String("organization")).toString();
  QString friendlyName = profile.value(QLatin1String("friendlyname")).toString();
  QString ssid = profile.value(QLatin1String("ssid")).toString();
  const qint64 updated = Seconds(profile.value(QLatin1String("updated")));
  const qint64 expires = Seconds(profile.value(QLatin1String("expires")));
  const bool revoked = profile.value(QLatin1String("isrevoked")).toBool();
  const bool authFailed = profile.value(QLatin1String("isauthfailed")).toBool();
  const bool expired = profile.value(QLatin1String("isexpired")).toBool();
  // An empty friendly name or SSID falls back to the organisation, so the badge and label are not
  // left blank.
  if (friendlyName.isEmpty()) friendlyName = organization;
  if (ssid.isEmpty()) ssid = organization;

  QString refresh = tr("Refresh?");
  const int question = refresh.lastIndexOf(QLatin1Char('?'));
  // Cuts the catalogue's "Refresh?" at its last question mark, so a translation without one is
  // used whole. This replaces the constructor's text, which still has the mark.
  if (question >= 0) refresh.truncate(question);
  ui->pushButtonRefresh->setButtonText(refresh);
  setPlainToolTip(ui->pushButtonRefresh, refresh);

  setPlainToolTip(ui->labelSSIDName, friendlyName);
  // Only the shown SSID is elided to the label's maximum width; the tooltip carries the friendly
  // name in full.
  ui->labelSSIDName->setText(
      QFontMetrics(ui->labelSSIDName->font()).elidedText(ssid, Qt::ElideRight, ui->labelSSIDName->maximumWidth()));
  ui->labelInitial->setText(FirstCharacter(friendlyName));

  ui->labelWarning->setVisible(authFailed || expired);
  ui->labelRevoke->setVisible(revoked);
  ui->labelLastUpdated->setText(lastUpdatedText(updated, Now()));
  ui->labelExpiry->setText(expiryText(expires));
  // A revoked profile overrides the expiry text just set and disables More.
  if (revoked) {
    ui->pushButtonMore->setStyleSheet(QStringLiteral("color: #404040;"));
    ui->pushButtonMore->setButtonIcon(QIcon(QStringLiteral(":/svg/res/raster/More-icon-grey.svg")));
    ui->pushButtonMore->setEnabled(false);
    ui->labelExpiry->setText(QStringLiteral("Revoked"));
  }
  // Called last, because the spoken name reads the label texts as they now stand.
  updateAccessibleName();
}

QString ProfileItemForm::ssidText() const { return ui->labelSSIDName->text(); }

void ProfileItemForm::updateAccessibleName() {
  // The colon is dropped from the last-update text, so "Last updated: today" is spoken as "Last
  // updated today".
  ui->widgetCard->setAccessibleName(CardSlider::spokenName(
      {ui->labelSSIDName->text(), ui->labelLastUpdated->text().remove(QLatin1Char(':')), ui->labelExpiry->text()}));
}

bool ProfileItemForm::isOpen() const { return mSlider->isOpen(); }

void ProfileItemForm::toggleOptions(bool open) {
  if (open) {
    mSlider->open();
    // Only opening names the profile; closing emits nothing.
    emit on_ProfileSelected(mProfileIndex);
  } else {
    mSlider->close();
  }
}

void ProfileItemForm::openAtOnce() {
  // The signal goes out only when open(false) returns true.
  if (mSlider->open(false)) emit on_ProfileSelected(mProfileIndex);
}

void ProfileItemForm::enableFocus() { mSlider->setKeyboardFocus(true); }

void ProfileItemForm::disableFocus() { mSlider->setKeyboardFocus(false); }

void ProfileItemForm::mousePressEvent(QMouseEvent* event) {
  // A press anywhere on the card toggles it; accepting the event keeps it from reaching the
  // parent.
  toggleOptions(!isOpen());
  event->accept();
}

void ProfileItemForm::keyPressEvent(QKeyEvent* event) {
  // Every key that is not a toggle key goes to QWidget's default handling, so Tab and the arrow
  // keys keep working.
  if (!CardSlider::isToggleKey(event->key())) {
    QWidget::keyPressEvent(event);
    return;
  }
  toggleOptions(!isOpen());
  event->accept();
}

// Each action first names its own profile, so the window acts on this card's
// profile even when another card was selected last.
void ProfileItemForm::on_pushButtonDelete_clicked() {
  emit on_ProfileSelected(mProfileIndex);
  emit pushButtonDeleteClicked();
}

void ProfileItemForm::on_pushButtonRefresh_clicked() {
  emit on_ProfileSelected(mProfileIndex);
  emit pushButtonRefreshClicked();
}

void ProfileItemForm::on_pushButtonMore_clicked() {
  emit on_ProfileSelected(mProfileIndex);
  emit pushButtonMoreClicked();
}
