#ifndef PROGRESSAREAFAILEDFORM_H
#define PROGRESSAREAFAILEDFORM_H

#include <QWidget>

namespace Ui {
class ProgressAreaFailedForm;
}

// The processing screen's failure panel: a red ring around the failure
// picture, a header and a detail line, the Retry hint, and a Send Logs button
// that reaches the main window's own Send Logs slot.
class ProgressAreaFailedForm : public QWidget {
  Q_OBJECT

 public:
  explicit ProgressAreaFailedForm(QWidget* parent = nullptr);
  ~ProgressAreaFailedForm() override;

  // The smallest font the header and the Retry hint shrink to for a long
  // text.
  static constexpr qreal kSmallestHeaderPoints = 9;
  static constexpr qreal kSmallestHintPoints = 7;

  void setDefaultHeaderText();
  void setDefaultDetailText();
  void setHeaderText(const QString& text);
  void setDetailText(const QString& text);
  void setRetryHintVisible(bool visible);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private slots:
  void on_pushButtonsendLogs_clicked();

 private:
  void drawFailedCircle(QPainter& painter);

  Ui::ProgressAreaFailedForm* ui;
};

#endif  // PROGRESSAREAFAILEDFORM_H
