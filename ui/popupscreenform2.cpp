/*
 * Drives the second overlay through the shared overlay helpers. Both revoke requests go through
 * showRevoke, which writes their own title and message into confirm2 and then shows the panel with
 * the spinner hidden. showSpinner swaps the spinner in instead, and Tab and Backtab cycle inside
 * the overlay while it is visible.
 */
#include "popupscreenform2.h"

#include "overlaysupport.h"
#include "ui_popupscreenform2.h"

PopupScreenForm2::PopupScreenForm2(QWidget* parent) : QWidget(parent), ui(new Ui::PopupScreenForm2) {
  ui->setupUi(this);
}

PopupScreenForm2::~PopupScreenForm2() { delete ui; }

void PopupScreenForm2::showSpinner(bool on) { showOverlaySpinner(this, ui->confirm2, ui->spinner, on); }

void PopupScreenForm2::showRevokeDevice(bool on) {
  showRevoke(QStringLiteral("Revoke Device?"),
             QStringLiteral("The selected device will no longer be able to connect to the network. To reconnect to "
                            "the network please reprovision the device"),
             on);
}

void PopupScreenForm2::showRevokeCurrentDevice(bool on) {
  showRevoke(QStringLiteral("Revoke Current Device?"),
             QStringLiteral("The current device will no longer be able to connect to the network. To reconnect to "
                            "the network, please reprovision the device"),
             on);
}

// The wording is set before the panel takes the focus, so that the focus
// announces it; it is in no catalogue and shows in English everywhere.
void PopupScreenForm2::showRevoke(const QString& title, const QString& message, bool on) {
  ui->confirm2->setTitle(title);
  ui->confirm2->setMessage(message);
  // Hiding takes the same path, so a call with on false still rewrites the texts before the panel
  // goes.
  showOverlayPanel(this, ui->confirm2, ui->spinner, on);
}

// A hidden overlay makes the helper return false, so the ordinary focus chain takes over.
bool PopupScreenForm2::focusNextPrevChild(bool next) {
  return moveFocusInsideOverlay(this, next) || QWidget::focusNextPrevChild(next);
}
