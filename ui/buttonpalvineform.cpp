#include "buttonpalvineform.h"

#include "focusmark.h"
#include "ui_buttonpalvineform.h"

ButtonPalvineForm::ButtonPalvineForm(QWidget* parent) : QPushButton(parent), ui(new Ui::ButtonPalvineForm) {
  ui->setupUi(this);
  // The style's own focus frame barely darkens the orange: white, as on the
  // cards' orange option panels.
  FocusMark::attach(this, Qt::white);
}

ButtonPalvineForm::~ButtonPalvineForm() { delete ui; }
