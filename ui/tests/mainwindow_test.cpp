// The main window: its children and start screen, screen switching and
// navigation, the binding of its slots to the screens' buttons, the busy state,
// the worker helper, the toast, the announcer and the hand-over of links
// through the params file.
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

#include "fake_engine.h"
#include "mainwindow.h"
#include "palvine.h"
#include "profileitemform.h"
#include "profilescreenform.h"
#include "selfserviceform.h"
#include "stepareaform.h"
#include "ui_test_support.h"
#include "worker.h"

namespace {

// A single profile whose index is 4, not 0. Tests check that this index, not the card's position,
// reaches the engine and the screens.
constexpr char kOneProfile[] =
    "{\n  \"count\": 1,\n  \"profiles\": [{\"index\": 4, \"organization\": \"Acme\", \"friendlyname\": \"Office\", "
    "\"ssid\": \"Office\", \"updated\": 1749981600, \"expires\": 1785920400, \"isexpired\": false, "
    "\"isauthfailed\": false, \"isrevoked\": false}]\n}";

struct LogLine {
  QString source;
  QString message;
  // Parsed from the level argument's text.
  int level;
};

// Collects the Lib_Log calls from every source, unlike a filter on the window alone. The message
// is decoded from local 8-bit.
QList<LogLine> LogLines() {
  QList<LogLine> lines;
  for (const fake_engine::Call& call : fake_engine::CallsTo("Lib_Log")) {
    lines.append({QString::fromStdString(call.arguments[0]), QString::fromLocal8Bit(call.arguments[2].c_str()),
                  std::stoi(call.arguments[3])});
  }
  return lines;
}

// A level of -1 matches any level. Otherwise the line must have both the message and the level.
int CountLog(const QString& message, int level = -1) {
  int count = 0;
  for (const LogLine& line : LogLines()) {
    count += line.message == message && (level < 0 || line.level == level) ? 1 : 0;
  }
  return count;
}

// The names are ordered like the screen indices, from 0 to ScreenAbout. Screen(window, 2) is
// tabProfileScreen, so screen must lie within that range.
QWidget* Screen(MainWindow* window, int screen) {
  static const char* const kNames[] = {"tabInitialScreen", "tabProcessingScreen", "tabProfileScreen",
                                       "tabSelfServiceScreen", "tabAboutScreen"};
  return window->findChild<QWidget*>(kNames[screen]);
}

// Several visible screens would show that a switch left an old screen up.
QList<int> VisibleScreens(MainWindow* window) {
  QList<int> visible;
  for (int i = MainWindow::ScreenInitial; i <= MainWindow::ScreenAbout; ++i) {
    if (Screen(window, i)->isVisible()) visible << i;
  }
  return visible;
}

// A window as the application shows it, on the profile list, and active:
// toasts and announcements take the focus.
std::unique_ptr<MainWindow> ShownWindow() {
  auto window = std::make_unique<MainWindow>();
  // Null when the window could not be shown active. Each caller checks with QVERIFY.
  if (!ShowActive(window.get())) return nullptr;
  return window;
}

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  // The marker for an unreadable file differs from an empty array, so a missing params file never
  // passes as emptied.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Runs an engine call on a worker behind the spinner, as the window's flows
// do; `meanwhile` runs while the call is held inside the engine.
bool WhileBusy(MainWindow* window, const std::function<void()>& meanwhile) {
  // Holding Lib_ProfileDelete keeps the worker's call blocked inside the fake engine, which keeps
  // the window busy while meanwhile runs.
  fake_engine::Hold("Lib_ProfileDelete");
  window->showSpinner(true);
  bool ran = false;
  // Queued on the window thread, so it runs in the event loop that runOnWorker keeps turning. It
  // waits until the call has reached the engine, so the busy state is real before meanwhile runs.
  QTimer::singleShot(0, window, [&] {
    if (fake_engine::WaitForCalls("Lib_ProfileDelete", 1)) {
      meanwhile();
      ran = true;
    }
    // Released on every path, including a failed wait, so runOnWorker always returns.
    fake_engine::Release("Lib_ProfileDelete");
  });
  // The engine's output buffer is freed with free whether or not the call set it.
  runOnWorker([] {
    char* out = nullptr;
    Lib_ProfileDelete(0, &out);
    std::free(out);
  });
  window->showSpinner(false);
  // False if the held call never reached the engine, and the callers' QVERIFY then fails.
  return ran;
}

// The child process of startScreen: builds the window with the given command
// line and prints current screen, previous screen and link.
int WindowStartChild(int argc, char** argv) {
  // Drops argv[1], the --window-start marker. {prog, --window-start, link} becomes {prog, link},
  // which is what the window then reads as the application's arguments.
  std::vector<char*> arguments{argv[0]};
  for (int i = 2; i < argc; ++i) arguments.push_back(argv[i]);
  // The count excludes the terminating null pointer pushed next.
  int count = int(arguments.size());
  arguments.push_back(nullptr);
  // The child builds its own QApplication. main calls this before the test's application exists.
  QApplication app(count, arguments.data());
  InitUiResources();
  MainWindow window;
  // Prints the current screen, the previous screen, then the link. An empty link leaves a trailing
  // blank before the newline.
  std::printf("%d %d %s\n", window.currentScreen(), window.previousScreen(), qPrintable(window.provisioningUrl()));
  return 0;
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  // Shared by every test. init removes the params file, so files do not carry over between tests.
  QTemporaryDir mDir;
  QString mParamsPath;

  // A shown window watching an empty params file.
  std::unique_ptr<MainWindow> WatchingWindow() {
    // An empty params file must exist, and the engine must name its path, before the window is
    // built. The window asks the engine for the path once, while it is constructed.
    if (!WriteFile(mParamsPath, "")) return nullptr;
    fake_engine::SetText("Lib_GetParamsFilePath", mParamsPath.toStdString());
    return ShownWindow();
  }

  // The window took `link` over from the params file, emptied the file and
  // shows the consent screen.
  void CheckHandedOver(MainWindow* window, const QString& link) {
    QTRY_COMPARE(window->provisioningUrl(), link);
    // The window empties the file after taking the link, so the next start can write its own.
    QTRY_COMPARE(ReadFile(mParamsPath), QByteArray());
    QCOMPARE(window->currentScreen(), int(MainWindow::ScreenInitial));
  }

 private slots:
  void initTestCase() {
    InitUiResources();
    QVERIFY(mDir.isValid());
  }

  void init() {
    fake_engine::Reset();
    // Removed before each test, so a test that expects no file finds none.
    mParamsPath = mDir.filePath("palvine.instance-lock-params");
    QFile::remove(mParamsPath);
  }

  void childrenInCreationOrder() {
    const auto window = ShownWindow();
    QVERIFY(window);
    QCOMPARE(gMainWindow, window.get());
    QWidget* central = window->centralWidget();
    QCOMPARE(central->objectName(), QStringLiteral("centralwidget"));
    QStringList names;
    for (QObject* child : central->children()) {
      if (child->isWidgetType()) names << child->objectName();
    }
    // The central widget's widget children in creation order. The consent screen comes last, so it
    // lies above the others.
    QCOMPARE(names, (QStringList{"tabProfileScreen", "tabSelfServiceScreen", "tabProcessingScreen", "tabAboutScreen",
                                 "popupScreen", "popupScreen2", "tabInitialScreen"}));
    // All but the consent screen fill the window's 353×595 area exactly.
    for (const QString& name : names.mid(0, 6)) {
      QCOMPARE(central->findChild<QWidget*>(name)->geometry(), QRect(0, 0, 353, 595));
    }
    // Minimum and maximum equal the size, so the window cannot be resized.
    QCOMPARE(window->size(), QSize(353, 595));
    QCOMPARE(window->minimumSize(), QSize(353, 595));
    QCOMPARE(window->maximumSize(), QSize(353, 595));
    QCOMPARE(window->windowTitle(), QStringLiteral("Vyx Selvo Networking Palvine"));
    QCOMPARE(window->windowModality(), Qt::ApplicationModal);
    QVERIFY(!window->windowIcon().isNull());
    QCOMPARE(central->focusPolicy(), Qt::NoFocus);
    QVERIFY(!window->findChild<QWidget*>("popupScreen")->isVisible());
    QVERIFY(!window->findChild<QWidget*>("popupScreen2")->isVisible());
    QCOMPARE(window->busyState(), MainWindow::BusyState::Idle);
    QVERIFY(!window->mCredentialsLoaded);

    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    // Centred on the virtual desktop within two pixels, which allows for rounding of odd sizes.
    QVERIFY((window->geometry().center() - desktop.center()).manhattanLength() <= 2);
    const QString resolution = QStringLiteral("Virtual Resolution : %1x%2").arg(desktop.width()).arg(desktop.height());
    // The resolution is logged once at level 0, under the window's source.
    QCOMPARE(CountLog(resolution, 0), 1);
    QCOMPARE(LogLines().first().source, QStringLiteral("mainwindow"));
  }

  // Each command line in a process of its own (the window reads the
  // application's arguments).
  void startScreen_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("link");
    QTest::newRow("no argument") << QStringList() << int(MainWindow::ScreenProfiles) << QString();
    QTest::newRow("a link") << QStringList{kLink} << int(MainWindow::ScreenInitial) << QString(kLink);
    // The scheme anywhere inside the first argument is enough. The whole argument text becomes the
    // link.
    QTest::newRow("scheme inside the text") << QStringList{"open selvodp:x"} << int(MainWindow::ScreenInitial)
                                            << QStringLiteral("open selvodp:x");
    QTest::newRow("link and more arguments") << QStringList{kLink, "second"} << int(MainWindow::ScreenInitial)
                                             << QString(kLink);
    QTest::newRow("another address") << QStringList{"https://example.org/provision"} << int(MainWindow::ScreenProfiles)
                                     << QString();
    // The scheme match is case-sensitive: capitals leave the window on the profile list.
    QTest::newRow("scheme in capitals") << QStringList{"SELVODP://provision"} << int(MainWindow::ScreenProfiles)
                                        << QString();
    // Only the first argument is examined.
    QTest::newRow("link as second argument") << QStringList{"x", kLink} << int(MainWindow::ScreenProfiles) << QString();
  }

  void startScreen() {
    QFETCH(QStringList, arguments);
    QFETCH(int, current);
    QFETCH(QString, link);
    QProcess child;
    // The child's errors go to the test's own error stream, while its output is read below.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The same test executable runs in child mode, because main checks for --window-start before
    // anything else.
    child.start(QCoreApplication::applicationFilePath(), QStringList{"--window-start"} + arguments);
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitCode(), 0);
    // A fresh window always reports About as its previous screen. Without an argument the line is
    // "2 4 " plus a newline, since ScreenProfiles is 2 and ScreenAbout is 4.
    const QString expected = QStringLiteral("%1 %2 %3\n").arg(current).arg(int(MainWindow::ScreenAbout)).arg(link);
    QCOMPARE(QString::fromLocal8Bit(child.readAllStandardOutput()), expected);
  }

  void oneScreenVisibleAfterEachSwitch() {
    const auto window = ShownWindow();
    QVERIFY(window);
    QCOMPARE(window->currentScreen(), int(MainWindow::ScreenProfiles));
    QCOMPARE(window->previousScreen(), int(MainWindow::ScreenAbout));
    QCOMPARE(VisibleScreens(window.get()), QList<int>{MainWindow::ScreenProfiles});
    // Visits every screen, some more than once, and checks each switch from whichever screen came
    // before.
    const int sequence[] = {0, 1, 3, 4, 2, 0, 4, 1};
    int previous = MainWindow::ScreenProfiles;
    for (int screen : sequence) {
      window->showScreen(screen);
      QCOMPARE(VisibleScreens(window.get()), QList<int>{screen});
      QCOMPARE(window->currentScreen(), screen);
      QCOMPARE(window->previousScreen(), previous);
      previous = screen;
    }
    // The screen shown already: nothing changes, the previous screen included.
    window->showScreen(MainWindow::ScreenProcessing);
    // The last two switches were to About (4) and then Processing (1). Showing Processing again
    // keeps About as the previous screen.
    QCOMPARE(window->previousScreen(), int(MainWindow::ScreenAbout));
  }

  // A screen that switches screens while it is being shown (as a nested
  // loop may) leaves one screen visible: the later switch wins.
  void nestedSwitchWhileShowingLeavesOneScreen() {
    const auto window = ShownWindow();
    QVERIFY(window);
    QWidget* selfService = Screen(window.get(), MainWindow::ScreenSelfService);
    // On the first Show event of the credential screen it removes itself and switches to the
    // consent screen, so the nested switch happens only once.
    struct Switcher : QObject {
      MainWindow* window = nullptr;
      bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) {
          removeEventFilter(this);
          window->showScreen(MainWindow::ScreenInitial);
        }
        return false;
      }
    } switcher;
    switcher.window = window.get();
    selfService->installEventFilter(&switcher);
    window->showScreen(MainWindow::ScreenSelfService);
    // Removed again in case the filter never saw a Show.
    selfService->removeEventFilter(&switcher);
    QCOMPARE(window->currentScreen(), int(MainWindow::ScreenInitial));
    // The inner switch starts from the credential screen, so that screen becomes the previous one.
    QCOMPARE(window->previousScreen(), int(MainWindow::ScreenSelfService));
    QCOMPARE(VisibleScreens(window.get()), QList<int>{MainWindow::ScreenInitial});
  }

  // Each button reaches exactly one slot of the window: the screen it leads to.
  void buttonReachesOneSlot_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("screenName");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("to");
    QTest::newRow("consent: set up") << 0 << "tabInitialScreen" << "pushButtonAdd" << 1;
    QTest::newRow("consent: don't set it up") << 0 << "tabInitialScreen" << "pushButtonDontAdd" << 2;
    QTest::newRow("processing: cancel") << 1 << "tabProcessingScreen" << "pushButtonCancel" << 2;
    // No add ran in this window: Retry repeats the refresh.
    QTest::newRow("processing: retry") << 1 << "tabProcessingScreen" << "pushButtonProcessingRetry" << 2;
    // Send Logs stays on the profile list and asks the engine for the archive once.
    QTest::newRow("profile list: send logs") << 2 << "tabProfileScreen" << "pushButtonsendLogs" << 2;
    QTest::newRow("profile list: about") << 2 << "tabProfileScreen" << "pushButtonAbout" << 4;
    // Reached through the screen's own slot only: the window's binding by
    // name found the profile list's button of that name first.
    QTest::newRow("credentials: send logs") << 3 << "tabSelfServiceScreen" << "pushButtonsendLogs" << 3;
    QTest::newRow("credentials: back") << 3 << "tabSelfServiceScreen" << "pushButtonBack2" << 2;
    QTest::newRow("credentials: about") << 3 << "tabSelfServiceScreen" << "pushButtonAbout" << 4;
    QTest::newRow("About: back") << 4 << "tabAboutScreen" << "pushButtonBack" << 2;
    QTest::newRow("delete panel: delete") << 2 << "popupScreen" << "pushButtonDeleteOK" << 2;
    QTest::newRow("delete panel: cancel") << 2 << "popupScreen" << "pushButtonDeleteCancel" << 2;
    // No profile was chosen: nothing is revoked, and the profile list shows.
    QTest::newRow("revoke panel: revoke") << 3 << "popupScreen2" << "pushButtonRevokeOK" << 2;
    QTest::newRow("revoke panel: cancel") << 3 << "popupScreen2" << "pushButtonRevokeCancel" << 3;
  }

  void buttonReachesOneSlot() {
    QFETCH(int, from);
    QFETCH(QString, screenName);
    QFETCH(QString, button);
    QFETCH(int, to);
    const auto window = ShownWindow();
    QVERIFY(window);
    window->showScreen(from);
    auto* screen = window->findChild<QWidget*>(screenName);
    QVERIFY(screen);
    auto* target = screen->findChild<QAbstractButton*>(button);
    QVERIFY(target);
    target->show();  // the processing screen shows its buttons only after a failure
    // The delete and revoke panels are overlays over a screen and hidden at first, so they are
    // shown before their buttons are clicked.
    const bool overlay = screenName.startsWith("popup");
    if (overlay) screen->show();
    // Reset after the window is built, so only the click's engine calls are counted.
    fake_engine::Reset();
    target->click();
    QCOMPARE(window->currentScreen(), to);
    // Either answer takes the panel away.
    if (overlay) QVERIFY(!screen->isVisible());
    // Send Logs has the engine write the archive once (the fake writes none).
    QCOMPARE(fake_engine::CallsTo("Lib_SendLogs").size(), size_t(button == "pushButtonsendLogs" ? 1 : 0));
    // Only Set up starts the asynchronous add.
    QCOMPARE(fake_engine::CallsTo("Lib_ProfileAddAsync").size(), size_t(button == "pushButtonAdd" ? 1 : 0));
  }

  // A profile card's buttons reach the window's slots of the same names, for
  // that card's profile.
  void cardButtonReachesOneSlot_data() {
    QTest::addColumn<QString>("button");
    QTest::newRow("Refresh") << "pushButtonRefresh";
    QTest::newRow("Delete") << "pushButtonDelete";
    QTest::newRow("More") << "pushButtonMore";
  }

  void cardButtonReachesOneSlot() {
    QFETCH(QString, button);
    fake_engine::SetText("Lib_ProfileList", kOneProfile);
    const auto window = ShownWindow();
    QVERIFY(window);
    auto* list = window->findChild<ProfileScreenForm*>("tabProfileScreen");
    QVERIFY(list);
    QTRY_COMPARE(list->cards().size(), 1);
    ProfileItemForm* card = list->cards().first();
    // Options open, so the buttons act on the card's profile.
    card->toggleOptions(true);  // a closed card's options act on nothing
    auto* target = card->findChild<QAbstractButton*>(button);
    QVERIFY(target);
    fake_engine::Reset();
    // The reset also clears the configured profile list, so it is set again for whatever the click
    // reloads.
    fake_engine::SetText("Lib_ProfileList", kOneProfile);
    target->click();
    QCOMPARE(list->selectedProfileIndex(), 4);
    auto* credentials = window->findChild<SelfServiceForm*>("tabSelfServiceScreen");
    // Only More loads the credential screen for that profile. -1 means nothing was loaded.
    QCOMPARE(credentials->profileIndex(), button == "pushButtonMore" ? 4 : -1);
    QCOMPARE(window->findChild<QWidget*>("popupScreen")->isVisible(), button == "pushButtonDelete");
    const auto refreshes = fake_engine::CallsTo("Lib_ProfileRefresh");
    QCOMPARE(refreshes.size(), size_t(button == "pushButtonRefresh" ? 1 : 0));
    // The engine receives the profile index as text, 4 from kOneProfile.
    if (!refreshes.empty()) QCOMPARE(refreshes[0].arguments, std::vector<std::string>{"4"});
  }

  void aboutBackReturnsToThePreviousScreen_data() {
    QTest::addColumn<int>("from");
    QTest::newRow("from the profile list") << int(MainWindow::ScreenProfiles);
    QTest::newRow("from the credential list") << int(MainWindow::ScreenSelfService);
  }

  void aboutBackReturnsToThePreviousScreen() {
    QFETCH(int, from);
    const auto window = ShownWindow();
    QVERIFY(window);
    auto* credentials = window->findChild<SelfServiceForm*>("tabSelfServiceScreen");
    fake_engine::SetText("Lib_ProfileList", kOneProfile);
    // Chooses the profile without loading its credentials, so profileIndex stays -1 unless a load
    // happens.
    credentials->setChosenProfile(storedProfileAt(4));
    window->showScreen(from);
    // The slots are invoked by name, as the button bindings would call them.
    QMetaObject::invokeMethod(window.get(), "on_pushButtonAbout_clicked");
    QCOMPARE(window->currentScreen(), int(MainWindow::ScreenAbout));
    QMetaObject::invokeMethod(window.get(), "on_pushButtonBack_clicked");
    QCOMPARE(window->currentScreen(), from);
    QCOMPARE(VisibleScreens(window.get()), QList<int>{from});
    // Returning to the credential list does not load it again.
    QCOMPARE(credentials->profileIndex(), -1);
  }

  // While an engine call runs on a worker, every operation and navigation
  // slot returns at once; idle again, they work.
  void busySlotsDoNothing_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("slot");
    QTest::addColumn<int>("idleTo");
    // -1 means the slot keeps the current screen. Such rows check only that nothing changed or
    // that the engine was called.
    const int stays = -1;
    QTest::newRow("More") << 2 << "pushButtonMoreClicked" << stays;
    QTest::newRow("credentials Back") << 3 << "on_pushButtonBack2_clicked" << 2;
    QTest::newRow("Set up") << 0 << "on_pushButtonAdd_clicked" << 1;
    QTest::newRow("Don't set it up") << 0 << "on_pushButtonDontAdd_clicked" << 2;
    QTest::newRow("processing Cancel") << 1 << "on_pushButtonCancel_clicked" << 2;
    QTest::newRow("Retry") << 1 << "on_pushButtonProcessingRetry_clicked" << 2;
    QTest::newRow("Delete OK") << 2 << "on_pushButtonDeleteOK_clicked" << stays;
    QTest::newRow("Revoke OK") << 3 << "on_pushButtonRevokeOK_clicked" << stays;
    QTest::newRow("Delete Cancel") << 2 << "on_pushButtonDeleteCancel_clicked" << stays;
    QTest::newRow("Revoke Cancel") << 3 << "on_pushButtonRevokeCancel_clicked" << stays;
    QTest::newRow("card Refresh") << 2 << "pushButtonRefreshClicked" << stays;
    QTest::newRow("card Delete") << 2 << "pushButtonDeleteClicked" << stays;
    QTest::newRow("card Revoke") << 3 << "pushButtonRevokeClicked" << stays;
    QTest::newRow("Send Logs") << 2 << "on_pushButtonsendLogs_clicked" << stays;
    QTest::newRow("About") << 2 << "on_pushButtonAbout_clicked" << 4;
    QTest::newRow("About Back") << 4 << "on_pushButtonBack_clicked" << 2;
  }

  void busySlotsDoNothing() {
    QFETCH(int, from);
    QFETCH(QString, slot);
    QFETCH(int, idleTo);
    const auto window = ShownWindow();
    QVERIFY(window);
    // Showing the profile list first makes it the previous screen. From About (4), About Back then
    // returns to the profile list; for from 2 the second call changes nothing.
    window->showScreen(MainWindow::ScreenProfiles);
    window->showScreen(from);
    const QByteArray name = slot.toLatin1();

    QVERIFY(WhileBusy(window.get(), [&] {
      // Busy with a worker, as set up by WhileBusy.
      QCOMPARE(window->busyState(), MainWindow::BusyState::Worker);
      const size_t calls = fake_engine::Calls().size();
      QVERIFY(QMetaObject::invokeMethod(window.get(), name.constData()));
      QCOMPARE(window->currentScreen(), from);
      QCOMPARE(CountLog(QStringLiteral("Busy, %1 ignored").arg(slot), 0), 1);
      // The only engine call made is the Lib_Log call of the refusal line.
      QCOMPARE(fake_engine::Calls().size(), calls + 1);  // the busy line alone
    }));
    QCOMPARE(window->busyState(), MainWindow::BusyState::Idle);

    // Idle again, the same slot does its work.
    QVERIFY(QMetaObject::invokeMethod(window.get(), name.constData()));
    if (idleTo >= 0) {
      QCOMPARE(window->currentScreen(), idleTo);
    } else if (slot == "on_pushButtonsendLogs_clicked") {
      QCOMPARE(fake_engine::CallsTo("Lib_SendLogs").size(), size_t(1));
    }
    // Idle, nothing is refused.
    QCOMPARE(CountLog(QStringLiteral("Busy, %1 ignored").arg(slot)), 1);
  }

  // The profile list's reload waits while busy (its cards stay), then runs.
  void profileReloadWaitsForIdle() {
    const auto window = ShownWindow();
    QVERIFY(window);
    auto* list = window->findChild<ProfileScreenForm*>("tabProfileScreen");
    size_t before = 0;
    QVERIFY(WhileBusy(window.get(), [&] {
      before = fake_engine::CallsTo("Lib_ProfileList").size();
      // The reload timer fires during three reload periods, yet no list is fetched while busy.
      list->startRefreshTimer();
      QTest::qWait(3 * ProfileScreenForm::kReloadMs);
      QCOMPARE(fake_engine::CallsTo("Lib_ProfileList").size(), before);
    }));
    // Once idle, the postponed reload fetches the list.
    QTRY_VERIFY(fake_engine::CallsTo("Lib_ProfileList").size() > before);
  }

  void runOnWorkerRunsOffTheWindowThread() {
    std::thread::id worker;
    runOnWorker([&] { worker = std::this_thread::get_id(); });
    // A default thread id would mean the function never ran.
    QVERIFY(worker != std::thread::id());
    QVERIFY(worker != std::this_thread::get_id());
  }

  // Calls that end before the nested loop has begun to wait must not hang it.
  void runOnWorkerCompletesInstantCalls_data() {
    QTest::addColumn<bool>("returnedFirst");
    QTest::addColumn<int>("count");
    // 500 calls give the loop many chances to start just as a call finishes.
    QTest::newRow("racing the loop") << false << 500;
    // Every call has returned before the loop is entered: the order in which
    // `finished` is missed by a loop that connected to it too late.
    QTest::newRow("returned before the loop") << true << 50;
  }
  void runOnWorkerCompletesInstantCalls() {
    QFETCH(bool, returnedFirst);
    QFETCH(int, count);
    // Makes each call return before the loop starts waiting, to exercise the case of a finished
    // signal that was emitted too early.
    setRunOnWorkerHoldsUntilReturned(returnedFirst);
    // Turns the hold off on every exit from the test, so later tests run normally.
    struct Release {
      ~Release() { setRunOnWorkerHoldsUntilReturned(false); }
    } release;
    std::atomic<bool> done{false};
    // Aborts the whole process after 60 s (1200 × 50 ms). A hung runOnWorker would otherwise block
    // the run forever.
    std::thread watchdog([&] {
      for (int i = 0; i < 1200 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (!done) {
        std::fprintf(stderr, "runOnWorker hangs\n");
        std::abort();
      }
    });
    int calls = 0;
    // The calls run one after another. Each must return even when its work is instant.
    for (int i = 0; i < count; ++i) runOnWorker([&] { ++calls; });
    done = true;
    watchdog.join();
    QCOMPARE(calls, count);
  }

  // The call below ends only once a 10 ms timer of the window thread has
  // ticked ten times while it runs.
  void runOnWorkerKeepsTimersTicking() {
    std::mutex mutex;
    std::condition_variable ticked;
    int ticks = 0;
    QTimer timer;
    timer.setInterval(10);
    // The lambda runs on the window thread. The mutex guards ticks, which the worker reads.
    connect(&timer, &QTimer::timeout, [&] {
      std::lock_guard lock(mutex);
      ++ticks;
      ticked.notify_all();
    });
    timer.start();
    bool sawTicks = false;
    runOnWorker([&] {
      std::unique_lock lock(mutex);
      // The worker waits up to 30 s. Ticks reach 10 only if the window's event loop turns while
      // runOnWorker waits.
      sawTicks = ticked.wait_for(lock, std::chrono::seconds(30), [&] { return ticks >= 10; });
    });
    QVERIFY(sawTicks);
  }

  void toastGeometry_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wraps");
    QTest::newRow("short") << "Saved." << false;
    QTest::newRow("reconnect")
        << "Your device will try to reconnect to the internet using one of the installed network profile.\n\nYou may "
           "exit the app."
        << true;
    // A single word wider than the window must still wrap to the full toast width.
    QTest::newRow("one long word") << QString(80, QChar('W')) << true;
  }

  void toastGeometry() {
    QFETCH(QString, text);
    QFETCH(bool, wraps);
    const auto window = ShownWindow();
    QVERIFY(window);
    // A 10 s duration keeps the toast in place while its geometry is read.
    window->showToast(text, 10000);
    const QList<QLabel*> toasts = WindowToasts(window.get());
    QCOMPARE(toasts.size(), 1);
    QLabel* toast = toasts.first();
    const QRect r = toast->geometry();
    QVERIFY(toast->isVisible());
    QCOMPARE(toast->parentWidget(), window.get());
    QCOMPARE(toast->text(), text);
    QCOMPARE(toast->textFormat(), Qt::PlainText);
    QVERIFY(toast->wordWrap());
    // QRect::bottom() is top + height - 1, hence the +1. A toast at top 500 with height 75 has
    // bottom 574, and 575 = 595 - 20.
    QCOMPARE(r.bottom() + 1, 595 - 20);
    // Centred horizontally within one pixel around x = 176.
    QVERIFY(qAbs(r.center().x() - 353 / 2) <= 1);
    if (wraps) {
      // A wrapping toast takes the window width less 20 px on each side: 313 px.
      QCOMPARE(r.width(), 353 - 40);
    } else {
      QVERIFY(r.width() < 353 - 40);
    }
    // The text is not clipped with the style sheet's font and padding.
    QVERIFY2(toast->heightForWidth(r.width()) <= r.height(),
             qPrintable(QStringLiteral("%1 > %2").arg(toast->heightForWidth(r.width())).arg(r.height())));
    QCOMPARE(toast->accessibleName(), text);
    // The toast takes the keyboard focus, so screen readers read it.
    QCOMPARE(QApplication::focusWidget(), toast);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(toast->graphicsEffect());
    QVERIFY(effect);
    QCOMPARE(effect->opacity(), 0.8);
  }

  // The toast of a list changed elsewhere, in every catalogue: whole, inside
  // the window and clear of the screens' headers.
  void listChangedToastFitsInEveryCatalogue_data() {
    QTest::addColumn<QString>("locale");
    // One row per catalogue the application ships.
    for (const char* locale : kCatalogueLocales) QTest::newRow(locale) << QString(locale);
  }

  void listChangedToastFitsInEveryCatalogue() {
    QFETCH(QString, locale);
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/i18n/palvine-ui_") + locale));
    // The context "MainWindow" must match the one used where the source text is translated. An
    // empty result would mean the entry is missing.
    const QString text =
        translator.translate("MainWindow", "The list of network profiles has changed. Please try again.");
    QVERIFY(!text.isEmpty());
    const auto window = ShownWindow();
    QVERIFY(window);
    window->showToast(text, 10000);
    const QList<QLabel*> toasts = WindowToasts(window.get());
    QCOMPARE(toasts.size(), 1);
    const QRect r = toasts.first()->geometry();
    QVERIFY2(toasts.first()->heightForWidth(r.width()) <= r.height(), qPrintable(locale));
    QVERIFY(window->rect().contains(r));
    // The top lies below the window's middle (297 px), clear of the screens' headers.
    QVERIFY2(r.top() > 595 / 2, qPrintable(QStringLiteral("%1: top %2").arg(locale).arg(r.top())));
  }

  void twoToastsStackAndFade() {
    const auto window = ShownWindow();
    QVERIFY(window);
    // A duration of 0 still leads to fading and deletion, as checked below.
    window->showToast(QStringLiteral("Failed to revoke the certificate. Please try again later."), 0);
    window->showToast(QStringLiteral("Unable to revoke the network credential. Please try again later."), 0);
    const QList<QLabel*> toasts = WindowToasts(window.get());
    QCOMPARE(toasts.size(), 2);
    // Both toasts sit at the same bottom edge, the later one over the earlier.
    QCOMPARE(toasts[0]->geometry().bottom(), toasts[1]->geometry().bottom());
    // The later one lies on top (later sibling) and holds the focus.
    QVERIFY(window->children().indexOf(toasts[1]) > window->children().indexOf(toasts[0]));
    // Neither takes a click: it reaches what lies beneath.
    QWidget* beneath = window->childAt(toasts[1]->geometry().center());
    QVERIFY(beneath && beneath != toasts[0] && beneath != toasts[1]);
    QCOMPARE(QApplication::focusWidget(), toasts[1]);
    QPointer<QLabel> first(toasts[0]);
    QPointer<QLabel> second(toasts[1]);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(second->graphicsEffect());
    // The opacity drops below its starting 0.8 as the fade runs.
    QTRY_VERIFY(effect->opacity() < 0.8);
    // Both toasts delete themselves within 10 s. QPointer turns null when they do.
    QTRY_VERIFY_WITH_TIMEOUT(first.isNull() && second.isNull(), 10000);
  }

  void spokenTextOfOneWidget_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("accessibleName");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("hidden label") << "label" << "Hello" << "" << false << "";
    QTest::newRow("label text") << "label" << "Hello" << "" << true << "Hello";
    QTest::newRow("label name first") << "label" << "Hello" << "Greeting" << true << "Greeting";
    // Rich text is silent unless an accessible name is set.
    QTest::newRow("rich label silent") << "label" << "<html><b>Hi</b></html>" << "" << true << "";
    QTest::newRow("rich label with name") << "label" << "<html><b>Hi</b></html>" << "Hi" << true << "Hi";
    QTest::newRow("button text") << "button" << "Retry" << "" << true << "Retry button";
    QTest::newRow("button name over text") << "button" << "Retry" << "Try again" << true << "Try again button";
    // A one-character text is dropped, leaving only the role word.
    QTest::newRow("button of one character") << "button" << "X" << "" << true << " button";
    QTest::newRow("icon button with name") << "button" << "" << "About" << true << "About button";
    // Progress bars, scroll areas and plain widgets speak nothing, even with a name.
    QTest::newRow("progress bar") << "progress" << "" << "Progress" << true << "";
    QTest::newRow("scroll area") << "scroll" << "" << "List" << true << "";
    QTest::newRow("plain widget") << "widget" << "" << "Pane" << true << "";
    // The step indicator speaks its accessible name, but only when visible.
    QTest::newRow("step indicator") << "steps" << "" << "Connecting to server failed" << true
                                    << "Connecting to server failed";
    QTest::newRow("hidden step indicator") << "steps" << "" << "Connecting to server failed" << false << "";
  }

  void spokenTextOfOneWidget() {
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QString, accessibleName);
    QFETCH(bool, visible);
    QFETCH(QString, spoken);
    QWidget host;
    QWidget* widget = nullptr;
    if (kind == "label") widget = new QLabel(text, &host);
    if (kind == "button") widget = new QPushButton(text, &host);
    if (kind == "progress") widget = new QProgressBar(&host);
    if (kind == "scroll") widget = new QScrollArea(&host);
    if (kind == "widget") widget = new QWidget(&host);
    if (kind == "steps") widget = new StepAreaForm(&host);
    QVERIFY(widget);
    widget->setAccessibleName(accessibleName);
    // The host is shown first, so setVisible(true) makes the widget really visible.
    host.show();
    widget->setVisible(visible);
    // A static function, so no window is needed.
    QCOMPARE(MainWindow::accessibleTextOf(widget), spoken);
  }

  void announcerComposesTheScreen() {
    const auto window = ShownWindow();
    QVERIFY(window);
    QWidget panel(window.get());
    auto* title = new QLabel("Delete Profile?", &panel);
    auto* silent = new QLabel("Connecting...", &panel);
    // The name "." silences the label, so "Connecting..." is missing from the announcement.
    silent->setAccessibleName(".");
    auto* row = new QWidget(&panel);  // speaks nothing, its children do
    new QPushButton("Delete", row);
    auto* hidden = new QLabel("hidden", row);
    new QLabel("<html>rich</html>", &panel);
    panel.show();
    hidden->hide();
    // title is only a child of the panel. The announcement must read it, but no check uses the
    // pointer.
    Q_UNUSED(title);

    // Without a screen reader, the announcer neither names the panel nor takes the focus.
    window->setAccessibilityCheck([] { return false; });
    window->announceWidget(&panel);
    QCOMPARE(panel.accessibleName(), QString());
    QVERIFY(!panel.hasFocus());

    window->setAccessibilityCheck([] { return true; });
    window->announceWidget(&panel);
    // The pieces are joined with ". " in child order. The title, then "Delete button"; the row's
    // hidden label and the rich label drop out.
    QCOMPARE(panel.accessibleName(), QStringLiteral("Delete Profile?. Delete button"));
    QVERIFY(panel.hasFocus());
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&panel);
    QVERIFY(accessible);
    // Accessibility tools see the composed name too.
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Delete Profile?. Delete button"));
  }

  // Which screens announce themselves, and when, with and without a screen
  // reader.
  void screenAnnouncements_data() {
    QTest::addColumn<int>("screen");
    QTest::addColumn<bool>("reader");
    QTest::addColumn<bool>("announced");
    QTest::newRow("consent, reader") << 0 << true << true;
    QTest::newRow("About, reader") << 4 << true << true;
    QTest::newRow("profile list, reader") << 2 << true << true;
    // The credential list is tested with a reader only.
    QTest::newRow("credential list, reader") << 3 << true << true;
    QTest::newRow("consent, no reader") << 0 << false << false;
    QTest::newRow("About, no reader") << 4 << false << false;
    QTest::newRow("profile list, no reader") << 2 << false << false;
  }

  void screenAnnouncements() {
    QFETCH(int, screen);
    QFETCH(bool, reader);
    QFETCH(bool, announced);
    const auto window = ShownWindow();
    QVERIFY(window);
    // Starting from the processing screen makes showScreen(screen) a real switch even for the
    // profile list, which a fresh window already shows.
    window->showScreen(MainWindow::ScreenProcessing);
    QWidget* target = Screen(window.get(), screen);
    target->setAccessibleName(QString());
    // Captured by reference, so the check reads this row's reader value whenever the window asks.
    window->setAccessibilityCheck([&] { return reader; });
    // The deferred ones wait 500 ms (consent) or 8 s (lists).
    new QLabel(QStringLiteral("Spoken"), target);
    window->showScreen(screen);
    if (announced) {
      // 12 s leaves room beyond the lists' 8 s delay.
      QTRY_VERIFY_WITH_TIMEOUT(target->accessibleName().contains(QLatin1String("Spoken")), 12000);
    } else {
      // 700 ms passes the consent screen's 500 ms delay, so a reading that was due would have
      // happened.
      QTest::qWait(700);
      QCOMPARE(target->accessibleName(), QString());
    }
  }

  void closeIsLoggedAndAccepted() {
    auto window = ShownWindow();
    QVERIFY(window);
    QVERIFY(window->close());
    QCOMPARE(CountLog(QStringLiteral("Main Window is closed, Exiting"), 0), 1);
    window.reset();
    // Destroying the window clears the global pointer.
    QCOMPARE(gMainWindow, nullptr);
  }

  // The hand-over: a later start writes its argument into the params file.
  void handOverShowsTheConsentScreen_data() {
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<int>("screen");
    QTest::addColumn<QString>("link");
    QTest::newRow("a link") << QByteArray(kLink) << 0 << QString(kLink);
    // The bytes from the NUL on are ignored.
    QTest::newRow("a link, then a NUL") << QByteArray(kLink) + QByteArray("\0tail", 5) << 0 << QString(kLink);
    // Not a link: the file is still emptied, but the screen stays the profile list.
    QTest::newRow("not a link") << QByteArray("https://example.org") << 2 << QString();
    QTest::newRow("scheme in capitals") << QByteArray("SELVODP://provision") << 2 << QString();
  }

  void handOverShowsTheConsentScreen() {
    QFETCH(QByteArray, written);
    QFETCH(int, screen);
    QFETCH(QString, link);
    const auto window = WatchingWindow();
    QVERIFY(window);
    // Minimized first, so the test can see whether the hand-over brings the window back.
    window->showMinimized();
    QVERIFY(WriteFile(mParamsPath, written));
    // Each write to the file is logged once at level 0 before the file is read.
    QTRY_COMPARE(CountLog(QStringLiteral("Indication of Another instance, checking new params"), 0), 1);
    QTRY_COMPARE(ReadFile(mParamsPath), QByteArray());
    QCOMPARE(window->currentScreen(), screen);
    QCOMPARE(window->provisioningUrl(), link);
    // A link restores the window. Anything else leaves it minimized.
    QCOMPARE(bool(window->windowState() & Qt::WindowMinimized), link.isEmpty());
  }

  // A read that finds the file empty (a later start between emptying and
  // writing) leaves it alone; the write that follows is handed over.
  void emptyReadKeepsTheFile() {
    const auto window = WatchingWindow();
    QVERIFY(window);
    // An empty file read directly changes nothing, and the file stays in place for the next write.
    window->onAnotherInstanceLaunched(mParamsPath);
    QCOMPARE(window->currentScreen(), int(MainWindow::ScreenProfiles));
    QVERIFY(WriteFile(mParamsPath, kLink));
    CheckHandedOver(window.get(), kLink);
  }

  void twentyHandOversInARow() {
    const auto window = WatchingWindow();
    QVERIFY(window);
    for (int i = 0; i < 20; ++i) {
      const QString link = QStringLiteral("selvodp://provision?data=%1").arg(i);
      QVERIFY(WriteFile(mParamsPath, link.toUtf8()));
      CheckHandedOver(window.get(), link);
      // A failed QTRY inside CheckHandedOver returns only from that helper, so the loop stops here
      // instead of piling up failures.
      if (QTest::currentTestFailed()) return;
    }
  }

  // Removing the file ends its own watch; the folder's watch re-arms it.
  void handOverAfterTheFileWasReplaced_data() {
    QTest::addColumn<bool>("byRename");
    QTest::newRow("removed, written anew") << false;
    QTest::newRow("replaced by a rename") << true;
  }

  void handOverAfterTheFileWasReplaced() {
    QFETCH(bool, byRename);
    const auto window = WatchingWindow();
    QVERIFY(window);
    QVERIFY(QFile::remove(mParamsPath));
    // Gives the watcher time to notice the removal before the new file appears.
    QTest::qWait(50);
    if (byRename) {
      const QString temporary = mDir.filePath("params.new");
      QVERIFY(WriteFile(temporary, kLink));
      QVERIFY(QFile::rename(temporary, mParamsPath));
    } else {
      QVERIFY(WriteFile(mParamsPath, kLink));
    }
    CheckHandedOver(window.get(), kLink);
    // And the watch holds for the next one.
    window->showScreen(MainWindow::ScreenProfiles);
    QVERIFY(WriteFile(mParamsPath, kSecondLink));
    CheckHandedOver(window.get(), kSecondLink);
  }

  void noParamsFileNoHandOver_data() {
    QTest::addColumn<bool>("engineNamesPath");
    QTest::newRow("engine names no path") << false;
    QTest::newRow("path without a file") << true;
  }

  void noParamsFileNoHandOver() {
    QFETCH(bool, engineNamesPath);
    // One row gives the engine a path whose file does not exist, because init removed it. The
    // other row gives no path.
    if (engineNamesPath) fake_engine::SetText("Lib_GetParamsFilePath", mParamsPath.toStdString());
    const auto window = ShownWindow();
    QVERIFY(window);
    // The window asks for the path exactly once, while it is constructed.
    QCOMPARE(fake_engine::CallsTo("Lib_GetParamsFilePath").size(), size_t(1));
    QVERIFY(WriteFile(mParamsPath, kLink));
    // A file created later is not watched. After 300 ms nothing has moved and the file keeps the
    // link.
    QTest::qWait(300);
    QCOMPARE(window->currentScreen(), int(MainWindow::ScreenProfiles));
    QCOMPARE(ReadFile(mParamsPath), QByteArray(kLink));
  }

  // While busy a handed-over link waits; the window shows it once idle.
  void linkWaitsWhileBusy() {
    const auto window = WatchingWindow();
    QVERIFY(window);
    QVERIFY(WhileBusy(window.get(), [&] {
      QVERIFY(WriteFile(mParamsPath, kLink));
      // While busy, the link is taken and the file emptied, but the link only waits as pending.
      QTRY_VERIFY(window->hasPendingLink());
      QTRY_COMPARE(ReadFile(mParamsPath), QByteArray());
      QCOMPARE(window->currentScreen(), int(MainWindow::ScreenProfiles));
      QCOMPARE(window->provisioningUrl(), QString());
    }));
    // Not inside the flow that ended the busy state: from the event loop.
    QCOMPARE(window->currentScreen(), int(MainWindow::ScreenProfiles));
    // Once idle, the pending link is shown from the event loop, not straight away.
    QTRY_COMPARE(window->currentScreen(), int(MainWindow::ScreenInitial));
    QCOMPARE(window->provisioningUrl(), QString(kLink));
    QVERIFY(!window->hasPendingLink());
  }
};

int main(int argc, char** argv) {
  // The child mode runs before any QApplication exists, because WindowStartChild builds its own.
  if (argc >= 2 && qstrcmp(argv[1], "--window-start") == 0) return WindowStartChild(argc, argv);
  QApplication app(argc, argv);
  // Fixing 96 DPI keeps font sizes, and so the toast geometry, the same on every machine.
  app.setAttribute(Qt::AA_Use96Dpi, true);
  MainWindowTest test;
  // Runs the test object's slots with the command line's options.
  return QTest::qExec(&test, argc, argv);
}

#include "mainwindow_test.moc"
