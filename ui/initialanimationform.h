#ifndef INITIALANIMATIONFORM_H
#define INITIALANIMATIONFORM_H

#include <QRectF>
#include <QSvgRenderer>
#include <QVector>
#include <QWidget>

class QTimer;

namespace Ui {
class InitialAnimationForm;
}

// The consent screen's emblem with three orange rings that grow outwards and
// fade in, one cycle of about 1.8 s.
class InitialAnimationForm : public QWidget {
  Q_OBJECT

 public:
  // One ring to draw: its number in the ring table (1 outermost, 3 innermost),
  // radius in pixels, painter opacity and pen width.
  struct Ring {
    int number;
    qreal radius;
    qreal opacity;
    int penWidth;
  };
  // What one paint draws for a counter value, and the counter after it.
  struct RingFrame {
    QVector<Ring> rings;
    int counter;
  };

  explicit InitialAnimationForm(QWidget* parent = nullptr);
  ~InitialAnimationForm() override;

  // The rings of the paint at animation counter `counter` (milliseconds into
  // the cycle); a counter past the cycle comes back as 0.
  static RingFrame ringsAt(int counter);

  int animationFrame() const { return mAnimationFrame; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 public slots:
  void nextAnimationFrame();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void takeFrame();

  Ui::InitialAnimationForm* ui;
  int mAnimationFrame = 0;
  QTimer* mTimer = nullptr;
  QRectF mFrameRect;
  QSvgRenderer mEmblem;
};

#endif  // INITIALANIMATIONFORM_H
