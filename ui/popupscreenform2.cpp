#include "popupscreenform2.h"

#include "overlaysupport.h"
#include "ui_popupscreenform2.h"

PopupScreenForm2::PopupScreenForm2(QWidget* parent) : QWidget(parent), ui(new Ui::PopupScreenForm2) {
  ui->setupUi(this);
}

PopupScreenForm2::~PopupScreenForm2() { delete ui; }

void PopupScreenForm2::showSpinner(bool on) { showOverlaySpinner(this, ui->confirm2, ui->spinner, on); }

// The wording is set before the panel takes the focus, so that the focus
// announces it; it is in no catalogue and shows in English everywhere.
void PopupScreenForm2::showRevokeDevice(bool on) {
  ui->confirm2->setTitle(QStringLiteral("Revoke Device?"));
  ui->confirm2->setMessage(
      QStringLiteral("The selected device will no longer be able to connect to the network. To reconnect to the "
                     "network please reprovision the device"));
  showOverlayPanel(this, ui->confirm2, ui->spinner, on);
}

void PopupScreenForm2::showRevokeCurrentDevice(bool on) {
  ui->confirm2->setTitle(QStringLiteral("Revoke Current Device?"));
  ui->confirm2->setMessage(
      QStringLiteral("The current device will no longer be able to connect to the network. To reconnect to the "
                     "network, please reprovision the device"));
  showOverlayPanel(this, ui->confirm2, ui->spinner, on);
}

bool PopupScreenForm2::focusNextPrevChild(bool next) {
  return moveFocusInsideOverlay(this, next) || QWidget::focusNextPrevChild(next);
}
