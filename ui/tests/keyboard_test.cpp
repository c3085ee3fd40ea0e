// The keyboard as a person uses it: the focus marks of the cards and their
// option buttons.
#include <QAbstractAnimation>
#include <QBoxLayout>
#include <QJsonObject>
#include <QPushButton>
#include <QtTest>

#include "cardslider.h"
#include "profileitemform.h"
#include "selfserviceitemform.h"
#include "ui_test_support.h"

namespace {

// Shown and active: the keyboard's focus needs an active window.
bool ShowAndActivate(QWidget* window) {
  window->show();
  window->activateWindow();
  return QTest::qWaitForWindowActive(window);
}

// Tabs from the focused widget until `target` has the focus, as a person
// reaches it (a focus set in code is no keyboard move).
bool TabTo(QWidget* target) {
  for (int i = 0; i < 20 && !target->hasFocus(); ++i) {
    if (!QApplication::focusWidget()) return false;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  return target->hasFocus();
}

bool SlideEnds(CardSlider* slider) {
  return QTest::qWaitFor([slider] { return slider->animation()->state() == QAbstractAnimation::Stopped; });
}

}  // namespace

class KeyboardTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InitUiResources(); }

  // A card's face and each option button show a mark while the keyboard's
  // focus is on them, and look as before once it has moved on.
  void focusMarks_data() {
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("widget");
    QTest::newRow("profile card") << "profile" << "widgetCard";
    QTest::newRow("Refresh") << "profile" << "pushButtonRefresh";
    QTest::newRow("Delete") << "profile" << "pushButtonDelete";
    QTest::newRow("More") << "profile" << "pushButtonMore";
    QTest::newRow("credential card") << "credential" << "widgetCard";
    QTest::newRow("Revoke") << "credential" << "pushButtonRevoke";
  }

  void focusMarks() {
    QFETCH(QString, card);
    QFETCH(QString, widget);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* elsewhere = new QPushButton(QStringLiteral("elsewhere"), &window);
    layout->addWidget(elsewhere);
    CardSlider* slider = nullptr;
    if (card == "profile") {
      auto* profile = new ProfileItemForm(&window);
      profile->setProfile(QJsonObject{{"index", 0}, {"ssid", "net"}});
      layout->addWidget(profile);
      slider = profile->slider();
    } else {
      auto* credential = new SelfServiceItemForm(&window);
      credential->setCertificate(QJsonObject{{"device_identifier", "d"}, {"device_description", "laptop"},
                                             {"valid_to", "2030-01-01T00:00:00Z"}},
                                 false);
      layout->addWidget(credential);
      slider = credential->slider();
    }
    window.resize(353, 220);
    QVERIFY(ShowAndActivate(&window));
    auto* target = window.findChild<QWidget*>(widget);
    QVERIFY(target);
    if (target != slider->face()) {
      slider->open();
      QVERIFY(SlideEnds(slider));
    }
    elsewhere->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(elsewhere->hasFocus());
    const QImage unfocused = RenderOnWhite(target);
    QVERIFY(TabTo(target));
    const QImage focused = RenderOnWhite(target);
    QVERIFY(focused != unfocused);
    // The mark runs along the edge; the middle stays as it was.
    const QPoint middle(target->width() / 2, target->height() / 2);
    QCOMPARE(focused.pixel(middle), unfocused.pixel(middle));
    elsewhere->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(elsewhere->hasFocus());
    QCOMPARE(RenderOnWhite(target), unfocused);
  }

  // Focus given by the mouse leaves no mark, as Qt's own frames do.
  void noMarkAfterClick() {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* card = new ProfileItemForm(&window);
    card->setProfile(QJsonObject{{"index", 0}, {"ssid", "net"}});
    layout->addWidget(card);
    QVERIFY(ShowAndActivate(&window));
    card->toggleOptions(true);
    QVERIFY(SlideEnds(card->slider()));
    auto* refresh = card->findChild<QWidget*>("pushButtonRefresh");
    const QImage before = RenderOnWhite(refresh);
    refresh->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(refresh->hasFocus());
    QCOMPARE(RenderOnWhite(refresh), before);
  }
};

QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
