#include "confirmationform2.h"

#include "overlaysupport.h"
#include "ui_confirmationform2.h"

ConfirmationForm2::ConfirmationForm2(QWidget* parent) : QWidget(parent), ui(new Ui::ConfirmationForm2) {
  ui->setupUi(this);
  // The panel gives Cancel its minimum height, too little for the style's
  // padding around a line with accents or descenders.
  ui->pushButtonRevokeCancel->fitPaddingToHeight(ui->pushButtonRevokeCancel->minimumHeight());
  composePanelName(this, ui->label_2, ui->label, ui->pushButtonRevokeOK, ui->pushButtonRevokeCancel);
  setFocus(Qt::OtherFocusReason);
}

ConfirmationForm2::~ConfirmationForm2() { delete ui; }

// The spoken name follows the wording, or a screen reader would speak the
// other device's warning.
void ConfirmationForm2::setTitle(const QString& text) {
  ui->label_2->setText(text);
  composePanelName(this, ui->label_2, ui->label, ui->pushButtonRevokeOK, ui->pushButtonRevokeCancel);
}

void ConfirmationForm2::setMessage(const QString& text) {
  ui->label->setText(text);
  composePanelName(this, ui->label_2, ui->label, ui->pushButtonRevokeOK, ui->pushButtonRevokeCancel);
}
