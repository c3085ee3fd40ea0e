#ifndef PROGRESSAREAFORM_H
#define PROGRESSAREAFORM_H

#include <QPainterPath>
#include <QWidget>

class QPainter;

namespace Ui {
class ProgressAreaForm;
}

// The processing screen's progress panel: a ring that fills clockwise with the
// progress and names the current phase, and a one-second success animation
// (a growing orange disc with a check mark) once the request completes.
class ProgressAreaForm : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kLastFrame = 100;

  explicit ProgressAreaForm(QWidget* parent = nullptr);
  ~ProgressAreaForm() override;

  // Welcome texts while a request runs; the all-done text, white over the
  // success disc, once it has completed.
  void setWelcomeMode(bool welcome);
  // Degrees 0 to 359 (or a failed request's negative code) show the ring;
  // 360 and more start the success animation.
  void setProgressAngle(int degrees);

  int angle() const { return mAngle; }
  int frame() const { return mFrame; }
  // The success animation's timer, 0 when none runs.
  int animationTimerId() const { return mTimerId; }

  // The check mark of success frame `frame` around the panel centre `centre`:
  // one subpath per stroke, empty before frame 81.
  static QPainterPath checkMarkPath(int frame, QPoint centre);

 public slots:
  // Shows the panel and has the main window announce it.
  void show();

 protected:
  void timerEvent(QTimerEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QPoint centre() const;
  void drawProgressRing(QPainter& painter, int angle);
  void drawSuccessAnimation(QPainter& painter, int frame);

  Ui::ProgressAreaForm* ui;
  int mTimerId = 0;
  int mAngle = 0;
  int mFrame = 0;
};

#endif  // PROGRESSAREAFORM_H
