#include "mainwindow.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QUrl>

#include <sys/stat.h>

#include <cstdint>

#include "applog.h"
#include "enginetext.h"
#include "logsender.h"
#include "palvine.h"
#include "processingscreenform.h"
#include "profileitemform.h"
#include "profilescreenform.h"
#include "scrollplace.h"
#include "selfserviceform.h"
#include "selfserviceitemform.h"
#include "ui_mainwindow.h"
#include "worker.h"

MainWindow* gMainWindow = nullptr;

#define WINDOW_LOG(level, message) appLog("mainwindow", __LINE__, (message), (level))
// Every slot that starts an engine call, navigates, sends logs or acts on a
// card does nothing while an engine operation runs.
#define RETURN_WHILE_BUSY()                         \
  do {                                              \
    if (refuseWhileBusy(__func__, __LINE__)) return; \
  } while (false)

namespace {

constexpr char kLinkScheme[] = "selvodp:";
constexpr char kToastStyle[] =
    "background-color: rgba(0, 0, 0, 255);color: white;border-radius: 8px;padding: 10px;font-size: 14px;";
// Reads of the params file per change: each read that found a link empties
// the file and reads again, for a link written while the file was not watched.
constexpr int kMaxParamsReads = 8;
constexpr int kProgressTickMs = 10;
constexpr int kProgressDone = 100;
// The full ring stays this long before the profile list follows.
constexpr int kAddSuccessDelayMs = 5000;
constexpr int kToastMs = 10000;
// Between a card revealed after an add and the toast below it.
constexpr int kToastClearance = 8;
// The engine's profile store, in the data folder beside the params file.
constexpr char kStoreFileName[] = "profiles.wyqdata";
constexpr char kReconnectToast[] =
    "Your device will try to reconnect to the internet using one of the installed network profile.\n\nYou may exit "
    "the app.";

// Changes with every write of the store, each of which replaces the file;
// empty while there is none.
QString StoreStamp(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return {};
  return QStringLiteral("%1 %2.%3 %4")
      .arg(info.st_ino)
      .arg(info.st_mtim.tv_sec)
      .arg(info.st_mtim.tv_nsec)
      .arg(info.st_size);
}

}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent),
      mCredentialsLoaded(false),
      ui(new Ui::MainWindow),
      mAddingProfile(false),
      mCurrentScreen(ScreenAbout),
      mPreviousScreen(ScreenProfiles),
      mProgressTimerId(0),
      mProgressStep(0),
      mParamsWatcher(nullptr) {
  // Screens reach the window through gMainWindow while they are being built.
  gMainWindow = this;
  mLogSender = new LogSender(this);
  mAddSuccessTimer = new QTimer(this);
  mAddSuccessTimer->setObjectName(QStringLiteral("addSuccessTimer"));
  mAddSuccessTimer->setSingleShot(true);
  connect(mAddSuccessTimer, &QTimer::timeout, this, &MainWindow::on_AddProfileSuccess);
  ui->setupUi(this);
  // Whatever holds the focus: the cards and the overlays' panels would
  // otherwise each need their own.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &MainWindow::escapePressed);
  // Counts the person's presses; installed after the Return key's filter,
  // so it sees a press before that filter acts on it.
  qApp->installEventFilter(this);
  // Back on Send Logs once its question and dialogs are closed.
  connect(mLogSender, &LogSender::questionClosed, this, [this] { focusIfShown(mSendLogsOpener); });
  // Reloads wait for idle: cards are never removed inside a nested loop.
  ui->tabProfileScreen->setBusyCheck([this] { return mBusy != BusyState::Idle; });
  setFixedSize(size());
  const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
  setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), desktop));
  WINDOW_LOG(kLogInfo, QStringLiteral("Virtual Resolution : %1x%2").arg(desktop.width()).arg(desktop.height()));
  ui->popupScreen->hide();
  ui->popupScreen2->hide();

  const QStringList arguments = QCoreApplication::arguments();
  const QString first = arguments.size() > 1 ? arguments.at(1) : QString();
  if (!first.isEmpty() && first.contains(QLatin1String(kLinkScheme))) {
    mProvisioningUrl = first;
    showScreen(ScreenInitial);
  } else {
    showScreen(ScreenProfiles);
  }
  mProgressTimerId = 0;
  mProgressStep = 0;
  setupParamsWatcher();
}

MainWindow::~MainWindow() {
  // Screens built later without a window (tests) must not reach this one.
  if (gMainWindow == this) gMainWindow = nullptr;
  // Before the members: each toast takes its place out of them as it goes.
  qDeleteAll(findChildren<QLabel*>(QStringLiteral("toast"), Qt::FindDirectChildrenOnly));
  delete mParamsWatcher;
  delete ui;
}

void MainWindow::showScreen(int screen) {
  if (screen == mCurrentScreen) return;
  // Recorded first: a screen that runs a nested loop while it is being shown
  // may switch screens itself, and that later switch must win.
  mPreviousScreen = mCurrentScreen;
  mCurrentScreen = screen;
  ++mScreenShows;
  qCDebug(lcWindow, "palvine: screen %d shown", screen);
  // A result belongs to the screen it was given on: parked on the central
  // widget below, it would be said again on this one.
  if (!mKeepOutcome) dropOutcome();
  // A focus left in the screen that hides would pass on along the focus
  // chain, into a card of the list shown, which scrolls itself into view:
  // parked on the window instead.
  if (QWidget* focus = QApplication::focusWidget(); focus && ui->centralwidget->isAncestorOf(focus)) {
    ui->centralwidget->setFocus(Qt::OtherFocusReason);
  }
  for (int i = ScreenInitial; i <= ScreenAbout; ++i) {
    if (mCurrentScreen != screen) return;
    setScreenVisible(i, i == screen);
  }
  if (mCurrentScreen != screen) return;
  switch (screen) {
    case ScreenInitial:
      scheduleAnnouncement(ui->tabInitialScreen, 500, Qt::PreciseTimer);
      break;
    case ScreenProfiles:
      if (accessibilityActive()) scheduleAnnouncement(ui->tabProfileScreen, 8000, Qt::CoarseTimer);
      break;
    case ScreenSelfService:
      if (accessibilityActive()) scheduleAnnouncement(ui->tabSelfServiceScreen, 8000, Qt::CoarseTimer);
      break;
    case ScreenAbout:
      announceWidget(ui->tabAboutScreen);
      break;
    default:
      break;  // the processing screen announces itself when shown
  }
}

void MainWindow::setScreenVisible(int screen, bool visible) {
  if (screen == ScreenProcessing && visible) {
    ui->tabProcessingScreen->showAndAnnounce();
    return;
  }
  // As QWidget: the list screens start their own work in their setVisible.
  QWidget* const screens[] = {ui->tabInitialScreen, ui->tabProcessingScreen, ui->tabProfileScreen,
                              ui->tabSelfServiceScreen, ui->tabAboutScreen};
  if (screen >= ScreenInitial && screen <= ScreenAbout) screens[screen]->setVisible(visible);
}

void MainWindow::scheduleAnnouncement(QWidget* widget, int ms, Qt::TimerType type) {
  auto* timer = new QTimer(this);
  timer->setObjectName(QStringLiteral("announcementTimer"));
  timer->setSingleShot(true);
  timer->setTimerType(type);
  QPointer<QWidget> target(widget);
  const quint64 shows = mScreenShows;
  const quint64 inputs = mPersonInputs;
  QPointer<QWidget> focus(QApplication::focusWidget());
  connect(timer, &QTimer::timeout, this, [this, timer, target, shows, inputs, focus] {
    timer->deleteLater();
    if (!target) return;
    // Taking the focus would pull it from under an open question or the
    // spinner, read out a screen the person has left, or take away the
    // place the person has moved to (a press, then the focus elsewhere).
    const bool moved = inputs != mPersonInputs && QApplication::focusWidget() != focus.data();
    if (shows != mScreenShows || ui->popupScreen->isVisible() || ui->popupScreen2->isVisible() || moved) {
      qCDebug(lcWindow) << "Announcement dropped:" << target->objectName();
      return;
    }
    announceWidget(target);
  });
  timer->start(ms);
}

QLabel* MainWindow::showToast(const QString& text, int ms) {
  auto* toast = new QLabel(this);
  toast->setObjectName(QStringLiteral("toast"));
  toast->setTextFormat(Qt::PlainText);
  toast->setText(text);
  toast->setWordWrap(true);
  toast->setStyleSheet(QLatin1String(kToastStyle));
  toast->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Never in the way: clicks reach what lies beneath.
  toast->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* effect = new QGraphicsOpacityEffect(toast);
  effect->setOpacity(0.8);
  toast->setGraphicsEffect(effect);
  toast->show();
  toast->setAccessibleName(text);
  mToastPlaces.insert(toast, placeOfFocus());
  connect(toast, &QObject::destroyed, this, [this, toast] { mToastPlaces.remove(toast); });
  toast->setFocus(Qt::ActiveWindowFocusReason);

  // Measured once shown and focused, with the style sheet's font and padding
  // in effect (before that the label has the inherited font and no padding),
  // so that the wrapped text is never clipped.
  const int windowWidth = width();
  const int windowHeight = height();
  const QFontMetrics metrics = toast->fontMetrics();
  const int w = qMin(metrics.boundingRect(QRect(), Qt::AlignLeft, text).width() + 40, windowWidth - 40);
  const QRect wrapped = metrics.boundingRect(QRect(0, 0, w - 40, 0), Qt::TextWordWrap, text);
  const int h = qMax(wrapped.height() + 20, toast->heightForWidth(w));
  toast->setGeometry((windowWidth - w) / 2, windowHeight - h - 20, w, h);

  auto* timer = new QTimer(toast);
  timer->setSingleShot(true);
  connect(timer, &QTimer::timeout, toast, [this, toast, effect, timer] {
    auto* fade = new QPropertyAnimation(effect, "opacity", toast);
    fade->setDuration(1000);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    connect(fade, &QPropertyAnimation::finished, toast, [this, toast, timer] {
      giveFocusBack(toast);
      toast->deleteLater();
      timer->deleteLater();
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
  });
  timer->start(ms);
  return toast;
}

void MainWindow::dismissToasts() {
  for (QLabel* toast : findChildren<QLabel*>(QStringLiteral("toast"), Qt::FindDirectChildrenOnly)) {
    // Before it hides: hidden, it would pass the focus on along the
    // window's chain instead.
    giveFocusBack(toast);
    toast->hide();
    toast->deleteLater();
  }
}

MainWindow::FocusPlace MainWindow::placeOfFocus() const {
  QWidget* focus = focusWidget();
  if (const auto toast = mToastPlaces.constFind(focus); toast != mToastPlaces.constEnd()) return *toast;
  const bool outcomeSaid = focus == ui->centralwidget && !ui->centralwidget->accessibleName().isEmpty();
  if (outcomeSaid && (mOutcomePlace.control || !mOutcomePlace.card.name.isEmpty())) return mOutcomePlace;
  return {focus, ui->tabProfileScreen->placeOf(focus)};
}

void MainWindow::giveFocusBack(const QLabel* toast) {
  const FocusPlace place = mToastPlaces.take(toast);
  // Never taken, or moved on by the person since: left where it is.
  if (focusWidget() != toast) return;
  // Found by the card's profile, as a reload may have replaced the card.
  if (!place.card.name.isEmpty()) {
    if (ui->tabProfileScreen->isVisible()) ui->tabProfileScreen->focusCard(place.card.profile, place.card.name);
    return;
  }
  focusIfShown(place.control);
}

void MainWindow::dropOutcome() {
  mOutcomePlace = {};
  // Each change of the name is an event on the accessibility bus.
  if (!ui->centralwidget->accessibleName().isEmpty()) ui->centralwidget->setAccessibleName(QString());
}

void MainWindow::showScreenWithOutcome(int screen) {
  mKeepOutcome = true;
  showScreen(screen);
  mKeepOutcome = false;
}

void MainWindow::setAccessibilityCheck(std::function<bool()> check) { mAccessibilityCheck = std::move(check); }

bool MainWindow::accessibilityActive() const {
  return mAccessibilityCheck ? mAccessibilityCheck() : QAccessible::isActive();
}

void MainWindow::announceWidget(QWidget* widget) {
  if (widget == nullptr || !accessibilityActive()) return;
  QStringList parts;
  std::function<void(QWidget*)> visit = [&](QWidget* parent) {
    for (QObject* child : parent->children()) {
      auto* descendant = qobject_cast<QWidget*>(child);
      if (descendant == nullptr) continue;
      const QString text = accessibleTextOf(descendant);
      if (!text.isEmpty() && text != QLatin1String(".")) parts << text;
      visit(descendant);
    }
  };
  visit(widget);
  const QString text = parts.join(QStringLiteral(". "));
  widget->setAccessibleName(text);
  widget->setFocus(Qt::ActiveWindowFocusReason);
  qCDebug(lcWindow) << "Announcing" << text;
}

QString MainWindow::accessibleTextOf(QWidget* widget) {
  if (!widget->isVisible()) return QString();
  if (auto* button = qobject_cast<QPushButton*>(widget)) {
    const bool useText = button->accessibleName().isEmpty() && button->text().size() > 1;
    return (useText ? button->text() : button->accessibleName()) + QStringLiteral(" button");
  }
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    if (!label->accessibleName().isEmpty()) return label->accessibleName();
    return label->text().contains(QLatin1String("<html")) ? QString() : label->text();
  }
  if (qobject_cast<QProgressBar*>(widget) || widget->inherits("ProgressAreaForm") ||
      qobject_cast<QScrollArea*>(widget)) {
    return QString();  // their labels are visited on their own
  }
  if (widget->inherits("StepAreaForm")) return widget->accessibleName();
  qCDebug(lcWindow) << "Not announced:" << widget->metaObject()->className();
  return QString();
}

void MainWindow::showSpinner(bool on) {
  if (on) {
    // Busy before the events below run: a queued key press starts nothing.
    if (mBusy == BusyState::Idle) {
      mSpinnerSetBusy = true;
      setBusy(BusyState::Worker);
    }
    QWidget* focus = focusWidget();
    mFocusBeforeSpinner = ui->popupScreen->isAncestorOf(focus) ? nullptr : focus;
    ui->popupScreen->showSpinner(true);
    ui->popupScreen->setAccessibleName(QStringLiteral("."));
    QCoreApplication::processEvents();
  } else {
    // Given back before the overlay hides: the overlay would pass it along
    // the window's chain, into a card that scrolls its list.
    QWidget* focus = focusWidget();
    QWidget* before = mFocusBeforeSpinner;
    mFocusBeforeSpinner = nullptr;
    if (ui->popupScreen->isAncestorOf(focus) && before && !ui->popupScreen->isAncestorOf(before) &&
        before->isVisible() && before->isEnabled()) {
      before->setFocus(Qt::OtherFocusReason);
    }
    ui->popupScreen->showSpinner(false);
    if (mSpinnerSetBusy) {
      mSpinnerSetBusy = false;
      setBusy(BusyState::Idle);
    }
  }
}

void MainWindow::setBusy(BusyState state) {
  mBusy = state;
  if (state != BusyState::Idle) {
    // A new operation: the last add's success step no longer applies.
    mAddSuccessTimer->stop();
    return;
  }
  // Later, from the event loop: the flow that ended the busy state finishes
  // first. A kept link wins over a pending quit.
  if (!mPendingUrl.isEmpty()) {
    // After an add's success step, which shows the link when it ends.
    if (!successStepRunning()) QTimer::singleShot(0, this, &MainWindow::showPendingLink);
  } else if (mQuitPending) {
    QTimer::singleShot(0, this, &MainWindow::closeIfWorkEnded);
  }
}

bool MainWindow::successStepRunning() const { return mAddSuccessTimer->isActive() && !mHiddenToClose; }

void MainWindow::showPendingLink() {
  if (mBusy != BusyState::Idle || mPendingUrl.isEmpty()) return;
  const QString link = mPendingUrl;
  mPendingUrl.clear();
  cancelPendingQuit();
  takeLink(link);
  raise();
  activateWindow();
}

void MainWindow::cancelPendingQuit() {
  if (!mQuitPending) return;
  // A link means the person wants the window back: the close asked for
  // earlier no longer holds.
  mQuitPending = false;
  mLogSender->cancelClose();
  qCDebug(lcWindow, "palvine: pending quit cancelled by a link");
}

void MainWindow::closeIfWorkEnded() {
  if (mQuitPending && mBusy == BusyState::Idle && !mLogSender->running()) close();
}

bool MainWindow::refuseWhileBusy(const char* slot, int line) {
  if (mBusy == BusyState::Idle) return false;
  appLog("mainwindow", line, QStringLiteral("Busy, %1 ignored").arg(QLatin1String(slot)), kLogInfo);
  return true;
}

void MainWindow::timerEvent(QTimerEvent* event) {
  if (mProgressTimerId == 0 || event->timerId() != mProgressTimerId) {
    QMainWindow::timerEvent(event);
    return;
  }
  const auto percent = static_cast<int32_t>(Lib_ProfileAddStatusPercent());
  ProcessingScreenForm* processing = ui->tabProcessingScreen;
  if (percent == kProgressDone) {
    processing->setProgress(360);
    stopProgressTimer();
    announceWidget(processing);
    // A window closed meanwhile goes away now instead.
    if (!mQuitPending) mAddSuccessTimer->start(kAddSuccessDelayMs);
    finishAdd();
  } else if (percent < 0) {
    processing->setProgress(percent);
    stopProgressTimer();
    char* detail = nullptr;
    Lib_ProfileAddStatusDetail(&detail);
    const QByteArray status = TakeEngineText(detail);
    const auto code = static_cast<int32_t>(Lib_ProfileAddStatusPercent());
    processing->showResult(status.constData(), code);
    announceWidget(processing);
    finishAdd();
  } else if (static_cast<float>(percent * 3.6) >= static_cast<float>(mProgressStep)) {
    // At most one degree per tick: a jump of the code spreads over the ring.
    ++mProgressStep;
    processing->setProgress(mProgressStep);
  }
}

void MainWindow::stopProgressTimer() {
  if (mProgressTimerId != 0) killTimer(mProgressTimerId);
  mProgressTimerId = 0;
}

void MainWindow::finishAdd() {
  qCDebug(lcWindow, "palvine: add ended");
  setBusy(BusyState::Idle);
}

void MainWindow::startAddProfile() {
  // Busy before anything runs events (the screen's show, the worker's nested
  // loop): a second Set up or a queued key press starts nothing.
  setBusy(BusyState::Adding);
  showScreen(ScreenProcessing);
  mAddingProfile = true;
  stopProgressTimer();
  ui->tabProcessingScreen->reset();
  announceWidget(ui->tabProcessingScreen);
  qCDebug(lcWindow, "palvine: add started");
  // The engine makes a new add wait for the end of the previous one: never
  // on this thread.
  const QByteArray link = mProvisioningUrl.toLatin1();
  runOnWorker([&link] { Lib_ProfileAddAsync(link.constData()); });
  showScreen(ScreenProcessing);
  mProgressTimerId = startTimer(kProgressTickMs, Qt::CoarseTimer);
  mProgressStep = 0;
  ui->tabProcessingScreen->setProgress(0);
}

QLabel* MainWindow::showReconnectToast() { return showToast(QLatin1String(kReconnectToast), kToastMs); }

void MainWindow::pushButtonMoreClicked() {
  RETURN_WHILE_BUSY();
  SelfServiceForm* credentials = ui->tabSelfServiceScreen;
  mMoreProfile = ui->tabProfileScreen->selectedProfile();
  credentials->setChosenProfile(mMoreProfile);
  credentials->setSsidText(ui->tabProfileScreen->selectedProfileSsid());
  // Returns once the credential list has loaded, or failed to; a list of
  // profiles that changed meanwhile has already led back with its own toast.
  showScreen(ScreenSelfService);
  if (!mCredentialsLoaded && mCurrentScreen == ScreenSelfService) {
    // The toast takes the focus from there and gives it back.
    showProfilesAtMore();
    showToast(QStringLiteral("Unable to retrieve the network credentials. Please try again later."), kToastMs);
  }
}

void MainWindow::on_pushButtonBack2_clicked() {
  RETURN_WHILE_BUSY();
  ui->tabSelfServiceScreen->clearCertificateItems();
  showProfilesAtMore();
}

void MainWindow::showProfilesAtMore() {
  showScreen(ScreenProfiles);
  // On the More that opened the list, which stands where it stood.
  if (mCurrentScreen == ScreenProfiles) ui->tabProfileScreen->focusCard(mMoreProfile, QStringLiteral("pushButtonMore"));
}

void MainWindow::on_pushButtonAdd_clicked() {
  RETURN_WHILE_BUSY();
  startAddProfile();
}

void MainWindow::on_pushButtonDontAdd_clicked() {
  RETURN_WHILE_BUSY();
  showScreen(ScreenProfiles);
}

void MainWindow::on_pushButtonCancel_clicked() {
  RETURN_WHILE_BUSY();
  showScreen(ScreenProfiles);
}

void MainWindow::on_AddProfileSuccess() {
  ProfileScreenForm* profiles = ui->tabProfileScreen;
  showScreen(ScreenProfiles);
  const QLabel* toast = showReconnectToast();
  // The new card above the toast, which covers the list's lower part.
  profiles->revealNewestCard(profiles->mapFrom(this, toast->pos()).y() - kToastClearance);
  // A link handed over meanwhile follows the add's outcome.
  if (!mPendingUrl.isEmpty()) showPendingLink();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // A link kept for the end of the add's success step is never lost: its
  // consent screen shows now instead.
  if (mBusy == BusyState::Idle && !mPendingUrl.isEmpty()) {
    event->ignore();
    showPendingLink();
    return;
  }
  // Ending now would cut the engine's operation short, or kill the user's
  // mail client with the mail tool: hide, and close once the work has ended.
  // The instance lock and the params watcher stay meanwhile.
  if (mBusy != BusyState::Idle || mLogSender->running()) {
    event->ignore();
    if (!mQuitPending) qCDebug(lcWindow, "palvine: window hidden until the running work ends");
    mQuitPending = true;
    mHiddenToClose = true;
    hide();
    if (mLogSender->running()) mLogSender->closeWhenDone(this);
    return;
  }
  mQuitPending = false;
  WINDOW_LOG(kLogInfo, QStringLiteral("Main Window is closed, Exiting"));
  event->accept();
}

void MainWindow::on_pushButtonProcessingRetry_clicked() {
  RETURN_WHILE_BUSY();
  if (Lib_ProfileAddStatusAuthFailed()) {
    openReauthenticationPage();
    showScreen(ScreenProfiles);
  } else if (mAddingProfile) {
    startAddProfile();
  } else {
    showScreen(ScreenProfiles);
    pushButtonRefreshClicked();
  }
}

void MainWindow::openReauthenticationPage() {
  char* text = nullptr;
  Lib_ProfileGetFailedUrl(&text);
  const QString address = QString::fromUtf8(TakeEngineText(text));
  const QUrl url(address, QUrl::TolerantMode);
  // Only a web page goes to the browser; whatever else the service named
  // could start any program the desktop binds to its scheme.
  if (url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty()) {
    QDesktopServices::openUrl(url);
  } else {
    // Not the address itself: a service's link may carry a token.
    WINDOW_LOG(kLogError, QStringLiteral("Re-authentication page not opened: not an https address"));
  }
}

void MainWindow::on_pushButtonDeleteOK_clicked() {
  RETURN_WHILE_BUSY();
  ProfileScreenForm* profiles = ui->tabProfileScreen;
  const std::optional<bool> deleted = deleteProfile(profiles->selectedProfile());
  // Back once the spinner, an overlay too, has gone.
  profiles->enableKeyboardFocus();
  if (deleted.has_value() && !*deleted) {
    showToast(tr("Unable to delete the network profile. Please try again later."), kToastMs);
  }
}

void MainWindow::on_pushButtonRevokeOK_clicked() {
  RETURN_WHILE_BUSY();
  ui->popupScreen2->hide();
  SelfServiceForm* credentials = ui->tabSelfServiceScreen;
  credentials->enableKeyboardFocus();
  const ProfileIdentity profile = credentials->chosenProfile();
  const bool currentDevice = selectedIsCurrentDevice();
  // NUL-terminated and owned here until the call has returned.
  const QByteArray identifier = credentials->selectedDeviceIdentifier().toUtf8();
  const std::optional<bool> revoked = revokeCertificate(profile, identifier.constData());
  if (!revoked) return;
  if (!*revoked) {
    showToast(QStringLiteral("Unable to revoke the network credential. Please try again later."), kToastMs);
    return;
  }
  credentials->setChosenProfile(profile);
  if (!currentDevice) {
    reloadCredentialsAfterRevocation(profile);
    return;
  }
  // The profile list's reload, 250 ms after it shows, then shows the mark.
  showScreenWithOutcome(ScreenProfiles);
  markRevoked(profile);
}

void MainWindow::markRevoked(const ProfileIdentity& chosen) {
  // The revocation went through whatever another process wrote to the store
  // meanwhile, so the mark is owed to that profile wherever it now stands.
  // Nothing runs between this reading and the mark, which the engine takes
  // by position in the list this process read last.
  const ProfileIdentity stored = findStoredProfile(chosen);
  if (stored.index < 0) {
    WINDOW_LOG(kLogError, QStringLiteral("Revoked mark of profile %1 not set: the profile list changed and the "
                                         "profile is no longer stored")
                              .arg(chosen.index));
  } else {
    if (stored.index != chosen.index) {
      WINDOW_LOG(kLogInfo, QStringLiteral("Revoked mark of profile %1 set at its new position %2: the profile "
                                          "list changed")
                               .arg(chosen.index)
                               .arg(stored.index));
    }
    if (Lib_RevokeCurrentProfile(stored.index, true)) {
      WINDOW_LOG(kLogInfo, QStringLiteral("Revoked Current device certificate"));
    } else {
      WINDOW_LOG(kLogError, QStringLiteral("Failed to mark profile %1 revoked").arg(stored.index));
    }
  }
  // At once: no card with a shifted position stays to be clicked.
  if (stored.index != chosen.index) ui->tabProfileScreen->reloadNow();
}

void MainWindow::reloadCredentialsAfterRevocation(const ProfileIdentity& chosen) {
  // The revocation went through whatever another process wrote to the store
  // meanwhile: the reload owes the person that profile's list, not a toast
  // saying the list changed.
  const ProfileIdentity stored = findStoredProfile(chosen);
  if (stored.index < 0) {
    WINDOW_LOG(kLogError, QStringLiteral("Credential list of profile %1 not reloaded: the profile list changed and "
                                         "the profile is no longer stored")
                              .arg(chosen.index));
    showScreenWithOutcome(ScreenProfiles);
    // At once: no card with a shifted position stays to be clicked.
    ui->tabProfileScreen->reloadNow();
    return;
  }
  if (stored.index != chosen.index) {
    WINDOW_LOG(kLogInfo, QStringLiteral("Credential list of profile %1 to be reloaded at its new position %2: "
                                        "the profile list changed")
                             .arg(chosen.index)
                             .arg(stored.index));
  }
  SelfServiceForm* credentials = ui->tabSelfServiceScreen;
  credentials->setChosenProfile(stored);
  credentials->startRefreshTimer();
  showScreen(ScreenSelfService);
}

void MainWindow::on_pushButtonDeleteCancel_clicked() {
  RETURN_WHILE_BUSY();
  ui->tabProfileScreen->enableKeyboardFocus();
  closeQuestion(ui->popupScreen, ui->tabProfileScreen);
}

void MainWindow::on_pushButtonRevokeCancel_clicked() {
  RETURN_WHILE_BUSY();
  ui->tabSelfServiceScreen->enableKeyboardFocus();
  closeQuestion(ui->popupScreen2, ui->tabSelfServiceScreen);
}

void MainWindow::rememberOpener(const char* button) {
  // The card's own button, also when a click gave it no focus.
  auto* card = qobject_cast<QWidget*>(sender());
  QWidget* opener = card ? card->findChild<QWidget*>(QLatin1String(button)) : nullptr;
  mPanelOpener = opener ? opener : QApplication::focusWidget();
}

void MainWindow::closeQuestion(QWidget* overlay, QWidget* screen) {
  auto* area = screen->findChild<QScrollArea*>(QStringLiteral("scrollArea"));
  QScrollBar* bar = area ? area->verticalScrollBar() : nullptr;
  const int place = bar ? bar->value() : 0;
  QWidget* opener = mPanelOpener;
  mPanelOpener = nullptr;
  const bool back = opener && opener->isVisible() && opener->isEnabled();
  // Moved before the panel hides: a hidden panel holding the focus would
  // pass it along the window's chain into the list's first card, which
  // scrolls itself into view.
  if (back) {
    opener->setFocus(Qt::OtherFocusReason);
  } else {
    screen->setFocus(Qt::OtherFocusReason);
  }
  overlay->hide();
  if (!bar) return;
  bar->setValue(place);
  if (back && area->widget()->isAncestorOf(opener)) scrollIntoViewIfHidden(area, opener);
}

void MainWindow::focusIfShown(QWidget* control) {
  if (control && control->isVisible() && control->isEnabled()) control->setFocus(Qt::OtherFocusReason);
}

void MainWindow::escapePressed() {
  RETURN_WHILE_BUSY();
  if (ui->popupScreen->isVisible()) {
    on_pushButtonDeleteCancel_clicked();
  } else if (ui->popupScreen2->isVisible()) {
    on_pushButtonRevokeCancel_clicked();
  } else if (mCurrentScreen == ScreenProfiles) {
    for (ProfileItemForm* card : ui->tabProfileScreen->cards()) {
      if (card->isOpen()) card->toggleOptions(false);
    }
  } else if (mCurrentScreen == ScreenSelfService) {
    bool closed = false;
    for (SelfServiceItemForm* card : ui->tabSelfServiceScreen->cards()) {
      if (!card->isExpanded()) continue;
      card->animateOptions(false);
      closed = true;
    }
    if (!closed) on_pushButtonBack2_clicked();
  } else if (mCurrentScreen == ScreenAbout) {
    on_pushButtonBack_clicked();
  }
}

void MainWindow::pushButtonRefreshClicked() {
  RETURN_WHILE_BUSY();
  // A card's Refresh acts on that card's profile, selected just before;
  // Retry (no card behind it) repeats the last refresh.
  if (qobject_cast<ProfileItemForm*>(sender()) != nullptr || mRefreshProfile.index < 0) {
    mRefreshProfile = ui->tabProfileScreen->selectedProfile();
  }
  mAddingProfile = false;
  const std::optional<bool> refreshed = refreshProfile(mRefreshProfile);
  if (!refreshed) return;
  if (!*refreshed) {
    // showResult has prepared the failed view with Retry and Cancel.
    showScreen(ScreenProcessing);
    return;
  }
  // At once: the refresh gave the profile new dates, against which the
  // card's next action is checked.
  const CardPlace place = ui->tabProfileScreen->placeOf(focusWidget());
  ui->tabProfileScreen->reloadNow();
  // The reload looks for the focused card by the old dates, in vain.
  if (place.profile.sameProfileAs(mRefreshProfile)) {
    ui->tabProfileScreen->focusEnrolledAgain(mRefreshProfile, place.name);
  }
  announceOutcome(QStringLiteral("profile refreshed. "));
  if (accessibilityActive()) scheduleAnnouncement(ui->tabProfileScreen, 8000, Qt::CoarseTimer);
  showReconnectToast();
}

void MainWindow::pushButtonDeleteClicked() {
  RETURN_WHILE_BUSY();
  rememberOpener("pushButtonDelete");
  ui->tabProfileScreen->disableKeyboardFocus();
  showDeleteConfirmation();
}

void MainWindow::pushButtonRevokeClicked() {
  RETURN_WHILE_BUSY();
  rememberOpener("pushButtonRevoke");
  ui->tabSelfServiceScreen->disableKeyboardFocus();
  showRevokeConfirmation();
}

void MainWindow::showDeleteConfirmation() {
  ui->popupScreen->showConfirmation(true);
  // A toast would lie over the panel's buttons. Taken away once the panel
  // holds the focus: the focus it took stays in the panel.
  dismissToasts();
  QCoreApplication::processEvents();
}

void MainWindow::showRevokeConfirmation() {
  if (selectedIsCurrentDevice()) {
    ui->popupScreen2->showRevokeCurrentDevice(true);
  } else {
    ui->popupScreen2->showRevokeDevice(true);
  }
  dismissToasts();
  QCoreApplication::processEvents();
}

bool MainWindow::selectedIsCurrentDevice() {
  SelfServiceForm* credentials = ui->tabSelfServiceScreen;
  // A selection no card carries (logged by the list) is another device's.
  return credentials->indexOfSelectedCertificate() != -1 && credentials->isSelectedCurrentDevice();
}

void MainWindow::announceOutcome(const QString& text) {
  // A toast that takes the focus from the result gives it back there.
  mOutcomePlace = placeOfFocus();
  mKeepOutcome = true;
  ui->centralwidget->setAccessibleName(text);
  ui->centralwidget->setFocus(Qt::OtherFocusReason);
  mKeepOutcome = false;
}

bool MainWindow::runBehindSpinner(const QString& busyName, const ProfileIdentity& chosen, const char* flow,
                                  std::function<void()> call, const std::function<void()>& beforeIdle) {
  showSpinner(true);
  ui->popupScreen->setAccessibleName(busyName);
  ui->popupScreen->setFocus(Qt::OtherFocusReason);
  // Last before the call: the spinner's events have run; only the worker's
  // start lies between.
  const bool stored = confirmChosenProfile(chosen, flow);
  if (stored) {
    runOnWorker(std::move(call));
    if (beforeIdle) beforeIdle();
  }
  showSpinner(false);
  ui->popupScreen->setAccessibleName(QString());
  return stored;
}

bool MainWindow::confirmChosenProfile(const ProfileIdentity& chosen, const char* flow) {
  if (chosen.sameAs(storedProfileAt(chosen.index))) return true;
  WINDOW_LOG(kLogError, QStringLiteral("%1 of profile %2 not started: the profile list changed")
                            .arg(QLatin1String(flow))
                            .arg(chosen.index));
  showScreen(ScreenProfiles);
  // At once: no card with a shifted position stays to be clicked.
  ui->tabProfileScreen->reloadNow();
  showToast(tr("The list of network profiles has changed. Please try again."), kToastMs);
  return false;
}

std::optional<bool> MainWindow::refreshProfile(const ProfileIdentity& profile) {
  const int index = profile.index;
  const bool started = runBehindSpinner(QStringLiteral("Refreshing profile. "), profile, "Refresh", [index] {
    qCDebug(lcWindow, "palvine: Lib_ProfileRefresh(%d) begins", index);
    Lib_ProfileRefresh(index);
    qCDebug(lcWindow, "palvine: Lib_ProfileRefresh(%d) ends", index);
  });
  if (!started) return std::nullopt;
  char* detail = nullptr;
  Lib_ProfileAddStatusDetail(&detail);
  const QByteArray status = TakeEngineText(detail);
  const auto percent = static_cast<int32_t>(Lib_ProfileAddStatusPercent());
  return ui->tabProcessingScreen->showResult(status.constData(), percent);
}

std::optional<bool> MainWindow::deleteProfile(const ProfileIdentity& profile) {
  const int index = profile.index;
  bool deleted = false;
  const bool started = runBehindSpinner(
      QStringLiteral("Deleting profile. "), profile, "Delete",
      [index, &deleted] {
        qCDebug(lcWindow, "palvine: Lib_ProfileDelete(%d) begins", index);
        char* out = nullptr;
        Lib_ProfileDelete(index, &out);
        deleted = OperationSucceeded(TakeEngineText(out));
        qCDebug(lcWindow, "palvine: Lib_ProfileDelete(%d) ends", index);
      },
      // The old cards carry the indices from before the delete: replaced
      // before a click can reach one of them.
      [this, &deleted] {
        if (deleted) ui->tabProfileScreen->reloadNow();
      });
  if (!started) return std::nullopt;
  if (deleted) {
    WINDOW_LOG(kLogInfo, QStringLiteral("Deleted profile"));
    announceOutcome(QStringLiteral("Profile deleted. "));
    scheduleAnnouncement(ui->tabProfileScreen, 1000, Qt::PreciseTimer);
  } else {
    WINDOW_LOG(kLogError, QStringLiteral("Failed Delete of profile"));
    announceOutcome(QStringLiteral("Failed to delete profile. "));
  }
  return deleted;
}

std::optional<bool> MainWindow::revokeCertificate(const ProfileIdentity& profile, const char* deviceIdentifier) {
  const int index = profile.index;
  bool revoked = false;
  const bool started = runBehindSpinner(
      QStringLiteral("Revoking certificate. "), profile, "Revocation", [index, deviceIdentifier, &revoked] {
        qCDebug(lcWindow, "palvine: Lib_RevokeCertificate(%d) begins", index);
        char* out = nullptr;
        Lib_RevokeCertificate(index, deviceIdentifier, &out);
        revoked = OperationSucceeded(TakeEngineText(out));
        qCDebug(lcWindow, "palvine: Lib_RevokeCertificate(%d) ends", index);
      });
  if (!started) return std::nullopt;
  if (revoked) {
    WINDOW_LOG(kLogInfo, QStringLiteral("Revoked certificate"));
    announceOutcome(QStringLiteral("Revoked certificate. "));
    if (accessibilityActive()) scheduleAnnouncement(ui->tabSelfServiceScreen, 8000, Qt::CoarseTimer);
  } else {
    WINDOW_LOG(kLogError, QStringLiteral("Failed Revocation of certificate"));
    announceOutcome(QStringLiteral("Failed to revoke device. "));
    showToast(QStringLiteral("Failed to revoke the certificate. Please try again later."), kToastMs);
  }
  return revoked;
}

void MainWindow::on_ProfileSelected(int) {}

void MainWindow::setupParamsWatcher() {
  char* out = nullptr;
  const int64_t length = Lib_GetParamsFilePath(&out);
  const QByteArray text = TakeEngineText(out);
  const QString path = length > 0 ? QString::fromUtf8(text) : QString();
  if (path.isEmpty() || !QFileInfo::exists(path)) return;
  mParamsPath = path;
  mStorePath = QFileInfo(path).absolutePath() + QLatin1Char('/') + QLatin1String(kStoreFileName);
  mStoreStamp = StoreStamp(mStorePath);
  mParamsWatcher = new QFileSystemWatcher;
  mParamsWatcher->addPath(path);
  // The folder too: a params file removed or replaced loses its own watch,
  // and each write of the store replaces that file there.
  mParamsWatcher->addPath(QFileInfo(path).absolutePath());
  connect(mParamsWatcher, &QFileSystemWatcher::fileChanged, this, &MainWindow::onAnotherInstanceLaunched);
  connect(mParamsWatcher, &QFileSystemWatcher::directoryChanged, this, &MainWindow::onDataFolderChanged);
  qCDebug(lcWindow, "palvine: watching the params file");
  // A later start may have handed its link over while this window was being
  // built, before the watch began: taken once the window shows.
  if (QFileInfo(path).size() > 0) {
    QTimer::singleShot(0, this, [this] {
      if (QFileInfo(mParamsPath).size() > 0) onAnotherInstanceLaunched(mParamsPath);
    });
  }
}

void MainWindow::onDataFolderChanged() {
  reloadIfStoreChanged();
  if (mParamsWatcher->files().contains(mParamsPath) || !QFileInfo::exists(mParamsPath)) return;
  mParamsWatcher->addPath(mParamsPath);
  // A file written anew may already hold a link.
  onAnotherInstanceLaunched(mParamsPath);
}

void MainWindow::reloadIfStoreChanged() {
  const QString stamp = StoreStamp(mStorePath);
  if (stamp == mStoreStamp) return;
  mStoreStamp = stamp;
  // Only the list on view needs it now, as showing the list reloads it; the
  // reload timer waits for idle.
  if (mCurrentScreen == ScreenProfiles) ui->tabProfileScreen->startRefreshTimer();
}

void MainWindow::onAnotherInstanceLaunched(QString path) {
  WINDOW_LOG(kLogInfo, QStringLiteral("Indication of Another instance, checking new params"));
  const bool watched = mParamsWatcher != nullptr && path == mParamsPath;
  QString link;
  for (int round = 0; round < kMaxParamsReads; ++round) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) break;
    QByteArray bytes = file.readAll();
    file.close();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0) bytes.truncate(nul);
    const QString text = QString::fromUtf8(bytes);
    // Empty: a later start caught between emptying the file and writing its
    // link; its write is another change of the file.
    if (text.isEmpty()) break;
    if (watched) mParamsWatcher->removePath(path);
    QFile emptied(path);
    if (emptied.open(QIODevice::WriteOnly | QIODevice::Truncate)) emptied.close();
    if (watched) mParamsWatcher->addPath(path);
    if (text.contains(QLatin1String(kLinkScheme))) link = text;
  }
  if (!link.isEmpty()) {
    cancelPendingQuit();
    if (mBusy == BusyState::Idle && !successStepRunning()) {
      takeLink(link);
    } else {
      mPendingUrl = link;
      qCDebug(lcWindow, "palvine: link kept until the window is idle");
    }
  }
  raise();
  activateWindow();
}

void MainWindow::takeLink(const QString& link) {
  // A confirmation still open belongs to the screen the link replaces.
  if (ui->popupScreen->isVisible()) on_pushButtonDeleteCancel_clicked();
  if (ui->popupScreen2->isVisible()) on_pushButtonRevokeCancel_clicked();
  mProvisioningUrl = link;
  mAddSuccessTimer->stop();
  // The last screen's toasts say nothing about this link, and would cover
  // its Set up button.
  dismissToasts();
  // Hidden while closing: raise() and activateWindow() alone do not show it.
  if (mHiddenToClose) {
    mHiddenToClose = false;
    show();
  }
  setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  qCDebug(lcWindow, "palvine: link taken over");
  showScreen(ScreenInitial);
}

QWidget* MainWindow::shownButton(const char* name) const {
  // The screen's own button of that name: several screens have one.
  QWidget* const screens[] = {ui->tabInitialScreen, ui->tabProcessingScreen, ui->tabProfileScreen,
                              ui->tabSelfServiceScreen, ui->tabAboutScreen};
  if (mCurrentScreen < ScreenInitial || mCurrentScreen > ScreenAbout) return nullptr;
  for (QWidget* button : screens[mCurrentScreen]->findChildren<QWidget*>(QLatin1String(name))) {
    if (button->isVisible()) return button;
  }
  return nullptr;
}

void MainWindow::on_pushButtonsendLogs_clicked() {
  RETURN_WHILE_BUSY();
  mSendLogsOpener = shownButton("pushButtonsendLogs");
  mLogSender->send();
}

void MainWindow::on_pushButtonAbout_clicked() {
  RETURN_WHILE_BUSY();
  mAboutOpener = shownButton("pushButtonAbout");
  showScreen(ScreenAbout);
}

void MainWindow::on_pushButtonBack_clicked() {
  RETURN_WHILE_BUSY();
  // The credential list then shows the cards it holds without loading again.
  ui->tabSelfServiceScreen->setProfileIndex(-1);
  showScreen(mPreviousScreen);
  focusIfShown(mAboutOpener);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::KeyPress || type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
      type == QEvent::Shortcut) {
    // A shortcut (Escape) takes its key press before any filter sees it.
    QWidget* widget = watched->isWidgetType() ? static_cast<QWidget*>(watched) : nullptr;
    if (auto* shortcut = qobject_cast<QShortcut*>(watched)) widget = shortcut->parentWidget();
    if (widget && widget->window() == this) ++mPersonInputs;
  }
  // The result is said once, as the central widget takes the focus for it:
  // the focus coming back later (the spinner's, a toast's) finds it silent.
  if (type == QEvent::FocusIn && watched == ui->centralwidget && !mKeepOutcome) dropOutcome();
  return QMainWindow::eventFilter(watched, event);
}
