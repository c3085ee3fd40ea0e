#ifndef STEPAREAFORM_H
#define STEPAREAFORM_H

#include <QColor>
#include <QLine>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QVector>
#include <QWidget>

#include <array>
#include <optional>

class QLabel;
class QPainter;

namespace Ui {
class StepAreaForm;
}

// The processing screen's three steps (connect, download, configure): a label
// each and, beside it, an icon that follows the progress in degrees, joined by
// vertical lines. The icons hang on the left edge of the invisible progressBar.
// The form's accessible name carries the failure summary; the labels stay
// silent (accessible name ".").
class StepAreaForm : public QWidget {
  Q_OBJECT

 public:
  // What one step paints. No `dot` means no dot, an empty `check` no check
  // mark; `failed` puts the red ring and cross over the icon. `lineToNext` is
  // null for the last step.
  struct StepShape {
    QPoint anchor;
    QRect ring;
    QColor ringColour;
    std::optional<QRect> dot;
    QVector<QPointF> check;
    bool failed = false;
    QLine lineToNext;
    QColor lineColour;
  };

  explicit StepAreaForm(QWidget* parent = nullptr);
  ~StepAreaForm() override;

  // Progress in degrees: 0 clears the failure marks and the summary.
  void setProgress(int v);
  // Marks the failed step from the magnitude of the failing progress code
  // (up to 29 connecting, 30 to 70 downloading, above that configuring).
  void setFailedAt(int magnitude);

  int progress() const { return mProgress; }
  // The marked step (1 to 3), or 0.
  int failedStep() const;

  // Everything the icons paint at progress `v`, given the marked steps and
  // the three anchor points; empty when nothing is painted.
  static QVector<StepShape> shapesAt(int v, const std::array<bool, 3>& failed, const std::array<QPoint, 3>& anchors);
  // The icon's centre beside a label: the bar's horizontal middle, the
  // label's vertical middle (integer halves).
  static QPoint stepAnchorPoint(const QRect& label, const QRect& bar);
  // The growing dot's radius at `v` over the range start to end; -1 before it.
  static int dotRadius(int v, int start, int end);
  // The check mark's polyline at `v` over the range start to end; empty
  // before it.
  static QVector<QPointF> checkMarkPoints(const QPoint& anchor, int v, int start, int end);
  // The cross's two strokes.
  static std::array<QLine, 2> crossStrokes(const QPoint& anchor);
  // The summary spoken for the marked step; empty without a mark.
  static QString accessibleSummary(int failedStep, const QString& l1, const QString& l2, const QString& l3);

 private slots:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::array<QPoint, 3> anchors() const;
  void updateAccessibleName();
  static void drawGrowingDot(QPainter& painter, const QRect& dot);
  static void drawCheckMark(QPainter& painter, const QVector<QPointF>& check);
  static void drawCrossMark(QPainter& painter, const QPoint& anchor);
  static void drawFailedStepIcon(QPainter& painter, const StepShape& step);

  Ui::StepAreaForm* ui;
  int mProgress = 0;
  bool mStep1Failed = false;
  bool mStep2Failed = false;
  bool mStep3Failed = false;
};

#endif  // STEPAREAFORM_H
