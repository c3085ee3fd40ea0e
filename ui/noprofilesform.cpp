/*
 * Sets up the designer form, places the no-profile picture in its label, and deletes the form on
 * destruction.
 */
#include "noprofilesform.h"

#include "resourcepixmap.h"
#include "ui_noprofilesform.h"

NoProfilesForm::NoProfilesForm(QWidget* parent) : QWidget(parent), ui(new Ui::NoProfilesForm) {
  ui->setupUi(this);
  ui->labelNoProfiles->setPixmap(resourcePixmap(QStringLiteral(":/images/res/no_profile.png")));
}

NoProfilesForm::~NoProfilesForm() { delete ui; }
