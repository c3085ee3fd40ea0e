#include "spinnerform.h"

#include <QPainter>
#include <QPen>
#include <QTimer>

#include <algorithm>

#include "ui_spinnerform.h"

namespace {

constexpr int kFrameMs = 10;
constexpr int kSixteenthsPerStep = 18;  // 1.125 degrees
constexpr int kSpanSixteenths = 4860;   // 303.75 degrees
const QColor kArcColour(255, 103, 0);

// Shared by every spinner of the process.
int gCounter = 360;

}  // namespace

SpinnerForm::SpinnerForm(QWidget* parent) : QWidget(parent), ui(new Ui::SpinnerForm) {
  ui->setupUi(this);
  // One timer drives the frames: a repaint from elsewhere draws the arc where
  // it stands, so neither the speed nor the number of frames grows with it.
  mFrameTimer = new QTimer(this);
  mFrameTimer->setTimerType(Qt::PreciseTimer);
  mFrameTimer->setInterval(kFrameMs);
  connect(mFrameTimer, &QTimer::timeout, this, [this] {
    gCounter = nextCounter(gCounter);
    update();
  });
}

SpinnerForm::~SpinnerForm() { delete ui; }

int SpinnerForm::nextCounter(int counter) { return (counter - 1) % 360; }

SpinnerForm::Arc SpinnerForm::arcAt(int counter, QSize size) {
  const int side = std::min(size.width(), size.height()) - 10;
  return {QRect(5, 5, side, side), counter * kSixteenthsPerStep, kSpanSixteenths, 0.06 * side};
}

int SpinnerForm::counter() { return gCounter; }

void SpinnerForm::paintEvent(QPaintEvent*) {
  const Arc arc = arcAt(gCounter, size());
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(kArcColour);
  pen.setWidthF(arc.penWidth);
  pen.setCapStyle(Qt::SquareCap);
  pen.setJoinStyle(Qt::BevelJoin);
  painter.setPen(pen);
  painter.drawArc(arc.rect, arc.startAngle, arc.spanAngle);
}

void SpinnerForm::showEvent(QShowEvent* event) {
  mFrameTimer->start();
  QWidget::showEvent(event);
}

void SpinnerForm::hideEvent(QHideEvent* event) {
  mFrameTimer->stop();
  QWidget::hideEvent(event);
}
