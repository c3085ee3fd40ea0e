/*
 * Draws a rounded focus frame as a transparent child laid over its target. An event filter on the
 * target resizes the frame and shows or hides it on focus and enable changes. It shows only while
 * the target is focused, enabled and in a window where the focus last moved by keyboard.
 */
#include "focusmark.h"

#include <QEvent>
#include <QPainter>

FocusMark* FocusMark::attach(QWidget* target, const QColor& colour) { return new FocusMark(target, colour); }

FocusMark::FocusMark(QWidget* target, const QColor& colour) : QWidget(target), mTarget(target), mColour(colour) {
  setObjectName(QStringLiteral("focusMark"));
  // Clicks pass through the frame to the target beneath it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  setGeometry(target->rect());
  // The frame stays hidden until the first focus event calls follow().
  hide();
  target->installEventFilter(this);
}

bool FocusMark::eventFilter(QObject* watched, QEvent* event) {
  if (watched == mTarget) {
    switch (event->type()) {
      case QEvent::FocusIn:
      case QEvent::FocusOut:
      case QEvent::EnabledChange:
        follow();
        break;
      case QEvent::Resize:
        setGeometry(mTarget->rect());
        break;
      case QEvent::ChildAdded:
        // Children added later would paint over the mark.
        if (isVisible()) raise();
        break;
      default:
        break;
    }
  }
  return false;
}

void FocusMark::follow() {
  const bool shown = mTarget->hasFocus() && mTarget->isEnabled() &&
                     mTarget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
  if (shown) raise();
  setVisible(shown);
}

void FocusMark::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(mColour, kWidth));
  painter.setBrush(Qt::NoBrush);
  // Worked example: with kWidth 2 the inset is 2, so the 2-pixel pen spans from 1 to 3 pixels
  // inside each edge and is never clipped.
  const qreal inset = kWidth / 2.0 + 1;
  painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 2, 2);
}
