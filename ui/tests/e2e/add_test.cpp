// The add in the window with the real engine: the local provisioning + EST
// test service, the local network service's stand-in and a NetworkManager
// mock, in a temporary HOME. A link reaches the profile list with its card; a
// refused token fails at the first step; and the program closed during an
// add hides its window and ends only after the add's final code, while the
// engine's last post to the service still waits for its answer.
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <memory>

#include "common/profile_add.h"
#include "mainwindow.h"
#include "palvine.h"
#include "processingscreenform.h"
#include "profilescreenform.h"
#include "progressareaform.h"
#include "startup.h"
#include "stepareaform.h"
#include "tests/support/provisioning_world.h"

namespace {

using palvine::test::ProvisioningWorld;

constexpr char kChildMode[] = "PALVINE_E2E_ADD_CHILD";
constexpr int kAddWait = 60000;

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
  void initTestCase() { QVERIFY(mDir.isValid()); }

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

  // The program itself: closed during an add, its window hides at once and
  // the process ends only after the add's final code, and cleanly while the
  // service still holds its answer to the engine's post of the add's event.
  void closeDuringTheAddEndsAfterTheFinalCode() {
    // The service holds its answer to the event until the program has ended.
    ProvisioningWorld world({R"({"events": {"status": 204, "gate": "events"}})", true});
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kChildMode), QStringLiteral("1"));
    program.setProcessEnvironment(environment);
    program.start(QCoreApplication::applicationFilePath(), {QString::fromStdString(world.Link())});
    QVERIFY(program.waitForStarted());
    QVERIFY2(program.waitForFinished(2 * kAddWait), "the program did not end");
    world.service().OpenGate("events");
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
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
};

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsSet(kChildMode)) {
    qAddPreRoutine(PressSetUpThenClose);
    return runApplication(argc, argv);
  }
  QApplication application(argc, argv);
  AddEndToEndTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "add_test.moc"
