// The consent screen, its ring animation and the two push-button styles.
#include <QBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

#include <memory>
#include <vector>

#include "buttonpalvineform.h"
#include "buttonpalvineform2.h"
#include "focusmark.h"
#include "initialanimationform.h"
#include "initialscreenform.h"
#include "ui_test_support.h"

Q_DECLARE_METATYPE(QVector<InitialAnimationForm::Ring>)

namespace {

// The full-opacity orange of the emblem and of the primary button's normal state; RingOnWhite
// blends it with kWhite.
const QColor kWhite(255, 255, 255);
const QColor kOrange(255, 131, 0);
// The body text expected in every locale; the German and per-locale tests compare against it to
// show it is never translated.
const char kSentence[] =
    "Vyx Selvo Networking Palvine wants to set up a network profile to provide you access to your network";

// Ring colour over white at a ring's opacity, where the pen covers the pixel.
QColor RingOnWhite(qreal opacity) {
  // Blends kOrange over kWhite channel by channel as white minus (white minus orange) times
  // opacity. Red stays 255 because both colours have 255 there. At opacity 0.5 the result is (255,
  // 193, 128), since 255 - 124 * 0.5 = 193 and qRound(127.5) = 128.
  return QColor(255, qRound(255 - (255 - 131) * opacity), qRound(255 - 255 * opacity));
}

// The most orange pixel of an image: the one closest to `colour`.
QColor Closest(const QImage& image, QColor colour) {
  // Starts invalid, so an empty image returns an invalid colour.
  QColor best;
  int bestDistance = INT_MAX;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // Manhattan distance over red, green and blue; alpha is not looked at.
      const int d = std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue());
      // Strict less-than keeps the first pixel found, in row-major order, among pixels equally
      // close to the target.
      if (d < bestDistance) {
        bestDistance = d;
        best = c;
      }
    }
  }
  return best;
}

// Counts only pixels exactly equal to the colour, with no tolerance, so blended pixels at text
// edges are not counted.
int CountExactly(const QImage& image, QColor colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, y) == colour ? 1 : 0;
  }
  return count;
}

// An image point and the colour expected there.
struct Probe {
  QPoint at;
  QColor colour;
  const char* what;
};

void VerifyProbes(const QImage& image, const std::vector<Probe>& probes) {
  for (const Probe& probe : probes) {
    const QColor actual = image.pixelColor(probe.at);
    // Each probe passes with a tolerance of 4 through Near. The failure message names the probe,
    // its point and both colours, so a failing run shows which part of the picture moved.
    QVERIFY2(Near(actual, probe.colour, 4),
             qPrintable(QStringLiteral("%1 at (%2, %3): %4, expected %5")
                            .arg(probe.what).arg(probe.at.x()).arg(probe.at.y())
                            .arg(ColourText(actual), ColourText(probe.colour))));
  }
}

// An animation form shown at counter `counter`, its timer stopped.
std::unique_ptr<InitialAnimationForm> AnimationAt(int counter) {
  auto form = std::make_unique<InitialAnimationForm>();
  form->show();
  // Show starts the form's timer, and the form has exactly one (formSetup checks this). Stopping
  // it right after show puts the counter under the test's control.
  form->findChild<QTimer*>()->stop();
  // One tick per 20 of counter, so 540 takes 27 ticks and 0 takes none. A counter that is not a
  // multiple of 20 rounds up to the next multiple.
  for (int c = 0; c < counter; c += 20) form->nextAnimationFrame();
  return form;
}

// Stands in for the main window: binds its slots to the screen's buttons by name.
class ConsentHost : public QWidget {
  Q_OBJECT

 public:
  ConsentHost() {
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(new InitialScreenForm(this));
    // Runs after the screen is built, because it binds only children that exist at the call. It
    // searches all descendants, so the buttons inside InitialScreenForm reach the
    // on_<name>_clicked slots below.
    QMetaObject::connectSlotsByName(this);
  }
  // Click counts read by buttonsBindByName; each slot below adds one.
  int added = 0;
  int declined = 0;

 private slots:
  void on_pushButtonAdd_clicked() { ++added; }
  void on_pushButtonDontAdd_clicked() { ++declined; }
};

}  // namespace

class ConsentTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InitUiResources(); }

  void ringsAt_data() {
    using Ring = InitialAnimationForm::Ring;
    // Each ring is given as number, radius, opacity and pen width, the fields ringsAt compares one
    // by one.
    QTest::addColumn<int>("counter");
    QTest::addColumn<QVector<Ring>>("rings");
    QTest::addColumn<int>("counterAfter");
    // At counter 0, ring 1 exists with radius 143 and opacity 0, so it draws nothing.
    QTest::newRow("0: ring 1 starts unseen") << 0 << QVector<Ring>{{1, 143, 0, 2}} << 0;
    // Ring 1 grows linearly: radius 143 + 20 * counter / 545 and opacity 0.5 * counter / 545. At
    // 20 this gives 143.734 and 0.01835.
    QTest::newRow("20") << 20 << QVector<Ring>{{1, 143 + 20 * 20 / 545.0, 0.5 * 20 / 545.0, 2}} << 20;
    // Ring 2 enters at counter 240 already at step 13 of its 760, growing from radius 109 with pen
    // width 5.
    QTest::newRow("240: ring 2 starts")
        << 240 << QVector<Ring>{{1, 143 + 20 * 240 / 545.0, 0.5 * 240 / 545.0, 2}, {2, 109 + 25 * 13 / 760.0, 0.5 * 13 / 760.0, 5}}
        << 240;
    // 162.8165 is 143 + 20 * 540 / 545, and 0.49541 is 0.5 * 540 / 545. Ring 2's 119.2961 is 109 +
    // 25 * 313 / 760.
    QTest::newRow("540") << 540 << QVector<Ring>{{1, 162.8165, 0.49541, 2}, {2, 119.2961, 0.20592, 5}} << 540;
    // Ring 1 is dropped. Ring 3 grows from radius 82 and is at step 15 of 776 here, so its radius
    // is 82 + 25 * 15 / 776 = 82.4832.
    QTest::newRow("560: ring 1 gone, ring 3 starts")
        << 560 << QVector<Ring>{{2, 119.9539, 0.21908, 5}, {3, 82.4832, 0.00966, 10}} << 560;
    QTest::newRow("980: ring 2 ends")
        << 980 << QVector<Ring>{{2, 109 + 25 * 753 / 760.0, 0.5 * 753 / 760.0, 5}, {3, 82 + 25 * 435 / 776.0, 0.5 * 435 / 776.0, 10}}
        << 980;
    QTest::newRow("1320: ring 3 ends") << 1320 << QVector<Ring>{{3, 82 + 25 * 775 / 776.0, 0.5 * 775 / 776.0, 10}} << 1320;
    // From 1340 to 1800 no ring is drawn, and the counter comes back unchanged.
    for (int counter = 1340; counter <= 1800; counter += 20) {
      QTest::newRow(qPrintable(QStringLiteral("%1: picture only").arg(counter))) << counter << QVector<Ring>() << counter;
    }
    // From 1820 on, the counter comes back as 0 with no ring; 5000 shows that any counter past the
    // cycle resets the same way.
    QTest::newRow("1820: reset, no ring") << 1820 << QVector<Ring>() << 0;
    QTest::newRow("5000: reset, no ring") << 5000 << QVector<Ring>() << 0;
  }

  void ringsAt() {
    QFETCH(int, counter);
    QFETCH(QVector<InitialAnimationForm::Ring>, rings);
    QFETCH(int, counterAfter);
    // ringsAt is static: it derives the rings and the counter to continue from using only the
    // given counter, with no form.
    const InitialAnimationForm::RingFrame frame = InitialAnimationForm::ringsAt(counter);
    QCOMPARE(frame.counter, counterAfter);
    QCOMPARE(frame.rings.size(), rings.size());
    for (int i = 0; i < rings.size(); ++i) {
      QCOMPARE(frame.rings[i].number, rings[i].number);
      // Radius must match within 1e-3 and opacity within 1e-4, loose enough for the hand-rounded
      // expectations at 540 and 560.
      QVERIFY2(std::abs(frame.rings[i].radius - rings[i].radius) < 1e-3,
               qPrintable(QString::number(frame.rings[i].radius, 'f', 5)));
      QVERIFY2(std::abs(frame.rings[i].opacity - rings[i].opacity) < 1e-4,
               qPrintable(QString::number(frame.rings[i].opacity, 'f', 5)));
      QCOMPARE(frame.rings[i].penWidth, rings[i].penWidth);
    }
  }

  // Ticks and paints of one cycle: 0, 20, ..., 1820 (92 paints), then 20 again.
  void oneCycleRunsNinetyTwoPaints() {
    int counter = 0;
    int paints = 0;
    // Mirrors tick then paint. Each paint uses the counter ringsAt hands back, and the next tick
    // adds 20 to it.
    for (;;) {
      const int after = InitialAnimationForm::ringsAt(counter).counter;
      ++paints;
      // The first paint at 0 also returns 0, so the counter != 0 test keeps the loop from stopping
      // there.
      if (after == 0 && counter != 0) break;
      counter = after + 20;
    }
    QCOMPARE(counter, 1820);
    QCOMPARE(paints, 92);
    // After the reset at 1820, the next tick begins the new cycle at 20.
    QCOMPARE(InitialAnimationForm::ringsAt(counter).counter + 20, 20);
  }

  void paintAtCounter540() {
    const auto form = AnimationAt(540);
    QCOMPARE(form->animationFrame(), 540);
    const QImage image = RenderOnWhite(form.get());
    SaveShot(image, "animation_540");
    // RenderOnWhite paints the form; the counter still reading 540 shows that painting does not
    // advance it.
    QCOMPARE(form->animationFrame(), 540);

    // The drawing centre is about (170, 161) in the 340 by 323 frame. Ring 1 at radius 162.8 lands
    // at x 332 and 7, and ring 2 at 119.3 lands at x 289 and 50. Ring 3, which will span radius 82
    // to 107 (x 252 to 277), is not drawn yet at 540.
    const std::vector<Probe> probes = {
        {{332, 161}, RingOnWhite(0.4954), "ring 1, right (radius 162.8)"},
        {{7, 161}, RingOnWhite(0.4954), "ring 1, left"},
        {{289, 161}, RingOnWhite(0.2059), "ring 2, right (radius 119.3)"},
        {{50, 161}, RingOnWhite(0.2059), "ring 2, left"},
        {{264, 161}, kWhite, "no ring 3 (radius 82 to 107)"},
        {{76, 161}, kWhite, "no ring 3, left"},
        {{120, 161}, kOrange, "emblem disc"},
        {{167, 176}, kOrange, "emblem signal dot"},
        {{167, 135}, kWhite, "emblem shield"},
        {{20, 20}, kWhite, "corner"},
    };
    VerifyProbes(image, probes);
  }

  void paintAtCounter0ShowsNoRing() {
    const auto form = AnimationAt(0);
    const QImage image = RenderOnWhite(form.get());
    // 313 and 27 are 170 plus and minus radius 143; opacity 0 leaves them white.
    QCOMPARE(image.pixelColor(313, 161), kWhite);  // ring 1 at radius 143, opacity 0
    QCOMPARE(image.pixelColor(27, 161), kWhite);
  }

  // The drawing frame is taken at construction: neither the emblem nor the
  // rings move when the form is laid out wider.
  void resizeMovesNothing() {
    const auto form = AnimationAt(540);
    const QImage before = RenderOnWhite(form.get());
    // 348 by 323 is the size hint. The drawing stays in the top-left 340 by 323 region, which is
    // the only part compared.
    form->resize(348, 323);
    QCOMPARE(RenderOnWhite(form.get()).copy(0, 0, 340, 323), before);
    form->resize(500, 400);
    QCOMPARE(RenderOnWhite(form.get()).copy(0, 0, 340, 323), before);
  }

  // Margins around the contents are left out once: the rings are centred in
  // the contents rectangle, which already excludes them.
  void marginsAreLeftOutOnce() {
    InitialAnimationForm form;
    // The centre becomes the centre of the contents rectangle: 30 + 300 / 2 = 180 and 20 + 303 / 2
    // = 171.5.
    form.setContentsMargins(30, 20, 10, 0);  // contents (30, 20, 300, 303), centre (180, 171.5)
    form.show();
    form.findChild<QTimer*>()->stop();
    // Same 27 ticks as AnimationAt, but the margins are set before show.
    for (int c = 0; c < 540; c += 20) form.nextAnimationFrame();
    const QImage image = RenderOnWhite(&form);
    SaveShot(image, "animation_540_margins");

    // Ring 2 at radius 119.3 around (180, 171.5) lands at x 299 and 60 and at top y 52. Ring 1 at
    // 162.8 lands at left x 17.
    const std::vector<Probe> probes = {
        {{299, 171}, RingOnWhite(0.2059), "ring 2, right (radius 119.3)"},
        {{60, 171}, RingOnWhite(0.2059), "ring 2, left"},
        {{180, 52}, RingOnWhite(0.2059), "ring 2, top"},
        {{17, 171}, RingOnWhite(0.4954), "ring 1, left (radius 162.8)"},
        {{249, 141}, kWhite, "where margins left out twice would put ring 2"},
        {{5, 171}, kWhite, "left margin"},
    };
    VerifyProbes(image, probes);
  }

  void formSetup() {
    InitialAnimationForm form;
    QCOMPARE(form.objectName(), QStringLiteral("InitialAnimationForm"));
    // The form is built at 340 by 323 yet reports 348 by 323 as its hints. With a fixed policy,
    // layouts keep it at the hint.
    QCOMPARE(form.size(), QSize(340, 323));
    QCOMPARE(form.sizeHint(), QSize(348, 323));
    QCOMPARE(form.minimumSizeHint(), QSize(348, 323));
    QCOMPARE(form.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(form.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(form.windowTitle(), QStringLiteral("Form"));
    auto* layout = qobject_cast<QHBoxLayout*>(form.layout());
    QVERIFY(layout);
    QCOMPARE(layout->objectName(), QStringLiteral("horizontalLayout"));
    QCOMPARE(layout->count(), 0);
    QCOMPARE(layout->spacing(), 0);
    QCOMPARE(layout->contentsMargins(), QMargins());
    QCOMPARE(form.findChildren<QTimer*>().size(), 1);
    // The 20 ms interval matches the 20 the counter moves per tick.
    QCOMPARE(form.findChild<QTimer*>()->interval(), 20);
  }

  void timerRunsOnlyWhileShown() {
    InitialAnimationForm form;
    auto* timer = form.findChild<QTimer*>();
    QVERIFY(!timer->isActive());
    form.show();
    QVERIFY(timer->isActive());
    QCOMPARE(form.animationFrame(), 0);
    // QTRY_VERIFY spins the event loop until the running timer has ticked at least once.
    QTRY_VERIFY(form.animationFrame() > 0);
    form.hide();
    QVERIFY(!timer->isActive());
    // A tick while hidden still counts, but the following show resets the counter to 0 and
    // restarts the timer.
    form.nextAnimationFrame();
    form.show();
    QCOMPARE(form.animationFrame(), 0);
    QVERIFY(timer->isActive());
  }

  // Ticks without paints (a minimised window) park the counter just past the
  // cycle; the next paint starts a new cycle and shows the emblem alone.
  void ticksWithoutPaintWaitPastTheCycle() {
    const auto form = AnimationAt(0);
    // 100000 ticks far outrun the cycle, yet the counter stops at 1820 instead of growing.
    for (int tick = 0; tick < 100000; ++tick) form->nextAnimationFrame();
    QCOMPARE(form->animationFrame(), 1820);
    const QImage image = RenderOnWhite(form.get());
    // The paint at 1820 resets the counter and draws the start of a new cycle. There ring 1 has
    // opacity 0, so only the emblem shows.
    QCOMPARE(form->animationFrame(), 0);
    QCOMPARE(image.pixelColor(332, 161), kWhite);
    QCOMPARE(image.pixelColor(50, 161), kWhite);
    QVERIFY(Near(image.pixelColor(120, 161), kOrange, 4));
  }

  void primaryButton() {
    QWidget page;
    // The page paints white, and grabs cover the button's rectangle on the page, so anything the
    // button leaves unpainted shows white.
    page.setStyleSheet("background-color: rgb(255, 255, 255);");
    page.resize(295, 76);
    auto* button = new ButtonPalvineForm(&page);
    QCOMPARE(button->objectName(), QStringLiteral("ButtonPalvineForm"));
    QCOMPARE(button->size(), QSize(255, 36));
    QCOMPARE(button->minimumSize(), QSize(150, 0));
    QCOMPARE(button->font().pointSize(), 10);
    QCOMPARE(button->font().weight(), 75);
    QVERIFY(button->font().bold());
    QVERIFY(!button->font().italic());
    QCOMPARE(button->text(), QStringLiteral("Button Text"));
    QCOMPARE(button->windowTitle(), QStringLiteral("Form"));
    // Its one child: the mark of the keyboard's focus.
    QCOMPARE(button->children().size(), 1);
    // The focus mark is the button's only child object.
    QVERIFY(qobject_cast<FocusMark*>(button->children().first()));

    button->setText("Set up network profile");
    button->move(20, 20);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const auto grab = [&] { return page.grab(button->geometry()).toImage(); };
    const QImage normal = grab();
    SaveShot(normal, "button_primary");
    // (3, 3) is inside the button, clear of the text. Its colour is kOrange at rest, (255, 141, 0)
    // on hover and (255, 100, 0) when down.
    QCOMPARE(normal.pixelColor(3, 3), kOrange);
    // More than 20 pure-white pixels inside the orange button can only come from the label text.
    QVERIFY(CountExactly(normal, kWhite) > 20);  // the text
    // (10, 10) lies on the page, left of and above the button, which was moved to (20, 20).
    QCOMPARE(page.grab().toImage().pixelColor(10, 10), kWhite);

    QTest::mouseMove(button, button->rect().center());
    // underMouse follows the enter event that the move delivers, so it is waited for.
    QTRY_VERIFY(button->underMouse());
    QCOMPARE(grab().pixelColor(3, 3), QColor(255, 141, 0));
    // setDown gives the pressed look without a click, so no clicked signal is sent.
    button->setDown(true);
    QCOMPARE(grab().pixelColor(3, 3), QColor(255, 100, 0));
  }

  void secondaryButton() {
    QWidget page;  // the button shows what lies behind it
    page.setStyleSheet("background-color: rgb(255, 255, 255);");
    page.resize(295, 84);
    auto* button = new ButtonPalvineForm2(&page);
    QCOMPARE(button->objectName(), QStringLiteral("ButtonPalvineForm2"));
    QCOMPARE(button->size(), QSize(255, 44));
    QCOMPARE(button->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    QCOMPARE(button->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(button->maximumSize(), QSize(16777215, 44));
    QCOMPARE(button->font().pointSize(), 10);
    QCOMPARE(button->font().weight(), 75);
    QVERIFY(!button->font().underline());
    QVERIFY(!button->font().strikeOut());
    QVERIFY(!button->font().kerning());
    QVERIFY(!button->isFlat());
    QCOMPARE(button->text(), QStringLiteral("Button Text"));
    QCOMPARE(button->windowTitle(), QStringLiteral("Form"));
    QVERIFY(button->children().isEmpty());

    button->setText("Don't set it up");
    button->move(20, 20);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const auto grab = [&] { return page.grab(button->geometry()).toImage(); };
    const QImage normal = grab();
    SaveShot(normal, "button_secondary");
    // White at (3, 3) means the page shows through the button's background.
    QCOMPARE(normal.pixelColor(3, 3), kWhite);
    // The most orange pixel of the resting button must be within 6 of kOrange; the message prints
    // the colour actually found.
    QVERIFY2(Near(Closest(normal, kOrange), kOrange, 6), qPrintable(ColourText(Closest(normal, kOrange))));

    QTest::mouseMove(button, button->rect().center());
    QTRY_VERIFY(button->underMouse());
    const QColor hover(255, 100, 0);
    // The expected hover colour is (255, 100, 0) and the pressed colour (255, 161, 0), each sought
    // as the closest pixel within 6.
    QVERIFY2(Near(Closest(grab(), hover), hover, 6), qPrintable(ColourText(Closest(grab(), hover))));
    button->setDown(true);
    const QColor pressed(255, 161, 0);
    QVERIFY2(Near(Closest(grab(), pressed), pressed, 6), qPrintable(ColourText(Closest(grab(), pressed))));
  }

  void consentScreenLayout() {
    InitialScreenForm screen;
    QCOMPARE(screen.objectName(), QStringLiteral("InitialScreenForm"));
    QCOMPARE(screen.size(), QSize(352, 595));
    QCOMPARE(screen.focusPolicy(), Qt::StrongFocus);
    QCOMPARE(screen.windowTitle(), QStringLiteral("Form"));

    // Children in creation order (z-order and the binding by name follow it).
    QStringList children;
    for (QObject* child : screen.children()) {
      // Only widget children are listed; the layout, also a child, is skipped.
      if (child->isWidgetType()) children << child->objectName() + ":" + child->metaObject()->className();
    }
    QCOMPARE(children, QStringList({"widget:InitialAnimationForm", "labelHeader:QLabel", "labelContent:QLabel",
                                    "pushButtonAdd:ButtonPalvineForm", "pushButtonDontAdd:ButtonPalvineForm2"}));

    auto* column = qobject_cast<QVBoxLayout*>(screen.layout());
    QVERIFY(column);
    QCOMPARE(column->objectName(), QStringLiteral("verticalLayout"));
    QCOMPARE(column->spacing(), 0);
    QCOMPARE(column->contentsMargins(), QMargins());
    QStringList rows;
    // Expects every row of the column to be a layout; itemAt(i)->layout() is used without a null
    // check.
    for (int i = 0; i < column->count(); ++i) rows << column->itemAt(i)->layout()->objectName();
    QCOMPARE(rows, QStringList({"horizontalLayout_7", "horizontalLayout_2", "horizontalLayout", "horizontalLayout_3",
                                "horizontalLayout_5", "horizontalLayout_4"}));
    // The first row holds the animation and keeps at least its minimum size.
    QCOMPARE(column->itemAt(0)->layout()->sizeConstraint(), QLayout::SetMinimumSize);
    QCOMPARE(column->itemAt(2)->layout()->contentsMargins(), QMargins(0, 3, 0, 0));
    QCOMPARE(column->itemAt(3)->layout()->contentsMargins(), QMargins(20, 0, 20, 0));
    QCOMPARE(column->itemAt(4)->layout()->spacing(), 7);
    QCOMPARE(column->itemAt(4)->layout()->contentsMargins(), QMargins(20, 0, 20, 0));
    QCOMPARE(column->itemAt(5)->layout()->contentsMargins(), QMargins(20, 0, 20, 10));
    // The fourth row opens with a 20 by 60 spacer that may grow vertically, pushing the rows below
    // it down.
    QSpacerItem* spacer = column->itemAt(3)->layout()->itemAt(0)->spacerItem();
    QVERIFY(spacer);
    QCOMPARE(spacer->sizeHint(), QSize(20, 60));
    QCOMPARE(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    QCOMPARE(spacer->sizePolicy().verticalPolicy(), QSizePolicy::MinimumExpanding);

    auto* animation = screen.findChild<InitialAnimationForm*>("widget");
    QCOMPARE(animation->sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
    QCOMPARE(animation->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
    QCOMPARE(animation->minimumSize(), QSize(0, 325));
    auto* header = screen.findChild<QLabel*>("labelHeader");
    QCOMPARE(header->font().pointSize(), 14);
    QVERIFY(!header->font().bold());
    QCOMPARE(header->minimumSize(), QSize(0, 40));
    QCOMPARE(header->alignment(), Qt::AlignCenter);
    auto* content = screen.findChild<QLabel*>("labelContent");
    QCOMPARE(content->font().pointSize(), 11);
    // 16777215 is QWIDGETSIZE_MAX, so only the width is capped, at 275, and word wrap breaks the
    // sentence within it.
    QCOMPARE(content->maximumSize(), QSize(275, 16777215));
    QVERIFY(content->wordWrap());
    QCOMPARE(content->alignment(), Qt::AlignCenter);
    auto* add = screen.findChild<ButtonPalvineForm*>("pushButtonAdd");
    QVERIFY(add->isDefault());
    QCOMPARE(add->minimumSize(), QSize(0, 37));
    auto* decline = screen.findChild<ButtonPalvineForm2*>("pushButtonDontAdd");
    QCOMPARE(decline->minimumSize(), QSize(0, 37));
    QVERIFY(!decline->isFlat());
  }

  void textsInEnglish() {
    InitialScreenForm screen;
    QCOMPARE(screen.findChild<QLabel*>("labelHeader")->text(), QStringLiteral("Network Profile"));
    QCOMPARE(screen.findChild<QLabel*>("labelContent")->text(), QString(kSentence));
    QCOMPARE(screen.findChild<QPushButton*>("pushButtonAdd")->text(), QStringLiteral("Set up network profile"));
    QCOMPARE(screen.findChild<QPushButton*>("pushButtonDontAdd")->text(), QStringLiteral("Don't set it up"));
  }

  void textsInGerman() {
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/i18n/palvine-ui_de_DE")));
    // Installed only while the screen is built, since the form takes its texts at construction.
    // Removing it afterwards leaves those texts in place.
    QCoreApplication::installTranslator(&translator);
    InitialScreenForm screen;
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(screen.findChild<QLabel*>("labelHeader")->text(), QStringLiteral("Netzwerkprofil"));
    QCOMPARE(screen.findChild<QPushButton*>("pushButtonAdd")->text(), QStringLiteral("Netzwerkprofil einrichten"));
    QCOMPARE(screen.findChild<QPushButton*>("pushButtonDontAdd")->text(), QStringLiteral("Nicht einrichten"));
    // Neither the sentence nor the product name is in a catalogue.
    QCOMPARE(screen.findChild<QLabel*>("labelContent")->text(), QString(kSentence));
  }

  void sentenceIsEnglishInEveryLocale_data() {
    QTest::addColumn<QString>("locale");
    // One row per locale listed in kCatalogueLocales, each loaded from the i18n resources.
    for (const char* locale : kCatalogueLocales) QTest::newRow(locale) << QString(locale);
  }

  void sentenceIsEnglishInEveryLocale() {
    QFETCH(QString, locale);
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/i18n/palvine-ui_") + locale));
    QCoreApplication::installTranslator(&translator);
    {
      InitialScreenForm screen;
      QCOMPARE(screen.findChild<QLabel*>("labelContent")->text(), QString(kSentence));
      // Compared with the catalogue's own translation, so the check holds for every locale without
      // listing its words.
      QCOMPARE(screen.findChild<QPushButton*>("pushButtonAdd")->text(),
               translator.translate("InitialScreenForm", "Set up network profile"));
      // Screenshots are saved for just these two locales.
      if (locale == QLatin1String("ja_JP") || locale == QLatin1String("ar_SA")) {
        screen.show();
        SaveShot(screen.grab().toImage(), "consent_screen_" + locale);
      }
    }
    QCoreApplication::removeTranslator(&translator);
  }

  void buttonsBindByName() {
    ConsentHost host;
    // One click on each button; the counts show each click reached only its own slot, once.
    QTest::mouseClick(host.findChild<QPushButton*>("pushButtonAdd"), Qt::LeftButton);
    QCOMPARE(host.added, 1);
    QCOMPARE(host.declined, 0);
    QTest::mouseClick(host.findChild<QPushButton*>("pushButtonDontAdd"), Qt::LeftButton);
    QCOMPARE(host.declined, 1);
  }

  // As the main window holds it: the animation is laid out 348 pixels wide,
  // the buttons span the screen less their margins.
  void consentScreenInTheWindow() {
    QWidget window;
    window.setStyleSheet("background-color: rgb(255, 255, 255);");
    window.resize(353, 595);
    auto* layout = new QHBoxLayout(&window);
    auto* screen = new InitialScreenForm(&window);
    // A maximum policy keeps the screen no larger than its size hint inside the 353-wide window.
    screen->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    layout->addWidget(screen);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* animation = screen->findChild<InitialAnimationForm*>();
    // 348 is the animation's size-hint width.
    QCOMPARE(animation->width(), 348);
    QVERIFY(animation->height() >= 325);
    auto* add = screen->findChild<QPushButton*>("pushButtonAdd");
    auto* decline = screen->findChild<QPushButton*>("pushButtonDontAdd");
    QCOMPARE(add->height(), 37);
    QVERIFY(add->geometry().bottom() < decline->geometry().top());
    // The decline button must end at least 10 pixels above the screen's bottom.
    QVERIFY(decline->geometry().bottom() <= screen->height() - 10);

    animation->findChild<QTimer*>()->stop();
    // Hiding and showing resets the counter to 0 but restarts the timer, which is stopped again so
    // the 27 ticks land exactly on 540.
    animation->hide();
    animation->show();
    animation->findChild<QTimer*>()->stop();
    for (int c = 0; c < 540; c += 20) animation->nextAnimationFrame();
    SaveShot(window.grab().toImage(), "consent_window_en_US");
  }
};

QTEST_MAIN(ConsentTest)
#include "consent_test.moc"
