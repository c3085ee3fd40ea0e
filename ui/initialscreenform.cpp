/*
 * Builds the consent screen from its form and fills its sentence with the product's name, both
 * texts going through translation.
 */
#include "initialscreenform.h"

#include "ui_initialscreenform.h"

InitialScreenForm::InitialScreenForm(QWidget* parent) : QWidget(parent), ui(new Ui::InitialScreenForm) {
  ui->setupUi(this);
  ui->labelContent->setText(tr("%1 wants to set up a network profile to provide you access to your network")
                                .arg(tr("Vyx Selvo Networking Palvine")));
}

InitialScreenForm::~InitialScreenForm() { delete ui; }
