#include "progressareafailedform.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPen>
#include <QPushButton>
#include <QSpacerItem>

#include "mainwindow.h"
#include "textfit.h"
#include "ui_progressareafailedform.h"

ProgressAreaFailedForm::ProgressAreaFailedForm(QWidget* parent) : QWidget(parent), ui(new Ui::ProgressAreaFailedForm) {
  ui->setupUi(this);
  // A translation longer than the designed width widens Send Logs rather
  // than lose its ends. The room comes first from the indent before the
  // header (beside the wired-only header, a language's usual words for Send
  // Logs need it), then from the header's font. The header keeps asking for
  // its text's width, so that where both fit they share the row as designed.
  QPushButton* sendLogs = ui->pushButtonsendLogs;
  sendLogs->setMaximumWidth(qMax(sendLogs->maximumWidth(), sendLogs->sizeHint().width()));
  QHBoxLayout* row = ui->horizontalLayout_failedscreen;
  const QMargins margins = row->contentsMargins();
  row->insertSpacerItem(0, new QSpacerItem(margins.left(), 0, QSizePolicy::Maximum, QSizePolicy::Minimum));
  row->setContentsMargins(0, margins.top(), margins.right(), margins.bottom());
  shrinkToWidth(ui->headerLabel, kSmallestHeaderPoints, false);
  shrinkToWidth(ui->label, kSmallestHintPoints);
}

ProgressAreaFailedForm::~ProgressAreaFailedForm() { delete ui; }

void ProgressAreaFailedForm::setDefaultHeaderText() { ui->headerLabel->setText(tr("Attention!")); }

void ProgressAreaFailedForm::setDefaultDetailText() {
  ui->labelDetail->setText(tr("Error encountered while connecting to server"));
}

void ProgressAreaFailedForm::setHeaderText(const QString& text) { ui->headerLabel->setText(text); }

void ProgressAreaFailedForm::setDetailText(const QString& text) { ui->labelDetail->setText(text); }

void ProgressAreaFailedForm::setRetryHintVisible(bool visible) { ui->label->setVisible(visible); }

// Through the one main window: the active window may be none (the user
// switched away) or another top-level window.
void ProgressAreaFailedForm::on_pushButtonsendLogs_clicked() {
  if (gMainWindow) gMainWindow->on_pushButtonsendLogs_clicked();
}

void ProgressAreaFailedForm::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  drawFailedCircle(painter);
}

void ProgressAreaFailedForm::drawFailedCircle(QPainter& painter) {
  const int cx = (width() - 1) / 2;
  const int cy = (height() - 1) / 2;
  QPen pen(QColor(0xFE, 0x68, 0x64));
  pen.setWidth(14);
  painter.setPen(pen);
  painter.drawEllipse(cx - 109, cy - 109, 218, 218);
  pen.setColor(Qt::white);
  pen.setWidth(4);
  painter.setPen(pen);
  painter.drawEllipse(cx - 106, cy - 106, 212, 212);
}
