// The program `palvine` as a user starts it: real processes with the real
// engine, each test under a temporary HOME, on a virtual X server of the
// test's own. The window tells what it shows through its trace on standard
// error, enabled for these runs; it is closed as a desktop closes it
// (WM_DELETE_WINDOW).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <xcb/xcb.h>

#include <memory>

namespace {

// Passed as the only argument where a start with a link is wanted; the tests compare only what the
// process reports, never the link's content.
constexpr char kLink[] = "selvodp://provision?data=eyJ0b2tlbiI6ImEiLCJjb25maWdfZW5kcG9pbnQiOiJiIn0";
// Upper bound in milliseconds for the longer waits: a process finishing, trace lines, a window
// appearing, and Xvfb naming its display.
constexpr int kWait = 30000;

// Gives each hand-over its own argument, so successive second starts carry different links;
// LinkNumber(3) ends in data=3.
QString LinkNumber(int i) { return QStringLiteral("selvodp://provision?data=%1").arg(i); }

// One palvine process and everything it wrote to standard error so far.
class App {
 public:
  // Starts the process without waiting for it. A failed start shows up later, as waitFor ending
  // early or finish returning -1.
  App(const QProcessEnvironment& environment, const QStringList& arguments) {
    process_.setProcessEnvironment(environment);
    process_.start(QStringLiteral(PALVINE_APP), arguments);
  }
  // A test that returns early on a failed check leaves its process running; killing it here keeps
  // it from outliving the test on the shared display.
  ~App() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(kWait);
    }
  }
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  qint64 pid() const { return process_.processId(); }

  QString errors() {
    // readAllStandardError drains Qt's buffer, so each read is appended to errors_. Without this,
    // counts would see only the text that arrived since the last call.
    errors_ += QString::fromLocal8Bit(process_.readAllStandardError());
    return errors_;
  }
  // Counts occurrences anywhere in all text read so far, not whole lines, so a count only grows
  // over a process's life.
  int count(const QString& line) { return errors().count(line); }
  // Waits until `line` appeared `times` times on standard error.
  bool waitFor(const QString& line, int times = 1) {
    QElapsedTimer clock;
    clock.start();
    while (count(line) < times) {
      // The count is checked once more after a timeout or exit, because the last lines can arrive
      // together with the process's end.
      if (clock.elapsed() > kWait || process_.state() == QProcess::NotRunning) return count(line) >= times;
      // Polls in slices of at most 100 ms, so the timeout and the exit are noticed even when
      // nothing is written.
      process_.waitForReadyRead(100);
    }
    return true;
  }
  int finish() {
    // -1 stands for both a timeout and a crash, which keeps them apart from real exit codes 0, 1
    // and 2.
    if (!process_.waitForFinished(kWait)) return -1;
    // Collects what the process wrote just before it ended, so errors() and count see the final
    // lines.
    errors();
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
  }

 private:
  QProcess process_;
  QString errors_;
};

// Filled with a screen index: the tests expect 0 after a start with a link and 2 after a start
// without one.
const QString kScreenShown = QStringLiteral("palvine: screen %1 shown");
const QString kWatching = QStringLiteral("palvine: watching the params file");
const QString kLinkTaken = QStringLiteral("palvine: link taken over");

// A client of the virtual X server: finds a process's shown window, grabs it
// and closes it.
class Display {
 public:
  bool open(const QByteArray& name) {
    connection_ = xcb_connect(name.constData(), nullptr);
    if (xcb_connection_has_error(connection_)) return false;
    // Xvfb is started with a single screen, so the first root is the only one.
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    pidAtom_ = atom("_NET_WM_PID");
    protocolsAtom_ = atom("WM_PROTOCOLS");
    deleteAtom_ = atom("WM_DELETE_WINDOW");
    return true;
  }
  ~Display() {
    if (connection_ != nullptr) xcb_disconnect(connection_);
  }

  // The viewable top-level window of process `pid`, or 0.
  xcb_window_t windowOf(qint64 pid) {
    // Only direct children of the root are searched. No window manager runs on this server, so a
    // top-level window stays a child of the root and is not reparented.
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr);
    if (tree == nullptr) return 0;
    xcb_window_t found = 0;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && found == 0; ++i) {
      xcb_get_property_reply_t* property = xcb_get_property_reply(
          connection_, xcb_get_property(connection_, 0, children[i], pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
      const bool ours = property != nullptr && xcb_get_property_value_length(property) == 4 &&
                        *static_cast<const uint32_t*>(xcb_get_property_value(property)) == uint32_t(pid);
      // xcb allocates every reply with malloc and leaves freeing it to the caller; a null reply is
      // passed to free harmlessly.
      free(property);
      if (!ours) continue;
      xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
          connection_, xcb_get_window_attributes(connection_, children[i]), nullptr);
      // Only a mapped and viewable window counts, so a window of the same process that is created
      // but not yet shown is passed over.
      if (attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE) found = children[i];
      free(attributes);
    }
    free(tree);
    return found;
  }

  xcb_window_t waitForWindowOf(qint64 pid) {
    QElapsedTimer clock;
    clock.start();
    // Polls every 20 ms; 0 after kWait means the process never showed a window.
    while (clock.elapsed() < kWait) {
      if (const xcb_window_t window = windowOf(pid)) return window;
      QThread::msleep(20);
    }
    return 0;
  }

  QImage grab(xcb_window_t window) {
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
    if (geometry == nullptr) return QImage();
    const int width = geometry->width;
    const int height = geometry->height;
    free(geometry);
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        connection_,
        xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, width, height, ~0u), nullptr);
    if (image == nullptr) return QImage();
    QImage result;
    // On the 24-bit screen a Z-pixmap carries 4 bytes per pixel, so a 353×595 window gives 840,140
    // bytes. Any other length yields a null image, and the tests' size comparison then fails.
    if (xcb_get_image_data_length(image) == width * height * 4) {
      // copy() detaches the pixels from the reply's buffer, which is freed on the next line.
      result = QImage(xcb_get_image_data(image), width, height, QImage::Format_RGB32).copy();
    }
    free(image);
    return result;
  }

  void close(xcb_window_t window) {
    // The same WM_PROTOCOLS message a desktop sends when the user closes a window, with
    // WM_DELETE_WINDOW in the first data word.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = protocolsAtom_;
    event.data.data32[0] = deleteAtom_;
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the event goes to the client that created the window, that is, the
    // palvine process.
    xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    // xcb only buffers requests; without the flush the message could stay in this process while
    // the test waits for palvine to exit.
    xcb_flush(connection_);
  }

 private:
  xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, uint16_t(strlen(name)), name), nullptr);
    // XCB_ATOM_NONE when the server gave no reply.
    const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return value;
  }

  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
  xcb_atom_t pidAtom_ = 0;
  xcb_atom_t protocolsAtom_ = 0;
  xcb_atom_t deleteAtom_ = 0;
};

QStringList ReadLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  // An unreadable or missing file gives an empty list. Blank lines are dropped, so indices count
  // only lines with text.
  return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

}  // namespace

// Xvfb and the display connection are shared by all tests; each test gets its own HOME through
// init, and with it its own data folder, lock and log.
class ApplicationTest : public QObject {
  Q_OBJECT

 private:
  QProcess mServer;
  QByteArray mDisplayName;
  Display mDisplay;
  std::unique_ptr<QTemporaryDir> mHome;

  QProcessEnvironment Environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // HOME decides where the program keeps its data folder, so each test starts with none.
    environment.insert("HOME", mHome->path());
    environment.insert("DISPLAY", QString::fromLatin1(mDisplayName));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    // The locale is fixed so the texts compared in the log and the trace do not depend on the
    // machine's settings.
    environment.insert("LC_ALL", "C.UTF-8");
    environment.insert("LANG", "C.UTF-8");
    environment.remove("LANGUAGE");
    // Enables the trace category whose lines on standard error the App helpers wait for;
    // quietUnlessTraced removes this rule.
    environment.insert("QT_LOGGING_RULES", "palvine.window.debug=true");
    // Leaks are the offscreen window tests' business; X and font libraries
    // keep theirs until the process ends.
    environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":detect_leaks=0");
    return environment;
  }

  QString DataFolder() const { return mHome->filePath(".selvo-palvine"); }
  QString ParamsPath() const { return DataFolder() + "/palvine.instance-lock-params"; }

  // A later start: hands its argument over (or not) and ends with status 2.
  int SecondStart(const QStringList& arguments) {
    App second(Environment(), arguments);
    const int status = second.finish();
    if (status != 2) qWarning() << "second start:" << second.errors();
    return status;
  }

 private slots:
  void initTestCase() {
    mServer.setProcessChannelMode(QProcess::SeparateChannels);
    // -displayfd 1 lets Xvfb pick a free display number and write it to standard output. The
    // screen size is the one the log must report as its virtual resolution.
    mServer.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-dpi", "96", "-nolisten", "tcp"});
    QVERIFY2(mServer.waitForStarted(kWait), "Xvfb does not start");
    QElapsedTimer clock;
    clock.start();
    QByteArray number;
    // The number is complete once its newline arrives. For example, "99\n" becomes the display
    // ":99".
    while (!number.endsWith('\n') && clock.elapsed() < kWait) {
      mServer.waitForReadyRead(200);
      number += mServer.readAllStandardOutput();
    }
    QVERIFY2(number.endsWith('\n'), "Xvfb names no display");
    mDisplayName = ":" + number.trimmed();
    QVERIFY(mDisplay.open(mDisplayName));
  }

  void cleanupTestCase() {
    mServer.terminate();
    mServer.waitForFinished(kWait);
  }

  void init() {
    // Replacing the pointer deletes the previous test's directory, because QTemporaryDir removes
    // itself by default.
    mHome = std::make_unique<QTemporaryDir>();
    QVERIFY(mHome->isValid());
  }

  void startWithLinkShowsConsent() {
    App app(Environment(), {kLink});
    QVERIFY(app.waitFor(kWatching));
    // After the watching line the start is complete, so the consent screen, index 0, must have
    // been shown exactly once, and the profile list, index 2, not at all.
    QCOMPARE(app.count(kScreenShown.arg(0)), 1);
    QCOMPARE(app.count(kScreenShown.arg(2)), 0);
    const xcb_window_t window = mDisplay.waitForWindowOf(app.pid());
    QVERIFY(window != 0);
    QTest::qWait(600);  // the consent animation's first frames
    const QImage shot = mDisplay.grab(window);
    QCOMPARE(shot.size(), QSize(353, 595));
    QDir().mkpath(PALVINE_UI_SHOT_DIR);
    QVERIFY(shot.save(PALVINE_UI_SHOT_DIR "/application_consent_with_link.png"));
    mDisplay.close(window);
    // Closing the window ends the process with status 0.
    QCOMPARE(app.finish(), 0);
  }

  // A normal run: the log's lines in order, the instance lock released.
  void startWithoutLinkShowsProfilesAndLogsInOrder() {
    App app(Environment(), {});
    QVERIFY(app.waitFor(kWatching));
    QCOMPARE(app.count(kScreenShown.arg(2)), 1);
    QCOMPARE(app.count(kScreenShown.arg(0)), 0);
    const xcb_window_t window = mDisplay.waitForWindowOf(app.pid());
    QVERIFY(window != 0);
    QTest::qWait(600);  // the profile list loads 250 ms after it is shown
    const QImage shot = mDisplay.grab(window);
    QCOMPARE(shot.size(), QSize(353, 595));
    QVERIFY(shot.save(PALVINE_UI_SHOT_DIR "/application_profile_list_at_start.png"));
    // While the program runs it holds the lock file and has created the params file.
    QVERIFY(QFile::exists(DataFolder() + "/palvine.instance-lock"));
    QVERIFY(QFile::exists(ParamsPath()));

    mDisplay.close(window);
    QCOMPARE(app.finish(), 0);
    QVERIFY(!QFile::exists(DataFolder() + "/palvine.instance-lock"));
    QVERIFY(QFile::exists(ParamsPath()));
    // The data folder must not be readable by group or others.
    QCOMPARE(QFile(DataFolder()).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());

    const QStringList lines = ReadLines(DataFolder() + "/ui.log");
    // Each expected text in order, each on a later line than the one before.
    const QStringList inOrder{"LOG START",
                              ":" + QStringLiteral(PALVINE_APP),
                              ":1.6.0.2511111",
                              ":First instance.",
                              ":Virtual Resolution : 1280x1024",
                              ":Main Window is closed, Exiting",
                              "LOG STOP"};
    // Holds the line index of the previous match. If "First instance." is found at index 5, the
    // next text is searched from index 6.
    int at = -1;
    for (const QString& text : inOrder) {
      int found = -1;
      for (int i = at + 1; i < lines.size() && found < 0; ++i) {
        if (lines[i].contains(text)) found = i;
      }
      // A text that is missing leaves found at -1, which is never greater than at, so the check
      // also fails on absent lines.
      QVERIFY2(found > at, qPrintable("not in order: " + text + "\n" + lines.join('\n')));
      at = found;
    }
    // The program path, version and "First instance." lines must come from main, as the other two
    // checks require for the next two lines.
    for (const QString& text : inOrder.mid(1, 3)) {
      QVERIFY2(lines.filter(text).first().contains("main:"), qPrintable(text));
    }
    QVERIFY(lines.filter(":First instance.").first().contains("[INFO]"));
    QVERIFY(lines.filter(":Virtual Resolution").first().contains("mainwindow:"));
  }

  // Without the trace enabled a run prints none of the window's lines.
  void quietUnlessTraced() {
    QProcessEnvironment environment = Environment();
    environment.remove("QT_LOGGING_RULES");
    App app(environment, {kLink});
    const xcb_window_t window = mDisplay.waitForWindowOf(app.pid());
    QVERIFY(window != 0);
    // With the trace off, the log file shows that the window reached its resolution line.
    QTRY_VERIFY_WITH_TIMEOUT(!ReadLines(DataFolder() + "/ui.log").filter("Virtual Resolution").isEmpty(), kWait);
    QTest::qWait(600);  // the consent screen's announcement is due after 500 ms
    mDisplay.close(window);
    QCOMPARE(app.finish(), 0);
    QVERIFY2(!app.errors().contains("palvine:"), qPrintable(app.errors()));
  }

  void secondStartHandsItsLinkOver() {
    App first(Environment(), {});
    QVERIFY(first.waitFor(kWatching));
    QVERIFY(mDisplay.waitForWindowOf(first.pid()) != 0);
    QCOMPARE(SecondStart({kLink}), 2);
    // The first process takes the link over and switches to the consent screen.
    QVERIFY(first.waitFor(kLinkTaken));
    QVERIFY(first.waitFor(kScreenShown.arg(0)));
    const QStringList log = ReadLines(DataFolder() + "/ui.log");
    QCOMPARE(log.filter("!!! Found another instance. exiting.").size(), 1);
    QVERIFY(log.filter("!!! Found another instance. exiting.").first().contains("[WARN]"));
    // The params file ends up empty once the first process has taken the link, and the file is
    // kept.
    QTRY_COMPARE_WITH_TIMEOUT(QFile(ParamsPath()).size(), qint64(0), kWait);
  }

  void twentyHandOversInARow() {
    App first(Environment(), {});
    QVERIFY(first.waitFor(kWatching));
    for (int i = 1; i <= 20; ++i) {
      QCOMPARE(SecondStart({LinkNumber(i)}), 2);
      // count only grows, so the i-th hand-over is confirmed by the i-th "link taken over" line.
      QVERIFY2(first.waitFor(kLinkTaken, i), qPrintable(QStringLiteral("hand-over %1").arg(i)));
    }
    QCOMPARE(first.count(kLinkTaken), 20);
  }

  void handOverAfterTheParamsFileWasRemoved() {
    App first(Environment(), {});
    QVERIFY(first.waitFor(kWatching));
    // Removing the params file checks that the hand-over no longer needs the file present since
    // the first start.
    QVERIFY(QFile::remove(ParamsPath()));
    QCOMPARE(SecondStart({kLink}), 2);  // writes the file anew
    QVERIFY(first.waitFor(kLinkTaken));
    QCOMPARE(SecondStart({LinkNumber(2)}), 2);
    QVERIFY(first.waitFor(kLinkTaken, 2));
  }

  void secondStartWithoutArgumentLeavesTheWindow() {
    App first(Environment(), {});
    QVERIFY(first.waitFor(kWatching));
    QCOMPARE(SecondStart({}), 2);
    QTRY_VERIFY_WITH_TIMEOUT(
        !ReadLines(DataFolder() + "/ui.log").filter("One more instance without params? aborting").isEmpty(), kWait);
    // A grace period, so that a late reaction of the first process would show up in the counts
    // below.
    QTest::qWait(300);
    QCOMPARE(first.count(kLinkTaken), 0);
    QCOMPARE(first.count(kScreenShown.arg(0)), 0);
    QCOMPARE(ReadLines(DataFolder() + "/ui.log").filter("Indication of Another instance").size(), 0);
  }

  // The engine ends the process when its log cannot be opened.
  void logThatCannotBeOpened() {
    // A directory in place of ui.log cannot be opened as a file.
    QVERIFY(QDir().mkpath(DataFolder() + "/ui.log"));
    App app(Environment(), {kLink});
    // Status 1 comes with the engine's error text; no screen is shown and no lock file is left
    // behind.
    QCOMPARE(app.finish(), 1);
    QVERIFY(app.errors().contains("error opening log file"));
    QCOMPARE(app.count(kScreenShown.arg(0)), 0);
    QVERIFY(!QFile::exists(DataFolder() + "/palvine.instance-lock"));
  }
};

QTEST_GUILESS_MAIN(ApplicationTest)
#include "application_test.moc"
