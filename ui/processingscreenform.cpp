#include "processingscreenform.h"

#include <cstdlib>

#include "enginetext.h"
#include "mainwindow.h"
#include "ui_processingscreenform.h"

namespace {

// The engine's code for a wired-only profile on a device without a wired
// interface.
constexpr int kNoWiredInterface = 18;

void Announce(QWidget* widget) {
  if (gMainWindow) gMainWindow->announceWidget(widget);
}

}  // namespace

ProcessingScreenForm::ProcessingScreenForm(QWidget* parent) : QWidget(parent), ui(new Ui::ProcessingScreenForm) {
  ui->setupUi(this);
  ui->pushButtonCancel->fitPaddingToHeight(ui->pushButtonCancel->minimumHeight());
  reset();
}

ProcessingScreenForm::~ProcessingScreenForm() { delete ui; }

void ProcessingScreenForm::reset() {
  ui->pushButtonCancel->hide();
  ui->pushButtonProcessingRetry->hide();
  // Not the panel's own show(), which announces: the window announces the
  // screen itself once it shows it.
  ui->widgetProgressArea->setVisible(true);
  ui->widgetProgressAreaFailed->hide();
  ui->widgetProgressArea->setWelcomeMode(true);
  // Nothing of the last run stays (its arc, its failed step's cross) while a
  // new add waits for the engine to take it.
  ui->widgetProgressArea->setProgressAngle(0);
  ui->widgetStepArea->setProgress(0);
}

void ProcessingScreenForm::showAndAnnounce() {
  show();
  Announce(this);
}

void ProcessingScreenForm::setProgress(int degrees) {
  if (degrees == -1) return;
  ui->widgetProgressArea->setProgressAngle(degrees);
  ui->widgetStepArea->setProgress(degrees);
  if (degrees != 0) return;
  ui->widgetProgressArea->setVisible(true);
  ui->widgetProgressAreaFailed->hide();
  ui->pushButtonProcessingRetry->hide();
  ui->pushButtonCancel->hide();
  ui->widgetStepArea->setProgress(0);
  if (isVisible()) Announce(ui->widgetProgressArea);
}

bool ProcessingScreenForm::showResult(const char* detail, int percent) {
  const bool result = OperationSucceeded(QByteArray(detail));
  if (result && percent >= 100) return true;

  ProgressAreaFailedForm* failed = ui->widgetProgressAreaFailed;
  failed->setDefaultHeaderText();
  failed->setDefaultDetailText();
  ui->widgetProgressArea->hide();
  failed->show();
  failed->setRetryHintVisible(true);
  failed->setMinimumWidth(352);
  ui->pushButtonProcessingRetry->show();
  ui->pushButtonCancel->show();

  const int magnitude = std::abs(percent);
  ui->widgetStepArea->setFailedAt(magnitude);
  if (magnitude == kNoWiredInterface) {
    // Kept in English in every locale.
    failed->setHeaderText(QStringLiteral("Unsupported Device!"));
    failed->setDetailText(QStringLiteral("This device does not have wired capability."));
    failed->setRetryHintVisible(false);
  }
  return result;
}

// Retry belongs to the main window, which binds it by name.
void ProcessingScreenForm::on_pushButtonProcessingRetry_clicked() {}
