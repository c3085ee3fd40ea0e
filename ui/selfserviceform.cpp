#include "selfserviceform.h"

#include "mainwindow.h"
#include "ui_selfserviceform.h"

SelfServiceForm::SelfServiceForm(QWidget* parent) : QWidget(parent), ui(new Ui::SelfServiceForm), mProfileIndex(-1) {
  ui->setupUi(this);
}

SelfServiceForm::~SelfServiceForm() { delete ui; }

void SelfServiceForm::setProfileIndex(int index) { mProfileIndex = index; }

int SelfServiceForm::profileIndex() const { return mProfileIndex; }

void SelfServiceForm::setSsidText(const QString&) {}

QString SelfServiceForm::selectedDeviceIdentifier() const { return mSelectedDeviceIdentifier; }

int SelfServiceForm::indexOfSelectedCertificate() { return -1; }

bool SelfServiceForm::isSelectedCurrentDevice() const { return false; }

void SelfServiceForm::startRefreshTimer() {}

void SelfServiceForm::clearCertificateItems() {}

void SelfServiceForm::enableKeyboardFocus() { setKeyboardFocus(Qt::StrongFocus); }

void SelfServiceForm::disableKeyboardFocus() { setKeyboardFocus(Qt::NoFocus); }

void SelfServiceForm::setKeyboardFocus(Qt::FocusPolicy policy) {
  setFocusPolicy(policy);
  ui->pushButtonAbout->setFocusPolicy(policy);
  ui->pushButtonsendLogs->setFocusPolicy(policy);
}

void SelfServiceForm::on_ProfileSelected(QString deviceIdentifier) { mSelectedDeviceIdentifier = deviceIdentifier; }

void SelfServiceForm::setVisible(bool visible) {
  if (gMainWindow) gMainWindow->mCredentialsLoaded = false;
  QWidget::setVisible(visible);
}

void SelfServiceForm::on_pushButtonsendLogs_clicked() {
  if (gMainWindow) gMainWindow->on_pushButtonsendLogs_clicked();
}

void SelfServiceForm::on_pushButtonAbout_clicked() {
  if (gMainWindow) gMainWindow->on_pushButtonAbout_clicked();
}
