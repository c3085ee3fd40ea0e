// The application's one window: the five screens stacked on one another (one
// shown at a time), the two overlays, the toast, the announcer, the busy state
// and the hand-over of links from later starts. Its slots are bound by name to
// the screens' buttons (first match in creation order) and by signature to the
// cards' signals.
#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

#include "profileidentity.h"
#include "profilescreenform.h"

namespace Ui {
class MainWindow;
}
class LogSender;
class QLabel;
class QFileSystemWatcher;
class QTimer;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  enum Screen { ScreenInitial = 0, ScreenProcessing = 1, ScreenProfiles = 2, ScreenSelfService = 3, ScreenAbout = 4 };

  // Idle, the background add (from its start to its end), or a call on a
  // worker thread (while the spinner shows).
  enum class BusyState { Idle, Adding, Worker };

  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  void showScreen(int screen);
  void setScreenVisible(int screen, bool visible);
  int currentScreen() const { return mCurrentScreen; }
  int previousScreen() const { return mPreviousScreen; }

  // A short message near the bottom edge that fades after `ms`.
  QLabel* showToast(const QString& text, int ms);

  // Composes the widget's spoken text from its visible descendants and gives
  // it the focus, so that a screen reader reads it. Nothing without one.
  void announceWidget(QWidget* widget);
  static QString accessibleTextOf(QWidget* widget);
  // Whether a screen reader listens; QAccessible::isActive() unless replaced
  // (tests).
  void setAccessibilityCheck(std::function<bool()> check);

  // The busy spinner on the first overlay. Switching it on enters the worker
  // state, switching it off leaves it.
  void showSpinner(bool on);

  BusyState busyState() const { return mBusy; }
  // A link handed over while busy, shown once the window is idle again.
  bool hasPendingLink() const { return !mPendingUrl.isEmpty(); }
  // Closed while work ran: hidden, and closed for good once the work ends.
  bool quitPending() const { return mQuitPending; }
  QString provisioningUrl() const { return mProvisioningUrl; }

  // Whether the profile stored at the chosen position is still the chosen
  // one, checked right before an engine call that takes the position. If
  // not: logged, the profile list shown and reloaded, and a toast says that
  // the list changed; the caller then calls nothing.
  bool confirmChosenProfile(const ProfileIdentity& chosen, const char* flow);

  // Written by the credential list screen: its last load succeeded.
  bool mCredentialsLoaded;

 protected:
  void timerEvent(QTimerEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private slots:
  void pushButtonMoreClicked();
  void on_pushButtonBack2_clicked();
  void on_pushButtonAdd_clicked();
  void on_pushButtonDontAdd_clicked();
  void on_pushButtonCancel_clicked();
  void on_AddProfileSuccess();
  void closeEvent(QCloseEvent* event) override;
  void on_pushButtonProcessingRetry_clicked();
  void on_pushButtonDeleteOK_clicked();
  void on_pushButtonRevokeOK_clicked();
  void on_pushButtonDeleteCancel_clicked();
  void on_pushButtonRevokeCancel_clicked();
  void pushButtonRefreshClicked();
  void pushButtonDeleteClicked();
  void pushButtonRevokeClicked();
  void on_ProfileSelected(int i);

 public slots:
  void onAnotherInstanceLaunched(QString path);
  void on_pushButtonsendLogs_clicked();
  void on_pushButtonAbout_clicked();
  void on_pushButtonBack_clicked();

 private:
  void setupParamsWatcher();
  void startAddProfile();
  void stopProgressTimer();
  void finishAdd();
  QLabel* showReconnectToast();
  void openReauthenticationPage();
  void closeIfWorkEnded();
  void cancelPendingQuit();
  void onDataFolderChanged();
  void takeLink(const QString& link);
  void setBusy(BusyState state);
  void showPendingLink();
  // The full ring before the profile list, after a successful add.
  bool successStepRunning() const;
  // True (and the refusal logged) while an engine operation runs.
  bool refuseWhileBusy(const char* slot, int line);
  // Dropped when, at its time, another screen has been shown, an overlay
  // (a confirmation, the spinner) shows, or the person has moved the focus
  // since it was scheduled.
  void scheduleAnnouncement(QWidget* widget, int ms, Qt::TimerType type);
  // Takes every toast away at once.
  void dismissToasts();
  // Where the focus stands: the control, and its place on a profile card.
  // A toast or a result holding the focus passes on the place it took the
  // focus from.
  struct FocusPlace {
    QPointer<QWidget> control;
    CardPlace card;
  };
  FocusPlace placeOfFocus() const;
  // The focus back where `toast` took it from, as the toast goes, if it
  // still holds it.
  void giveFocusBack(const QLabel* toast);
  // The central widget no longer carries the last flow's result.
  void dropOutcome();
  // The screen a flow ends on after its result was given: the result is
  // for that screen.
  void showScreenWithOutcome(int screen);
  // Back on the profile list, on the More that opened the credential list.
  void showProfilesAtMore();
  bool accessibilityActive() const;

  // One engine call on a worker behind the busy spinner, with `busyName` as
  // the overlay's spoken name meanwhile; `beforeIdle` runs once the call has
  // returned, while the window is still busy. False, with nothing called,
  // when `chosen` is no longer the profile at its position.
  bool runBehindSpinner(const QString& busyName, const ProfileIdentity& chosen, const char* flow,
                        std::function<void()> call, const std::function<void()>& beforeIdle = {});
  // Each the operation's outcome; none when the list had changed.
  std::optional<bool> refreshProfile(const ProfileIdentity& profile);
  std::optional<bool> deleteProfile(const ProfileIdentity& profile);
  std::optional<bool> revokeCertificate(const ProfileIdentity& profile, const char* deviceIdentifier);
  // The profile list follows changes of the store made by other processes.
  void reloadIfStoreChanged();
  void showDeleteConfirmation();
  void showRevokeConfirmation();
  // Cancels an open confirmation, else closes an open card, else goes back
  // from the credential list and About.
  void escapePressed();
  // The button that asked the question, on a card of `screen`'s list.
  void rememberOpener(const char* button);
  // Cancel: the overlay gone, the focus back on the button that asked the
  // question, the list where it stood.
  void closeQuestion(QWidget* overlay, QWidget* screen);
  // The focus back on a control of the screen shown, if it still shows.
  static void focusIfShown(QWidget* control);
  // The visible button of that name on the screen shown.
  QWidget* shownButton(const char* name) const;
  bool selectedIsCurrentDevice();
  // After this device's credential was revoked: marks the chosen profile
  // revoked at the position it now holds, or logs that it is gone.
  void markRevoked(const ProfileIdentity& chosen);
  // After another device's credential was revoked: reloads the credential
  // list of the chosen profile at the position it now holds, or shows the
  // profile list when it is gone.
  void reloadCredentialsAfterRevocation(const ProfileIdentity& chosen);
  // The flow's outcome for screen readers, on the central widget.
  void announceOutcome(const QString& text);

  Ui::MainWindow* ui;
  bool mAddingProfile;
  int mCurrentScreen;
  int mPreviousScreen;
  int mProgressTimerId;
  int mProgressStep;
  QString mProvisioningUrl;
  QFileSystemWatcher* mParamsWatcher;

  QString mParamsPath;
  QString mPendingUrl;
  BusyState mBusy = BusyState::Idle;
  bool mSpinnerSetBusy = false;
  // The profile of the last refresh, which Retry refreshes again.
  ProfileIdentity mRefreshProfile;
  // The profile store beside the params file, and how it stood when last seen.
  QString mStorePath;
  QString mStoreStamp;
  bool mQuitPending = false;
  bool mHiddenToClose = false;
  // The step from the full ring to the profile list; a new add or link cancels it.
  QTimer* mAddSuccessTimer = nullptr;
  std::function<bool()> mAccessibilityCheck;
  LogSender* mLogSender = nullptr;
  // Counts the screens shown: a deferred announcement is for one of them.
  quint64 mScreenShows = 0;
  QPointer<QWidget> mPanelOpener;
  // The card whose More opened the credential list, and the About and Send
  // Logs buttons pressed last: Back and the end of a send return there.
  ProfileIdentity mMoreProfile;
  QPointer<QWidget> mAboutOpener;
  QPointer<QWidget> mSendLogsOpener;
  // Key and mouse presses in this window so far: a deferred reading gives
  // way to a focus the person moved.
  quint64 mPersonInputs = 0;
  // Where the focus was when the spinner took it.
  QPointer<QWidget> mFocusBeforeSpinner;
  // Where each toast showing took the focus from.
  QHash<const QObject*, FocusPlace> mToastPlaces;
  // Where the last result took the focus from.
  FocusPlace mOutcomePlace;
  // While the result is given, and while its flow shows its screen.
  bool mKeepOutcome = false;
};

// The one main window, set before its children are built; null once it is
// destroyed.
extern MainWindow* gMainWindow;

#endif  // MAINWINDOW_H
