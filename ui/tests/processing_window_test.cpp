// The processing screen inside the main window: what it has the window
// announce, and the failure panel's Send Logs reaching the window's own slot.
// One window serves the whole program, since the window pointer outlives it.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>

#include "fake_engine.h"
#include "mainwindow.h"
#include "processingscreenform.h"
#include "progressareaform.h"
#include "ui_test_support.h"

namespace {

// Tests the processing screen inside a real MainWindow built once in initTestCase; init returns it
// to the initial screen and clears the engine log, the screen's state and both accessible names
// before each test function. announcements checks which widget receives the spoken text as its
// accessible name and takes the focus for each step; sendLogsReachesTheWindow checks, through the
// fake engine's Lib_Log calls, that Send Logs on the failure panel reaches the busy window.
const char kFailed[] = "{\n    \"result\": false\n}";
// The text announced for a fresh screen and for the ring alike.
const char kWelcome[] = "Welcome!. Your Network profile is being provisioned";

int CountLog(const QString& message) {
  int count = 0;
  for (const fake_engine::Call& call : fake_engine::CallsTo("Lib_Log")) {
    // The third argument of each recorded Lib_Log call holds the message; each exact match counts
    // once.
    count += QString::fromStdString(call.arguments[2]) == message ? 1 : 0;
  }
  return count;
}

}  // namespace

class ProcessingWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<MainWindow> mWindow;
  ProcessingScreenForm* mScreen = nullptr;
  ProgressAreaForm* mRing = nullptr;

 private slots:
  void initTestCase() {
    InitUiResources();
    fake_engine::Reset();
    mWindow = std::make_unique<MainWindow>();
    // Announcements move the focus: the window must be active.
    QVERIFY(ShowActive(mWindow.get()));
    mScreen = mWindow->findChild<ProcessingScreenForm*>("tabProcessingScreen");
    QVERIFY(mScreen);
    mRing = mScreen->findChild<ProgressAreaForm*>("widgetProgressArea");
    QVERIFY(mRing);
    // For the rest of the program the window's accessibility check always answers true.
    mWindow->setAccessibilityCheck([] { return true; });
  }

  void init() {
    fake_engine::Reset();
    // The initial screen is shown first, so the processing screen is hidden while it is reset; the
    // names are cleared last, wiping anything announced during these steps.
    mWindow->showScreen(MainWindow::ScreenInitial);
    mScreen->reset();
    mScreen->setProgress(0);
    mScreen->setAccessibleName(QString());
    mRing->setAccessibleName(QString());
  }

  // The window is destroyed here, while the application still exists.
  void cleanupTestCase() { mWindow.reset(); }

  // What each step has the window speak, and on which widget.
  void announcements_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("announced");  // "screen", "ring" or "none"
    QTest::addColumn<QString>("text");
    QTest::newRow("screen shown") << "show screen" << "screen" << kWelcome;
    QTest::newRow("screen shown after -49")
        << "show screen after -49" << "screen"
        << "Attention!. Send Logs button. Error encountered while connecting to server. Connecting to server "
           "successful. Downloading profile failed. Configuring profile not initiated. Retry button. Cancel button";
    QTest::newRow("screen shown after -18")
        << "show screen after -18" << "screen"
        << "Unsupported Device!. Send Logs button. This device does not have wired capability.. Connecting to server "
           "failed. Downloading profile not initiated. Configuring profile not initiated. Retry button. Cancel button";
    QTest::newRow("ring shown") << "show ring" << "ring" << kWelcome;
    QTest::newRow("0 on the shown screen") << "0 shown" << "ring" << kWelcome;
    // Progress 0 on a hidden screen must announce nothing anywhere.
    QTest::newRow("0 on the hidden screen") << "0 hidden" << "none" << "";
  }

  void announcements() {
    QFETCH(QString, step);
    QFETCH(QString, announced);
    QFETCH(QString, text);
    if (step.startsWith(QLatin1String("show screen after"))) {
      // The last word of the step name is the code, e.g. "show screen after -49" gives -49.
      const int code = step.section(' ', -1).toInt();
      mScreen->setProgress(code);
      mScreen->showResult(kFailed, code);
    }
    if (step.startsWith(QLatin1String("show screen"))) {
      mWindow->showScreen(MainWindow::ScreenProcessing);
    } else if (step == QLatin1String("show ring")) {
      mWindow->showScreen(MainWindow::ScreenProcessing);
      // Clears what showScreen announced on the screen, so only the ring's own announcement is
      // checked.
      mScreen->setAccessibleName(QString());
      // Hiding and showing the ring makes it announce again on show.
      mRing->hide();
      mRing->show();
    } else if (step == QLatin1String("0 shown")) {
      mWindow->showScreen(MainWindow::ScreenProcessing);
      mScreen->setAccessibleName(QString());
      // 200 then 0 makes the 0 a restart from other progress, which is announced on the ring.
      mScreen->setProgress(200);
      mScreen->setProgress(0);
    } else if (step == QLatin1String("0 hidden")) {
      mScreen->setProgress(200);
      mScreen->setProgress(0);
    }
    QWidget* target = announced == QLatin1String("screen") ? static_cast<QWidget*>(mScreen)
                      : announced == QLatin1String("ring") ? static_cast<QWidget*>(mRing)
                                                           : nullptr;
    // The widget not targeted must keep an empty name; with "none" both stay empty and focus is
    // not checked.
    QCOMPARE(mScreen->accessibleName(), target == mScreen ? text : QString());
    QCOMPARE(mRing->accessibleName(), target == mRing ? text : QString());
    if (target) QCOMPARE(QApplication::focusWidget(), target);
  }

  // The failure panel's Send Logs runs the window's slot once, even with no
  // active window. A busy window answers with one refusal line, whatever the
  // slot otherwise does.
  void sendLogsReachesTheWindow() {
    mScreen->showResult(kFailed, -49);
    mWindow->showScreen(MainWindow::ScreenProcessing);
    auto* sendLogs = mScreen->findChild<QPushButton*>("pushButtonsendLogs");
    QVERIFY(sendLogs && sendLogs->isVisible());
    QApplication::setActiveWindow(nullptr);
    QCOMPARE(QApplication::activeWindow(), nullptr);
    // A busy window is set only around the click and cleared after, so later tests see an idle
    // window.
    mWindow->showSpinner(true);
    sendLogs->click();
    mWindow->showSpinner(false);
    QCOMPARE(CountLog(QStringLiteral("Busy, on_pushButtonsendLogs_clicked ignored")), 1);
  }
};

QTEST_MAIN(ProcessingWindowTest)
#include "processing_window_test.moc"
