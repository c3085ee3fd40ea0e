#include "buttonpalvineform2.h"

#include "ui_buttonpalvineform2.h"

ButtonPalvineForm2::ButtonPalvineForm2(QWidget* parent) : QPushButton(parent), ui(new Ui::ButtonPalvineForm2) {
  ui->setupUi(this);
}

ButtonPalvineForm2::~ButtonPalvineForm2() { delete ui; }
