// End states of a card's options slide, and the keys and mouse buttons that
// open and close it, shared by the tests of every card that slides with
// CardSlider.
#ifndef PALVINE_UI_SLIDE_TABLE_H
#define PALVINE_UI_SLIDE_TABLE_H

#include <QAbstractAnimation>
#include <QApplication>
#include <QLayout>
#include <QtTest>

#include <functional>

#include "cardslider.h"
#include "ui_test_support.h"

// Steps: 'o' asks the card to open, 'c' to close, 'h' jumps the running slide
// half way, 'e' lets the running slide end on its own timer. Steps with
// nothing between them run within one event-loop turn, so well within 250 ms.
inline void AddSlideRows() {
  QTest::addColumn<QString>("steps");
  QTest::addColumn<bool>("open");
  QTest::newRow("closed at construction") << "" << false;
  QTest::newRow("open") << "oe" << true;
  QTest::newRow("open, close") << "oece" << false;
  QTest::newRow("open twice") << "ooe" << true;
  QTest::newRow("close a closed card") << "ce" << false;
  QTest::newRow("close right after opening") << "oce" << false;
  QTest::newRow("re-open right after closing") << "oecoe" << true;
  QTest::newRow("re-open half way through closing") << "oechoe" << true;
  QTest::newRow("close half way through opening") << "ohce" << false;
  QTest::newRow("open, close, open, close in one turn") << "ococe" << false;
  QTest::newRow("close, open, close, open in one turn") << "oecococoe" << true;
}

// Runs `steps` through the card's own open/close request, then checks where
// the panes ended, also after the card's layout is forced to run.
inline void CheckSlide(QWidget* card, CardSlider* slider, const std::function<void(bool)>& request,
                       const QString& steps, bool open) {
  QAbstractAnimation* animation = slider->animation();
  for (const QChar step : steps) {
    switch (step.toLatin1()) {
      case 'o': request(true); break;
      case 'c': request(false); break;
      case 'h':
        QVERIFY(animation->state() == QAbstractAnimation::Running);
        animation->setCurrentTime(animation->totalDuration() / 2);
        break;
      case 'e': QTRY_COMPARE(animation->state(), QAbstractAnimation::Stopped); break;
    }
  }
  QCOMPARE(slider->isOpen(), open);
  const CardSlider::Places& places = slider->places();
  QWidget* face = slider->face();
  QWidget* panel = slider->panel();
  for (const char* when : {"after the slide", "after a forced layout"}) {
    QVERIFY2(face->geometry() == (open ? places.faceShifted : places.faceHome), when);
    QVERIFY2(panel->geometry() == (open ? places.panelShown : places.panelHidden), when);
    QVERIFY2(panel->isHidden() == !open, when);
    QVERIFY2(panel->isEnabled() == open, when);
    if (card->layout()) card->layout()->activate();
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  }
}

// The keys every card shares: Return, Enter and Space open and close it,
// others do not. A card adds its own rows after these.
inline void AddToggleKeyRows() {
  QTest::addColumn<int>("key");
  QTest::addColumn<bool>("toggles");
  QTest::newRow("Return") << int(Qt::Key_Return) << true;
  QTest::newRow("Enter") << int(Qt::Key_Enter) << true;
  QTest::newRow("Space") << int(Qt::Key_Space) << true;
  QTest::newRow("A") << int(Qt::Key_A) << false;
  QTest::newRow("Escape") << int(Qt::Key_Escape) << false;
}

// The key reaches the card from the focused face, and once open from the
// panel, which takes the focus; closing gives the focus back to the face
// rather than moving it past the disabled panel. The card must be shown in
// the active window.
inline void CheckKeyToggle(QWidget* card, const std::function<bool()>& isOpen, int key, bool toggles) {
  auto* face = Child<QWidget>(card, "widgetCard");
  auto* panel = Child<QWidget>(card, "widgetOptions");
  QVERIFY(face && panel);
  face->setFocus();
  QTRY_VERIFY(face->hasFocus());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
  QCOMPARE(isOpen(), toggles);
  if (!toggles) return;
  QVERIFY(panel->hasFocus());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
  QVERIFY(!isOpen());
  QVERIFY(face->hasFocus());
}

inline void AddMouseButtonRows() {
  QTest::addColumn<int>("button");
  QTest::newRow("left") << int(Qt::LeftButton);
  QTest::newRow("right") << int(Qt::RightButton);
  QTest::newRow("middle") << int(Qt::MiddleButton);
}

// Any button pressed on the face's `label` opens the card; pressed on the
// face beside the panel, it closes the card again.
inline void CheckMouseToggle(QWidget* card, const std::function<bool()>& isOpen, const char* label, int button) {
  auto* onLabel = Child<QWidget>(card, label);
  auto* face = Child<QWidget>(card, "widgetCard");
  QVERIFY(onLabel && face);
  QTest::mousePress(onLabel, Qt::MouseButton(button));
  QVERIFY(isOpen());
  QTest::mousePress(face, Qt::MouseButton(button), {}, QPoint(150, 20));
  QVERIFY(!isOpen());
}

#endif  // PALVINE_UI_SLIDE_TABLE_H
