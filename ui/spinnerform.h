#ifndef SPINNERFORM_H
#define SPINNERFORM_H

#include <QRect>
#include <QWidget>

class QTimer;

namespace Ui {
class SpinnerForm;
}

// The busy spinner: an orange arc that turns clockwise while it is shown.
// Every shown spinner advances one shared counter, once per 10 ms frame.
class SpinnerForm : public QWidget {
  Q_OBJECT

 public:
  // What one paint draws: the arc's rectangle, start and span in sixteenths
  // of a degree, and the pen width.
  struct Arc {
    QRect rect;
    int startAngle;
    int spanAngle;
    qreal penWidth;
  };

  explicit SpinnerForm(QWidget* parent = nullptr);
  ~SpinnerForm() override;

  // The counter after `counter`: 360 runs down to 0, then 0, -1, ..., -359, 0 ...
  static int nextCounter(int counter);
  // The arc drawn at `counter` in a spinner of `size`.
  static Arc arcAt(int counter, QSize size);
  // The shared counter as the last frame left it.
  static int counter();

 public slots:
  void paintEvent(QPaintEvent* event) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  Ui::SpinnerForm* ui;
  QTimer* mFrameTimer = nullptr;
};

#endif  // SPINNERFORM_H
