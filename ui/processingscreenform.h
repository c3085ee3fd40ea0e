#ifndef PROCESSINGSCREENFORM_H
#define PROCESSINGSCREENFORM_H

#include <QWidget>

namespace Ui {
class ProcessingScreenForm;
}

// Screen 1: a provisioning request while the engine runs it and how it ended
// (the progress ring or the failure panel, the step indicator, and Retry and
// Cancel after a failure). The main window binds pushButtonProcessingRetry and
// pushButtonCancel by name.
class ProcessingScreenForm : public QWidget {
  Q_OBJECT

 public:
  explicit ProcessingScreenForm(QWidget* parent = nullptr);
  ~ProcessingScreenForm() override;

  // Back to the progress ring with the welcome texts.
  void reset();
  // Shows the screen and has the main window announce it.
  void showAndAnnounce();
  // Degrees 0 to 360 to both the ring and the step indicator, or a failed
  // request's negative code; -1 changes nothing.
  void setProgress(int degrees);
  // Reads the operation's status text and its progress code; anything but a
  // success shows the failure view. Returns the status text's "result".
  bool showResult(const char* detail, int percent);

 private slots:
  void on_pushButtonProcessingRetry_clicked();

 private:
  Ui::ProcessingScreenForm* ui;
};

#endif  // PROCESSINGSCREENFORM_H
