// The processing screen's step indicator: progress, failure marks, the
// accessible summary, the icons' geometry and what they paint.
#include <QAccessible>
#include <QBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTranslator>
#include <QtTest>

#include "stepareaform.h"
#include "ui_test_support.h"

namespace {

// Colours are compared exactly against palettes and rendered pixels, so every pixel a test samples
// must be one that the shape covers completely; an antialiased edge would blend into none of
// these.
const QColor kWhite(255, 255, 255);
const QColor kOrange(255, 131, 0);
const QColor kDarkGrey(128, 128, 128);
const QColor kRed(255, 0, 0);
const QColor kGreyText(119, 118, 123);
const QColor kBlue(0, 0, 255);

// The untranslated step labels that a fresh form shows; the failure summaries below are built from
// the same three texts.
const char kL1[] = "Connecting to server";
const char kL2[] = "Downloading profile";
const char kL3[] = "Configuring profile";
// Object names of the step labels in step order, so index i belongs to step i + 1.
const char* const kLabels[3] = {"label1", "label2", "label3"};

// A widget with no accessibility interface yields "<no interface>" rather than an empty string, so
// the construction test's check for an empty name cannot pass by accident.
QString AccessibleName(QWidget* widget) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
  return face ? face->text(QAccessible::Name) : QStringLiteral("<no interface>");
}

// The text colour a label shows in.
bool ShowsGrey(QLabel* label) {
  // Polishing first applies the style before the palette is read; otherwise the palette could
  // still hold the unpolished colour.
  label->ensurePolished();
  return label->palette().color(QPalette::WindowText) == kGreyText;
}

// The first step's label is never grey; the later two are grey together.
void CheckLaterLabelsGrey(StepAreaForm* form, bool grey) {
  // The first label is checked against grey in every state, while the other two must agree with
  // `grey`.
  QVERIFY(!ShowsGrey(form->findChild<QLabel*>(kLabels[0])));
  QCOMPARE(ShowsGrey(form->findChild<QLabel*>(kLabels[1])), grey);
  QCOMPARE(ShowsGrey(form->findChild<QLabel*>(kLabels[2])), grey);
}

// A failure at `failedAt` (a magnitude), or else progress `v`.
void ShowState(StepAreaForm* form, int v, int failedAt) {
  // A magnitude of zero means no failure, so the failure rows of the tables can pass 0 as `v`,
  // which is then ignored.
  if (failedAt) {
    form->setFailedAt(failedAt);
  } else {
    form->setProgress(v);
  }
}

// The form inside a window of the processing screen's width, as the screen
// holds it (a window of its own would speak its title as its name).
class StepHost : public QWidget {
 public:
  // The host itself is the window, so accessible names come from the form and not from a window
  // title.
  explicit StepHost(Qt::LayoutDirection direction = Qt::LeftToRight) : form(new StepAreaForm(this)) {
    setLayoutDirection(direction);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);
    // A 352-wide minimum inside a 353-wide window gives the form the processing screen's width,
    // and the label and bar geometry that the anchors depend on.
    form->setMinimumSize(352, 150);
    resize(353, 150);
    // Showing the host and activating the layout at once settles the geometry before any test
    // reads label or bar rectangles.
    show();
    layout->activate();
  }
  // The form is a child of the host, so it is deleted with the host at the end of each test.
  StepAreaForm* const form;
};

// The widget as it paints itself on a blue page, on which the white check
// mark stands out also without the orange dot.
QImage RenderOnBlue(QWidget* widget) {
  // The image takes the widget's current size, so it must be rendered after StepHost has laid out
  // the form.
  QImage image(widget->size(), QImage::Format_ARGB32);
  image.fill(kBlue);
  // Only DrawChildren is passed, without DrawWindowBackground, so the widget paints no background
  // and any pixel that no shape covers stays blue.
  widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

// Anchors come from the live label and bar geometry through the same static helper that the
// geometry test checks, so pixel samples follow the layout instead of fixed coordinates.
std::array<QPoint, 3> Anchors(StepAreaForm* form) {
  const QRect bar = form->findChild<QProgressBar*>("progressBar")->geometry();
  std::array<QPoint, 3> anchors;
  // Each label's anchor uses the bar's geometry as well; see stepAnchorPoint_data for the
  // arithmetic.
  for (int i = 0; i < 3; ++i) anchors[i] = StepAreaForm::stepAnchorPoint(form->findChild<QLabel*>(kLabels[i])->geometry(), bar);
  return anchors;
}

using Points = QVector<QPointF>;
using Colours = QVector<QColor>;

}  // namespace

// These declarations let the data tables hold Points and Colours columns.
Q_DECLARE_METATYPE(Points)
Q_DECLARE_METATYPE(Colours)

class StepAreaTest : public QObject {
  Q_OBJECT

 private slots:
  // QtTest runs this once, before the first test function.
  void initTestCase() { InitUiResources(); }

  void construction() {
    QWidget host;
    // The form belongs to the stack-allocated host, which deletes it; the reference is only a
    // shorthand.
    StepAreaForm& form = *new StepAreaForm(&host);
    QCOMPARE(form.progress(), 0);
    QCOMPARE(form.failedStep(), 0);
    // Before any failure the form has an empty accessible name; a summary appears only once a step
    // is marked failed.
    QCOMPARE(AccessibleName(&form), QString());
    auto* label1 = form.findChild<QLabel*>("label1");
    auto* label2 = form.findChild<QLabel*>("label2");
    auto* label3 = form.findChild<QLabel*>("label3");
    QVERIFY(label1 && label2 && label3);
    QCOMPARE(label1->text(), QString(kL1));
    QCOMPARE(label2->text(), QString(kL2));
    QCOMPARE(label3->text(), QString(kL3));
    // The labels stay out of the window's spoken screen text.
    for (QLabel* label : {label1, label2, label3}) QCOMPARE(AccessibleName(label), QStringLiteral("."));
    CheckLaterLabelsGrey(&form, true);
    auto* bar = form.findChild<QProgressBar*>("progressBar");
    QVERIFY(bar);
    QCOMPARE(bar->minimum(), 0);
    // The bar's range 0 to 360 is the same scale that setProgress and the shape thresholds use.
    QCOMPARE(bar->maximum(), 360);
    QCOMPARE(form.focusPolicy(), Qt::NoFocus);
  }

  // Each row first fails at magnitude 49 (progress 176, step 2) and then sets `v`; only v = 0
  // clears the mark and the summary.
  void setProgress_data() {
    QTest::addColumn<int>("v");
    QTest::addColumn<int>("barValue");
    QTest::addColumn<bool>("labelsGrey");
    QTest::addColumn<bool>("keepsMark");
    QTest::addColumn<bool>("paints");
    // Each row starts from a failure at step 2 (progress 176, bar 176).
    QTest::newRow("0 clears") << 0 << 0 << true << false << false;
    // Labels 2 and 3 are grey at 33 and lose the grey at 34, while the bar still reads 0 in both
    // rows.
    QTest::newRow("33") << 33 << 0 << true << true << true;
    QTest::newRow("34") << 34 << 0 << false << true << true;
    QTest::newRow("119") << 119 << 1 << false << true << true;
    QTest::newRow("120") << 120 << 120 << false << true << true;
    QTest::newRow("360") << 360 << 360 << false << true << true;
    // Past 360, progress() still reports 361, but the bar keeps the failure's 176 and nothing is
    // painted.
    QTest::newRow("361 past the range") << 361 << 176 << false << true << false;
    // A negative value keeps the failure mark and its shapes, leaves the bar at 0 and turns the
    // later labels grey again.
    QTest::newRow("-49 raw code") << -49 << 0 << true << true << true;
  }

  void setProgress() {
    QFETCH(int, v);
    QFETCH(int, barValue);
    QFETCH(bool, labelsGrey);
    QFETCH(bool, keepsMark);
    QFETCH(bool, paints);
    StepHost host;
    StepAreaForm* form = host.form;
    // Magnitude 49 maps to progress 176 on step 2, as the setFailedAt rows show.
    form->setFailedAt(49);
    const QString summary = AccessibleName(form);
    QVERIFY(!summary.isEmpty());

    form->setProgress(v);
    QCOMPARE(form->progress(), v);
    QCOMPARE(form->findChild<QProgressBar*>("progressBar")->value(), barValue);
    CheckLaterLabelsGrey(form, labelsGrey);
    // When the mark is kept, failedStep stays at the failure's step 2 and is not recomputed from
    // `v`.
    QCOMPARE(form->failedStep(), keepsMark ? 2 : 0);
    QCOMPARE(AccessibleName(form), keepsMark ? summary : QString());

    const std::array<QPoint, 3> anchors = Anchors(form);
    // An empty shape list is how the form says that nothing is painted; the failure flag is passed
    // only when the mark survives.
    QCOMPARE(StepAreaForm::shapesAt(v, {false, keepsMark, false}, anchors).isEmpty(), !paints);
    // Ring 1 at its right edge: painted or white.
    const QImage image = RenderOnWhite(form);
    // 12 pixels right of anchor 1 lies on ring 1's outline, because the ring's rectangle spans the
    // anchor ±13.
    QCOMPARE(image.pixelColor(anchors[0] + QPoint(12, 0)) != kWhite, paints);
  }

  // The rows fit progress = magnitude·360/100 rounded down, e.g. 49 → 176.4 → 176 and 71 → 255.6 →
  // 255. Magnitudes up to 29 fail step 1, 30 to 70 step 2, and 71 up step 3.
  void setFailedAt_data() {
    QTest::addColumn<int>("magnitude");
    QTest::addColumn<int>("progress");
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("labelsGrey");
    QTest::addColumn<QString>("summary");
    const QString step1 = "Connecting to server failed. Downloading profile not initiated. Configuring profile not initiated";
    const QString step2 = "Connecting to server successful. Downloading profile failed. Configuring profile not initiated";
    const QString step3 = "Connecting to server successful. Downloading profile successful. Configuring profile failed";
    // Only magnitude 9 leaves the later labels grey, because its progress of 32 is below the 34 at
    // which they change.
    QTest::newRow("9 link") << 9 << 32 << 1 << true << step1;
    QTest::newRow("18 no wired interface") << 18 << 64 << 1 << false << step1;
    QTest::newRow("29 access token") << 29 << 104 << 1 << false << step1;
    QTest::newRow("30 first of step 2") << 30 << 108 << 2 << false << step2;
    QTest::newRow("39 user information") << 39 << 140 << 2 << false << step2;
    QTest::newRow("49 configuration") << 49 << 176 << 2 << false << step2;
    QTest::newRow("69 enrollment") << 69 << 248 << 2 << false << step2;
    QTest::newRow("70 last of step 2") << 70 << 252 << 2 << false << step2;
    QTest::newRow("71 first of step 3") << 71 << 255 << 3 << false << step3;
    QTest::newRow("79 installation") << 79 << 284 << 3 << false << step3;
    QTest::newRow("89 saving") << 89 << 320 << 3 << false << step3;
  }

  void setFailedAt() {
    QFETCH(int, magnitude);
    QFETCH(int, progress);
    QFETCH(int, step);
    QFETCH(bool, labelsGrey);
    QFETCH(QString, summary);
    QWidget host;
    // A plain parent is enough here because only state and the accessible name are checked, not
    // geometry.
    StepAreaForm& form = *new StepAreaForm(&host);
    form.setFailedAt(magnitude);
    QCOMPARE(form.progress(), progress);
    QCOMPARE(form.failedStep(), step);
    CheckLaterLabelsGrey(&form, labelsGrey);
    QCOMPARE(AccessibleName(&form), summary);
  }

  // A retried operation that fails at another step shows that step alone.
  void secondFailureReplacesTheFirst_data() {
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("summary");
    // Each row fails twice in a row, with no setProgress call in between.
    QTest::newRow("step 3 after step 1")
        << 9 << 79 << 3 << "Connecting to server successful. Downloading profile successful. Configuring profile failed";
    QTest::newRow("step 1 after step 3")
        << 89 << 19 << 1 << "Connecting to server failed. Downloading profile not initiated. Configuring profile not initiated";
    QTest::newRow("step 2 twice")
        << 49 << 59 << 2 << "Connecting to server successful. Downloading profile failed. Configuring profile not initiated";
  }

  void secondFailureReplacesTheFirst() {
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(int, step);
    QFETCH(QString, summary);
    StepHost host;
    StepAreaForm* form = host.form;
    // The second call must replace the first step's mark and summary and not add to them.
    form->setFailedAt(first);
    form->setFailedAt(second);
    QCOMPARE(form->failedStep(), step);
    QCOMPARE(AccessibleName(form), summary);
    // One cross: red at the crossing of the marked step only.
    const std::array<QPoint, 3> anchors = Anchors(form);
    const QImage image = RenderOnWhite(form);
    // The strokes cross at the anchor plus (−0.5, 0.5), so the pixel one left of the anchor lies
    // at their crossing and is red only on the marked step.
    for (int i = 0; i < 3; ++i) QCOMPARE(image.pixelColor(anchors[i] + QPoint(-1, 0)) == kRed, i + 1 == step);
  }

  // The summary joins the translated labels with English pieces.
  void summaryInGerman() {
    QTranslator translator;
    // The catalogue loads from the resources; if it cannot be found, the test fails here before
    // any text is compared.
    QVERIFY(translator.load(":/i18n/palvine-ui_de_DE"));
    QCoreApplication::installTranslator(&translator);
    QWidget host;
    StepAreaForm& form = *new StepAreaForm(&host);
    // The translator is removed right after the failure, so the summary's text was fixed by the
    // time setFailedAt returned, not when the name is read.
    form.setFailedAt(49);
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(AccessibleName(&form),
             QStringLiteral("Verbindung zum Server successful. Profil wird heruntergeladen failed. "
                            "Profil wird konfiguriert not initiated"));
  }

  // The rows fit anchor = (bar.x + bar.width/2, label.y + label.height/2) with integer division,
  // e.g. y 51 and height 41 give 51 + 20 = 71, and x 60 and width 5 give 62.
  void stepAnchorPoint_data() {
    QTest::addColumn<QRect>("label");
    QTest::addColumn<QRect>("bar");
    QTest::addColumn<QPoint>("anchor");
    QTest::newRow("zero-width bar") << QRect(86, 10, 150, 40) << QRect(60, 15, 0, 120) << QPoint(60, 30);
    QTest::newRow("odd heights round down") << QRect(86, 51, 150, 41) << QRect(60, 15, 0, 120) << QPoint(60, 71);
    QTest::newRow("odd bar width") << QRect(86, 10, 150, 40) << QRect(60, 15, 5, 120) << QPoint(62, 30);
  }

  void stepAnchorPoint() {
    QFETCH(QRect, label);
    QFETCH(QRect, bar);
    QFETCH(QPoint, anchor);
    QCOMPARE(StepAreaForm::stepAnchorPoint(label, bar), anchor);
  }

  // The rows fit radius = 13·(v − start)/(end − start) rounded down, −1 before start and 13 from
  // end on, e.g. 5 in 0..39 gives 65/39 → 1.
  void dotRadius_data() {
    QTest::addColumn<int>("v");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("radius");
    QTest::newRow("before step 1") << -49 << 0 << 39 << -1;
    QTest::newRow("step 1 at 0") << 0 << 0 << 39 << 0;
    QTest::newRow("step 1 at 5") << 5 << 0 << 39 << 1;
    QTest::newRow("step 1 whole at 39") << 39 << 0 << 39 << 13;
    QTest::newRow("step 1 past its end") << 200 << 0 << 39 << 13;
    QTest::newRow("step 2 before") << 149 << 150 << 189 << -1;
    // Step 2 at 170 is 20 into 150..189, so 260/39 → 6.
    QTest::newRow("step 2 at 170") << 170 << 150 << 189 << 6;
    QTest::newRow("step 3 at 349") << 349 << 310 << 349 << 13;
  }

  void dotRadius() {
    QFETCH(int, v);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, radius);
    QCOMPARE(StepAreaForm::dotRadius(v, start, end), radius);
  }

  // The mark grows in stages over the range: 40 to 42 gives A and a point toward B, 43 to 44 gives
  // A to B, 45 to 47 adds a point toward C, and 48 on gives the whole mark.
  void checkMarkPoints_data() {
    QTest::addColumn<int>("v");
    QTest::addColumn<Points>("points");
    // Anchor (60, 30), range 40 to 50: A (54, 31), B (58.2, 34.6), C (66, 25),
    // halfway points (56, 32) and (62, 29).
    const QPointF a(54, 31), b(58.2, 34.6), c(66, 25), m1(56, 32), m2(62, 29);
    QTest::newRow("39 none") << 39 << Points{};
    QTest::newRow("40 stage 0") << 40 << Points{a, m1};
    QTest::newRow("42 stage 0") << 42 << Points{a, m1};
    QTest::newRow("43 stage 1") << 43 << Points{a, b};
    QTest::newRow("44 stage 1") << 44 << Points{a, b};
    QTest::newRow("45 stage 2") << 45 << Points{a, b, m2};
    QTest::newRow("47 stage 2") << 47 << Points{a, b, m2};
    QTest::newRow("48 whole") << 48 << Points{a, b, c};
    QTest::newRow("360 whole") << 360 << Points{a, b, c};
  }

  void checkMarkPoints() {
    QFETCH(int, v);
    QFETCH(Points, points);
    // Points are absolute: the anchor is added in, so A at (54, 31) is the anchor plus (−6, 1).
    const Points actual = StepAreaForm::checkMarkPoints(QPoint(60, 30), v, 40, 50);
    QCOMPARE(actual.size(), points.size());
    for (int i = 0; i < points.size(); ++i) {
      // qFuzzyCompare is relative and never matches an exact 0; no expected coordinate here is
      // zero.
      QVERIFY2(qFuzzyCompare(actual[i].x(), points[i].x()) && qFuzzyCompare(actual[i].y(), points[i].y()),
               qPrintable(QStringLiteral("point %1: %2, %3").arg(i).arg(actual[i].x()).arg(actual[i].y())));
    }
  }

  // Both strokes span the anchor −6 to +5 in x and y, one rising and one falling.
  void crossStrokes() {
    const std::array<QLine, 2> strokes = StepAreaForm::crossStrokes(QPoint(60, 30));
    QCOMPARE(strokes[0], QLine(54, 36, 65, 25));
    QCOMPARE(strokes[1], QLine(54, 25, 65, 36));
  }

  // Colours, dots, checks and lines of the three steps at one progress.
  void shapesAt_data() {
    QTest::addColumn<int>("v");
    QTest::addColumn<int>("failedStep");
    QTest::addColumn<Colours>("rings");
    QTest::addColumn<QVector<int>>("dots");    // radius, -1 for none
    QTest::addColumn<QVector<int>>("checks");  // polyline points, 0 for none
    QTest::addColumn<Colours>("lines");
    const QColor o = kOrange, g = kDarkGrey, r = kRed;
    QTest::newRow("1") << 1 << 0 << Colours{g, g, g} << QVector<int>{0, -1, -1} << QVector<int>{0, 0, 0} << Colours{g, g};
    QTest::newRow("30") << 30 << 0 << Colours{g, g, g} << QVector<int>{10, -1, -1} << QVector<int>{0, 0, 0} << Colours{g, g};
    // The ring's colour and the dot's growth are separate: the dot grows from progress 0, but the
    // ring stays grey until 31.
    QTest::newRow("31") << 31 << 0 << Colours{o, g, g} << QVector<int>{10, -1, -1} << QVector<int>{0, 0, 0} << Colours{g, g};
    QTest::newRow("40") << 40 << 0 << Colours{o, g, g} << QVector<int>{13, -1, -1} << QVector<int>{2, 0, 0} << Colours{g, g};
    QTest::newRow("149") << 149 << 0 << Colours{o, g, g} << QVector<int>{13, -1, -1} << QVector<int>{3, 0, 0} << Colours{g, g};
    QTest::newRow("150") << 150 << 0 << Colours{o, g, g} << QVector<int>{13, 0, -1} << QVector<int>{3, 0, 0} << Colours{o, g};
    QTest::newRow("200") << 200 << 0 << Colours{o, g, g} << QVector<int>{13, 13, -1} << QVector<int>{3, 3, 0} << Colours{o, g};
    QTest::newRow("269") << 269 << 0 << Colours{o, g, g} << QVector<int>{13, 13, -1} << QVector<int>{3, 3, 0} << Colours{o, g};
    QTest::newRow("270") << 270 << 0 << Colours{o, o, g} << QVector<int>{13, 13, -1} << QVector<int>{3, 3, 0} << Colours{o, g};
    QTest::newRow("300") << 300 << 0 << Colours{o, o, g} << QVector<int>{13, 13, -1} << QVector<int>{3, 3, 0} << Colours{o, o};
    QTest::newRow("358") << 358 << 0 << Colours{o, o, g} << QVector<int>{13, 13, 13} << QVector<int>{3, 3, 3} << Colours{o, o};
    QTest::newRow("359") << 359 << 0 << Colours{o, o, o} << QVector<int>{13, 13, 13} << QVector<int>{3, 3, 3} << Colours{o, o};
    QTest::newRow("360") << 360 << 0 << Colours{o, o, o} << QVector<int>{13, 13, 13} << QVector<int>{3, 3, 3} << Colours{o, o};
    QTest::newRow("-49") << -49 << 0 << Colours{g, g, g} << QVector<int>{-1, -1, -1} << QVector<int>{0, 0, 0} << Colours{g, g};
    // A failed step has no dot but keeps its check mark; the line after a
    // failed first step is red.
    QTest::newRow("failed at 32") << 32 << 1 << Colours{o, g, g} << QVector<int>{-1, -1, -1} << QVector<int>{0, 0, 0} << Colours{r, g};
    // Magnitude 18 gives 64, past the 48 at which step 1's check mark is whole, so the failed step
    // keeps all three points.
    QTest::newRow("failed at 64") << 64 << 1 << Colours{o, g, g} << QVector<int>{-1, -1, -1} << QVector<int>{3, 0, 0} << Colours{r, g};
    QTest::newRow("failed at 176") << 176 << 2 << Colours{o, g, g} << QVector<int>{13, -1, -1} << QVector<int>{3, 0, 0} << Colours{o, g};
    QTest::newRow("failed at 320") << 320 << 3 << Colours{o, o, g} << QVector<int>{13, 13, -1} << QVector<int>{3, 3, 0} << Colours{o, o};
  }

  void shapesAt() {
    QFETCH(int, v);
    QFETCH(int, failedStep);
    QFETCH(Colours, rings);
    QFETCH(QVector<int>, dots);
    QFETCH(QVector<int>, checks);
    QFETCH(Colours, lines);
    // The anchors are 43 apart, so each 26-pixel ring leaves a 17-pixel line to the next one.
    const std::array<QPoint, 3> anchors = {QPoint(60, 30), QPoint(60, 73), QPoint(60, 116)};
    const auto shapes = StepAreaForm::shapesAt(v, {failedStep == 1, failedStep == 2, failedStep == 3}, anchors);
    QCOMPARE(shapes.size(), 3);
    for (int i = 0; i < 3; ++i) {
      const StepAreaForm::StepShape& step = shapes[i];
      // Every ring is 26 by 26 and centred on its anchor, whatever the progress or failure.
      QCOMPARE(step.ring, QRect(anchors[i].x() - 13, anchors[i].y() - 13, 26, 26));
      QCOMPARE(step.ringColour, rings[i]);
      QCOMPARE(step.failed, failedStep == i + 1);
      if (dots[i] < 0) {
        QVERIFY(!step.dot);
      } else {
        QVERIFY(step.dot);
        // A dot of radius r is a 2r square around the anchor; radius 0 still counts as a dot, an
        // empty rectangle at the anchor.
        QCOMPARE(*step.dot, QRect(anchors[i].x() - dots[i], anchors[i].y() - dots[i], 2 * dots[i], 2 * dots[i]));
      }
      QCOMPARE(step.check.size(), checks[i]);
      if (i < 2) {
        QCOMPARE(step.lineToNext, QLine(60, anchors[i].y() + 13, 60, anchors[i + 1].y() - 13));
        QCOMPARE(step.lineColour, lines[i]);
      } else {
        // Only steps 1 and 2 have a line to the next step.
        QVERIFY(step.lineToNext.isNull());
      }
    }
  }

  // Zero and anything past 360 paint nothing, even with step 1 marked failed.
  void nothingPaintedAt0OrPast360_data() {
    QTest::addColumn<int>("v");
    QTest::newRow("0") << 0;
    QTest::newRow("361") << 361;
    QTest::newRow("720") << 720;
  }

  void nothingPaintedAt0OrPast360() {
    QFETCH(int, v);
    StepHost host;
    StepAreaForm* form = host.form;
    // The list is checked before setProgress is called, because shapesAt is static and depends
    // only on its arguments.
    QVERIFY(StepAreaForm::shapesAt(v, {true, false, false}, Anchors(form)).isEmpty());
    form->setProgress(v);
    // The icon column, left of the labels, stays white.
    const QImage image = RenderOnWhite(form).copy(0, 0, form->findChild<QLabel*>("label1")->x(), form->height());
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) QCOMPARE(image.pixelColor(x, y), kWhite);
    }
  }

  // Pixels the icons cover fully, so no antialiased edge blends them; the
  // offsets are from the step's anchor.
  void pixels_data() {
    QTest::addColumn<int>("v");
    QTest::addColumn<int>("failedAt");  // magnitude, 0 for none
    QTest::addColumn<int>("step");      // 1 to 3
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<QColor>("colour");
    // Ring (12, 0) is on the outline, dot (0, −9) is covered only once the radius reaches about
    // 10, and cross (−1, 0) is the strokes' crossing.
    const QPoint ring(12, 0), dot(0, -9), cross(-1, 0);
    // On the check mark: its start (A), its first stroke (A to B), its end (C).
    const QPoint checkStart(-6, 1), checkFirst(-4, 3), checkEnd(5, -5);
    QTest::newRow("pending ring") << 1 << 0 << 2 << ring << kDarkGrey;
    QTest::newRow("ring still grey at 30") << 30 << 0 << 1 << ring << kDarkGrey;
    QTest::newRow("orange ring at 31") << 31 << 0 << 1 << ring << kOrange;
    QTest::newRow("ring of a raw code") << -49 << 0 << 3 << ring << kDarkGrey;
    // At 20 the radius is 20·13/39 → 6, so 9 above the anchor stays blue.
    QTest::newRow("small dot") << 20 << 0 << 1 << dot << kBlue;
    QTest::newRow("whole dot") << 39 << 0 << 1 << dot << kOrange;
    // At 39 the dot is whole and there is no check mark yet, so the mark's start shows the orange
    // dot.
    QTest::newRow("no check mark at 39") << 39 << 0 << 1 << checkStart << kOrange;
    QTest::newRow("check mark starts at 40") << 40 << 0 << 1 << checkStart << kWhite;
    QTest::newRow("first stroke at 43") << 43 << 0 << 1 << checkFirst << kWhite;
    QTest::newRow("second stroke unfinished at 47") << 47 << 0 << 1 << checkEnd << kOrange;
    QTest::newRow("whole check mark at 48") << 48 << 0 << 1 << checkEnd << kWhite;
    QTest::newRow("step 3 complete at 360") << 360 << 0 << 3 << checkEnd << kWhite;
    QTest::newRow("failure ring") << 0 << 49 << 2 << ring << kRed;
    QTest::newRow("cross") << 0 << 49 << 2 << cross << kRed;
    QTest::newRow("cross on step 3") << 0 << 89 << 3 << cross << kRed;
    QTest::newRow("failure ring over orange") << 0 << 9 << 1 << ring << kRed;
    QTest::newRow("no dot on the failed step") << 0 << 18 << 1 << dot << kBlue;
    // Magnitude 9 gives progress 32, below the 40 at which the check mark starts, and the failed
    // step has no dot, so the pixel is blue.
    QTest::newRow("no check mark under the cross at 32") << 0 << 9 << 1 << checkStart << kBlue;
    // Magnitude 18 gives 64, so the whole white mark lies under the cross; (−6, 1) is not on the
    // cross.
    QTest::newRow("check mark under the cross at 64") << 0 << 18 << 1 << checkStart << kWhite;
    QTest::newRow("steps before the failure complete") << 0 << 89 << 2 << checkEnd << kWhite;
    QTest::newRow("step after the failure untouched") << 0 << 49 << 3 << ring << kDarkGrey;
  }

  void pixels() {
    QFETCH(int, v);
    QFETCH(int, failedAt);
    QFETCH(int, step);
    QFETCH(QPoint, offset);
    QFETCH(QColor, colour);
    StepHost host;
    ShowState(host.form, v, failedAt);
    const QImage image = RenderOnBlue(host.form);
    // Both colours go through ColourText, so the same conversion applies to the actual and the
    // expected pixel.
    QCOMPARE(ColourText(image.pixelColor(Anchors(host.form)[step - 1] + offset)), ColourText(colour));
  }

  // The lines sampled halfway between two anchors, on the column the
  // width-3 pen covers fully.
  void linePixels_data() {
    // Failure rows set `v` to 0, which ShowState ignores.
    QTest::addColumn<int>("v");
    QTest::addColumn<int>("failedAt");
    QTest::addColumn<int>("line");  // 1: step 1 to 2, 2: step 2 to 3
    QTest::addColumn<QColor>("colour");
    QTest::newRow("pending") << 1 << 0 << 1 << kDarkGrey;
    QTest::newRow("still grey at 149") << 149 << 0 << 1 << kDarkGrey;
    QTest::newRow("orange at 150") << 150 << 0 << 1 << kOrange;
    QTest::newRow("second grey at 299") << 299 << 0 << 2 << kDarkGrey;
    QTest::newRow("second orange at 300") << 300 << 0 << 2 << kOrange;
    QTest::newRow("raw code") << -49 << 0 << 2 << kDarkGrey;
    QTest::newRow("red after a failed first step") << 0 << 9 << 1 << kRed;
    QTest::newRow("red after a failed first step at 104") << 0 << 29 << 1 << kRed;
    QTest::newRow("grey after a failed second step") << 0 << 49 << 2 << kDarkGrey;
    QTest::newRow("orange into a failed second step") << 0 << 49 << 1 << kOrange;
    QTest::newRow("orange into a failed third step") << 0 << 89 << 2 << kOrange;
  }

  void linePixels() {
    QFETCH(int, v);
    QFETCH(int, failedAt);
    QFETCH(int, line);
    QFETCH(QColor, colour);
    StepHost host;
    ShowState(host.form, v, failedAt);
    const std::array<QPoint, 3> anchors = Anchors(host.form);
    const QPoint upper = anchors[line - 1];
    const QImage image = RenderOnBlue(host.form);
    for (int dx : {-1, 0}) {
      // The sample's y is the integer midpoint of two anchors, e.g. (30 + 73)/2 = 51 with the
      // shapesAt spacing.
      const QPoint sample(upper.x() + dx, (upper.y() + anchors[line].y()) / 2);
      QCOMPARE(ColourText(image.pixelColor(sample)), ColourText(colour));
    }
  }

  // The icons hang left of the labels (right of them under right-to-left),
  // one below the other, with room for the lines between them.
  void layoutInTheScreen_data() {
    // Each direction is a separate host, so the layout direction is set before the form is laid
    // out.
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("left to right") << Qt::LeftToRight;
    QTest::newRow("right to left") << Qt::RightToLeft;
  }

  void layoutInTheScreen() {
    QFETCH(Qt::LayoutDirection, direction);
    StepHost host(direction);
    StepAreaForm* form = host.form;
    const std::array<QPoint, 3> anchors = Anchors(form);
    for (int i = 0; i < 3; ++i) {
      const QRect label = form->findChild<QLabel*>(kLabels[i])->geometry();
      QVERIFY(label.width() > 0);
      // The rectangle includes the outer half of the ring's pen, so it is 29 wide instead of 26.
      const QRect ring(anchors[i] - QPoint(14, 14), QSize(29, 29));  // with the pen's outer half
      QVERIFY(form->rect().contains(ring));
      if (direction == Qt::LeftToRight) {
        QVERIFY2(ring.right() < label.left(), qPrintable(QString::number(label.left())));
      } else {
        QVERIFY2(ring.left() > label.right(), qPrintable(QString::number(label.right())));
      }
      // A gap of more than 26 between anchors keeps neighbouring rings apart.
      if (i > 0) QVERIFY(anchors[i].y() - anchors[i - 1].y() > 26);
    }
    // Steps 1 and 3 share one x, so the icons form a single column.
    QCOMPARE(anchors[0].x(), anchors[2].x());
  }
};

// QTEST_MAIN creates the application and runs each private slot; the moc include is needed because
// the Q_OBJECT class is defined in this file.
QTEST_MAIN(StepAreaTest)
#include "steparea_test.moc"
