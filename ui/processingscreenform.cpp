#include "processingscreenform.h"

#include "mainwindow.h"
#include "ui_processingscreenform.h"

ProcessingScreenForm::ProcessingScreenForm(QWidget* parent) : QWidget(parent), ui(new Ui::ProcessingScreenForm) {
  ui->setupUi(this);
  reset();
}

ProcessingScreenForm::~ProcessingScreenForm() { delete ui; }

void ProcessingScreenForm::reset() {
  ui->pushButtonProcessingRetry->hide();
  ui->pushButtonCancel->hide();
}

void ProcessingScreenForm::showAndAnnounce() {
  show();
  if (gMainWindow) gMainWindow->announceWidget(this);
}

void ProcessingScreenForm::setProgress(int) {}

bool ProcessingScreenForm::showResult(const char*, int) { return false; }

void ProcessingScreenForm::on_pushButtonProcessingRetry_clicked() {}
