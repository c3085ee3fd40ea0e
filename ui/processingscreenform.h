// The processing screen (screen 1): the progress of a provisioning request
// and how it ended; after a failure its buttons pushButtonProcessingRetry and
// pushButtonCancel, which the main window binds by name.
#ifndef PROCESSINGSCREENFORM_H
#define PROCESSINGSCREENFORM_H

#include <QWidget>

namespace Ui {
class ProcessingScreenForm;
}

class ProcessingScreenForm : public QWidget {
  Q_OBJECT

 public:
  explicit ProcessingScreenForm(QWidget* parent = nullptr);
  ~ProcessingScreenForm() override;

  // Back to the progress view, Retry and Cancel hidden.
  void reset();
  // Shows the screen and has the main window announce it.
  void showAndAnnounce();
  // Progress in degrees (0 to 360), or a failed request's negative code.
  void setProgress(int degrees);
  // Evaluates the status document and the progress code; returns the
  // document's `result`.
  bool showResult(const char* detail, int percent);

 private slots:
  void on_pushButtonProcessingRetry_clicked();

 private:
  Ui::ProcessingScreenForm* ui;
};

#endif  // PROCESSINGSCREENFORM_H
