// End states of a card's options slide, shared by the tests of every card
// that slides with CardSlider.
#ifndef PALVINE_UI_SLIDE_TABLE_H
#define PALVINE_UI_SLIDE_TABLE_H

#include <QAbstractAnimation>
#include <QApplication>
#include <QLayout>
#include <QtTest>

#include <functional>

#include "cardslider.h"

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

#endif  // PALVINE_UI_SLIDE_TABLE_H
