#include "buttonpalvineform.h"

#include "ui_buttonpalvineform.h"

ButtonPalvineForm::ButtonPalvineForm(QWidget* parent) : QPushButton(parent), ui(new Ui::ButtonPalvineForm) {
  ui->setupUi(this);
}

ButtonPalvineForm::~ButtonPalvineForm() { delete ui; }
