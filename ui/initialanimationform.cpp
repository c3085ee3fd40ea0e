#include "initialanimationform.h"

#include <QEvent>
#include <QPainter>
#include <QPen>
#include <QTimer>

#include <algorithm>

#include "ui_initialanimationform.h"

namespace {

constexpr int kTickMs = 20;
constexpr int kCycleMs = 1800;

// One ring's course through the cycle: when it shows, how it grows, its pen.
struct RingPath {
  int start;
  int end;
  qreal startRadius;
  qreal endRadius;
  int penWidth;
};

constexpr RingPath kRings[] = {
    {0, 545, 143, 163, 2},
    {227, 987, 109, 134, 5},
    {545, 1321, 82, 107, 10},
};

const QColor kRingColour(255, 131, 0);

}  // namespace

InitialAnimationForm::InitialAnimationForm(QWidget* parent)
    : QWidget(parent), ui(new Ui::InitialAnimationForm), mEmblem(QStringLiteral(":/svg/res/raster/main.svg")) {
  ui->setupUi(this);
  mTimer = new QTimer(this);
  mTimer->setInterval(kTickMs);
  connect(mTimer, &QTimer::timeout, this, &InitialAnimationForm::nextAnimationFrame);
  takeFrame();
}

// The contents rectangle already leaves out the margins. Taken at
// construction and when the margins change: a resize moves neither the emblem
// nor the rings.
void InitialAnimationForm::takeFrame() { mFrameRect = QRectF(contentsRect()); }

bool InitialAnimationForm::event(QEvent* event) {
  if (event->type() == QEvent::ContentsRectChange) takeFrame();
  return QWidget::event(event);
}

InitialAnimationForm::~InitialAnimationForm() {
  delete mTimer;
  delete ui;
}

InitialAnimationForm::RingFrame InitialAnimationForm::ringsAt(int counter) {
  RingFrame frame{{}, counter};
  int number = 0;
  for (const RingPath& ring : kRings) {
    ++number;
    if (ring.start <= frame.counter && frame.counter <= ring.end) {
      const qreal t = qreal(frame.counter - ring.start) / qreal(ring.end - ring.start);
      frame.rings.append({number, ring.startRadius + (ring.endRadius - ring.startRadius) * t, 0.5 * t, ring.penWidth});
    } else if (frame.counter > kCycleMs) {
      // The rings after this one see the new cycle's counter.
      frame.counter = 0;
    }
  }
  return frame;
}

QSize InitialAnimationForm::sizeHint() const { return QSize(348, 323); }

QSize InitialAnimationForm::minimumSizeHint() const { return QSize(348, 323); }

void InitialAnimationForm::nextAnimationFrame() {
  // Without a paint in between (window minimised) the counter would run on
  // towards overflow; it waits just past the cycle for the paint that resets it.
  mAnimationFrame = std::min(mAnimationFrame + kTickMs, kCycleMs + kTickMs);
  update();
}

void InitialAnimationForm::paintEvent(QPaintEvent*) {
  const float w = float(mFrameRect.width());
  const float h = float(mFrameRect.height());
  const float m = std::min(w, h);
  {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF origin = mFrameRect.topLeft();
    mEmblem.render(&painter, QRectF(origin.x() + (w / 2) * 0.66f, origin.y() + (h / 2) * 0.66f, m - m * 0.66f,
                                    m - m * 0.66f));
  }

  const RingFrame frame = ringsAt(mAnimationFrame);
  mAnimationFrame = frame.counter;
  const QPointF centre = mFrameRect.center();
  for (const Ring& ring : frame.rings) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(ring.opacity);
    painter.setPen(QPen(kRingColour, ring.penWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(centre.x() - ring.radius, centre.y() - ring.radius, 2 * ring.radius, 2 * ring.radius));
  }
}

void InitialAnimationForm::showEvent(QShowEvent* event) {
  // The animation runs only while it can be seen, each time from the start.
  mAnimationFrame = 0;
  mTimer->start();
  QWidget::showEvent(event);
}

void InitialAnimationForm::hideEvent(QHideEvent* event) {
  mTimer->stop();
  QWidget::hideEvent(event);
}
