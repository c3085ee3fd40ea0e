// The processing screen: its layout, the progress it passes to the ring and
// the step indicator, how it reads a request's outcome, and its buttons.
#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTranslator>
#include <QtTest>

#include "buttonpalvineform.h"
#include "buttonpalvineform2.h"
#include "fake_engine.h"
#include "mainwindow.h"
#include "processingscreenform.h"
#include "progressareafailedform.h"
#include "progressareaform.h"
#include "stepareaform.h"
#include "ui_test_support.h"

namespace {

// Tests ProcessingScreenForm on its own: its widget tree and layout, how setProgress angles reach
// the ring and the step area, how showResult reads a JSON detail text and a percent code into the
// failure panel, what reset() restores, and how Retry and Cancel bind by name. Parts looks up the
// screen's children by object name and reduces their visibility to a view string. Prepare drives a
// fresh screen into a named earlier state through the same public calls. kFailed and kSucceeded
// differ only in the boolean result and in error being an object or null.
const char kFailed[] = "{\n    \"result\": false,\n    \"detail\": \"step log\",\n    \"error\": {}\n}";
const char kSucceeded[] = "{\n    \"result\": true,\n    \"detail\": \"step log\",\n    \"error\": null\n}";

// The screen's parts, looked up once.
struct Parts {
  // findChild searches all descendants by object name; a missing or renamed child leaves its
  // pointer null, which complete() reports.
  explicit Parts(ProcessingScreenForm* screen)
      : ring(screen->findChild<ProgressAreaForm*>("widgetProgressArea")),
        failed(screen->findChild<ProgressAreaFailedForm*>("widgetProgressAreaFailed")),
        steps(screen->findChild<StepAreaForm*>("widgetStepArea")),
        retry(screen->findChild<ButtonPalvineForm*>("pushButtonProcessingRetry")),
        cancel(screen->findChild<ButtonPalvineForm2*>("pushButtonCancel")) {}
  bool complete() const { return ring && failed && steps && retry && cancel; }
  // A missing label yields a "<no name>" placeholder, so a QCOMPARE fails with a readable value
  // instead of dereferencing null.
  QString text(QWidget* panel, const char* label) const {
    auto* l = panel->findChild<QLabel*>(label);
    return l ? l->text() : QStringLiteral("<no %1>").arg(label);
  }
  // The failure panel's QLabel named "label" is the hint; isHidden reflects the widget's own hide
  // state, so the answer holds even on a screen never shown.
  bool hintShown() const { return !failed->findChild<QLabel*>("label")->isHidden(); }
  // "progress" or "failure", with whether Retry and Cancel show.
  QString view() const {
    // isHidden is used for the same reason, so these views work on unshown screens; both panels
    // shown or both hidden gives "mixed", e.g. ring shown and failure panel hidden gives
    // "progress".
    QString v = !ring->isHidden() && failed->isHidden()   ? QStringLiteral("progress")
                : ring->isHidden() && !failed->isHidden() ? QStringLiteral("failure")
                                                          : QStringLiteral("mixed");
    if (!retry->isHidden() || !cancel->isHidden()) v += QStringLiteral(" with buttons");
    // Flags Retry and Cancel out of step, e.g. a failure with only Retry visible reads "failure
    // with buttons (only one)".
    if (retry->isHidden() != cancel->isHidden()) v += QStringLiteral(" (only one)");
    return v;
  }

  ProgressAreaForm* ring;
  ProgressAreaFailedForm* failed;
  StepAreaForm* steps;
  ButtonPalvineForm* retry;
  ButtonPalvineForm2* cancel;
};

// Brings a fresh screen into a earlier state named in the tables.
void Prepare(ProcessingScreenForm& screen, const QString& before) {
  // Every named state starts with setProgress(0) before its later value.
  if (before == QLatin1String("at 200")) {
    screen.setProgress(0);
    screen.setProgress(200);
  } else if (before == QLatin1String("failed at -49")) {
    screen.setProgress(0);
    screen.setProgress(-49);
    // The failure passes the same code to setProgress and showResult; the tables then expect
    // failed step 2 and step progress 176.
    screen.showResult(kFailed, -49);
  } else if (before == QLatin1String("succeeded")) {
    screen.setProgress(0);
    screen.setProgress(360);
  } else {
    // Any unknown state name fails here; QCOMPARE in a helper records the failure and returns from
    // Prepare only, so a misspelt row can't pass as "fresh".
    QCOMPARE(before, QStringLiteral("fresh"));
  }
}

// Stands in for the main window: binds its slots to the screen's buttons by name.
class ProcessingHost : public QWidget {
  Q_OBJECT

 public:
  // The screen is created as a child before connectSlotsByName, which binds each descendant's
  // clicked signal to the on_<objectName>_clicked slot; called earlier, it would find no buttons.
  ProcessingHost() {
    auto* layout = new QHBoxLayout(this);
    screen = new ProcessingScreenForm(this);
    layout->addWidget(screen);
    QMetaObject::connectSlotsByName(this);
  }
  ProcessingScreenForm* screen;
  // Counters raised once per bound click, so a double connection would show as 2.
  int retries = 0;
  int cancels = 0;

 private slots:
  void on_pushButtonProcessingRetry_clicked() { ++retries; }
  void on_pushButtonCancel_clicked() { ++cancels; }
};

}  // namespace

class ProcessingScreenTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InitUiResources(); }

  void layout() {
    ProcessingScreenForm screen;
    QCOMPARE(screen.objectName(), QStringLiteral("ProcessingScreenForm"));
    QCOMPARE(screen.size(), QSize(706, 595));
    QCOMPARE(screen.focusPolicy(), Qt::StrongFocus);
    QCOMPARE(screen.windowTitle(), QStringLiteral("Form"));

    // Children in creation order (the window's binding by name follows it).
    QStringList children;
    // children() lists direct children only, in creation order; the layout and other non-widget
    // children are skipped.
    for (QObject* child : screen.children()) {
      if (child->isWidgetType()) children << child->objectName() + ":" + child->metaObject()->className();
    }
    QCOMPARE(children,
             QStringList({"widgetProgressAreaFailed:ProgressAreaFailedForm", "widgetProgressArea:ProgressAreaForm",
                          "widgetStepArea:StepAreaForm", "pushButtonProcessingRetry:ButtonPalvineForm",
                          "pushButtonCancel:ButtonPalvineForm2"}));

    auto* column = qobject_cast<QVBoxLayout*>(screen.layout());
    QVERIFY(column);
    QCOMPARE(column->spacing(), 0);
    QCOMPARE(column->contentsMargins(), QMargins());
    QCOMPARE(LayoutItemNames(column),
             QStringList({"horizontalLayout_3", "widgetStepArea", "horizontalLayout", "horizontalLayout_2", "spacer"}));
    QCOMPARE(column->itemAt(0)->layout()->spacing(), 0);
    QCOMPARE(column->itemAt(0)->layout()->contentsMargins(), QMargins());
    // Item 4 is the bottom spacer; expanding vertically, it takes the spare height, so the rows
    // above keep their size at the top.
    QCOMPARE(column->itemAt(4)->spacerItem()->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);

    const Parts parts(&screen);
    QVERIFY(parts.complete());
    QCOMPARE(parts.steps->minimumSize(), QSize(352, 150));
    QCOMPARE(parts.retry->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(parts.retry->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(parts.retry->maximumSize(), QSize(323, 34));
    QCOMPARE(parts.retry->layoutDirection(), Qt::LeftToRight);
    QCOMPARE(parts.retry->text(), QStringLiteral("Retry"));
    QCOMPARE(parts.cancel->minimumSize(), QSize(0, 34));
    // 16777215 is Qt's QWIDGETSIZE_MAX, so Cancel's height is bounded only below, by 34.
    QCOMPARE(parts.cancel->maximumSize(), QSize(323, 16777215));
    QCOMPARE(parts.cancel->text(), QStringLiteral("Cancel"));
    // A fresh screen shows the ring, hides the failure panel and shows neither button.
    QCOMPARE(parts.view(), QStringLiteral("progress"));
  }

  // In the main window's 353 x 595 place, after a failure.
  void geometryInTheWindow() {
    QWidget host;
    // No layout on the host: the screen is placed by hand to fill the 353 x 595 area.
    host.setFixedSize(353, 595);
    auto* screen = new ProcessingScreenForm(&host);
    screen->setGeometry(0, 0, 353, 595);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    const Parts parts(screen);
    screen->setProgress(200);
    // processEvents lets the pending layout requests run, so the geometries read below are the
    // ones after each change.
    QApplication::processEvents();
    screen->showResult(kFailed, -49);
    QApplication::processEvents();
    // At least its minimum width; its texts may ask for the window's last column.
    QCOMPARE(parts.failed->geometry().topLeft(), QPoint(0, 0));
    // With zero spacing and margins the failure panel's 352 pixels of height put the step area's
    // top exactly at 352, where it keeps its 150-pixel minimum height.
    QCOMPARE(parts.failed->height(), 352);
    QVERIFY(parts.failed->width() >= 352 && parts.failed->width() <= 353);
    QCOMPARE(parts.steps->geometry().top(), 352);
    QCOMPARE(parts.steps->height(), 150);
    QCOMPARE(parts.retry->width(), 323);
    // The minimum height, set first, wins over the smaller maximum; the row
    // keeps the maximum, so the flat Cancel below overlaps Retry's lowest pixels.
    QCOMPARE(parts.retry->minimumSize().height(), 40);
    QCOMPARE(parts.retry->height(), 40);
    QVERIFY(parts.retry->geometry().top() >= parts.steps->geometry().bottom());
    QVERIFY(parts.cancel->geometry().top() >= parts.retry->geometry().top() + 34);
    // Cancel must end inside the 595-pixel window despite Retry's extra height.
    QVERIFY(parts.cancel->geometry().bottom() < 595);
  }

  // Each row starts from a Prepare state, calls setProgress(degrees) and checks the view, the
  // ring's angle, the step area's progress and failed step (0 for none) and the ring's two texts.
  void setProgress_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("degrees");
    QTest::addColumn<QString>("view");
    QTest::addColumn<int>("angle");  // the ring's
    QTest::addColumn<int>("stepProgress");
    QTest::addColumn<int>("failedStep");
    QTest::addColumn<QString>("phase");  // once painted
    QTest::addColumn<QString>("header");
    // A negative value other than a failure code is ignored: the screen at 200 keeps angle 200 and
    // its phase text.
    QTest::newRow("-1 changes nothing")
        << "at 200" << -1 << "progress" << 200 << 200 << 0 << "Downloading..." << "Welcome!";
    // After the -49 failure, -1 leaves the failure view, the failed step 2 and the step progress
    // 176 as they were.
    QTest::newRow("-1 keeps the failure view")
        << "failed at -49" << -1 << "failure with buttons" << -49 << 176 << 2 << "Connecting..." << "Welcome!";
    QTest::newRow("0") << "fresh" << 0 << "progress" << 0 << 0 << 0 << "Connecting..." << "Welcome!";
    QTest::newRow("0 after a failure")
        << "failed at -49" << 0 << "progress" << 0 << 0 << 0 << "Connecting..." << "Welcome!";
    // Only reset() brings back the welcome texts.
    QTest::newRow("0 after a success")
        << "succeeded" << 0 << "progress" << 0 << 0 << 0 << "Connecting..." << "All done. You're good to go!";
    // The phase text changes at 180 and 270: 179 still reads Connecting..., 180 and 269
    // Downloading..., 270 Configuring....
    QTest::newRow("179") << "fresh" << 179 << "progress" << 179 << 179 << 0 << "Connecting..." << "Welcome!";
    QTest::newRow("180") << "fresh" << 180 << "progress" << 180 << 180 << 0 << "Downloading..." << "Welcome!";
    QTest::newRow("269") << "fresh" << 269 << "progress" << 269 << 269 << 0 << "Downloading..." << "Welcome!";
    QTest::newRow("270") << "fresh" << 270 << "progress" << 270 << 270 << 0 << "Configuring..." << "Welcome!";
    // setProgress alone never opens the failure view; the ring and step area take -49 as given and
    // the phase falls back to Connecting....
    QTest::newRow("-49, the failing code")
        << "at 200" << -49 << "progress" << -49 << -49 << 0 << "Connecting..." << "Welcome!";
    // At 360 the header turns to the success text; the phase empties only after the first
    // animation frame, driven below.
    QTest::newRow("360") << "at 200" << 360 << "progress" << 360 << 360 << 0 << "" << "All done. You're good to go!";
  }

  void setProgress() {
    QFETCH(QString, before);
    QFETCH(int, degrees);
    QFETCH(QString, view);
    QFETCH(int, angle);
    QFETCH(int, stepProgress);
    QFETCH(int, failedStep);
    QFETCH(QString, phase);
    QFETCH(QString, header);
    ProcessingScreenForm screen;
    const Parts parts(&screen);
    Prepare(screen, before);
    // The ring is painted before and after the call because the phase column holds the text once
    // painted.
    RenderOnWhite(parts.ring);
    screen.setProgress(degrees);
    if (angle >= 360) {  // the animation's first frame empties the phase text
      // A QTimerEvent carrying the ring's animation timer id, sent directly, runs one frame
      // without waiting for the timer.
      QTimerEvent tick(parts.ring->animationTimerId());
      QCoreApplication::sendEvent(parts.ring, &tick);
    }
    RenderOnWhite(parts.ring);
    QCOMPARE(parts.view(), view);
    QCOMPARE(parts.ring->angle(), angle);
    QCOMPARE(parts.steps->progress(), stepProgress);
    QCOMPARE(parts.steps->failedStep(), failedStep);
    QCOMPARE(parts.text(parts.ring, "stepLabel"), phase);
    QCOMPARE(parts.text(parts.ring, "successLabel"), header);
  }

  // A second 360 must leave the running animation alone: same timer id, still at frame 0, and the
  // timer is gone (id 0) once QTRY_COMPARE sees kLastFrame.
  void completionTwiceRunsOneAnimation() {
    ProcessingScreenForm screen;
    const Parts parts(&screen);
    screen.setProgress(0);
    screen.setProgress(360);
    const int timer = parts.ring->animationTimerId();
    QVERIFY(timer != 0);
    screen.setProgress(360);
    QCOMPARE(parts.ring->animationTimerId(), timer);
    QCOMPARE(parts.ring->frame(), 0);
    QTRY_COMPARE(parts.ring->frame(), ProgressAreaForm::kLastFrame);
    QCOMPARE(parts.ring->animationTimerId(), 0);
  }

  // showResult returns true only for a JSON object whose result is boolean true; a string "true",
  // an array, a missing member, empty, garbage or null text all give false. The view stays on
  // progress only for true at 100; any other pair opens the failure panel. The failed step follows
  // the code: -9 and -18 give 1, -49 gives 2, -89, 90 and 100 give 3; only -18 swaps in the device
  // texts and hides the hint.
  void showResult_data() {
    // A null array is passed as nullptr, apart from the empty-string row.
    QTest::addColumn<QByteArray>("detail");  // null: no text at all
    QTest::addColumn<int>("percent");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("view");
    QTest::addColumn<int>("failedStep");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("detailText");
    QTest::addColumn<bool>("hint");
    const QString attention = QStringLiteral("Attention!");
    const QString serverError = QStringLiteral("Error encountered while connecting to server");
    const QString failure = QStringLiteral("failure with buttons");
    const QByteArray failed(kFailed);
    QTest::newRow("true at 100: untouched")
        << QByteArray(kSucceeded) << 100 << true << "progress" << 0 << attention << serverError << true;
    QTest::newRow("true at 90: failure view, yet true")
        << QByteArray(kSucceeded) << 90 << true << failure << 3 << attention << serverError << true;
    QTest::newRow("false at -49: downloading failed")
        << failed << -49 << false << failure << 2 << attention << serverError << true;
    QTest::newRow("false at -9: connecting failed")
        << failed << -9 << false << failure << 1 << attention << serverError << true;
    QTest::newRow("false at -18: unsupported device")
        << failed << -18 << false << failure << 1 << "Unsupported Device!"
        << "This device does not have wired capability." << false;
    QTest::newRow("false at -89: configuring failed")
        << failed << -89 << false << failure << 3 << attention << serverError << true;
    QTest::newRow("false at 100") << failed << 100 << false << failure << 3 << attention << serverError << true;
    QTest::newRow("empty text") << QByteArray("") << -49 << false << failure << 2 << attention << serverError << true;
    QTest::newRow("garbage") << QByteArray("garbage") << 100 << false << failure << 3 << attention << serverError
                             << true;
    QTest::newRow("result as a string")
        << QByteArray(R"({"result":"true"})") << 100 << false << failure << 3 << attention << serverError << true;
    QTest::newRow("JSON array") << QByteArray("[true]") << 100 << false << failure << 3 << attention << serverError
                                << true;
    QTest::newRow("no result member")
        << QByteArray(R"({"detail":"x"})") << 100 << false << failure << 3 << attention << serverError << true;
    QTest::newRow("null text") << QByteArray() << -49 << false << failure << 2 << attention << serverError << true;
  }

  void showResult() {
    QFETCH(QByteArray, detail);
    QFETCH(int, percent);
    QFETCH(bool, result);
    QFETCH(QString, view);
    QFETCH(int, failedStep);
    QFETCH(QString, header);
    QFETCH(QString, detailText);
    QFETCH(bool, hint);
    ProcessingScreenForm screen;
    const Parts parts(&screen);
    // The screen is at 100 before showResult, so the ring's angle can be checked to stay 100 while
    // hidden.
    screen.setProgress(0);
    screen.setProgress(100);
    QCOMPARE(screen.showResult(detail.isNull() ? nullptr : detail.constData(), percent), result);
    QCOMPARE(parts.view(), view);
    QCOMPARE(parts.steps->failedStep(), failedStep);
    QCOMPARE(parts.text(parts.failed, "headerLabel"), header);
    QCOMPARE(parts.text(parts.failed, "labelDetail"), detailText);
    QCOMPARE(parts.hintShown(), hint);
    QCOMPARE(parts.ring->angle(), 100);  // the hidden ring keeps its state
    // Whenever the failure panel shows, it holds a 352-pixel minimum width.
    if (view.startsWith(QLatin1String("failure"))) QCOMPARE(parts.failed->minimumWidth(), 352);
  }

  // Each failure starts from the default texts and the hint.
  void failureAfterUnsupportedDevice() {
    ProcessingScreenForm screen;
    const Parts parts(&screen);
    // -18 hides the hint and uses the device texts; the next failure, at -59, must restore both,
    // with failed step 2.
    QVERIFY(!screen.showResult(kFailed, -18));
    QVERIFY(!parts.hintShown());
    QVERIFY(!screen.showResult(kFailed, -59));
    QCOMPARE(parts.text(parts.failed, "headerLabel"), QStringLiteral("Attention!"));
    QCOMPARE(parts.text(parts.failed, "labelDetail"), QStringLiteral("Error encountered while connecting to server"));
    QVERIFY(parts.hintShown());
    QCOMPARE(parts.steps->failedStep(), 2);
  }

  void failureTextsInGerman_data() {
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("detailText");
    QTest::newRow("-49") << -49 << "Achtung!" << "Fehler beim Verbinden mit dem Server";
    // Kept in English in every locale.
    QTest::newRow("-18") << -18 << "Unsupported Device!" << "This device does not have wired capability.";
  }

  void failureTextsInGerman() {
    QFETCH(int, percent);
    QFETCH(QString, header);
    QFETCH(QString, detailText);
    QTranslator translator;
    // The German catalogue comes from the resource bundle; QVERIFY fails if it cannot be loaded.
    QVERIFY(translator.load(QStringLiteral(":/i18n/palvine-ui_de_DE")));
    // Installed before the screen is built and removed before the checks: the texts already set
    // stay German, and later tests run in English.
    QCoreApplication::installTranslator(&translator);
    ProcessingScreenForm screen;
    screen.showResult(kFailed, percent);
    QCoreApplication::removeTranslator(&translator);
    const Parts parts(&screen);
    QCOMPARE(parts.text(parts.failed, "headerLabel"), header);
    QCOMPARE(parts.text(parts.failed, "labelDetail"), detailText);
    QCOMPARE(parts.retry->text(), QStringLiteral("Wiederholen"));
    QCOMPARE(parts.cancel->text(), QStringLiteral("Abbrechen"));
  }

  void resetBringsBackTheWelcomeView() {
    ProcessingScreenForm screen;
    const Parts parts(&screen);
    // 360 is given without a leading 0, then a failure, so reset() must undo both the completion
    // and the failure.
    screen.setProgress(360);
    screen.showResult(kFailed, -49);
    screen.reset();
    QCOMPARE(parts.view(), QStringLiteral("progress"));
    QCOMPARE(parts.text(parts.ring, "successLabel"), QStringLiteral("Welcome!"));
    QVERIFY(!parts.ring->findChild<QLabel*>("successLabel2")->isHidden());
    // Neither the last run's arc nor its failed step stays.
    QCOMPARE(parts.ring->angle(), 0);
    QCOMPARE(parts.steps->failedStep(), 0);
    QCOMPARE(parts.steps->progress(), 0);
  }

  // Without the main window, the failure panel's Send Logs does nothing.
  void sendLogsWithoutTheWindow() {
    // No MainWindow exists in this program, so gMainWindow stays null; Reset clears the fake
    // engine's recorded calls before the click.
    QCOMPARE(gMainWindow, nullptr);
    fake_engine::Reset();
    ProcessingScreenForm screen;
    screen.showResult(kFailed, -49);
    // Shown so that isVisible below can be true for the failure panel's button.
    screen.show();
    auto* sendLogs = screen.findChild<QPushButton*>("pushButtonsendLogs");
    QVERIFY(sendLogs && sendLogs->isVisible());
    sendLogs->click();
    QVERIFY(fake_engine::Calls().empty());
  }

  // Retry and Cancel reach the window's slots of the same names, once each.
  void buttonsBindByName() {
    ProcessingHost host;
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    // The failure shows both buttons, which QTest::mouseClick needs to deliver a click.
    host.screen->showResult(kFailed, -49);
    const Parts parts(host.screen);
    QTest::mouseClick(parts.retry, Qt::LeftButton);
    QCOMPARE(host.retries, 1);
    QCOMPARE(host.cancels, 0);
    // Each click raises only its own counter, once.
    QTest::mouseClick(parts.cancel, Qt::LeftButton);
    QCOMPARE(host.retries, 1);
    QCOMPARE(host.cancels, 1);
  }
};

QTEST_MAIN(ProcessingScreenTest)
#include "processing_screen_test.moc"
