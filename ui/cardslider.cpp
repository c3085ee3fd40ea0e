/*
 * Moves a card's face and options panel between a closed and an open layout. Their rectangles come
 * from placesFor and are recomputed whenever the card is resized or changes direction. open and
 * close flip mOpen at once and start one shared animation group. The group's finished signal calls
 * slideEnded, which hides the panel only if the card is still closed. Event filters on the card
 * and face handle resizing and scroll a focused card into view.
 */
#include "cardslider.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLayout>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

#include "focusmark.h"

CardSlider::Places CardSlider::placesFor(QSize size, int panelWidth, Qt::LayoutDirection direction) {
  const int w = size.width();
  const int h = size.height();
  // Right to left the shift is zero, so the shifted face equals the home face and only the panel
  // moves.
  const int shift = direction == Qt::RightToLeft ? 0 : panelWidth;
  // Worked example: a 400×80 card with a 120-wide panel, left to right, gives these places. Face
  // home is (0,0,400,80) and face shifted is (-120,0,400,80). Panel hidden is (400,0,120,80) and
  // panel shown is (280,0,120,80).
  return {QRect(0, 0, w, h), QRect(-shift, 0, w, h), QRect(w, 0, panelWidth, h),
          QRect(w - panelWidth, 0, panelWidth, h)};
}

CardSlider::CardSlider(QWidget* card, QWidget* face, QWidget* panel)
    : QObject(card),
      mCard(card),
      mFace(face),
      mPanel(panel),
      mPlaces(placesFor(card->size(), panel->maximumWidth(), card->layoutDirection())),
      mGroup(new QParallelAnimationGroup(this)),
      mFaceSlide(new QPropertyAnimation(face, "geometry", mGroup)),
      mPanelSlide(new QPropertyAnimation(panel, "geometry", mGroup)) {
  // With the layout left on, it would reposition the panes on every resize and undo the geometry
  // set below.
  if (card->layout()) card->layout()->setEnabled(false);
  // The face's children cover any frame the face itself could draw.
  FocusMark::attach(face, face->palette().color(QPalette::Highlight));
  face->installEventFilter(this);
  card->installEventFilter(this);
  mGroup->addAnimation(mFaceSlide);
  mGroup->addAnimation(mPanelSlide);
  // Fires only when the group runs to its end; a stop() before then emits nothing.
  connect(mGroup, &QAbstractAnimation::finished, this, &CardSlider::slideEnded);
  mPanel->hide();
  mPanel->setEnabled(false);
  mPanel->setGeometry(mPlaces.panelHidden);
  mFace->setGeometry(mPlaces.faceHome);
}

QAbstractAnimation* CardSlider::animation() const { return mGroup; }

bool CardSlider::eventFilter(QObject* watched, QEvent* event) {
  if (watched == mCard && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange)) {
    replace();
    return false;
  }
  // Tab from outside a scrolled list does not scroll it: the card with the
  // focus scrolls into view itself.
  if (watched == mFace && event->type() == QEvent::FocusIn) {
    // Walks up the card's parents and uses only the nearest scroll area.
    for (QWidget* parent = mCard->parentWidget(); parent; parent = parent->parentWidget()) {
      if (auto* area = qobject_cast<QScrollArea*>(parent)) {
        area->ensureWidgetVisible(mCard, 0, 0);
        break;
      }
    }
  }
  return false;
}

bool CardSlider::open(bool slide) {
  // A second open while opening would restart the slide from wherever it is.
  if (mOpen) return false;
  mOpen = true;
  mPanel->setEnabled(true);
  mPanel->show();
  if (slide) {
    slideTo(mPlaces.faceShifted, mPlaces.panelShown);
  } else {
    mGroup->stop();
    mFace->setGeometry(mPlaces.faceShifted);
    mPanel->setGeometry(mPlaces.panelShown);
  }
  // The focus moves only after show() and setEnabled(true), since a hidden or disabled widget
  // cannot take it.
  mPanel->setFocus(Qt::OtherFocusReason);
  return true;
}

bool CardSlider::close() {
  if (!mOpen) return false;
  mOpen = false;
  // Disabling a panel that holds the focus would pass it on to whatever
  // widget comes next; the face keeps it on this card instead.
  QWidget* focus = QApplication::focusWidget();
  // Checked before setEnabled(false), because disabling first would already have moved the focus
  // elsewhere.
  if (focus && (focus == mPanel || mPanel->isAncestorOf(focus))) mFace->setFocus(Qt::OtherFocusReason);
  mPanel->setEnabled(false);
  slideTo(mPlaces.faceHome, mPlaces.panelHidden);
  return true;
}

bool CardSlider::isToggleKey(int key) {
  return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

void CardSlider::setKeyboardFocus(bool enabled) {
  mFace->setFocusPolicy(enabled ? Qt::TabFocus : Qt::NoFocus);
  for (QAbstractButton* button : mPanel->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly)) {
    button->setFocusPolicy(enabled ? Qt::StrongFocus : Qt::NoFocus);
  }
}

QString CardSlider::spokenName(const QStringList& parts) {
  QString name;
  for (const QString& part : parts) {
    if (!part.isEmpty()) name += part + QStringLiteral(". ");
  }
  return name;
}

void CardSlider::replace() {
  const Places places = placesFor(mCard->size(), mPanel->maximumWidth(), mCard->layoutDirection());
  // Returns early when both face rectangles are unchanged, for example on a resize that keeps the
  // same size.
  if (places.faceHome == mPlaces.faceHome && places.faceShifted == mPlaces.faceShifted) return;
  mPlaces = places;
  mGroup->stop();
  mFace->setGeometry(mOpen ? mPlaces.faceShifted : mPlaces.faceHome);
  mPanel->setGeometry(mOpen ? mPlaces.panelShown : mPlaces.panelHidden);
  // A closed card's panel, left visible by a stopped slide, is hidden here.
  slideEnded();
}

void CardSlider::slideTo(const QRect& face, const QRect& panel) {
  // A stopped group emits no finished(): a reversal cancels the pending hide.
  mGroup->stop();
  // The panel always travels; the face stays right to left.
  const QRect panelFrom = mPanel->geometry();
  // Measured on the panel's x alone, because right to left the face does not move.
  const int distance = std::abs(panel.x() - panelFrom.x());
  if (distance == 0) {
    mFace->setGeometry(face);
    mPanel->setGeometry(panel);
    slideEnded();
    return;
  }
  // A reversal mid-slide goes back at the same speed.
  const int full = std::max(1, std::abs(mPlaces.panelHidden.x() - mPlaces.panelShown.x()));
  // Worked example with the card above: full is 400−280 = 120, so a reversal halfway, at 60
  // pixels, takes 250×60/120 = 125 ms. The max keeps the duration above zero.
  const int duration = std::max(1, kSlideMs * std::min(distance, full) / full);
  mFaceSlide->setStartValue(mFace->geometry());
  mFaceSlide->setEndValue(face);
  mPanelSlide->setStartValue(panelFrom);
  mPanelSlide->setEndValue(panel);
  mFaceSlide->setDuration(duration);
  mPanelSlide->setDuration(duration);
  mGroup->start();
}

void CardSlider::slideEnded() {
  // While the card is open or opening, the panel stays shown.
  if (!mOpen) mPanel->hide();
}
