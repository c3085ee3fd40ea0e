#include "selfserviceform.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QJsonDocument>
#include <QMainWindow>
#include <QPushButton>
#include <QStyle>
#include <QTextDocument>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <algorithm>

#include "applog.h"
#include "directionalicon.h"
#include "enginetext.h"
#include "findmainwindow.h"
#include "mainwindow.h"
#include "palvine.h"
#include "plaintooltip.h"
#include "selfserviceitemform.h"
#include "ui_selfserviceform.h"
#include "worker.h"

namespace {

constexpr char kSource[] = "selfserviceform";
constexpr int kWindowDays = 30;
// Cards built between two turns of the event loop in a long list.
constexpr int kCardsPerTurn = 50;
// Keeps a long translation of Send Logs from touching the title.
constexpr int kTitleGap = 6;
// The service's way of saying "not revoked"; the same text in lower case is
// not it.
const QString kNotRevoked = QStringLiteral("0001-01-01T00:00:00Z");
const QString kFetching = QStringLiteral("Fetching Network Credentials. ");
const QString kReloadFailed =
    QStringLiteral("Unable to retrieve the updated network credentials. Please try again later.");

QString Member(const QJsonObject& certificate, const char* key) {
  return certificate.value(QLatin1String(key)).toString();
}

// The calendar date written at the start of an RFC 3339 text; the time and
// its offset do not move it.
QDate DateOf(const QString& text) {
  if (text.size() < 10) return QDate();
  return QDate::fromString(text.left(10), Qt::ISODate);
}

// Whole days from the text's date to `today`; 0 for a text without a date.
qint64 AgeOf(const QString& text, const QDate& today) {
  const QDate date = DateOf(text);
  return date.isValid() ? date.daysTo(today) : 0;
}

bool IsRevoked(const QJsonObject& certificate) {
  const QString revokedAt = Member(certificate, "revoked_at");
  return !revokedAt.isEmpty() && revokedAt != kNotRevoked;
}

bool IsCurrentDevice(const QJsonObject& certificate) {
  return certificate.value(QLatin1String("current_device")).toBool(false);
}

}  // namespace

SelfServiceForm::SelfServiceForm(QWidget* parent)
    : QWidget(parent), ui(new Ui::SelfServiceForm), mProfileIndex(-1), mRefreshTimerId(-1) {
  ui->setupUi(this);
  ui->pushButtonAbout->setToolTip(tr("About"));
  ui->pushButtonAbout->setAccessibleName(tr("About"));
  ui->pushButtonBack2->setToolTip(tr("Back"));
  ui->pushButtonBack2->setAccessibleName(tr("Back"));
  // The flat button as wide as its text, at its designed right edge: a long
  // translation keeps its ends, and the title has the room a short one leaves.
  QPushButton* sendLogs = ui->pushButtonsendLogs;
  const int right = sendLogs->geometry().right();
  const int width = sendLogs->sizeHint().width();
  sendLogs->setMaximumWidth(width);
  sendLogs->setGeometry(right + 1 - width, sendLogs->y(), width, sendLogs->height());
  QLabel* title = ui->labelNetworkCredential;
  title->setTextFormat(Qt::PlainText);
  title->resize(sendLogs->x() - kTitleGap - title->x(), title->height());

  auto* content = new QWidget;
  mCardLayout = new QVBoxLayout(content);
  mCardLayout->setAlignment(Qt::AlignTop);
  ui->scrollArea->setWidget(content);  // deletes the form's placeholder
  // The empty view only after a load that says so.
  ui->widgetNoProfiles->hide();
  mClock = [] { return QDateTime::currentDateTime(); };
  if (isRightToLeft()) mirrorForRightToLeft();
}

SelfServiceForm::~SelfServiceForm() { delete ui; }

void SelfServiceForm::mirrorForRightToLeft() {
  // The screen is placed by hand, which right-to-left does not mirror.
  for (QObject* child : children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (widget) widget->setGeometry(QStyle::visualRect(Qt::RightToLeft, rect(), widget->geometry()));
  }
  mirrorIconForRightToLeft(ui->pushButtonBack2);
}

void SelfServiceForm::setBusyCheck(std::function<bool()> busy) { mBusy = std::move(busy); }

void SelfServiceForm::setClock(std::function<QDateTime()> clock) { mClock = std::move(clock); }

bool SelfServiceForm::busy() const {
  if (mLoading) return true;
  if (mBusy) return mBusy();
  return gMainWindow != nullptr && gMainWindow->busyState() != MainWindow::BusyState::Idle;
}

void SelfServiceForm::setProfileIndex(int index) { mProfileIndex = index; }

int SelfServiceForm::profileIndex() const { return mProfileIndex; }

void SelfServiceForm::setChosenProfile(const ProfileIdentity& profile) {
  mChosenProfile = profile;
  mProfileIndex = profile.index;
}

void SelfServiceForm::setSsidText(const QString& ssid) {
  QLabel* title = ui->labelNetworkCredential;
  // On one line, elided to the room the label has, so that a long name ends
  // in "…" instead of being cut off mid-letter; the tooltip holds it whole.
  title->setText(
      QFontMetrics(title->font()).elidedText(SelfServiceItemForm::oneLine(ssid), Qt::ElideRight, title->width()));
  setPlainToolTip(title, ssid);
}

QString SelfServiceForm::selectedDeviceIdentifier() const { return mSelectedDeviceIdentifier; }

int SelfServiceForm::indexOfSelectedCertificate() {
  if (mSelectedDeviceIdentifier.isEmpty()) return -1;
  for (int i = 0; i < mCards.size(); ++i) {
    if (mCards.at(i)->deviceIdentifier() == mSelectedDeviceIdentifier) return i;
  }
  appLog(kSource, __LINE__, QStringLiteral("Failed to retrieve index list of the network credential"), kLogError);
  return -1;
}

bool SelfServiceForm::isSelectedCurrentDevice() const {
  return mFirstIsCurrentDevice && !mCards.isEmpty() && !mSelectedDeviceIdentifier.isEmpty() &&
         mCards.first()->deviceIdentifier() == mSelectedDeviceIdentifier;
}

void SelfServiceForm::startRefreshTimer() { armReload(kReloadMs); }

void SelfServiceForm::armReload(int ms) {
  stopRefreshTimer();
  mRefreshTimerId = startTimer(ms, Qt::CoarseTimer);
}

void SelfServiceForm::stopRefreshTimer() {
  if (mRefreshTimerId == -1) return;
  killTimer(mRefreshTimerId);
  mRefreshTimerId = -1;
}

void SelfServiceForm::timerEvent(QTimerEvent* event) {
  if (event->timerId() != mRefreshTimerId || mRefreshTimerId == -1) {
    QWidget::timerEvent(event);
    return;
  }
  stopRefreshTimer();  // fires once
  if (mProfileIndex == -1 || !isVisible()) return;
  if (busy()) {
    startRefreshTimer();
    return;
  }
  // Hidden by then: the profile list changed and was shown instead.
  if (!loadCertificates(true) && isVisible() && gMainWindow) gMainWindow->showToast(kReloadFailed, kReloadToastMs);
}

void SelfServiceForm::clearCertificateItems() {
  // A reload pending for the cards being removed has nothing left to refresh.
  stopRefreshTimer();
  mOwedReloadIndex = -1;
  if (mCards.isEmpty()) {
    mFirstIsCurrentDevice = false;
    return;
  }
  // The list hidden first: the focus leaves it once, instead of going from
  // each card hidden to the next and scrolling it into view.
  QWidget* content = mCardLayout->parentWidget();
  const bool shown = !content->isHidden();
  content->hide();
  // deleteLater: never inside a card's own signal emission.
  QMainWindow* window = findMainWindow();
  while (!mCards.isEmpty()) {
    SelfServiceItemForm* card = mCards.takeFirst();
    mCardLayout->removeWidget(card);
    disconnect(card, nullptr, this, nullptr);
    if (window) disconnect(card, nullptr, window, nullptr);
    card->hide();
    card->deleteLater();
  }
  if (shown) content->show();
  mFirstIsCurrentDevice = false;
}

void SelfServiceForm::enableKeyboardFocus() {
  mKeyboardFocus = true;
  setKeyboardFocus(Qt::StrongFocus);
  for (SelfServiceItemForm* card : qAsConst(mCards)) card->enableKeyboardFocus();
}

void SelfServiceForm::disableKeyboardFocus() {
  mKeyboardFocus = false;
  setKeyboardFocus(Qt::NoFocus);
  for (SelfServiceItemForm* card : qAsConst(mCards)) card->disableKeyboardFocus();
  // A focus already inside would keep taking keys beneath the panel.
  QWidget* focus = focusWidget();
  if (focus && (focus == this || isAncestorOf(focus))) focus->clearFocus();
}

void SelfServiceForm::setKeyboardFocus(Qt::FocusPolicy policy) {
  setFocusPolicy(policy);
  ui->pushButtonAbout->setFocusPolicy(policy);
  ui->pushButtonsendLogs->setFocusPolicy(policy);
  // Back too: the revoke panel above is modal for the keyboard.
  ui->pushButtonBack2->setFocusPolicy(policy);
}

void SelfServiceForm::on_ProfileSelected(QString deviceIdentifier) {
  mSelectedDeviceIdentifier = deviceIdentifier;
  for (SelfServiceItemForm* card : qAsConst(mCards)) {
    if (card->deviceIdentifier() != deviceIdentifier) card->animateOptions(false);
  }
}

void SelfServiceForm::setVisible(bool visible) {
  if (gMainWindow) gMainWindow->mCredentialsLoaded = false;
  if (!visible && mRefreshTimerId != -1 && mProfileIndex != -1) {
    // The cards would show a revoked credential as valid when the list
    // comes back (About, then Back): the reload waits for that.
    mOwedReloadIndex = mProfileIndex;
  }
  if (!visible) stopRefreshTimer();
  QWidget::setVisible(visible);
  if (!visible) return;
  if (mProfileIndex == -1 && mOwedReloadIndex != -1) {
    // After the screen that covered it has gone.
    mProfileIndex = mOwedReloadIndex;
    mOwedReloadIndex = -1;
    armReload(0);
    return;
  }
  if (mProfileIndex == -1) return;
  mOwedReloadIndex = -1;
  // Shown from inside another operation: load once the window is idle.
  if (busy()) {
    startRefreshTimer();
    return;
  }
  loadCertificates(false);
}

bool SelfServiceForm::loadCertificates(bool reload) {
  mLoading = true;
  // An earlier list's empty view never shows behind the spinner: the load
  // may well fail.
  if (!reload) ui->widgetNoProfiles->hide();
  if (gMainWindow) gMainWindow->showSpinner(true);
  // Said by the busy overlay, which holds the focus while the list loads.
  QWidget* overlay = gMainWindow ? gMainWindow->findChild<QWidget*>(QStringLiteral("popupScreen")) : nullptr;
  if (overlay) {
    overlay->setAccessibleName(kFetching);
    overlay->setFocus(Qt::OtherFocusReason);
  }
  const qint64 index = mProfileIndex;
  QByteArray answer;
  // Last before the call, the spinner's events having run; for the position
  // the call takes.
  ProfileIdentity profile = mChosenProfile;
  profile.index = mProfileIndex;
  const bool chosen = !gMainWindow || gMainWindow->confirmChosenProfile(profile, "Credential list");
  if (chosen) {
    runOnWorker([index, &answer] {
      char* out = nullptr;
      const int64_t length = Lib_SSCertificateList(index, &out);
      answer = TakeEngineText(out, length);
    });
  }
  QJsonArray certificates;
  const bool loaded = chosen && parseList(answer, &certificates);
  // Under the spinner, the window still busy: a long list is built over
  // several event-loop turns.
  if (loaded) populateCertificates(certificates);
  if (gMainWindow) gMainWindow->showSpinner(false);
  if (overlay) overlay->setAccessibleName(QString());
  mLoading = false;
  if (gMainWindow) gMainWindow->mCredentialsLoaded = loaded;
  return loaded;
}

bool SelfServiceForm::parseList(const QByteArray& answer, QJsonArray* certificates) {
  *certificates = QJsonArray();
  const QJsonDocument document = QJsonDocument::fromJson(answer);
  const QJsonValue list = document.object().value(QLatin1String("certificates"));
  if (!document.isObject() || !list.isArray()) return false;
  *certificates = list.toArray();
  return true;
}

SelfServiceForm::Arrangement SelfServiceForm::arrange(const QJsonArray& certificates, const QDate& today) {
  QList<QJsonObject> active;
  QList<QJsonObject> revoked;
  for (const QJsonValue& value : certificates) {
    const QJsonObject certificate = value.toObject();
    if (IsRevoked(certificate)) {
      if (AgeOf(Member(certificate, "revoked_at"), today) <= kWindowDays) revoked << certificate;
      continue;
    }
    const QString validTo = Member(certificate, "valid_to");
    if (DateOf(validTo).isValid() && AgeOf(validTo, today) > kWindowDays) continue;
    active << certificate;
  }
  // Stable: the service's order (latest expiry first) stays among equals.
  std::stable_sort(active.begin(), active.end(), [](const QJsonObject& a, const QJsonObject& b) {
    return IsCurrentDevice(a) && !IsCurrentDevice(b);
  });
  // By the instant, whatever offset or fraction the text is written with; a
  // time that does not read goes last.
  std::stable_sort(revoked.begin(), revoked.end(), [](const QJsonObject& a, const QJsonObject& b) {
    const QDateTime at = SelfServiceItemForm::parseTime(Member(a, "revoked_at"));
    const QDateTime bt = SelfServiceItemForm::parseTime(Member(b, "revoked_at"));
    if (at.isValid() != bt.isValid()) return at.isValid();
    return at.isValid() && bt < at;
  });
  Arrangement arrangement;
  arrangement.currentDeviceFirst = !active.isEmpty() && IsCurrentDevice(active.first());
  arrangement.certificates = active + revoked;
  return arrangement;
}

void SelfServiceForm::populateCertificates(const QJsonArray& certificates) {
  // Built out of sight and shown at once: each card shown in a visible list
  // laid the whole list out again, seconds for a thousand cards.
  QWidget* content = mCardLayout->parentWidget();
  content->hide();
  clearCertificateItems();
  if (certificates.isEmpty()) {
    content->show();
    ui->scrollArea->hide();
    ui->widgetNoProfiles->show();
    return;
  }
  const QDateTime now = mClock();
  const Arrangement arrangement = arrange(certificates, now.toLocalTime().date());
  appLog(kSource, __LINE__,
         arrangement.currentDeviceFirst ? QStringLiteral("Current device certificate found and moved to top")
                                        : QStringLiteral("No current device certificate found"),
         kLogInfo);
  QMainWindow* window = findMainWindow();
  // Each card costs most of a millisecond (its widgets built and polished):
  // between batches the window serves its events, the spinner turning. Only
  // while the window is busy, so that nothing can navigate, act on a card or
  // reload the list meanwhile.
  const bool yield = gMainWindow && gMainWindow->busyState() != MainWindow::BusyState::Idle;
  for (int i = 0; i < arrangement.certificates.size(); ++i) {
    if (yield && i > 0 && i % kCardsPerTurn == 0) QCoreApplication::processEvents();
    auto* card = new SelfServiceItemForm(mCardLayout->parentWidget());
    card->setCertificate(arrangement.certificates.at(i), i == 0 && arrangement.currentDeviceFirst, now);
    if (!mKeyboardFocus) card->disableKeyboardFocus();
    mCards.append(card);
    mCardLayout->addWidget(card);
    card->show();  // with the list, not from the next event-loop turn
    connect(card, &SelfServiceItemForm::on_ProfileSelected, this, &SelfServiceForm::on_ProfileSelected);
    card->connectToMainWindow(window);
  }
  mFirstIsCurrentDevice = arrangement.currentDeviceFirst;
  content->show();
  ui->scrollArea->show();
  ui->widgetNoProfiles->hide();
  // Built hidden, the list told the scroll area nothing of its new height.
  QEvent layoutRequest(QEvent::LayoutRequest);
  QCoreApplication::sendEvent(ui->scrollArea, &layoutRequest);
  // A batch's turn of the event loop may have laid the list out with its
  // first cards only; this pass places them all now.
  mCardLayout->invalidate();
  mCardLayout->activate();
}

void SelfServiceForm::on_pushButtonsendLogs_clicked() {
  if (gMainWindow) gMainWindow->on_pushButtonsendLogs_clicked();
}

void SelfServiceForm::on_pushButtonAbout_clicked() {
  if (gMainWindow) gMainWindow->on_pushButtonAbout_clicked();
}
