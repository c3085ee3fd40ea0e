// The add in the window with the real engine: the local provisioning + EST
// test service, the local network service's stand-in and a NetworkManager
// mock, in a temporary HOME. A link reaches the profile list with its card; a
// refused token fails at the first step; the program closed during an add
// hides its window and ends after the add's final code, once the engine's
// last post to the service has had its answer; and the program closed while
// the mail tool runs comes back for a link from a second start.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <memory>

#include "common/profile_add.h"
#include "log_sender_support.h"
#include "logsender.h"
#include "mainwindow.h"
#include "palvine.h"
#include "processingscreenform.h"
#include "profilescreenform.h"
#include "progressareaform.h"
#include "startup.h"
#include "stepareaform.h"
#include "tests/support/provisioning_world.h"
#include "ui_test_support.h"

namespace {

using palvine::test::ProvisioningWorld;

constexpr char kChildMode[] = "PALVINE_E2E_ADD_CHILD";
constexpr char kMailTool[] = "PALVINE_E2E_MAIL_TOOL";
constexpr char kCloseFile[] = "PALVINE_E2E_CLOSE_FILE";
constexpr int kAddWait = 60000;
// The window's trace on standard error, which the tests read.
constexpr char kTrace[] = "palvine.window.debug=true";

QAbstractButton* Button(MainWindow* window, const char* screen, const char* name) {
  auto* parent = window->findChild<QWidget*>(QLatin1String(screen));
  return parent ? parent->findChild<QAbstractButton*>(QLatin1String(name)) : nullptr;
}

// In the program started by the close test: once the consent screen shows,
// press Set up, then close the window as a desktop does while the add runs.
void PressSetUpThenClose() {
  auto* poll = new QTimer(QCoreApplication::instance());
  QObject::connect(poll, &QTimer::timeout, poll, [poll] {
    if (!gMainWindow || !gMainWindow->isVisible() || gMainWindow->currentScreen() != MainWindow::ScreenInitial) return;
    poll->stop();
    QAbstractButton* setUp = Button(gMainWindow, "tabInitialScreen", "pushButtonAdd");
    if (!setUp) return;
    setUp->click();
    std::fprintf(stderr, "e2e: set up pressed, busy %d\n", int(gMainWindow->busyState()));
    const bool closed = gMainWindow->close();
    std::fprintf(stderr, "e2e: close asked, accepted %d, hidden %d\n", int(closed), int(gMainWindow->isHidden()));
  });
  poll->start(10);
}

// In the program started by the mail test: Send Logs with a mail tool that
// stays open, then close the window; tell each change of the window's
// visibility; close it again once the test asks for it.
void SendLogsThenClose() {
  LogSender::mailProgram = qEnvironmentVariable(kMailTool);
  auto* poll = new QTimer(QCoreApplication::instance());
  QObject::connect(poll, &QTimer::timeout, poll, [] {
    static int stage = 0;
    static bool visible = false;
    if (!gMainWindow) return;
    if (gMainWindow->isVisible() != visible) {
      visible = gMainWindow->isVisible();
      std::fprintf(stderr, "e2e: visible %d\n", int(visible));
    }
    if (stage == 0 && visible) {
      stage = 1;
      gMainWindow->on_pushButtonsendLogs_clicked();
      const bool closed = gMainWindow->close();
      std::fprintf(stderr, "e2e: close asked, accepted %d, hidden %d\n", int(closed), int(gMainWindow->isHidden()));
    } else if (stage == 1 && QFile::exists(qEnvironmentVariable(kCloseFile))) {
      stage = 2;
      std::fprintf(stderr, "e2e: closing, accepted %d\n", int(gMainWindow->close()));
    }
  });
  poll->start(10);
}

// A started program and all it wrote to standard error so far.
class Program {
 public:
  Program(const QString& mode, const QProcessEnvironment& base, const QStringList& arguments) {
    QProcessEnvironment environment = base;
    environment.insert(QLatin1String(kChildMode), mode);
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QLatin1String(kTrace));
    mProcess.setProcessEnvironment(environment);
    mProcess.start(QCoreApplication::applicationFilePath(), arguments);
  }
  ~Program() {
    if (mProcess.state() != QProcess::NotRunning) {
      mProcess.kill();
      mProcess.waitForFinished();
    }
  }
  QProcess& process() { return mProcess; }
  QString errors() {
    mErrors += QString::fromLocal8Bit(mProcess.readAllStandardError());
    return mErrors;
  }
  // The position of `line` after `from`, -1 when not (yet) there.
  int find(const QString& line, int from = 0) { return errors().indexOf(line, from); }

 private:
  QProcess mProcess;
  QString mErrors;
};

}  // namespace

class AddEndToEndTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir mDir;

  // A window on the consent screen of `link`, handed over as a later start does.
  std::unique_ptr<MainWindow> windowFor(const std::string& link) {
    auto window = std::make_unique<MainWindow>();
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) return nullptr;
    const QString path = mDir.filePath(QStringLiteral("params"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return nullptr;
    file.write(link.c_str());
    file.close();
    window->onAnotherInstanceLaunched(path);
    return window->currentScreen() == MainWindow::ScreenInitial ? std::move(window) : nullptr;
  }

 private slots:
  void initTestCase() {
    QVERIFY(mDir.isValid());
    // The window's pictures and catalogues, as the program registers them.
    InitUiResources();
  }

  void linkReachesTheProfileList() {
    ProvisioningWorld world;
    auto window = windowFor(world.Link());
    QVERIFY(window);
    auto* list = window->findChild<ProfileScreenForm*>(QStringLiteral("tabProfileScreen"));
    auto* ring = window->findChild<ProgressAreaForm*>(QStringLiteral("widgetProgressArea"));
    QVERIFY(list && ring);
    QCOMPARE(list->cards().size(), 0);

    Button(window.get(), "tabInitialScreen", "pushButtonAdd")->click();
    QCOMPARE(window->currentScreen(), int(MainWindow::ScreenProcessing));
    QTRY_COMPARE_WITH_TIMEOUT(window->busyState(), MainWindow::BusyState::Idle, kAddWait);
    QCOMPARE(ring->angle(), 360);
    QCOMPARE(window->currentScreen(), int(MainWindow::ScreenProcessing));
    // The engine's last post ends before the list reads the store.
    palvine::WaitForBackgroundAdd();
    auto* success = window->findChild<QTimer*>(QStringLiteral("addSuccessTimer"));
    QVERIFY(success && success->isActive());
    success->start(0);
    QTRY_COMPARE(window->currentScreen(), int(MainWindow::ScreenProfiles));
    QTRY_COMPARE_WITH_TIMEOUT(list->cards().size(), 1, 10000);
    QCOMPARE(Lib_ProfileCount(), int64_t(1));
    window.reset();
  }

  void refusedTokenFailsAtTheFirstStep() {
    ProvisioningWorld world({R"({"token": {"status": 401}})", true});
    auto window = windowFor(world.Link());
    QVERIFY(window);
    Button(window.get(), "tabInitialScreen", "pushButtonAdd")->click();
    QTRY_COMPARE_WITH_TIMEOUT(window->busyState(), MainWindow::BusyState::Idle, kAddWait);
    palvine::WaitForBackgroundAdd();
    QCOMPARE(window->currentScreen(), int(MainWindow::ScreenProcessing));
    auto* steps = window->findChild<StepAreaForm*>(QStringLiteral("widgetStepArea"));
    QVERIFY(steps);
    QCOMPARE(steps->failedStep(), 1);
    QAbstractButton* retry = Button(window.get(), "tabProcessingScreen", "pushButtonProcessingRetry");
    QVERIFY(retry && retry->isVisible());
    QVERIFY(Lib_ProfileAddStatusPercent() < 0);
    window.reset();
  }

  // The program itself: closed during an add, its window hides at once; the
  // window closes after the add's final code, and the process ends cleanly
  // once the service has answered the engine's post of the add's event.
  void closeDuringTheAddEndsAfterTheFinalCode() {
    // The service holds its answer to the event until the program has ended.
    ProvisioningWorld world({R"({"events": {"status": 204, "gate": "events"}})", true});
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kChildMode), QStringLiteral("add"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QLatin1String(kTrace));
    program.setProcessEnvironment(environment);
    program.start(QCoreApplication::applicationFilePath(), {QString::fromStdString(world.Link())});
    QVERIFY(program.waitForStarted());
    QString errors;
    auto seen = [&](const QString& text) {
      errors += QString::fromLocal8Bit(program.readAllStandardError());
      return errors.contains(text);
    };
    // Closed after the final code; the process still waits for the post.
    QTRY_VERIFY_WITH_TIMEOUT(seen(QStringLiteral("palvine: add ended")) ||
                                 program.state() == QProcess::NotRunning, kAddWait);
    QTRY_VERIFY_WITH_TIMEOUT(
        QString::fromStdString(world.LogText()).contains(QLatin1String("Main Window is closed, Exiting")), kAddWait);
    QCOMPARE(program.state(), QProcess::Running);
    world.service().OpenGate("events");
    QVERIFY2(program.waitForFinished(kAddWait), "the program did not end");
    seen(QString());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == 0, qPrintable(errors));
    QVERIFY2(!errors.contains(QLatin1String("Sanitizer")), qPrintable(errors));

    // Busy adding when closed, hidden at once, and ended after the add did.
    const QStringList order = {"palvine: add started", "e2e: set up pressed, busy 1",
                               "palvine: window hidden until the running work ends",
                               "e2e: close asked, accepted 0, hidden 1", "palvine: add ended"};
    int at = -1;
    for (const QString& line : order) {
      const int next = errors.indexOf(line, at + 1);
      QVERIFY2(next > at, qPrintable(line + QStringLiteral(" missing or out of order in:\n") + errors));
      at = next;
    }
    const QString log = QString::fromStdString(world.LogText());
    QVERIFY2(log.contains(QLatin1String("Main Window is closed, Exiting")), qPrintable(log));
    // The add had succeeded: its event went out, the profile is stored.
    QVERIFY(world.service().WaitForRequests(1));
    bool eventPosted = false;
    for (const auto& request : world.service().Journal()) eventPosted = eventPosted || request.route == "events";
    QVERIFY(eventPosted);
    QVERIFY(QFile::exists(QString::fromStdString(world.DataFile("profiles.wyqdata"))));
  }

  // The program closed while the mail tool stays open hides and waits; a
  // second start with a link brings its window back on that link's consent
  // screen, and the program stays when the tool ends.
  void linkFromASecondStartWhileHiddenForTheMailTool() {
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral(".selvo-palvine")));
    const QString tool = home.filePath(QStringLiteral("mail"));
    QVERIFY(WriteFakeMailProgram(tool, 0, false, true));
    const QString closeFile = home.filePath(QStringLiteral("close-now"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QLatin1String(kMailTool), tool);
    environment.insert(QLatin1String(kCloseFile), closeFile);
    auto log = [&] {
      QFile file(home.filePath(QStringLiteral(".selvo-palvine/ui.log")));
      return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    };

    Program first(QStringLiteral("mail"), environment, {});
    QTRY_VERIFY_WITH_TIMEOUT(first.find(QStringLiteral("e2e: close asked, accepted 0, hidden 1")) >= 0, kAddWait);
    const int closed = first.find(QStringLiteral("e2e: close asked"));
    QTRY_VERIFY_WITH_TIMEOUT(first.find(QStringLiteral("e2e: visible 0"), closed) >= 0, kAddWait);
    QTRY_VERIFY_WITH_TIMEOUT(!FakeMailArguments(tool).isEmpty(), kAddWait);

    const QString link = QStringLiteral("selvodp://provision?data=eyJ0b2tlbiI6ImEiLCJjb25maWdfZW5kcG9pbnQiOiJiIn0");
    Program second(QStringLiteral("plain"), environment, {link});
    QVERIFY(second.process().waitForFinished(kAddWait));
    QCOMPARE(second.process().exitCode(), 2);

    QTRY_VERIFY_WITH_TIMEOUT(first.find(QStringLiteral("e2e: visible 1"), closed) >= 0, kAddWait);
    const int shown = first.find(QStringLiteral("e2e: visible 1"), closed);
    QVERIFY2(first.find(QStringLiteral("palvine: screen 0 shown"), closed) >= 0, qPrintable(first.errors()));

    // The tool ends: the program stays, its window on the consent screen.
    ReleaseFakeMailProgram(tool);
    QTRY_VERIFY_WITH_TIMEOUT(log().contains(QLatin1String("Send Log succeeded")), kAddWait);
    QCoreApplication::processEvents();
    QCOMPARE(first.process().state(), QProcess::Running);
    QVERIFY(!log().contains(QLatin1String("Main Window is closed, Exiting")));
    QCOMPARE(first.find(QStringLiteral("e2e: visible 0"), shown), -1);

    // Closed now, it ends.
    QFile(closeFile).open(QIODevice::WriteOnly);
    QVERIFY(first.process().waitForFinished(kAddWait));
    QCOMPARE(first.process().exitCode(), 0);
    QVERIFY(log().contains(QLatin1String("Main Window is closed, Exiting")));
    QVERIFY2(!first.errors().contains(QLatin1String("Sanitizer")), qPrintable(first.errors()));
  }
};

int main(int argc, char** argv) {
  const QByteArray mode = qgetenv(kChildMode);
  if (!mode.isEmpty()) {
    if (mode == "add") qAddPreRoutine(PressSetUpThenClose);
    if (mode == "mail") qAddPreRoutine(SendLogsThenClose);
    return runApplication(argc, argv);
  }
  QApplication application(argc, argv);
  AddEndToEndTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "add_test.moc"
