#include "confirmationform.h"

#include "overlaysupport.h"
#include "ui_confirmationform.h"

ConfirmationForm::ConfirmationForm(QWidget* parent) : QWidget(parent), ui(new Ui::ConfirmationForm) {
  ui->setupUi(this);
  // The panel gives Cancel its minimum height, too little for the style's
  // padding around a line with accents or descenders.
  ui->pushButtonDeleteCancel->fitPaddingToHeight(ui->pushButtonDeleteCancel->minimumHeight());
  composePanelName(this, ui->label_2, ui->label, ui->pushButtonDeleteOK, ui->pushButtonDeleteCancel);
  setFocus(Qt::OtherFocusReason);
}

ConfirmationForm::~ConfirmationForm() { delete ui; }
