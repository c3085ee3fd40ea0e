/*
 * Draws the processing panel, which has two modes chosen by the angle. Below 360 it draws a grey
 * ring with an orange arc filling clockwise from twelve o'clock, and the step label names the
 * phase. At 360 or more it runs a frame-counted success animation. setProgressAngle switches the
 * mode and starts a 10 ms coarse timer once. timerEvent advances mFrame up to kLastFrame and
 * repaints, and paintEvent picks the ring or the animation by mAngle.
 */
#include "progressareaform.h"

#include <QPainter>
#include <QPen>
#include <QTimerEvent>

#include "mainwindow.h"
#include "ui_progressareaform.h"

namespace {

const QColor kOrange(0xFF, 0x83, 0x00);
constexpr int kFrameMs = 10;
constexpr int kFirstCheckFrame = 81;
constexpr int kSecondStrokeFrame = 96;

// A solid pen; QPen's defaults are the square caps and bevel joins we want.
QPen Pen(QColor colour, int width) {
  QPen pen(colour);
  pen.setWidth(width);
  return pen;
}

void Ellipse(QPainter& painter, QPoint centre, int radius) {
  painter.drawEllipse(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
}

}  // namespace

ProgressAreaForm::ProgressAreaForm(QWidget* parent) : QWidget(parent), ui(new Ui::ProgressAreaForm) {
  ui->setupUi(this);
  ui->stepLabel->setTextFormat(Qt::PlainText);
  setWelcomeMode(true);
}

ProgressAreaForm::~ProgressAreaForm() { delete ui; }

void ProgressAreaForm::setWelcomeMode(bool welcome) {
  if (welcome) {
    ui->successLabel->setText(tr("Welcome!"));
    ui->successLabel->setStyleSheet(QString());
    ui->successLabel2->show();
  } else {
    ui->successLabel->setText(tr("All done. You're good to go!"));
    ui->successLabel->setStyleSheet(QStringLiteral("color: rgb(255, 255, 255);\nbackground-color:transparent;"));
    ui->successLabel2->hide();
  }
}

void ProgressAreaForm::setProgressAngle(int degrees) {
  // Read before mAngle is overwritten: it tells whether an earlier completion already started the
  // animation.
  const bool successShown = mAngle >= 360;
  mAngle = degrees;
  // Any angle below 360, a negative code included, stops a running animation and repaints the
  // ring. mFrame is left as it was and is reset to 0 when the next animation starts.
  if (degrees < 360) {
    if (mTimerId != 0) {
      killTimer(mTimerId);
      mTimerId = 0;
    }
    update();
    return;
  }
  setWelcomeMode(false);
  // A repeated completion keeps the running (or finished) animation: a second
  // timer would double its speed and outlive it.
  if (successShown) return;
  mTimerId = startTimer(kFrameMs, Qt::CoarseTimer);
  mFrame = 0;
}

void ProgressAreaForm::show() {
  QWidget::show();
  if (gMainWindow) gMainWindow->announceWidget(this);
}

void ProgressAreaForm::timerEvent(QTimerEvent* event) {
  // Only the animation's own timer counts; mTimerId 0 means none runs.
  if (event->timerId() != mTimerId || mTimerId == 0) return;
  ++mFrame;
  // The timer stops on frame 100, and that frame stays painted.
  if (mFrame >= kLastFrame) {
    killTimer(mTimerId);
    mTimerId = 0;
  }
  update();
}

void ProgressAreaForm::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (mAngle > 359) {
    drawSuccessAnimation(painter, mFrame);
  } else {
    drawProgressRing(painter, mAngle);
  }
}

QPoint ProgressAreaForm::centre() const { return QPoint((width() - 1) / 2, (height() - 1) / 2); }

void ProgressAreaForm::drawProgressRing(QPainter& painter, int angle) {
  const QPoint c = centre();
  painter.setPen(Pen(Qt::lightGray, 14));
  Ellipse(painter, c, 108);

  // Inset of the arc's square inside the content margins. For a width of 301: (300 - 107) / 4 + 7
  // = 48 + 7 = 55.
  const int k = (width() - 1 - 107) / 4 + 7;
  const QMargins margins = contentsMargins();
  const QRectF arc(margins.left() + k, margins.top() + k, width() - margins.left() - margins.right() - 2 * k,
                   height() - margins.top() - margins.bottom() - 2 * k);
  painter.setPen(Pen(kOrange, 14));
  // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock. 90 * 16 starts
  // at twelve, and a negative span runs clockwise: an angle of 90 gives -1440, a quarter turn.
  painter.drawArc(arc, 90 * 16, -16 * angle);

  painter.setPen(Pen(Qt::white, 4));
  Ellipse(painter, c, 106);

  // Covers 0 to 179 and any negative failure code.
  if (angle <= 179) {
    ui->stepLabel->setText(tr("Connecting..."));
  } else if (angle <= 269) {
    ui->stepLabel->setText(tr("Downloading..."));
  } else {
    ui->stepLabel->setText(tr("Configuring..."));
  }
}

void ProgressAreaForm::drawSuccessAnimation(QPainter& painter, int frame) {
  if (frame >= 1) ui->stepLabel->setText(QString());
  const QPoint c = centre();
  // Frames 0 to 39: the ring, then the disc drawn over it. The disc's radius grows 3 px a frame,
  // so it covers the white ring by about frame 36.
  if (frame <= 39) {
    painter.setPen(Pen(kOrange, 14));
    Ellipse(painter, c, 109);
    painter.setPen(Pen(Qt::white, 5));
    Ellipse(painter, c, 106);
    painter.setPen(QColor(Qt::black));
    painter.setBrush(kOrange);
    Ellipse(painter, c, 3 * frame);
    return;
  }
  // From frame 40 the disc comes first, at a radius of 120 and up. The white ring and the white
  // inner disc of radius 94 go on top, and the check is drawn over them.
  painter.setPen(QColor(Qt::black));
  painter.setBrush(kOrange);
  Ellipse(painter, c, 3 * frame);
  painter.setPen(Pen(Qt::white, 7));
  Ellipse(painter, c, 106);
  painter.setBrush(Qt::white);
  Ellipse(painter, c, 94);
  const QPainterPath check = checkMarkPath(frame, c);
  if (!check.isEmpty()) {
    painter.setPen(Pen(kOrange, 5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(check);
  }
}

QPainterPath ProgressAreaForm::checkMarkPath(int frame, QPoint centre) {
  QPainterPath path;
  if (frame < kFirstCheckFrame) return path;
  const QPointF origin(centre.x() - 41, centre.y() - 34);
  const QPointF p1 = origin + QPointF(3, 41.33);
  const QPointF p2 = origin + QPointF(29.6, 64.13);
  const QPointF p3 = origin + QPointF(79, 3.333);
  // Frame 81 gives 0.05, frame 95 gives 0.75, frame 96 gives 0.8 and frame 100 gives 1.0. Frames
  // past 100 are held at 1.0.
  const qreal share = (qMin(frame, kLastFrame) - 80) / 20.0;
  path.moveTo(p1);
  if (frame < kSecondStrokeFrame) {
    path.lineTo(p1 + (p2 - p1) * share);
    return path;
  }
  path.lineTo(p2);
  // A new subpath for the second stroke, so that each stroke is its own subpath.
  path.moveTo(p2);
  path.lineTo(p2 + (p3 - p2) * share);
  return path;
}
