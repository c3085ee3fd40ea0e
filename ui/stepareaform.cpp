/*
 * Draws the processing screen's three step icons from a progress value in degrees (0 to 360).
 * setProgress stores the value, sets the hidden bar and the label styles and asks for a repaint.
 * setFailedAt sets exactly one of the three failure flags, turns the failing magnitude into
 * degrees through setProgress, and then rebuilds the accessible summary. paintEvent reads
 * mProgress and the flags, takes anchor points from the current label and bar geometry, gets plain
 * StepShape values from the static shapesAt and draws them. Because the geometry is all static,
 * the tests can check it without painting.
 */
#include "stepareaform.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>

#include "ui_stepareaform.h"

namespace {

// Fill of the growing dot, and the colour of rings and joining lines once their threshold is
// passed.
const QColor kOrange(0xFF, 0x83, 0x00);
// Style for labels 2 and 3 while the progress is below 34. Label 1 never takes it.
const QString kGreyLabel = QStringLiteral("color: rgb(119, 118, 123);");
// Each ring fills a 26-pixel square around its anchor. The joining lines start and end on the
// ring's edge.
constexpr int kRingRadius = 13;

// Degrees at which each step's icon changes. A threshold "above" turns the
// colour orange once the progress passes it.
struct StepRange {
  // The ring turns orange only when v is strictly greater than this value.
  int ringAbove;
  // From here the dot grows, one pixel of radius per 3 degrees.
  int dotStart;
  int dotEnd;
  // From here the check mark draws in stages.
  int checkStart;
  int checkEnd;
  int lineAbove;  // to the next step
};

// For each step, dotEnd − dotStart is 39, so the dot stops at radius 13, the ring's own radius.
// Each check range of 10 degrees reaches the full mark at its 8th degree. The third step's
// lineAbove is never read, because only steps 0 and 1 get a line.
constexpr StepRange kSteps[3] = {
    {30, 0, 39, 40, 50, 149},
    {269, 150, 189, 190, 200, 299},
    {358, 310, 349, 350, 360, 0},
};

}  // namespace

StepAreaForm::StepAreaForm(QWidget* parent) : QWidget(parent), ui(new Ui::StepAreaForm) {
  ui->setupUi(this);
  setAccessibleName(QString());
  // The bar's range matches the degree scale that setProgress passes in.
  ui->progressBar->setRange(0, 360);
  ui->label1->setStyleSheet(QString());
}

StepAreaForm::~StepAreaForm() { delete ui; }

void StepAreaForm::setProgress(int v) {
  mProgress = v;
  // Below 120 the bar gets v/60, so 90 gives 1 and 119 gives 1. From 120 on it gets v itself.
  ui->progressBar->setValue(v >= 120 ? v : v / 60);
  if (v >= 34) {
    ui->label2->setStyleSheet(QString());
    ui->label3->setStyleSheet(QString());
  } else {
    ui->label2->setStyleSheet(kGreyLabel);
    ui->label3->setStyleSheet(kGreyLabel);
    // A progress of 0 starts a new run: the old failure marks and the spoken summary go.
    if (v == 0) {
      mStep1Failed = mStep2Failed = mStep3Failed = false;
      setAccessibleName(QString());
    }
  }
  update();
}

void StepAreaForm::setFailedAt(int magnitude) {
  // One mark at a time: a refresh that fails after an earlier failure names
  // only its own step.
  mStep1Failed = magnitude <= 29;
  mStep2Failed = magnitude >= 30 && magnitude <= 70;
  mStep3Failed = magnitude >= 71;
  // Clears only the failed step's label style, so a label that setProgress had greyed becomes
  // plain.
  QLabel* failedLabel = mStep1Failed ? ui->label1 : mStep2Failed ? ui->label2 : ui->label3;
  failedLabel->setStyleSheet(QString());
  // m × 3.6, truncated, without rounding through floating point.
  setProgress(int(qint64(magnitude) * 36 / 10));
  // Runs after setProgress, so the summary is set after any clearing that a progress of 0 does
  // there.
  updateAccessibleName();
}

// Checks the flags in step order. The first set flag wins, and 0 means no flag is set.
int StepAreaForm::failedStep() const { return mStep1Failed ? 1 : mStep2Failed ? 2 : mStep3Failed ? 3 : 0; }

// Steps before the failed one read "successful", and steps after it read "not initiated".
QString StepAreaForm::accessibleSummary(int failedStep, const QString& l1, const QString& l2, const QString& l3) {
  switch (failedStep) {
    case 1:
      return l1 + QStringLiteral(" failed. ") + l2 + QStringLiteral(" not initiated. ") + l3 +
             QStringLiteral(" not initiated");
    case 2:
      return l1 + QStringLiteral(" successful. ") + l2 + QStringLiteral(" failed. ") + l3 +
             QStringLiteral(" not initiated");
    case 3:
      return l1 + QStringLiteral(" successful. ") + l2 + QStringLiteral(" successful. ") + l3 +
             QStringLiteral(" failed");
    default:
      return QString();
  }
}

void StepAreaForm::updateAccessibleName() {
  const QString summary =
      accessibleSummary(failedStep(), ui->label1->text(), ui->label2->text(), ui->label3->text());
  // An empty summary (no mark) keeps whatever name the form already has.
  if (!summary.isEmpty()) setAccessibleName(summary);
}

QPoint StepAreaForm::stepAnchorPoint(const QRect& label, const QRect& bar) {
  // Integer halves: a bar at left 10 with width 25 gives x = 22.
  return QPoint(bar.left() + bar.width() / 2, label.top() + label.height() / 2);
}

int StepAreaForm::dotRadius(int v, int start, int end) {
  if (v < start) return -1;
  // The value is clamped at end, and the division truncates. With v = 160 and start = 150 the
  // radius is 3; anything past 189 gives 13.
  return (std::min(v, end) - start) / 3;
}

QVector<QPointF> StepAreaForm::checkMarkPoints(const QPoint& anchor, int v, int start, int end) {
  if (v < start) return {};
  // Stages by the offset from start: offsets 0–2 give stage 0, 3–4 give 1, 5–7 give 2, and 8 or
  // more give 3.
  const int stage = int((std::min(v, end) - start) / 2.5);
  const qreal x = anchor.x();
  const qreal y = anchor.y();
  // Three corners around the anchor: a short stroke down to b, then a long stroke up to c.
  const QPointF a(x - 6, y + 1);
  const QPointF b(x - 1.8, y + 4.6);
  const QPointF c(x + 6, y - 5);
  // The halfway points fall on whole pixels (truncated toward zero).
  const QPointF m1(int((a.x() + b.x()) / 2), int((a.y() + b.y()) / 2));
  const QPointF m2(int((b.x() + c.x()) / 2), int((b.y() + c.y()) / 2));
  // Stage 0 draws half the first stroke, stage 1 the whole of it, stage 2 adds half the second
  // stroke, and stage 3 draws the full mark.
  switch (stage) {
    case 0:
      return {a, m1};
    case 1:
      return {a, b};
    case 2:
      return {a, b, m2};
    default:
      return {a, b, c};
  }
}

std::array<QLine, 2> StepAreaForm::crossStrokes(const QPoint& anchor) {
  const int x = anchor.x();
  const int y = anchor.y();
  // Both diagonals of an 11-pixel box around the anchor.
  return {QLine(x - 6, y + 6, x + 5, y - 5), QLine(x - 6, y - 5, x + 5, y + 6)};
}

QVector<StepAreaForm::StepShape> StepAreaForm::shapesAt(int v, const std::array<bool, 3>& failed,
                                                        const std::array<QPoint, 3>& anchors) {
  QVector<StepShape> shapes;
  // A value of 0, or one above 360, gives no shapes, so nothing at all is painted.
  if (v == 0 || v > 360) return shapes;
  for (int i = 0; i < 3; ++i) {
    const StepRange& range = kSteps[i];
    const QPoint p = anchors[i];
    StepShape step;
    step.anchor = p;
    step.ring = QRect(p.x() - kRingRadius, p.y() - kRingRadius, 2 * kRingRadius, 2 * kRingRadius);
    step.ringColour = v > range.ringAbove ? kOrange : QColor(Qt::darkGray);
    step.failed = failed[i];
    const int r = dotRadius(v, range.dotStart, range.dotEnd);
    // A failed step gets no dot: its red ring and cross take the dot's place.
    if (!step.failed && r >= 0) step.dot = QRect(p.x() - r, p.y() - r, 2 * r, 2 * r);
    step.check = checkMarkPoints(p, v, range.checkStart, range.checkEnd);
    // Only the first two steps get a line, so the last step's lineToNext stays a null QLine.
    if (i < 2) {
      const QPoint next = anchors[i + 1];
      // The line runs from the bottom of this ring to the top of the next one.
      step.lineToNext = QLine(p.x(), p.y() + kRingRadius, next.x(), next.y() - kRingRadius);
      // After a failed first step the line keeps the failure ring's pen.
      step.lineColour = i == 0 && step.failed ? QColor(Qt::red) : v > range.lineAbove ? kOrange : QColor(Qt::darkGray);
    }
    shapes.append(step);
  }
  return shapes;
}

std::array<QPoint, 3> StepAreaForm::anchors() const {
  // Read on every paint, so the icons follow any change in the layout.
  const QRect bar = ui->progressBar->geometry();
  return {stepAnchorPoint(ui->label1->geometry(), bar), stepAnchorPoint(ui->label2->geometry(), bar),
          stepAnchorPoint(ui->label3->geometry(), bar)};
}

void StepAreaForm::drawGrowingDot(QPainter& painter, const QRect& dot) {
  // save/restore keeps the black pen and orange brush from reaching the next step's ring.
  painter.save();
  painter.setPen(QColor(Qt::black));
  painter.setBrush(kOrange);
  painter.drawEllipse(dot);
  painter.restore();
}

void StepAreaForm::drawCheckMark(QPainter& painter, const QVector<QPointF>& check) {
  painter.save();
  // A white 2-pixel stroke drawn over the orange dot.
  painter.setPen(QPen(Qt::white, 2));
  QPainterPath path(check.first());
  for (int i = 1; i < check.size(); ++i) path.lineTo(check[i]);
  painter.drawPath(path);
  painter.restore();
}

void StepAreaForm::drawCrossMark(QPainter& painter, const QPoint& anchor) {
  painter.save();
  painter.setPen(QPen(Qt::red, 2));
  QPainterPath path;
  // moveTo starts a separate subpath for each stroke, so the two diagonals are not joined.
  for (const QLine& stroke : crossStrokes(anchor)) {
    path.moveTo(stroke.p1());
    path.lineTo(stroke.p2());
  }
  painter.drawPath(path);
  painter.restore();
}

void StepAreaForm::drawFailedStepIcon(QPainter& painter, const StepShape& step) {
  // No save: the red pen stays on the painter for what follows.
  painter.setPen(QPen(Qt::red, 3));
  // Drawn over the ring that paintEvent has already drawn in the step's own colour.
  painter.drawEllipse(step.ring);
  drawCrossMark(painter, step.anchor);
}

void StepAreaForm::paintEvent(QPaintEvent*) {
  const QVector<StepShape> shapes =
      shapesAt(mProgress, {mStep1Failed, mStep2Failed, mStep3Failed}, anchors());
  // Returns before the QPainter is created, so an empty shape list costs nothing.
  if (shapes.isEmpty()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  for (int i = 0; i < shapes.size(); ++i) {
    const StepShape& step = shapes[i];
    // Drawing order for each step: ring, dot, check mark, failure overlay, then the line. Each
    // later item is painted on top of the earlier ones.
    painter.setPen(QPen(step.ringColour, 3));
    painter.drawEllipse(step.ring);
    if (step.dot) drawGrowingDot(painter, *step.dot);
    if (!step.check.isEmpty()) drawCheckMark(painter, step.check);
    if (step.failed) drawFailedStepIcon(painter, step);
    if (step.lineToNext.isNull()) continue;
    // A failed first step keeps the red 3-pixel pen that drawFailedStepIcon left on the painter.
    // Every other line gets its own colour.
    if (!(i == 0 && step.failed)) painter.setPen(QPen(step.lineColour, 3));
    painter.drawLine(step.lineToNext);
  }
}
