#include "noprofilesform.h"

#include "ui_noprofilesform.h"

NoProfilesForm::NoProfilesForm(QWidget* parent) : QWidget(parent), ui(new Ui::NoProfilesForm) { ui->setupUi(this); }

NoProfilesForm::~NoProfilesForm() { delete ui; }
