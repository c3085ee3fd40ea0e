// The processing screen's two panels: the progress ring with its phase texts
// and success animation, and the failure panel.
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTimerEvent>
#include <QTranslator>
#include <QVBoxLayout>
#include <QtMath>
#include <QtTest>

#include "progressareafailedform.h"
#include "progressareaform.h"
#include "ui_test_support.h"

namespace {

// The expected pixel colours: white is the background that RenderOnWhite paints behind the form
// and the gap rings, orange is the progress arc and the success disc, light grey is the unfilled
// ring, and red is the failure panel's ring.
const QColor kWhite(255, 255, 255);
const QColor kOrange(255, 131, 0);
const QColor kRed(0xFE, 0x68, 0x64);
const QColor kLightGray(192, 192, 192);

// A point at `radius` from the arc's centre (176, 176), `degrees` clockwise
// from 12 o'clock.
QPoint OnRing(qreal degrees, qreal radius, QPointF centre = QPointF(176, 176)) {
  // Sine gives x and cosine gives y, and y is subtracted because screen y grows downward. Example:
  // degrees 90 and radius 112 about (176, 176) give (176 + 112, 176 - 0) = (288, 176), three
  // o'clock. toPoint then rounds to the nearest pixel.
  const qreal r = qDegreesToRadians(degrees);
  return QPointF(centre.x() + radius * qSin(r), centre.y() - radius * qCos(r)).toPoint();
}

// One expected pixel: where it is, the colour it should have, and a label that names it in the
// failure message.
struct Probe {
  QPoint at;
  QColor colour;
  const char* what;
};

// Compares each probe through Near and reports the probe's label, position and both colours.
// Because QVERIFY2 returns from this helper, the first failing probe skips the rest and marks the
// calling test failed.
void CheckProbes(const QImage& image, std::initializer_list<Probe> probes) {
  for (const Probe& probe : probes) {
    const QColor actual = image.pixelColor(probe.at);
    QVERIFY2(Near(actual, probe.colour, 6),
             qPrintable(QStringLiteral("%1 at (%2, %3): %4, expected %5")
                            .arg(probe.what).arg(probe.at.x()).arg(probe.at.y())
                            .arg(ColourText(actual), ColourText(probe.colour))));
  }
}

// Delivers one tick of the success animation's own timer, as the event loop would.
void Tick(ProgressAreaForm& form) {
  // Sending the event directly advances exactly one frame, with no waiting on the real timer. The
  // event carries the form's current timer id, so it stands for that timer's tick.
  QTimerEvent tick(form.animationTimerId());
  QCoreApplication::sendEvent(&form, &tick);
}

// Records which timers a widget receives ticks from.
class TimerWatch : public QObject {
 public:
  // The watch has no parent, so the test must declare it after the form and keep it in scope while
  // the ticks it counts arrive.
  explicit TimerWatch(QObject* target) { target->installEventFilter(this); }
  QSet<int> ids;
  int ticks = 0;

 protected:
  // Returning false lets every timer event reach the form, so watching never stops the animation.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Timer) {
      ids.insert(static_cast<QTimerEvent*>(event)->timerId());
      ++ticks;
    }
    // The event is never filtered out, whatever its type.
    return false;
  }
};

// A missing label gives a readable placeholder instead of a null dereference, so the test fails
// with a clear comparison.
QString LabelText(QWidget* form, const char* name) {
  auto* label = form->findChild<QLabel*>(name);
  return label ? label->text() : QStringLiteral("<no %1>").arg(name);
}

}  // namespace

// Each slot builds its own form on the stack, so no angle, frame or timer carries over between
// tests.
class ProgressRingTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InitUiResources(); }

  void progressPanelSetup() {
    ProgressAreaForm form;
    QCOMPARE(form.objectName(), QStringLiteral("ProgressAreaForm"));
    QCOMPARE(form.size(), QSize(352, 352));
    QCOMPARE(form.minimumSize(), QSize(352, 352));
    QCOMPARE(form.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(form.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(form.windowTitle(), QStringLiteral("Form"));
    // A fresh form has no progress, no frame and no running animation timer.
    QCOMPARE(form.angle(), 0);
    QCOMPARE(form.frame(), 0);
    QCOMPARE(form.animationTimerId(), 0);

    auto* column = qobject_cast<QVBoxLayout*>(form.layout());
    QVERIFY(column);
    QCOMPARE(column->spacing(), 0);
    QCOMPARE(column->contentsMargins(), QMargins());
    QCOMPARE(LayoutItemNames(column), QStringList({"successLabel", "successLabel2", "stepLabel", "spacer"}));
    // Index 3 is the spacer only because the item order was checked just above.
    QSpacerItem* spacer = column->itemAt(3)->spacerItem();
    QCOMPARE(spacer->sizeHint(), QSize(20, 50));
    QCOMPARE(spacer->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);

    auto* header = form.findChild<QLabel*>("successLabel");
    QCOMPARE(header->font().pointSize(), 12);
    QVERIFY(header->font().bold());
    QCOMPARE(header->alignment(), Qt::AlignCenter);
    auto* step = form.findChild<QLabel*>("stepLabel");
    QCOMPARE(step->minimumSize(), QSize(252, 252));
    QCOMPARE(step->textFormat(), Qt::PlainText);
    // "." keeps the label out of the window's spoken screen text.
    QCOMPARE(step->accessibleName(), QStringLiteral("."));

    // The texts a new form starts with are the welcome mode's.
    QCOMPARE(LabelText(&form, "successLabel"), QStringLiteral("Welcome!"));
    QCOMPARE(LabelText(&form, "successLabel2"), QStringLiteral("Your Network profile is being provisioned"));
    QCOMPARE(LabelText(&form, "stepLabel"), QStringLiteral("Connecting..."));
  }

  void welcomeAndAllDoneModes() {
    ProgressAreaForm form;
    form.show();
    auto* header = form.findChild<QLabel*>("successLabel");
    auto* subtitle = form.findChild<QLabel*>("successLabel2");
    // Leaving welcome mode swaps in the all-done header with its white style and hides the
    // subtitle. Returning to it clears the style sheet again.
    form.setWelcomeMode(false);
    QCOMPARE(header->text(), QStringLiteral("All done. You're good to go!"));
    QCOMPARE(header->styleSheet(), QStringLiteral("color: rgb(255, 255, 255);\nbackground-color:transparent;"));
    QVERIFY(subtitle->isHidden());
    form.setWelcomeMode(true);
    QCOMPARE(header->text(), QStringLiteral("Welcome!"));
    QCOMPARE(header->styleSheet(), QString());
    QVERIFY(!subtitle->isHidden());
  }

  // The phase text follows the angle when the ring is painted.
  void phaseText_data() {
    QTest::addColumn<int>("angle");
    QTest::addColumn<QString>("text");
    // Each pair of rows sits on either side of a boundary, 180 and 270. A negative angle falls in
    // the first phase.
    QTest::newRow("-49 (a failed request)") << -49 << "Connecting...";
    QTest::newRow("0") << 0 << "Connecting...";
    QTest::newRow("179") << 179 << "Connecting...";
    QTest::newRow("180") << 180 << "Downloading...";
    QTest::newRow("269") << 269 << "Downloading...";
    QTest::newRow("270") << 270 << "Configuring...";
    QTest::newRow("359") << 359 << "Configuring...";
  }

  void phaseText() {
    QFETCH(int, angle);
    QFETCH(QString, text);
    ProgressAreaForm form;
    // Painting at 300 first leaves "Configuring...". After setProgressAngle(angle) the label still
    // reads that, which shows the text changes only when the ring is painted.
    form.setProgressAngle(300);
    RenderOnWhite(&form);
    form.setProgressAngle(angle);
    QCOMPARE(LabelText(&form, "stepLabel"), QStringLiteral("Configuring..."));  // set while painting
    RenderOnWhite(&form);
    QCOMPARE(LabelText(&form, "stepLabel"), text);
    // Any angle below 360 leaves the success animation unstarted.
    QCOMPARE(form.animationTimerId(), 0);
  }

  void phaseTextInGerman() {
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/i18n/palvine-ui_de_DE")));
    // The translator is installed before the form is built so that its constructor picks up the
    // German texts. The texts are read while it is installed and compared only after removal, so
    // the tests that follow stay in English.
    QCoreApplication::installTranslator(&translator);
    ProgressAreaForm form;
    form.setProgressAngle(200);
    RenderOnWhite(&form);
    const QString downloading = LabelText(&form, "stepLabel");
    // Completion switches the header text at once, without a paint.
    form.setProgressAngle(360);
    const QString allDone = LabelText(&form, "successLabel");
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(downloading, QStringLiteral("Wird heruntergeladen..."));
    QCOMPARE(allDone, QStringLiteral("Fertig. Alles ist bereit!"));
  }

  // Grey ring (centre 175, radius 108), orange arc (centre 176, radius 108)
  // and the white ring between them; r = 112 lies on both wide pens only.
  void ringPixels_data() {
    QTest::addColumn<int>("angle");
    QTest::addColumn<QVector<qreal>>("orangeAt");  // degrees clockwise from 12 o'clock
    QTest::addColumn<QVector<qreal>>("greyAt");
    QTest::newRow("0: no arc") << 0 << QVector<qreal>{} << QVector<qreal>{-10, 0, 10, 45, 90, 180, 270};
    // At 90 the arc covers 12 to 3 o'clock clockwise. Sample points at 5, 45 and 85 degrees are
    // orange, and points beyond 90 stay grey.
    QTest::newRow("90: 12 to 3 o'clock") << 90 << QVector<qreal>{5, 45, 85} << QVector<qreal>{-10, 135, 180, 225, 315};
    // A negative angle draws the arc counter-clockwise, from 0 back to -49 degrees.
    QTest::newRow("-49: counter-clockwise")
        << -49 << QVector<qreal>{-5, -25, -45} << QVector<qreal>{10, 45, 90, 180, -60};
    // At 300 only the span from 300 to 360 degrees, sampled at 310 and 340, is left grey.
    QTest::newRow("300") << 300 << QVector<qreal>{5, 90, 180, 270, 295} << QVector<qreal>{310, 340};
  }

  void ringPixels() {
    QFETCH(int, angle);
    QFETCH(QVector<qreal>, orangeAt);
    QFETCH(QVector<qreal>, greyAt);
    ProgressAreaForm form;
    form.setProgressAngle(angle);
    const QImage image = RenderOnWhite(&form);
    SaveShot(image, QStringLiteral("progress_ring_%1").arg(angle));
    for (qreal at : orangeAt) {
      const QColor c = image.pixelColor(OnRing(at, 112));
      QVERIFY2(Near(c, kOrange, 6), qPrintable(QStringLiteral("orange at %1: %2").arg(at).arg(ColourText(c))));
    }
    for (qreal at : greyAt) {
      const QColor c = image.pixelColor(OnRing(at, 112));
      QVERIFY2(Near(c, kLightGray, 6), qPrintable(QStringLiteral("grey at %1: %2").arg(at).arg(ColourText(c))));
    }
    // The white gap ring is probed at radius 106 about (175, 175). (175, 250) lies 75 below the
    // centre, inside the ring.
    CheckProbes(image, {{OnRing(45, 106, QPointF(175, 175)), kWhite, "white ring"},
                        {OnRing(45, 119), kWhite, "outside the ring"},
                        {{175, 250}, kWhite, "inside the ring"},
                        {{5, 5}, kWhite, "corner"}});
  }

  void completionStartsTheAnimation() {
    ProgressAreaForm form;
    form.setProgressAngle(200);
    // Painting at 200 first gives the step label a phase text, which the success frames below then
    // keep or clear.
    RenderOnWhite(&form);
    form.setProgressAngle(360);
    QCOMPARE(form.angle(), 360);
    QCOMPARE(form.frame(), 0);
    QVERIFY(form.animationTimerId() != 0);
    QCOMPARE(LabelText(&form, "successLabel"), QStringLiteral("All done. You're good to go!"));
    QVERIFY(form.findChild<QLabel*>("successLabel2")->isHidden());
  }

  // Frames stepped one tick at a time: 0 (ring and no dot yet), 39 (the dot
  // has grown over the ring), 40 (the disc with the white centre), 100 (the
  // whole check mark), then the timer is gone.
  void successFrames() {
    ProgressAreaForm form;
    form.setProgressAngle(200);
    RenderOnWhite(&form);
    form.setProgressAngle(360);
    const QPoint c(175, 175);

    QImage image = RenderOnWhite(&form);
    SaveShot(image, "success_frame_0");
    // Frame 0 does not repaint the step text, so it still shows the phase from the earlier paint
    // at 200.
    QCOMPARE(LabelText(&form, "stepLabel"), QStringLiteral("Downloading..."));  // frame 0 keeps it
    CheckProbes(image, {{OnRing(0, 113, c), kOrange, "orange ring, top"},
                        {OnRing(135, 113, c), kOrange, "orange ring, lower right"},
                        {OnRing(45, 106, c), kWhite, "white ring"},
                        {c + QPoint(0, -40), kWhite, "centre, no dot yet"},
                        {OnRing(45, 120, c), kWhite, "outside"}});

    // Thirty-nine ticks take the frame from 0 to 39.
    for (int i = 0; i < 39; ++i) Tick(form);
    QCOMPARE(form.frame(), 39);
    image = RenderOnWhite(&form);
    SaveShot(image, "success_frame_39");
    // By frame 39 the painting has emptied the step text.
    QCOMPARE(LabelText(&form, "stepLabel"), QString());
    CheckProbes(image, {{c, kOrange, "dot, centre"},
                        {OnRing(45, 106, c), kOrange, "dot over the white ring"},
                        {OnRing(45, 114, c), kOrange, "dot over the orange ring"},
                        {OnRing(90, 125, c), kWhite, "outside the dot (radius 117)"}});
    // The dot's black outline, at radius 117.
    int darkest = 255;
    // Along y = 175 the outline at radius 117 falls at x = 292, so x runs from 290 to 294. Only
    // the green channel is checked: white has 255 and orange 131, so a minimum below 80 can only
    // come from the dark outline.
    for (int x = 175 + 115; x <= 175 + 119; ++x) darkest = qMin(darkest, image.pixelColor(x, 175).green());
    QVERIFY2(darkest < 80, qPrintable(QString::number(darkest)));

    // The fortieth tick replaces the growing dot with the disc that has a white centre.
    Tick(form);
    image = RenderOnWhite(&form);
    SaveShot(image, "success_frame_40");
    CheckProbes(image, {{c, kWhite, "white centre"},
                        {OnRing(45, 100, c), kOrange, "orange band"},
                        {OnRing(45, 106, c), kWhite, "white ring"},
                        {OnRing(45, 114, c), kOrange, "disc"},
                        {OnRing(45, 125, c), kWhite, "outside the disc (radius 120)"}});

    // Sixty more ticks reach frame 100, where the form kills its timer and resets the id to 0.
    for (int i = 0; i < 60; ++i) Tick(form);
    QCOMPARE(form.frame(), 100);
    QCOMPARE(form.animationTimerId(), 0);
    image = RenderOnWhite(&form);
    SaveShot(image, "success_frame_100");
    CheckProbes(image, {{{0, 0}, kOrange, "the disc covers the corner"},
                        {{351, 351}, kOrange, "the disc covers the far corner"},
                        {{150, 194}, kOrange, "first stroke"},
                        {{188, 175}, kOrange, "second stroke"},
                        {{175, 130}, kWhite, "white centre above the mark"}});
  }

  void animationStopsAfterFrame100() {
    ProgressAreaForm form;
    form.setProgressAngle(360);
    const int timer = form.animationTimerId();
    for (int i = 0; i < 100; ++i) Tick(form);
    QCOMPARE(form.frame(), 100);
    QCOMPARE(form.animationTimerId(), 0);
    // A tick with the old id that arrives after the stop leaves the frame at 100.
    QTimerEvent late(timer);
    QCoreApplication::sendEvent(&form, &late);
    QCOMPARE(form.frame(), 100);
  }

  // A second completion neither restarts the animation nor starts a second
  // timer; the one timer runs the frames to 100 and stops.
  void repeatedCompletionRunsOneTimer() {
    ProgressAreaForm form;
    // The watch is installed before the timer exists, so it sees every tick, including those sent
    // by hand.
    TimerWatch watch(&form);
    form.setProgressAngle(360);
    const int timer = form.animationTimerId();
    Tick(form);
    // A second completion keeps the same timer id and leaves the frame at 1.
    form.setProgressAngle(360);
    QCOMPARE(form.animationTimerId(), timer);
    QCOMPARE(form.frame(), 1);
    // The real timer delivers the remaining frames. The count of 100 is 1 manual tick plus 99 real
    // ones, all carrying the one id.
    QTRY_COMPARE(form.frame(), 100);
    QCOMPARE(form.animationTimerId(), 0);
    QCOMPARE(watch.ids, QSet<int>{timer});
    QCOMPARE(watch.ticks, 100);
    // A completion after the animation has ended starts nothing.
    form.setProgressAngle(360);
    QCOMPARE(form.animationTimerId(), 0);
    QCOMPARE(form.frame(), 100);
  }

  // A new request stops a running animation and paints the ring again; its
  // own completion starts a fresh animation from frame 0.
  void newRequestAfterSuccess() {
    ProgressAreaForm form;
    form.setProgressAngle(360);
    for (int i = 0; i < 50; ++i) Tick(form);
    // Going back to 0 in the middle of the animation, at frame 50, kills the timer. The next paint
    // shows the grey ring again.
    form.setProgressAngle(0);
    QCOMPARE(form.animationTimerId(), 0);
    const QImage ring = RenderOnWhite(&form);
    QVERIFY(Near(ring.pixelColor(OnRing(90, 112)), kLightGray, 6));
    // The new completion restarts from frame 0 with a new non-zero timer.
    form.setProgressAngle(360);
    QVERIFY(form.animationTimerId() != 0);
    QCOMPARE(form.frame(), 0);
  }

  void checkMark_data() {
    QTest::addColumn<int>("frame");
    QTest::addColumn<qreal>("firstShare");   // of the first stroke, P1 to P2
    QTest::addColumn<qreal>("secondShare");  // of the second stroke, P2 to P3; -1: none
    QTest::newRow("80: no mark") << 80 << -1.0 << -1.0;
    // Both rows fit 0.05 per frame past frame 80. For example, frame 95 gives 15 × 0.05 = 0.75.
    QTest::newRow("81: 5 % of the first stroke") << 81 << 0.05 << -1.0;
    QTest::newRow("95: 75 %") << 95 << 0.75 << -1.0;
    QTest::newRow("96: second stroke at 80 %") << 96 << 1.0 << 0.8;
    QTest::newRow("100: whole mark") << 100 << 1.0 << 1.0;
  }

  void checkMark() {
    QFETCH(int, frame);
    QFETCH(qreal, firstShare);
    QFETCH(qreal, secondShare);
    // The mark's three corners for a centre of (175, 175). The path is compared with them to
    // within 1e-9.
    const QPointF p1(137, 182.33), p2(163.6, 205.13), p3(213, 144.333);
    const QPainterPath path = ProgressAreaForm::checkMarkPath(frame, QPoint(175, 175));
    QVector<QPointF> expected;
    // Each drawn stroke is one moveTo and one lineTo pair, so the elements alternate. Frame 95
    // expects p1, then p1 + (26.6, 22.8) × 0.75 = (156.95, 199.43).
    if (firstShare >= 0) expected << p1 << p1 + (p2 - p1) * firstShare;
    if (secondShare >= 0) expected << p2 << p2 + (p3 - p2) * secondShare;
    // Frame 80 expects an empty path, with no elements at all.
    QCOMPARE(path.elementCount(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
      const QPainterPath::Element e = path.elementAt(i);
      QCOMPARE(e.type, i % 2 == 0 ? QPainterPath::MoveToElement : QPainterPath::LineToElement);
      QVERIFY2(qAbs(e.x - expected[i].x()) < 1e-9 && qAbs(e.y - expected[i].y()) < 1e-9,
               qPrintable(QStringLiteral("point %1: (%2, %3)").arg(i).arg(e.x).arg(e.y)));
    }
  }

  void failurePanelSetup() {
    ProgressAreaFailedForm form;
    QCOMPARE(form.objectName(), QStringLiteral("ProgressAreaFailedForm"));
    QCOMPARE(form.size(), QSize(352, 352));
    QCOMPARE(form.minimumSize(), QSize(352, 352));
    QCOMPARE(form.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(form.windowTitle(), QStringLiteral("Form"));
    auto* column = qobject_cast<QVBoxLayout*>(form.layout());
    QVERIFY(column);
    QCOMPARE(column->spacing(), 0);
    QCOMPARE(column->contentsMargins(), QMargins());
    QCOMPARE(LayoutItemNames(column),
             QStringList({"horizontalLayout_failedscreen", "labelDetail", "errorCircle", "label", "spacer"}));
    // Item 0 is the header row only because of the order checked just above.
    QLayout* top = column->itemAt(0)->layout();
    QCOMPARE(top->spacing(), 0);
    QCOMPARE(top->contentsMargins(), QMargins());
    QCOMPARE(LayoutItemNames(top), QStringList({"spacer", "headerLabel", "pushButtonsendLogs"}));
    // The indent of 100 before the header, which a long Send Logs may take.
    QSpacerItem* indent = top->itemAt(0)->spacerItem();
    QCOMPARE(indent->sizeHint().width(), 100);
    QCOMPARE(indent->sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);

    auto* sendLogs = form.findChild<QPushButton*>("pushButtonsendLogs");
    QVERIFY(sendLogs->isFlat());
    QCOMPARE(sendLogs->maximumWidth(), 100);
    QCOMPARE(sendLogs->text(), QStringLiteral("Send Logs"));
    QCOMPARE(LabelText(&form, "headerLabel"), QStringLiteral("Attention!"));
    QCOMPARE(LabelText(&form, "labelDetail"), QStringLiteral("Error encountered while connecting to server"));
    QCOMPARE(LabelText(&form, "label"), QStringLiteral("Click Retry to set up the network profile"));
    QCOMPARE(form.findChild<QLabel*>("label")->accessibleName(), QStringLiteral("."));
    auto* picture = form.findChild<QLabel*>("errorCircle");
    // The error picture is a 57 × 57 pixmap with no text.
    QCOMPARE(picture->pixmap(Qt::ReturnByValue).size(), QSize(57, 57));
    QVERIFY(picture->text().isEmpty());
  }

  void failureSetters() {
    ProgressAreaFailedForm form;
    // isVisible is true only once the form itself is shown, which the retry hint checks below rely
    // on.
    form.show();
    form.setHeaderText("Unsupported Device!");
    // The detail text must come back exactly as it was given, tags included.
    form.setDetailText("<b>plain</b>");
    form.setRetryHintVisible(false);
    QCOMPARE(LabelText(&form, "headerLabel"), QStringLiteral("Unsupported Device!"));
    QCOMPARE(LabelText(&form, "labelDetail"), QStringLiteral("<b>plain</b>"));
    QVERIFY(!form.findChild<QLabel*>("label")->isVisible());
    // The default setters bring back the texts the form was built with.
    form.setDefaultHeaderText();
    form.setDefaultDetailText();
    form.setRetryHintVisible(true);
    QCOMPARE(LabelText(&form, "headerLabel"), QStringLiteral("Attention!"));
    QCOMPARE(LabelText(&form, "labelDetail"), QStringLiteral("Error encountered while connecting to server"));
    QVERIFY(form.findChild<QLabel*>("label")->isVisible());
  }

  void failureTextsInGerman() {
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/i18n/palvine-ui_de_DE")));
    QCoreApplication::installTranslator(&translator);
    ProgressAreaFailedForm form;
    // Only the header is set again while the translator is installed. The detail and the button
    // text come from construction under it.
    form.setDefaultHeaderText();
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(LabelText(&form, "headerLabel"), QStringLiteral("Achtung!"));
    QCOMPARE(LabelText(&form, "labelDetail"), QStringLiteral("Fehler beim Verbinden mit dem Server"));
    QCOMPARE(form.findChild<QPushButton*>("pushButtonsendLogs")->text(), QStringLiteral("Protokolle senden"));
  }

  void failureRing() {
    ProgressAreaFailedForm form;
    const QImage image = RenderOnWhite(&form);
    SaveShot(image, "failure_panel");
    const QPoint c(175, 175);
    // The red ring is probed at radius 113 about (175, 175), at three angles. The white gap sits
    // at 106 and the outside at 120.
    CheckProbes(image, {{OnRing(0, 113, c), kRed, "red ring, top"},
                        {OnRing(100, 113, c), kRed, "red ring, right"},
                        {OnRing(225, 113, c), kRed, "red ring, lower left"},
                        {OnRing(100, 106, c), kWhite, "white ring"},
                        {OnRing(100, 120, c), kWhite, "outside"},
                        {{160, 176}, kRed, "failure picture"},
                        {{5, 345}, kWhite, "corner"}});
  }
};

QTEST_MAIN(ProgressRingTest)
#include "progress_ring_test.moc"
