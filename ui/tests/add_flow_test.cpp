// The add as the window runs it against the scripted engine: Set up, the
// ring's polling, success and failure, Retry and the re-authentication page,
// links handed over meanwhile, and closing the window while work runs.
#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <cstdlib>
#include <memory>

#include "fake_engine.h"
#include "log_sender_support.h"
#include "logsender.h"
#include "mainwindow.h"
#include "palvine.h"
#include "processingscreenform.h"
#include "progressareaform.h"
#include "stepareaform.h"
#include "ui_test_support.h"
#include "worker.h"

namespace {

constexpr char kFailed[] = "{\n    \"result\": false\n}";
constexpr char kClosed[] = "Main Window is closed, Exiting";
constexpr char kReconnect[] =
    "Your device will try to reconnect to the internet using one of the installed network profile.\n\nYou may exit "
    "the app.";

int CountLog(const QString& message, int level = -1) {
  int count = 0;
  for (const fake_engine::Call& call : fake_engine::CallsTo("Lib_Log")) {
    const bool levelMatches = level < 0 || std::stoi(call.arguments[3]) == level;
    count += QString::fromLocal8Bit(call.arguments[2].c_str()) == message && levelMatches ? 1 : 0;
  }
  return count;
}

size_t Polls() { return fake_engine::CallsTo("Lib_ProfileAddStatusPercent").size(); }

// Records every address the window hands to the desktop.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> opened;
 public slots:
  void open(const QUrl& url) { opened << url; }
};

// The ring's angle before each of the window's own timer events: the
// progress timer is the only timer the window runs on itself.
class TickRecorder : public QObject {
 public:
  explicit TickRecorder(ProgressAreaForm* ring) : mRing(ring) {}
  QList<int> angles;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Timer) angles << mRing->angle();
    return false;
  }

 private:
  ProgressAreaForm* mRing;
};

}  // namespace

class AddFlowTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir mDir;
  std::unique_ptr<MainWindow> mWindow;
  ProcessingScreenForm* mProcessing = nullptr;
  ProgressAreaForm* mRing = nullptr;
  StepAreaForm* mSteps = nullptr;
  UrlCatcher mCatcher;

  // Hands `link` over as a later start does, through a params file.
  void handOver(const char* link) {
    const QString path = mDir.filePath(QStringLiteral("params"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(link);
    file.close();
    mWindow->onAnotherInstanceLaunched(path);
  }

  QAbstractButton* button(const char* screen, const char* name) {
    auto* parent = mWindow->findChild<QWidget*>(QLatin1String(screen));
    return parent ? parent->findChild<QAbstractButton*>(QLatin1String(name)) : nullptr;
  }

  // Set up pressed on the consent screen of kLink; the add runs.
  void startAdd() {
    handOver(kLink);
    QCOMPARE(mWindow->currentScreen(), int(MainWindow::ScreenInitial));
    QAbstractButton* setUp = button("tabInitialScreen", "pushButtonAdd");
    QVERIFY(setUp);
    setUp->click();
    QCOMPARE(mWindow->currentScreen(), int(MainWindow::ScreenProcessing));
    QCOMPARE(mWindow->busyState(), MainWindow::BusyState::Adding);
    QCOMPARE(fake_engine::CallsTo("Lib_ProfileAddAsync").size(), size_t(1));
  }

  // An add that failed with `code`, its failed view shown.
  void failAdd(int code) {
    startAdd();
    if (QTest::currentTestFailed()) return;
    fake_engine::SetText("Lib_ProfileAddStatusDetail", kFailed);
    fake_engine::SetProgress(code);
    QTRY_COMPARE(mWindow->busyState(), MainWindow::BusyState::Idle);
  }

  QTimer* successTimer() { return mWindow->findChild<QTimer*>(QStringLiteral("addSuccessTimer")); }

  LogSender* logSender() { return mWindow->findChild<LogSender*>(); }

 private slots:
  void initTestCase() {
    InitUiResources();
    QVERIFY(mDir.isValid());
    qputenv("HOME", QFile::encodeName(mDir.path()));
    for (const char* scheme : {"https", "http", "ftp", "javascript", "selvodp"}) {
      QDesktopServices::setUrlHandler(QLatin1String(scheme), &mCatcher, "open");
    }
  }

  void init() {
    fake_engine::Reset();
    mCatcher.opened.clear();
    mWindow = std::make_unique<MainWindow>();
    QVERIFY(ShowActive(mWindow.get()));
    mProcessing = mWindow->findChild<ProcessingScreenForm*>(QStringLiteral("tabProcessingScreen"));
    QVERIFY(mProcessing);
    mRing = mProcessing->findChild<ProgressAreaForm*>(QStringLiteral("widgetProgressArea"));
    mSteps = mProcessing->findChild<StepAreaForm*>(QStringLiteral("widgetStepArea"));
    QVERIFY(mRing && mSteps);
  }

  void cleanup() {
    // No timer or flow of this window may outlive it into the next test.
    fake_engine::SetProgress(-9);
    QTRY_COMPARE(mWindow->busyState(), MainWindow::BusyState::Idle);
    mWindow.reset();
    LogSender::mailProgram = QStringLiteral("/usr/bin/xdg-email");
  }

  void cleanupTestCase() {
    for (const char* scheme : {"https", "http", "ftp", "javascript", "selvodp"}) {
      QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
  }

  // The ring follows the code at most one degree per tick, holds at 325 while
  // the code is 90, shows 360 at 100, and the profile list with the reconnect
  // toast follows after the success delay.
  void progressFollowsTheCode() {
    TickRecorder recorder(mRing);
    mWindow->installEventFilter(&recorder);
    startAdd();
    QCOMPARE(mRing->angle(), 0);
    QVERIFY(fake_engine::CallsTo("Lib_ProfileAddAsync").front().thread != std::this_thread::get_id());
    QCOMPARE(fake_engine::CallsTo("Lib_ProfileAddAsync").front().arguments, std::vector<std::string>{kLink});

    fake_engine::SetProgress(50);
    QTRY_COMPARE_WITH_TIMEOUT(mRing->angle(), 181, 60000);  // 50 x 3.6 = 180, and the step that passed it
    fake_engine::SetProgress(90);
    QTRY_COMPARE_WITH_TIMEOUT(mRing->angle(), 325, 60000);
    const size_t reached = Polls();
    QVERIFY2(reached >= 325, qPrintable(QString::number(reached)));  // one degree per tick at most
    QTRY_VERIFY(Polls() >= reached + 30);
    QCOMPARE(mRing->angle(), 325);
    QCOMPARE(mSteps->progress(), 325);
    QCOMPARE(mWindow->busyState(), MainWindow::BusyState::Adding);

    fake_engine::SetProgress(100);
    QTRY_COMPARE(mRing->angle(), 360);
    QCOMPARE(mWindow->busyState(), MainWindow::BusyState::Idle);
    mWindow->removeEventFilter(&recorder);
    for (int i = 1; i < recorder.angles.size(); ++i) {
      const int step = recorder.angles[i] - recorder.angles[i - 1];
      QVERIFY2(step == 0 || step == 1, qPrintable(QStringLiteral("tick %1: %2 -> %3").arg(i).arg(
                                           recorder.angles[i - 1]).arg(recorder.angles[i])));
    }
    // The polling has stopped: the window runs no timer of its own any more.
    const size_t polls = Polls();
    QTest::qWait(100);
    QCOMPARE(Polls(), polls);

    // The full ring stays for five seconds: driven here by the timer itself.
    QTimer* success = successTimer();
    QVERIFY(success && success->isActive() && success->isSingleShot());
    QCOMPARE(success->interval(), 5000);
    QCOMPARE(mWindow->currentScreen(), int(MainWindow::ScreenProcessing));
    QCOMPARE(WindowToastTexts(mWindow.get()), QStringList());
    success->start(0);
    QTRY_COMPARE(mWindow->currentScreen(), int(MainWindow::ScreenProfiles));
    QCOMPARE(WindowToastTexts(mWindow.get()), QStringList{kReconnect});
  }

  // Each failure code stops the polling and shows the failed view with its
  // step marked; the status text is read once and released.
  void failureShowsItsStep_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("step");
    QTest::newRow("-9 link") << -9 << 1;
    QTest::newRow("-18 no wired interface") << -18 << 1;
    QTest::newRow("-19 endpoints") << -19 << 1;
    QTest::newRow("-29 access token") << -29 << 1;
    QTest::newRow("-39 user information") << -39 << 2;
    QTest::newRow("-49 configuration") << -49 << 2;
    QTest::newRow("-59 certificates") << -59 << 2;
    QTest::newRow("-69 enrollment") << -69 << 2;
    QTest::newRow("-79 installation") << -79 << 3;
    QTest::newRow("-89 saving") << -89 << 3;
  }

  void failureShowsItsStep() {
    QFETCH(int, code);
    QFETCH(int, step);
    failAdd(code);
    QCOMPARE(mWindow->currentScreen(), int(MainWindow::ScreenProcessing));
    QCOMPARE(mSteps->failedStep(), step);
    QCOMPARE(fake_engine::CallsTo("Lib_ProfileAddStatusDetail").size(), size_t(1));
    QAbstractButton* retry = button("tabProcessingScreen", "pushButtonProcessingRetry");
    QAbstractButton* cancel = button("tabProcessingScreen", "pushButtonCancel");
    QVERIFY(retry && cancel);
    QVERIFY(retry->isVisible() && cancel->isVisible());
    QVERIFY(!mRing->isVisible());
    QVERIFY(!successTimer()->isActive());
    auto* header = mProcessing->findChild<QLabel*>(QStringLiteral("headerLabel"));
    QVERIFY(header && header->isVisible());
    QCOMPARE(header->text() == QLatin1String("Unsupported Device!"), code == -18);
    // Cancel leads to the profile list.
    cancel->click();
    QCOMPARE(mWindow->currentScreen(), int(MainWindow::ScreenProfiles));
  }

  // Retry: with the auth-failed flag set, the re-authentication page (a web
  // address only) and the profile list; without it the same add again.
  void retry_data() {
    QTest::addColumn<bool>("authFailed");
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("opened");
    QTest::newRow("flag set, https page") << true << "https://idp.example.org/login?next=%2Fhome" << true;
    QTest::newRow("flag set, http page") << true << "http://idp.example.org/login" << false;
    QTest::newRow("flag set, https without a host") << true << "https:login" << false;
    QTest::newRow("flag set, another scheme") << true << "ftp://idp.example.org/login" << false;
    QTest::newRow("flag set, script") << true << "javascript:alert(1)" << false;
    QTest::newRow("flag set, no page") << true << "" << false;
    QTest::newRow("flag clear") << false << "https://idp.example.org/login" << false;
  }

  void retry() {
    QFETCH(bool, authFailed);
    QFETCH(QString, page);
    QFETCH(bool, opened);
    failAdd(-29);
    fake_engine::SetNumber("Lib_ProfileAddStatusAuthFailed", authFailed ? 1 : 0);
    fake_engine::SetText("Lib_ProfileGetFailedUrl", page.toStdString());
    QAbstractButton* retry = button("tabProcessingScreen", "pushButtonProcessingRetry");
    QVERIFY(retry);
    retry->click();

    const QString notOpened = QStringLiteral("Re-authentication page not opened: not an https address");
    QCOMPARE(mCatcher.opened, opened ? QList<QUrl>{QUrl(page)} : QList<QUrl>{});
    QCOMPARE(CountLog(notOpened, 2), authFailed && !opened ? 1 : 0);
    const auto adds = fake_engine::CallsTo("Lib_ProfileAddAsync");
    if (authFailed) {
      QCOMPARE(mWindow->currentScreen(), int(MainWindow::ScreenProfiles));
      QCOMPARE(fake_engine::CallsTo("Lib_ProfileGetFailedUrl").size(), size_t(1));
      QCOMPARE(adds.size(), size_t(1));
      QCOMPARE(mWindow->busyState(), MainWindow::BusyState::Idle);
    } else {
      QCOMPARE(mWindow->currentScreen(), int(MainWindow::ScreenProcessing));
      QCOMPARE(fake_engine::CallsTo("Lib_ProfileGetFailedUrl").size(), size_t(0));
      QCOMPARE(adds.size(), size_t(2));
      QCOMPARE(adds[1].arguments, adds[0].arguments);
      QCOMPARE(mWindow->busyState(), MainWindow::BusyState::Adding);
      QVERIFY(mRing->isVisible());
      QCOMPARE(mRing->angle(), 0);
    }
  }

  // Retry after a failure shows a clean ring at once, also while the engine
  // holds the new add's start for the failed one's last post: no arc, no
  // failed step, the welcome texts.
  void retryStartsFromACleanScreen_data() {
    QTest::addColumn<int>("code");
    QTest::newRow("first step") << -29;
    QTest::newRow("second step") << -49;
    QTest::newRow("third step") << -89;
  }

  void retryStartsFromACleanScreen() {
    QFETCH(int, code);
    failAdd(code);
    QVERIFY(mSteps->failedStep() != 0);
    QCOMPARE(mRing->angle(), code);
    fake_engine::Hold("Lib_ProfileAddAsync");
    int angle = 1;
    int failedStep = -1;
    int steps = -1;
    bool ringShown = false;
    QString welcome;
    QTimer::singleShot(0, mWindow.get(), [&] {
      if (fake_engine::WaitForCalls("Lib_ProfileAddAsync", 2)) {
        QCoreApplication::processEvents();
        angle = mRing->angle();
        failedStep = mSteps->failedStep();
        steps = mSteps->progress();
        ringShown = mRing->isVisible() && !mProcessing->findChild<QWidget*>("widgetProgressAreaFailed")->isVisible();
        welcome = mRing->findChild<QLabel*>(QStringLiteral("successLabel"))->text();
      }
      fake_engine::Release("Lib_ProfileAddAsync");
    });
    QAbstractButton* retry = button("tabProcessingScreen", "pushButtonProcessingRetry");
    QVERIFY(retry);
    retry->click();
    QCOMPARE(fake_engine::CallsTo("Lib_ProfileAddAsync").size(), size_t(2));
    QCOMPARE(angle, 0);
    QCOMPARE(failedStep, 0);
    QCOMPARE(steps, 0);
    QVERIFY(ringShown);
    QCOMPARE(welcome, QStringLiteral("Welcome!"));
  }

  // While the engine holds the add's start (the previous add's last post),
  // the window keeps serving its timers, polls nothing yet, and a second Set
  // up starts nothing.
  void heldStartKeepsTheWindowServing() {
    handOver(kLink);
    QAbstractButton* setUp = button("tabInitialScreen", "pushButtonAdd");
    QVERIFY(setUp);
    fake_engine::Hold("Lib_ProfileAddAsync");
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(10);
    bool ran = false;
    auto meanwhile = [&] {
      QTRY_VERIFY(ticks >= 5);
      QMetaObject::invokeMethod(mWindow.get(), "on_pushButtonAdd_clicked");
      QTest::mouseClick(setUp, Qt::LeftButton);
      QCOMPARE(Polls(), size_t(0));
      ran = true;
    };
    QTimer::singleShot(0, mWindow.get(), [&] {
      // A failed check returns from `meanwhile` only: the call is released.
      if (fake_engine::WaitForCalls("Lib_ProfileAddAsync", 1)) meanwhile();
      fake_engine::Release("Lib_ProfileAddAsync");
    });
    // Two presses in a row: the second arrives while the first waits.
    QTest::mouseClick(setUp, Qt::LeftButton);
    QVERIFY(ran);
    QCOMPARE(fake_engine::CallsTo("Lib_ProfileAddAsync").size(), size_t(1));
    QCOMPARE(CountLog(QStringLiteral("Busy, on_pushButtonAdd_clicked ignored"), 0), 2);
    QCOMPARE(mWindow->busyState(), MainWindow::BusyState::Adding);
    QTRY_VERIFY(Polls() > 0);
  }

  // A link handed over during the add waits. A failed add shows its consent
  // screen once the add has ended; a successful one first plays its success
  // step (the full ring with "All done", then the reconnect toast), also for
  // a link that arrives during that step.
  void linkDuringTheAddShowsAfterIt_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("duringSuccessStep");
    QTest::addColumn<bool>("closed");  // the window closed during the success step
    QTest::newRow("add succeeds") << 100 << false << false;
    QTest::newRow("add fails") << -49 << false << false;
    QTest::newRow("link during the success step") << 100 << true << false;
    // The link is not lost: its consent screen shows at once.
    QTest::newRow("closed during the success step") << 100 << false << true;
  }

  void linkDuringTheAddShowsAfterIt() {
    QFETCH(int, code);
    QFETCH(bool, duringSuccessStep);
    QFETCH(bool, closed);
    startAdd();
    fake_engine::SetProgress(40);
    if (!duringSuccessStep) {
      handOver(kSecondLink);
      QVERIFY(mWindow->hasPendingLink());
      QCOMPARE(mWindow->currentScreen(), int(MainWindow::ScreenProcessing));
      QCOMPARE(mWindow->provisioningUrl(), QString(kLink));
    }
    fake_engine::SetText("Lib_ProfileAddStatusDetail", kFailed);
    fake_engine::SetProgress(code);
    if (code == 100) {
      QTRY_COMPARE(mWindow->busyState(), MainWindow::BusyState::Idle);
      if (duringSuccessStep) handOver(kSecondLink);
      QCoreApplication::processEvents();
      QCOMPARE(mWindow->currentScreen(), int(MainWindow::ScreenProcessing));
      QCOMPARE(mRing->angle(), 360);
      QCOMPARE(mRing->findChild<QLabel*>(QStringLiteral("successLabel"))->text(),
               QStringLiteral("All done. You're good to go!"));
      QVERIFY(mWindow->hasPendingLink());
      QVERIFY(successTimer()->isActive());
      QCOMPARE(WindowToastTexts(mWindow.get()), QStringList());
      if (closed) {
        QVERIFY(!mWindow->close());
        QVERIFY(mWindow->isVisible());
        QCOMPARE(mWindow->currentScreen(), int(MainWindow::ScreenInitial));
        QCOMPARE(CountLog(kClosed), 0);
      } else {
        successTimer()->start(0);  // the step's five seconds, cut short
      }
    }
    QTRY_COMPARE(mWindow->currentScreen(), int(MainWindow::ScreenInitial));
    QCOMPARE(mWindow->provisioningUrl(), QString(kSecondLink));
    QVERIFY(!mWindow->hasPendingLink());
    QVERIFY(!successTimer()->isActive());
    // The add's toast does not stay over the link's consent screen.
    QCOMPARE(WindowToastTexts(mWindow.get(), true), QStringList());
  }

  // Closing while work runs hides the window; it closes only once that work
  // has ended. The same for the add, a worker call and the mail tool.
  void closeWaitsForTheWork_data() {
    QTest::addColumn<QString>("work");
    QTest::newRow("add succeeds") << "add 100";
    QTest::newRow("add fails") << "add -69";
    QTest::newRow("worker call") << "worker";
    QTest::newRow("mail tool") << "mail";
    QTest::newRow("mail tool and add") << "mail+add";
  }

  void closeWaitsForTheWork() {
    QFETCH(QString, work);
    const QString tool = mDir.filePath(QStringLiteral("mail"));
    QFile::remove(tool + QStringLiteral(".release"));
    QFile::remove(tool + QStringLiteral(".argv"));
    if (work.startsWith(QLatin1String("mail"))) {
      QVERIFY(WriteFakeMailProgram(tool, 0, false, true));
      LogSender::mailProgram = tool;
      fake_engine::SetNumber("Lib_SendLogs", 1);
      QVERIFY(logSender()->send());
      QTRY_VERIFY_WITH_TIMEOUT(!FakeMailArguments(tool).isEmpty(), 20000);
    }
    if (work.contains(QLatin1String("add"))) startAdd();

    auto closeAndCheck = [&] {
      QVERIFY(!mWindow->close());
      QVERIFY(mWindow->isHidden());
      QVERIFY(mWindow->quitPending());
      QCOMPARE(CountLog(kClosed), 0);
    };
    if (work == QLatin1String("worker")) {
      fake_engine::Hold("Lib_ProfileDelete");
      mWindow->showSpinner(true);
      QTimer::singleShot(0, mWindow.get(), [&] {
        if (fake_engine::WaitForCalls("Lib_ProfileDelete", 1)) closeAndCheck();
        fake_engine::Release("Lib_ProfileDelete");
      });
      runOnWorker([] {
        char* out = nullptr;
        Lib_ProfileDelete(0, &out);
        std::free(out);
      });
      QCOMPARE(CountLog(kClosed), 0);
      mWindow->showSpinner(false);
    } else {
      closeAndCheck();
      // Still hidden, still waiting, while the work goes on.
      const size_t polls = Polls();
      if (work.contains(QLatin1String("add"))) QTRY_VERIFY(Polls() >= polls + 5);
      QCOMPARE(CountLog(kClosed), 0);
      if (work.contains(QLatin1String("mail"))) {
        if (work.contains(QLatin1String("add"))) fake_engine::SetProgress(100);
        QTRY_COMPARE(mWindow->busyState(), MainWindow::BusyState::Idle);
        QCOMPARE(CountLog(kClosed), 0);  // the tool still runs
        ReleaseFakeMailProgram(tool);
      } else {
        fake_engine::SetText("Lib_ProfileAddStatusDetail", kFailed);
        fake_engine::SetProgress(work.section(' ', 1).toInt());
      }
    }
    QTRY_COMPARE_WITH_TIMEOUT(CountLog(kClosed, 0), 1, 20000);
    QVERIFY(mWindow->isHidden());
    QCOMPARE(mWindow->busyState(), MainWindow::BusyState::Idle);
    // Nothing follows the close: no success step.
    QVERIFY(!successTimer()->isActive());
  }

  // While the window is hidden waiting to close, a handed-over link brings it
  // back on that link's consent screen and the close no longer happens: at
  // once beside the mail tool, once the add has ended beside an add.
  void linkWhileHiddenBringsTheWindowBack_data() {
    QTest::addColumn<QString>("work");
    QTest::newRow("mail tool") << "mail";
    QTest::newRow("add") << "add";
  }

  void linkWhileHiddenBringsTheWindowBack() {
    QFETCH(QString, work);
    const QString tool = mDir.filePath(QStringLiteral("mail"));
    QFile::remove(tool + QStringLiteral(".release"));
    QFile::remove(tool + QStringLiteral(".argv"));
    if (work == QLatin1String("mail")) {
      QVERIFY(WriteFakeMailProgram(tool, 0, false, true));
      LogSender::mailProgram = tool;
      fake_engine::SetNumber("Lib_SendLogs", 1);
      QVERIFY(logSender()->send());
      QTRY_VERIFY_WITH_TIMEOUT(!FakeMailArguments(tool).isEmpty(), 20000);
    } else {
      startAdd();
    }
    QVERIFY(!mWindow->close());
    QVERIFY(mWindow->isHidden());

    handOver(kSecondLink);
    QVERIFY(!mWindow->quitPending());
    if (work == QLatin1String("add")) {
      QVERIFY(mWindow->isHidden());
      QVERIFY(mWindow->hasPendingLink());
      fake_engine::SetProgress(100);
      QTRY_VERIFY(mWindow->isVisible());
    }
    QVERIFY(mWindow->isVisible());
    QCOMPARE(mWindow->currentScreen(), int(MainWindow::ScreenInitial));
    QCOMPARE(mWindow->provisioningUrl(), QString(kSecondLink));

    if (work == QLatin1String("mail")) {
      ReleaseFakeMailProgram(tool);
      QTRY_VERIFY_WITH_TIMEOUT(!logSender()->running(), 20000);
    } else {
      QVERIFY(!successTimer()->isActive());
    }
    QCoreApplication::processEvents();
    QCOMPARE(CountLog(kClosed), 0);
    QVERIFY(mWindow->isVisible());
    QCOMPARE(mWindow->currentScreen(), int(MainWindow::ScreenInitial));
    // And the consent screen works: Set up starts the new link's add.
    QAbstractButton* setUp = button("tabInitialScreen", "pushButtonAdd");
    QVERIFY(setUp);
    setUp->click();
    QCOMPARE(fake_engine::CallsTo("Lib_ProfileAddAsync").back().arguments, std::vector<std::string>{kSecondLink});
  }
};

QTEST_MAIN(AddFlowTest)
#include "add_flow_test.moc"
